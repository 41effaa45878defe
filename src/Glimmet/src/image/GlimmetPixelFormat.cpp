/*
 * Measures, packs, unpacks and converts pixels, driven by one constant table with a description
 * per PixelFormat. BulkPixelConversion picks the way for a pair of boxes: a plain copy for equal
 * formats, a specialised loop from FindFastPath, or ConvertGeneric, which takes each pixel through
 * four floats with UnpackColour and PackColour. Formats whose channels are masks in an integer are
 * handled from the table alone; the other supported ones have a case in a switch. Pitches and box
 * offsets count pixels, not bytes, and are scaled by the element size where they are used.
 */
#include "GlimmetPixelFormat.h"

#include <cassert>
#include <cstring>
#include <string>

#include "CorvaneException.h"

namespace Glimmet {

namespace {

// Lines that error reports of the pixel routines have always named.
constexpr int kLineCompressedSize = 720;
constexpr int kLinePack = 1126;
constexpr int kLineUnpack = 1281;
constexpr int kLineMismatch = 1313;

constexpr char kInvalidCompressedFormat[] = "Invalid compressed pixel format";
constexpr char kPackPrefix[] = "cannot pack pixels to ";
constexpr char kUnpackPrefix[] = "cannot unpack pixels of ";
constexpr char kFailedSuffix[] = "";
constexpr char kFormatMismatch[] = "the pixel formats do not match";

// Short names for the component type column below. Inside Map32 the template parameter F hides the
// F declared here.
constexpr PixelComponentType B = PCT_BYTE, S = PCT_SHORT, H = PCT_FLOAT16, F = PCT_FLOAT32;

// name, bytes, flags, type, count, bits r g b a, masks r g b a, shifts r g b a
const PixelFormatDescription kFormats[PF_COUNT] = {
    {"PF_UNKNOWN", 0, 0x00, B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_L8", 1, 0x30, B, 1, 8, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0},
    {"PF_L16", 2, 0x30, S, 1, 16, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {"PF_A8", 1, 0x11, B, 1, 0, 0, 0, 8, 0, 0, 0, 0xFF, 0, 0, 0, 0},
    {"PF_A4L4", 1, 0x31, B, 2, 4, 0, 0, 4, 0x0F, 0, 0, 0xF0, 0, 0, 0, 4},
    {"PF_BYTE_LA", 2, 0x21, B, 2, 8, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_R5G6B5", 2, 0x10, B, 3, 5, 6, 5, 0, 0xF800, 0x07E0, 0x001F, 0, 11, 5, 0, 0},
    {"PF_B5G6R5", 2, 0x10, B, 3, 5, 6, 5, 0, 0x001F, 0x07E0, 0xF800, 0, 0, 5, 11, 0},
    {"PF_A4R4G4B4", 2, 0x11, B, 4, 4, 4, 4, 4, 0x0F00, 0x00F0, 0x000F, 0xF000, 8, 4, 0, 12},
    {"PF_A1R5G5B5", 2, 0x11, B, 4, 5, 5, 5, 1, 0x7C00, 0x03E0, 0x001F, 0x8000, 10, 5, 0, 15},
    {"PF_R8G8B8", 3, 0x10, B, 3, 8, 8, 8, 0, 0xFF0000, 0x00FF00, 0x0000FF, 0, 16, 8, 0, 0},
    {"PF_B8G8R8", 3, 0x10, B, 3, 8, 8, 8, 0, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0, 8, 16, 0},
    {"PF_A8R8G8B8", 4, 0x11, B, 4, 8, 8, 8, 8, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 16, 8, 0, 24},
    {"PF_A8B8G8R8", 4, 0x11, B, 4, 8, 8, 8, 8, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 0, 8, 16, 24},
    {"PF_B8G8R8A8", 4, 0x11, B, 4, 8, 8, 8, 8, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF, 8, 16, 24, 0},
    {"PF_A2R10G10B10", 4, 0x11, B, 4, 10, 10, 10, 2, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, 20, 10, 0, 30},
    {"PF_A2B10G10R10", 4, 0x11, B, 4, 10, 10, 10, 2, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000, 0, 10, 20, 30},
    {"PF_DXT1", 0, 0x03, B, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_DXT2", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_DXT3", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_DXT4", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_DXT5", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT16_RGB", 6, 0x04, H, 3, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT16_RGBA", 8, 0x05, H, 4, 16, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT32_RGB", 12, 0x04, F, 3, 32, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT32_RGBA", 16, 0x05, F, 4, 32, 32, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_X8R8G8B8", 4, 0x10, B, 3, 8, 8, 8, 0, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 16, 8, 0, 24},
    {"PF_X8B8G8R8", 4, 0x10, B, 3, 8, 8, 8, 0, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 0, 8, 16, 24},
    {"PF_R8G8B8A8", 4, 0x11, B, 4, 8, 8, 8, 8, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 24, 16, 8, 0},
    {"PF_DEPTH", 4, 0x08, F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_SHORT_RGBA", 8, 0x01, S, 4, 16, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_R3G3B2", 1, 0x10, B, 3, 3, 3, 2, 0, 0xE0, 0x1C, 0x03, 0, 5, 2, 0, 0},
    {"PF_FLOAT16_R", 2, 0x04, H, 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT32_R", 4, 0x04, F, 1, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_SHORT_GR", 4, 0x10, S, 2, 16, 16, 0, 0, 0x0000FFFF, 0xFFFF0000, 0, 0, 0, 16, 0, 0},
    {"PF_FLOAT16_GR", 4, 0x04, H, 2, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_FLOAT32_GR", 8, 0x04, F, 2, 32, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_SHORT_RGB", 6, 0x00, S, 3, 16, 16, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_PVRTC_RGB2", 0, 0x02, B, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_PVRTC_RGBA2", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_PVRTC_RGB4", 0, 0x02, B, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {"PF_PVRTC_RGBA4", 0, 0x03, B, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// Products and sums that saturate instead of wrapping: a size that does not
// fit is refused by whoever compares it with the bytes at hand.
size_t Multiply(size_t a, size_t b) {
  // A saturated factor stays saturated in further products unless the other factor is 0, which
  // gives 0.
  size_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? SIZE_MAX : product;
}

size_t Add(size_t a, size_t b) {
  size_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? SIZE_MAX : sum;
}

// Whole bytes of a count of bits; a saturated count stays saturated.
size_t BitsToBytes(size_t bits) { return bits == SIZE_MAX ? SIZE_MAX : bits / 8 + (bits % 8 != 0); }

// Puts the first byte lowest: the bytes 11 22 33 (hex) of a 3-byte pixel give 0x332211. `bytes`
// must not exceed 4, since a larger shift is undefined; 0 gives the value 0.
uint32_t LoadLE(const uint8_t* p, uint32_t bytes) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < bytes; ++i) value |= uint32_t(p[i]) << (8 * i);
  return value;
}

// The inverse of LoadLE; bits above the stored bytes are dropped.
void StoreLE(uint8_t* p, uint32_t value, uint32_t bytes) {
  for (uint32_t i = 0; i < bytes; ++i) p[i] = uint8_t(value >> (8 * i));
}

float LoadFloat(const uint8_t* p) {
  float value;
  // Copied rather than read through a cast pointer, because pixel data need not be aligned for a
  // float.
  std::memcpy(&value, p, sizeof value);
  return value;
}

void StoreFloat(uint8_t* p, float value) { std::memcpy(p, &value, sizeof value); }

uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

void Store16(uint8_t* p, uint32_t value) {
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
}

float LoadHalf(const uint8_t* p) { return PixelUtil::HalfToFloat(Load16(p)); }
void StoreHalf(uint8_t* p, float value) { Store16(p, PixelUtil::FloatToHalf(value)); }
// The full range maps to 0 to 1: 65535 reads as 1.0. StoreShort clamps to that range through
// FloatToFixed.
float LoadShort(const uint8_t* p) { return float(Load16(p)) / 65535.0f; }
void StoreShort(uint8_t* p, float value) { Store16(p, PixelUtil::FloatToFixed(value, 16)); }

// Being noreturn lets PackColour end its switch with this call; ThrowUnpack does the same for
// UnpackColour.
[[noreturn]] void ThrowPack(PixelFormat format) {
  CORVANE_THROW_AT(kLinePack, std::string(kPackPrefix) + PixelUtil::GetFormatName(format) + kFailedSuffix);
}

[[noreturn]] void ThrowUnpack(PixelFormat format) {
  CORVANE_THROW_AT(kLineUnpack, std::string(kUnpackPrefix) + PixelUtil::GetFormatName(format) + kFailedSuffix);
}

// --- Fast paths ------------------------------------------------------------
// Each reads the source pixel as one integer (32-bit little-endian for 4-byte
// formats, 16-bit for PF_L16, the bytes b0 b1 b2 of 3-byte formats, one byte
// of PF_L8) and writes the destination pixel.

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;  // x86-64 is little-endian
}

inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Takes the bytes in memory order, lowest address first, not in the order of a format name.
inline void Store24(uint8_t* p, uint32_t b0, uint32_t b1, uint32_t b2) {
  p[0] = uint8_t(b0);
  p[1] = uint8_t(b1);
  p[2] = uint8_t(b2);
}

// Wraps a function on 32-bit pixels as an operation for RunBox. Such an operation supplies its two
// pixel sizes in bytes and a Run for one pixel. With F as a template parameter the compiler can
// inline it into the loop.
template <uint32_t (*F)(uint32_t)>
struct Map32 {
  static constexpr size_t kSource = 4, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) { Store32(d, F(Load32(s))); }
};

// Exchanges bytes 0 and 2: 0x11223344 becomes 0x11443322. It is its own inverse, so it serves both
// directions.
uint32_t SwapRB(uint32_t p) { return ((p >> 16) & 0xFF) | ((p & 0xFF) << 16) | (p & 0xFF00FF00); }
// Moves alpha from the top byte to the bottom and keeps the order of the colours: 0x11223344
// becomes 0x22334411.
uint32_t RotateLeft8(uint32_t p) { return (p << 8) | (p >> 24); }
uint32_t Reverse(uint32_t p) { return __builtin_bswap32(p); }
// Undoes RotateLeft8, bringing a low alpha back to the top: 0x11223344 becomes 0x44112233.
uint32_t RotateRight8(uint32_t p) { return (p << 24) | (p >> 8); }
// Exchanges bytes 1 and 3, not the two middle ones: 0x11223344 becomes 0x33221144. With alpha in
// byte 0 these two are red and blue.
uint32_t SwapMiddle(uint32_t p) { return ((p >> 16) & 0xFF00) | ((p & 0xFF00) << 16) | (p & 0x00FF00FF); }
// The source has no meaningful top byte, so whatever it holds becomes full alpha.
uint32_t FillAlpha(uint32_t p) { return p | 0xFF000000; }
// Reverse for a source without alpha: 0x11223344 becomes 0x443322FF, the unused 0x11 being lost.
uint32_t XToReversedAlphaLow(uint32_t p) {
  return ((p & 0xFF) << 24) | ((p & 0xFF00) << 8) | ((p & 0xFF0000) >> 8) | 0xFF;
}
// The shift pushes the unused top byte out: 0x11223344 becomes 0x223344FF.
uint32_t XToAlphaLow(uint32_t p) { return (p << 8) | 0xFF; }
// SwapRB with the unused byte replaced: 0x11223344 becomes 0xFF443322.
uint32_t XSwapRBFillAlpha(uint32_t p) { return ((p >> 16) & 0xFF) | ((p & 0xFF) << 16) | (p & 0xFF00) | 0xFF000000; }

// Keeps one byte of a 4-byte pixel, counted from the lowest address. FindFastPath uses it to make
// luminance from the red channel alone.
template <int Byte>
struct Take8 {
  static constexpr size_t kSource = 4, kDestination = 1;
  static void Run(const uint8_t* s, uint8_t* d) { *d = s[Byte]; }
};

struct LToRGBA {  // l in bytes 0, 1, 2 and 0xFF in byte 3
  static constexpr size_t kSource = 1, kDestination = 4;
  // The product repeats l without carries, as l fits a byte: 0x40 gives 0xFF404040.
  static void Run(const uint8_t* s, uint8_t* d) { Store32(d, 0xFF000000u | uint32_t(*s) * 0x010101u); }
};

struct LToAlphaLow {  // 0xFF in byte 0, l in bytes 1, 2, 3
  static constexpr size_t kSource = 1, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) { Store32(d, 0xFFu | uint32_t(*s) * 0x01010100u); }
};

struct L8ToL16 {
  static constexpr size_t kSource = 1, kDestination = 2;
  // 257 is 0x101, so the byte is repeated: 0x40 becomes 0x4040 and 255 becomes 65535, full white
  // in both formats.
  static void Run(const uint8_t* s, uint8_t* d) { Store16(d, uint32_t(*s) * 257u); }
};

struct L16ToL8 {
  static constexpr size_t kSource = 2, kDestination = 1;
  // The second byte is the high one, so this is a division by 256, rounded down.
  static void Run(const uint8_t* s, uint8_t* d) { *d = s[1]; }
};

struct Swap24 {
  static constexpr size_t kSource = 3, kDestination = 3;
  static void Run(const uint8_t* s, uint8_t* d) { Store24(d, s[2], s[1], s[0]); }
};

struct RGB24To32Straight {  // 0xFF000000 | b2 << 16 | b1 << 8 | b0
  static constexpr size_t kSource = 3, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) {
    Store32(d, 0xFF000000u | (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0]);
  }
};

struct RGB24To32Swapped {  // 0xFF000000 | b0 << 16 | b1 << 8 | b2
  static constexpr size_t kSource = 3, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) {
    Store32(d, 0xFF000000u | (uint32_t(s[0]) << 16) | (uint32_t(s[1]) << 8) | s[2]);
  }
};

struct R8G8B8ToB8G8R8A8 {  // b0 << 24 | b1 << 16 | b2 << 8 | 0xFF
  static constexpr size_t kSource = 3, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) {
    Store32(d, (uint32_t(s[0]) << 24) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 8) | 0xFFu);
  }
};

struct B8G8R8ToB8G8R8A8 {  // b2 << 24 | b1 << 16 | b0 << 8 | 0xFF
  static constexpr size_t kSource = 3, kDestination = 4;
  static void Run(const uint8_t* s, uint8_t* d) {
    Store32(d, (uint32_t(s[2]) << 24) | (uint32_t(s[1]) << 16) | (uint32_t(s[0]) << 8) | 0xFFu);
  }
};

struct A8R8G8B8ToB8G8R8 {  // bytes p >> 16, p >> 8, p
  static constexpr size_t kSource = 4, kDestination = 3;
  static void Run(const uint8_t* s, uint8_t* d) { Store24(d, s[2], s[1], s[0]); }
};

struct A8R8G8B8ToR8G8B8 {  // bytes p, p >> 8, p >> 16
  static constexpr size_t kSource = 4, kDestination = 3;
  static void Run(const uint8_t* s, uint8_t* d) { Store24(d, s[0], s[1], s[2]); }
};

// Runs one operation over a box, slice by slice and row by row. The size comes from the source
// alone, so the destination must be at least as large. Each side steps by its own pitch, and bytes
// between the end of a row and the next row are left as they are.
template <typename Op>
void RunBox(const PixelBox& source, const PixelBox& destination) {
  const uint32_t width = source.GetWidth(), height = source.GetHeight(), depth = source.GetDepth();
  const uint8_t* sourceFront = source.GetTopLeftFront();
  uint8_t* destinationFront = destination.GetTopLeftFront();
  for (uint32_t z = 0; z < depth; ++z) {
    const uint8_t* sourceRow = sourceFront;
    uint8_t* destinationRow = destinationFront;
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* s = sourceRow;
      uint8_t* d = destinationRow;
      for (uint32_t x = 0; x < width; ++x, s += Op::kSource, d += Op::kDestination) Op::Run(s, d);
      sourceRow += source.rowPitch * Op::kSource;
      destinationRow += destination.rowPitch * Op::kDestination;
    }
    sourceFront += source.slicePitch * Op::kSource;
    destinationFront += destination.slicePitch * Op::kDestination;
  }
}

using BoxRoutine = void (*)(const PixelBox&, const PixelBox&);

// Distinct for each pair, since a destination is below PF_COUNT. Being constexpr, it can label the
// cases below.
constexpr int Pair(PixelFormat source, PixelFormat destination) { return int(source) * PF_COUNT + int(destination); }

// Returns null for a pair without a routine of its own, which is not an error: the caller then
// uses ConvertGeneric. Pairs share a case when the same byte moves serve both, so check an added
// pair against the masks in kFormats rather than against its name.
BoxRoutine FindFastPath(PixelFormat source, PixelFormat destination) {
  switch (Pair(source, destination)) {
    case Pair(PF_A8R8G8B8, PF_A8B8G8R8):
    case Pair(PF_A8B8G8R8, PF_A8R8G8B8):
      return RunBox<Map32<SwapRB>>;
    // Both pairs move alpha from the top byte to the bottom one and leave the colour order alone.
    case Pair(PF_A8R8G8B8, PF_R8G8B8A8):
    case Pair(PF_A8B8G8R8, PF_B8G8R8A8):
      return RunBox<Map32<RotateLeft8>>;
    case Pair(PF_A8R8G8B8, PF_B8G8R8A8):
    case Pair(PF_B8G8R8A8, PF_A8R8G8B8):
    case Pair(PF_A8B8G8R8, PF_R8G8B8A8):
    case Pair(PF_R8G8B8A8, PF_A8B8G8R8):
      return RunBox<Map32<Reverse>>;
    case Pair(PF_B8G8R8A8, PF_A8B8G8R8):
    case Pair(PF_R8G8B8A8, PF_A8R8G8B8):
      return RunBox<Map32<RotateRight8>>;
    case Pair(PF_B8G8R8A8, PF_R8G8B8A8):
    case Pair(PF_R8G8B8A8, PF_B8G8R8A8):
      return RunBox<Map32<SwapMiddle>>;
    // The byte taken is where red lies: 0 here, 2 for PF_A8R8G8B8 and 1 for PF_B8G8R8A8. Green and
    // blue do not count, as in PackColour for PF_L8.
    case Pair(PF_A8B8G8R8, PF_L8):
      return RunBox<Take8<0>>;
    case Pair(PF_A8R8G8B8, PF_L8):
      return RunBox<Take8<2>>;
    case Pair(PF_B8G8R8A8, PF_L8):
      return RunBox<Take8<1>>;
    case Pair(PF_L8, PF_A8R8G8B8):
    case Pair(PF_L8, PF_A8B8G8R8):
      return RunBox<LToRGBA>;
    case Pair(PF_L8, PF_B8G8R8A8):
      return RunBox<LToAlphaLow>;
    case Pair(PF_L8, PF_L16):
      return RunBox<L8ToL16>;
    case Pair(PF_L16, PF_L8):
      return RunBox<L16ToL8>;
    case Pair(PF_R8G8B8, PF_B8G8R8):
    case Pair(PF_B8G8R8, PF_R8G8B8):
      return RunBox<Swap24>;
    // In kFormats each of these pairs has red and blue at the same byte positions on both sides,
    // so the three bytes stay put and only alpha is added.
    case Pair(PF_R8G8B8, PF_A8R8G8B8):
    case Pair(PF_B8G8R8, PF_A8B8G8R8):
      return RunBox<RGB24To32Straight>;
    case Pair(PF_R8G8B8, PF_A8B8G8R8):
    case Pair(PF_B8G8R8, PF_A8R8G8B8):
      return RunBox<RGB24To32Swapped>;
    case Pair(PF_R8G8B8, PF_B8G8R8A8):
      return RunBox<R8G8B8ToB8G8R8A8>;
    case Pair(PF_B8G8R8, PF_B8G8R8A8):
      return RunBox<B8G8R8ToB8G8R8A8>;
    case Pair(PF_A8R8G8B8, PF_B8G8R8):
      return RunBox<A8R8G8B8ToB8G8R8>;
    case Pair(PF_A8R8G8B8, PF_R8G8B8):
      return RunBox<A8R8G8B8ToR8G8B8>;
    // The X sources appear only with destinations that have alpha, which must come out as 0xFF.
    // For other destinations BulkPixelConversion relabels the source first.
    case Pair(PF_X8R8G8B8, PF_A8R8G8B8):
    case Pair(PF_X8B8G8R8, PF_A8B8G8R8):
      return RunBox<Map32<FillAlpha>>;
    case Pair(PF_X8R8G8B8, PF_B8G8R8A8):
    case Pair(PF_X8B8G8R8, PF_R8G8B8A8):
      return RunBox<Map32<XToReversedAlphaLow>>;
    case Pair(PF_X8R8G8B8, PF_R8G8B8A8):
    case Pair(PF_X8B8G8R8, PF_B8G8R8A8):
      return RunBox<Map32<XToAlphaLow>>;
    case Pair(PF_X8R8G8B8, PF_A8B8G8R8):
    case Pair(PF_X8B8G8R8, PF_A8R8G8B8):
      return RunBox<Map32<XSwapRBFillAlpha>>;
    default:
      return nullptr;
  }
}

// For boxes of equal format and size; no pixel is interpreted, so an alpha or unused byte arrives
// unchanged.
void CopyBox(const PixelBox& source, const PixelBox& destination) {
  const size_t bytes = PixelUtil::GetNumElemBytes(source.format);
  // Without gaps on either side the whole box is one run of bytes.
  if (source.IsConsecutive() && destination.IsConsecutive()) {
    const size_t size =
        PixelUtil::GetMemorySize(source.GetWidth(), source.GetHeight(), source.GetDepth(), source.format);
    std::memmove(destination.GetTopLeftFront(), source.GetTopLeftFront(), size);
    return;
  }
  // The width, not the pitch: what lies beside the box in a larger image must not be overwritten.
  const size_t rowBytes = size_t(source.GetWidth()) * bytes;
  const uint8_t* sourceFront = source.GetTopLeftFront();
  uint8_t* destinationFront = destination.GetTopLeftFront();
  for (uint32_t z = 0; z < source.GetDepth(); ++z) {
    for (uint32_t y = 0; y < source.GetHeight(); ++y) {
      std::memmove(destinationFront + y * destination.rowPitch * bytes, sourceFront + y * source.rowPitch * bytes,
                   rowBytes);
    }
    sourceFront += source.slicePitch * bytes;
    destinationFront += destination.slicePitch * bytes;
  }
}

// The slow way, open to any pair that both UnpackColour and PackColour know. An unsupported format
// throws at the first pixel, before anything is written; a box without pixels throws nothing.
void ConvertGeneric(const PixelBox& source, const PixelBox& destination) {
  const size_t sourceBytes = PixelUtil::GetNumElemBytes(source.format);
  const size_t destinationBytes = PixelUtil::GetNumElemBytes(destination.format);
  const uint8_t* sourceFront = source.GetTopLeftFront();
  uint8_t* destinationFront = destination.GetTopLeftFront();
  for (uint32_t z = 0; z < source.GetDepth(); ++z) {
    for (uint32_t y = 0; y < source.GetHeight(); ++y) {
      const uint8_t* s = sourceFront + y * source.rowPitch * sourceBytes;
      uint8_t* d = destinationFront + y * destination.rowPitch * destinationBytes;
      for (uint32_t x = 0; x < source.GetWidth(); ++x, s += sourceBytes, d += destinationBytes) {
        float r, g, b, a;
        PixelUtil::UnpackColour(&r, &g, &b, &a, source.format, s);
        PixelUtil::PackColour(r, g, b, a, destination.format, d);
      }
    }
    sourceFront += source.slicePitch * sourceBytes;
    destinationFront += destination.slicePitch * destinationBytes;
  }
}

// A second view of the same memory under another format; the pixels are neither copied nor
// changed. It makes sense only between formats of equal element size.
PixelBox Relabelled(const PixelBox& box, PixelFormat format) {
  PixelBox copy = box;
  copy.format = format;
  return copy;
}

}  // namespace

uint8_t* PixelBox::GetTopLeftFront() const {
  // For example left 2, top 3 and front 0 with a row pitch of 64 give 194 pixels, which is 776
  // bytes at 4 bytes each. A compressed format has an element size of 0 in the table, so for it
  // the result is `data` itself.
  const size_t pixels = left + top * rowPitch + front * slicePitch;
  return static_cast<uint8_t*>(data) + pixels * PixelUtil::GetNumElemBytes(format);
}

// The format is the index, so the rows of kFormats must follow the order of the enum. A value out
// of range gets the PF_UNKNOWN row, with no bytes and no flags.
const PixelFormatDescription& PixelUtil::GetDescription(PixelFormat format) {
  const int index = int(format);
  return kFormats[index >= 0 && index < PF_COUNT ? index : PF_UNKNOWN];
}

// Bytes of one level of one face without padding between rows. A result that does not fit comes
// back as SIZE_MAX.
size_t PixelUtil::GetMemorySize(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format) {
  if (IsCompressed(format)) {
    switch (format) {
      case PF_DXT1:
        // Blocks of 4 x 4 pixels, with a started block counted in full: 5 x 5 makes 2 x 2 blocks,
        // 32 bytes. Widening to size_t first keeps the + 3 from wrapping.
        return Multiply(Multiply(Multiply((size_t(width) + 3) / 4, (size_t(height) + 3) / 4), depth), 8);
      case PF_DXT2:
      case PF_DXT3:
      case PF_DXT4:
      case PF_DXT5:
        // The same blocks at 16 bytes each: 5 x 5 takes 64.
        return Multiply(Multiply(Multiply((size_t(width) + 3) / 4, (size_t(height) + 3) / 4), depth), 16);
      // PVRTC ignores the depth: a level is one slice.
      case PF_PVRTC_RGB2:
      case PF_PVRTC_RGBA2:
        // Two bits per pixel, with sides raised to at least 16 x 8: a 4 x 4 level still takes 16 *
        // 8 * 2 / 8 = 32 bytes.
        return BitsToBytes(Multiply(Multiply(width < 16 ? 16 : width, height < 8 ? 8 : height), 2));
      case PF_PVRTC_RGB4:
      case PF_PVRTC_RGBA4:
        // Four bits per pixel and at least 8 x 8, so the smallest level is again 32 bytes.
        return BitsToBytes(Multiply(Multiply(width < 8 ? 8 : width, height < 8 ? 8 : height), 4));
      default:
        // Reached by a format that counts as compressed but has no case above, so a new compressed
        // format needs one here.
        CORVANE_THROW_AT(kLineCompressedSize, kInvalidCompressedFormat);
    }
  }
  return Multiply(Multiply(Multiply(width, height), depth), GetNumElemBytes(format));
}

// `mipmaps` counts the levels after the top one, so mipmaps + 1 levels are added. With one face, 4
// x 4 x 1 in a 4-byte format and 2 mipmaps gives 64 + 16 + 4 = 84.
size_t PixelUtil::CalculateSize(uint32_t mipmaps, uint32_t faces, uint32_t width, uint32_t height, uint32_t depth,
                                PixelFormat format) {
  size_t size = 0;
  // The counter is wider than `mipmaps`: a 32-bit one could never pass the largest count, and the
  // loop would not end by its condition.
  for (uint64_t level = 0; level <= mipmaps; ++level) {
    size = Add(size, Multiply(GetMemorySize(width, height, depth, format), faces));
    // Past the 1 x 1 x 1 level every further level is the same size.
    if (width == 1 && height == 1 && depth == 1 && level < mipmaps) {
      // The current level is already in `size`, so mipmaps - level remain. This also bounds the
      // loop by the halvings of the largest side, however large the count is.
      return Add(size, Multiply(Multiply(GetMemorySize(1, 1, 1, format), faces), mipmaps - level));
    }
    if (width > 1) width /= 2;
    if (height > 1) height /= 2;
    if (depth > 1) depth /= 2;
  }
  return size;
}

// Counts halvings of the largest side down to 1, plus the top level: 256 gives 9. Sides of 0 give
// 1, so callers have to refuse those themselves.
uint32_t PixelUtil::GetMaxMipmapLevels(uint32_t width, uint32_t height, uint32_t depth) {
  uint32_t largest = width > height ? width : height;
  if (depth > largest) largest = depth;
  uint32_t levels = 1;
  while (largest > 1) {
    largest /= 2;
    ++levels;
  }
  return levels;
}

// Maps 0 to 1 onto the integers of `bits` bits and clamps what lies outside. With 0 bits the
// result is 0, which PackColour relies on for channels a format lacks.
uint32_t PixelUtil::FloatToFixed(float value, uint32_t bits) {
  if (!(value > 0.0f)) return 0;  // NaN too
  const uint32_t largest = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  if (value >= 1.0f) return largest;
  // Scales by 2^bits and truncates: 0.5 in 8 bits gives 128. A value of 1 would give 2^bits, one
  // too many, hence the return above. A byte k read as k / 255 comes back as k, since k * 256 /
  // 255 stays below k + 1 for k < 255.
  return uint32_t(double(value) * double(uint64_t(1) << bits));
}

float PixelUtil::FixedToFloat(uint32_t value, uint32_t bits) {
  // A channel without bits would otherwise divide by 0.
  if (bits == 0) return 0.0f;
  const uint32_t largest = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  // Divides by the largest value rather than by 2^bits, so that all bits set means exactly 1.0: 31
  // in 5 bits gives 31 / 31.
  return float(value) / float(largest);
}

// The integer counterpart of FixedToFloat followed by FloatToFixed with 8 bits, used where a
// colour is wanted in bytes.
uint8_t PixelUtil::FixedToByte(uint32_t value, uint32_t bits) {
  // Wider channels keep their top 8 bits: 1023 in 10 bits gives 255.
  if (bits > 8) return uint8_t(value >> (bits - 8));
  if (bits == 8) return uint8_t(value);
  if (value == 0 || bits == 0) return 0;
  const uint32_t largest = (1u << bits) - 1;
  // The formula below would give 256 for the largest value, which wraps to 0 in a byte.
  if (value >= largest) return 255;
  // For example 16 in 5 bits gives 16 * 256 / 31 = 132.
  return uint8_t(value * 256 / largest);
}

// Works on the bits of the float: the sign moves down, the exponent is rebiased from 127 to 15,
// and the mantissa is cut from 23 bits to 10. Cutting rounds towards zero.
uint16_t PixelUtil::FloatToHalf(float value) {
  uint32_t f;
  std::memcpy(&f, &value, sizeof f);
  const uint32_t sign = (f >> 16) & 0x8000;
  const int32_t exponent = int32_t((f >> 23) & 0xFF);
  uint32_t mantissa = f & 0x7FFFFF;
  if (exponent == 0xFF) {
    if (mantissa == 0) return uint16_t(sign | 0x7C00);
    // A NaN stays a NaN even when its payload lives only in the low bits.
    const uint32_t payload = mantissa >> 13;
    return uint16_t(sign | 0x7C00 | (payload ? payload : 1));
  }
  const int32_t halfExponent = exponent - 127 + 15;
  // Too large for a half, so it becomes infinity with the same sign: 65536.0 has exponent 16,
  // which rebiases to 31.
  if (halfExponent >= 31) return uint16_t(sign | 0x7C00);
  if (halfExponent <= 0) {
    // Too small even for a subnormal half: a zero that keeps its sign. Returning here also bounds
    // the shift below to 24.
    if (halfExponent < -10) return uint16_t(sign);
    // A subnormal has no implied leading 1, so that bit is made explicit before shifting. 2^-24
    // has a rebiased exponent of -9; the shift by 23 leaves 1, the smallest half above zero.
    mantissa |= 0x800000;
    return uint16_t(sign | (mantissa >> (14 - halfExponent)));
  }
  // Here 1.0 gives exponent 15 and mantissa 0, that is 0x3C00.
  return uint16_t(sign | (uint32_t(halfExponent) << 10) | (mantissa >> 13));
}

// The reverse of FloatToHalf and exact for every finite half, as a float has room for each of
// them.
float PixelUtil::HalfToFloat(uint16_t half) {
  const uint32_t sign = uint32_t(half & 0x8000) << 16;
  uint32_t exponent = (half >> 10) & 0x1F;
  uint32_t mantissa = half & 0x3FF;
  uint32_t f;
  if (exponent == 0x1F) {
    // Infinity has mantissa 0 and stays infinity; a NaN keeps its payload in the upper mantissa
    // bits.
    f = sign | 0x7F800000 | (mantissa << 13);
  } else if (exponent == 0) {
    if (mantissa == 0) {
      f = sign;
    } else {
      // A subnormal half is a normal float: shift until the leading bit shows.
      exponent = 127 - 15 + 1;
      // For the half 0x0001 this shifts 10 times and lowers the exponent from 113 to 103, which is
      // 2^-24.
      while (!(mantissa & 0x400)) {
        mantissa <<= 1;
        --exponent;
      }
      // The leading bit is implied in a normal float, so it is masked off.
      f = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
  } else {
    f = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  }
  float value;
  std::memcpy(&value, &f, sizeof value);
  return value;
}

// Writes one pixel at `destination`, which needs no alignment. Fixed-point channels clamp to 0 to
// 1, while float channels take the value as it is, within the range of a half where that applies.
void PixelUtil::PackColour(float r, float g, float b, float a, PixelFormat format, void* destination) {
  const PixelFormatDescription& d = GetDescription(format);
  uint8_t* p = static_cast<uint8_t*>(destination);
  if (d.flags & PFF_NATIVEENDIAN) {
    // In PF_R5G6B5, r = 1, g = 0.5 and b = 0 give 31 << 11 | 32 << 5 = 0xFC00. Luminance formats
    // store r, because their masks for g and b are 0. An X format has 0 alpha bits, so its spare
    // byte becomes 0.
    const uint32_t value =
        ((FloatToFixed(r, d.rbits) << d.rshift) & d.rmask) | ((FloatToFixed(g, d.gbits) << d.gshift) & d.gmask) |
        ((FloatToFixed(b, d.bbits) << d.bshift) & d.bmask) | ((FloatToFixed(a, d.abits) << d.ashift) & d.amask);
    StoreLE(p, value, d.elemBytes);
    return;
  }
  switch (format) {
    case PF_BYTE_LA:
      p[0] = uint8_t(FloatToFixed(r, 8));
      p[1] = uint8_t(FloatToFixed(a, 8));
      return;
    case PF_FLOAT16_RGBA:
      // Alpha is stored first, and then the three colours share the code of the format without
      // alpha. The float and short formats below work the same way.
      StoreHalf(p + 6, a);
      [[fallthrough]];
    case PF_FLOAT16_RGB:
      StoreHalf(p, r);
      StoreHalf(p + 2, g);
      StoreHalf(p + 4, b);
      return;
    case PF_FLOAT32_RGBA:
      StoreFloat(p + 12, a);
      [[fallthrough]];
    case PF_FLOAT32_RGB:
      StoreFloat(p, r);
      StoreFloat(p + 4, g);
      StoreFloat(p + 8, b);
      return;
    case PF_SHORT_RGBA:
      StoreShort(p + 6, a);
      [[fallthrough]];
    case PF_SHORT_RGB:
      StoreShort(p, r);
      StoreShort(p + 2, g);
      StoreShort(p + 4, b);
      return;
    case PF_FLOAT16_R:
      StoreHalf(p, r);
      return;
    case PF_FLOAT32_R:
      StoreFloat(p, r);
      return;
    case PF_FLOAT16_GR:
      // Green comes first in memory and red after it, as UnpackColour reads them.
      StoreHalf(p, g);
      StoreHalf(p + 2, r);
      return;
    case PF_FLOAT32_GR:
      StoreFloat(p, g);
      StoreFloat(p + 4, r);
      return;
    default:
      // Formats without a case end here, among them the compressed ones, whose pixels have no
      // bytes of their own.
      ThrowPack(format);
  }
}

void PixelUtil::UnpackColour(float* r, float* g, float* b, float* a, PixelFormat format, const void* source) {
  const PixelFormatDescription& d = GetDescription(format);
  const uint8_t* p = static_cast<const uint8_t*>(source);
  if (d.flags & PFF_NATIVEENDIAN) {
    const uint32_t value = LoadLE(p, d.elemBytes);
    // The single value lies in the red bits and goes to all three colours.
    if (d.flags & PFF_LUMINANCE) {
      *r = *g = *b = FixedToFloat((value & d.rmask) >> d.rshift, d.rbits);
    } else {
      *r = FixedToFloat((value & d.rmask) >> d.rshift, d.rbits);
      *g = FixedToFloat((value & d.gmask) >> d.gshift, d.gbits);
      *b = FixedToFloat((value & d.bmask) >> d.bshift, d.bbits);
    }
    *a = (d.flags & PFF_HASALPHA) ? FixedToFloat((value & d.amask) >> d.ashift, d.abits) : 1.0f;
    return;
  }
  switch (format) {
    case PF_BYTE_LA:
      *r = *g = *b = p[0] / 255.0f;
      *a = p[1] / 255.0f;
      return;
    case PF_FLOAT16_RGB:
    case PF_FLOAT16_RGBA:
      *r = LoadHalf(p);
      *g = LoadHalf(p + 2);
      *b = LoadHalf(p + 4);
      *a = format == PF_FLOAT16_RGBA ? LoadHalf(p + 6) : 1.0f;
      return;
    case PF_FLOAT32_RGB:
    case PF_FLOAT32_RGBA:
      *r = LoadFloat(p);
      *g = LoadFloat(p + 4);
      *b = LoadFloat(p + 8);
      *a = format == PF_FLOAT32_RGBA ? LoadFloat(p + 12) : 1.0f;
      return;
    case PF_SHORT_RGB:
    case PF_SHORT_RGBA:
      *r = LoadShort(p);
      *g = LoadShort(p + 2);
      *b = LoadShort(p + 4);
      *a = format == PF_SHORT_RGBA ? LoadShort(p + 6) : 1.0f;
      return;
    case PF_FLOAT16_R:
      *r = *g = *b = LoadHalf(p);
      *a = 1.0f;
      return;
    case PF_FLOAT32_R:
      *r = *g = *b = LoadFloat(p);
      *a = 1.0f;
      return;
    // Two channels only: blue repeats red, and PackColour ignores it when writing such a format.
    case PF_FLOAT16_GR:
      *g = LoadHalf(p);
      *r = *b = LoadHalf(p + 2);
      *a = 1.0f;
      return;
    case PF_FLOAT32_GR:
      *g = LoadFloat(p);
      *r = *b = LoadFloat(p + 4);
      *a = 1.0f;
      return;
    default:
      ThrowUnpack(format);
  }
}

// The same for colours in bytes. Formats with masks stay in integers all the way; the others go
// through the float version, which also throws for formats it does not know.
void PixelUtil::UnpackColour(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, PixelFormat format, const void* source) {
  const PixelFormatDescription& d = GetDescription(format);
  if (d.flags & PFF_NATIVEENDIAN) {
    const uint32_t value = LoadLE(static_cast<const uint8_t*>(source), d.elemBytes);
    if (d.flags & PFF_LUMINANCE) {
      *r = *g = *b = FixedToByte((value & d.rmask) >> d.rshift, d.rbits);
    } else {
      *r = FixedToByte((value & d.rmask) >> d.rshift, d.rbits);
      *g = FixedToByte((value & d.gmask) >> d.gshift, d.gbits);
      *b = FixedToByte((value & d.bmask) >> d.bshift, d.bbits);
    }
    *a = (d.flags & PFF_HASALPHA) ? FixedToByte((value & d.amask) >> d.ashift, d.abits) : 255;
    return;
  }
  // Float formats may hold values outside 0 to 1; FloatToFixed clamps them to 0 or 255, and a NaN
  // becomes 0.
  float fr, fg, fb, fa;
  UnpackColour(&fr, &fg, &fb, &fa, format, source);
  *r = uint8_t(FloatToFixed(fr, 8));
  *g = uint8_t(FloatToFixed(fg, 8));
  *b = uint8_t(FloatToFixed(fb, 8));
  *a = uint8_t(FloatToFixed(fa, 8));
}

// The order of the tests matters: compressed data first, as it has no single pixels to walk; equal
// formats next; then the X formats, whose relabelling calls this method again; and last the search
// for a routine.
void PixelUtil::BulkPixelConversion(const PixelBox& source, const PixelBox& destination) {
  // The loops below take their size from the source. In builds without assertions keeping the
  // sizes equal is up to the caller.
  assert(source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight() &&
         source.GetDepth() == destination.GetDepth());
  if (IsCompressed(source.format) || IsCompressed(destination.format)) {
    // Compressed data is neither packed nor unpacked here; it can only be copied between equal
    // formats.
    if (source.format != destination.format) CORVANE_THROW_AT(kLineMismatch, kFormatMismatch);
    const size_t size = GetMemorySize(source.GetWidth(), source.GetHeight(), source.GetDepth(), source.format);
    // Copies from `data` on, as a box of compressed pixels has no element size to turn its offsets
    // into bytes.
    std::memmove(destination.data, source.data, size);
    return;
  }
  if (source.format == destination.format) {
    CopyBox(source, destination);
    return;
  }
  // The X formats have a byte nobody reads: write it as alpha, and read it
  // as alpha where the destination has none to fill.
  if (destination.format == PF_X8R8G8B8 || destination.format == PF_X8B8G8R8) {
    // Ends after one more call, since the new label is no X format. From PF_A8R8G8B8 to
    // PF_X8R8G8B8 the formats become equal, and the call ends in CopyBox.
    BulkPixelConversion(source, Relabelled(destination, destination.format == PF_X8R8G8B8 ? PF_A8R8G8B8 : PF_A8B8G8R8));
    return;
  }
  // Destinations with alpha are left out, as relabelling would pass the spare byte on as alpha.
  // They go on to FindFastPath or UnpackColour, which both make them opaque.
  if ((source.format == PF_X8R8G8B8 || source.format == PF_X8B8G8R8) && !HasAlpha(destination.format)) {
    BulkPixelConversion(Relabelled(source, source.format == PF_X8R8G8B8 ? PF_A8R8G8B8 : PF_A8B8G8R8), destination);
    return;
  }
  if (BoxRoutine fast = FindFastPath(source.format, destination.format)) {
    fast(source, destination);
    return;
  }
  ConvertGeneric(source, destination);
}

void PixelUtil::BulkPixelConversion(const void* source, PixelFormat sourceFormat, void* destination,
                                    PixelFormat destinationFormat, uint32_t count) {
  // A run of pixels is a box one row high and one slice deep. The cast is needed because PixelBox
  // holds a plain pointer; the source box is only read.
  BulkPixelConversion(PixelBox(count, 1, 1, sourceFormat, const_cast<void*>(source)),
                      PixelBox(count, 1, 1, destinationFormat, destination));
}

}  // namespace Glimmet
