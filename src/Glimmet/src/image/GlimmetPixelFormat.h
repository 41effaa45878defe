// Pixel formats of textures, decoded images and glyph pages, the table that
// describes each one, and PixelUtil: sizing buffers, packing and unpacking
// single pixels, and converting whole boxes of pixels between formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvaneMemoryObject.h"

namespace Glimmet {

// The numbers are stored in files and seen by scripts: never renumber them.
enum PixelFormat : int {
  PF_UNKNOWN = 0,
  PF_L8 = 1,
  PF_L16 = 2,
  PF_A8 = 3,
  PF_A4L4 = 4,
  PF_BYTE_LA = 5,
  PF_R5G6B5 = 6,
  PF_B5G6R5 = 7,
  PF_A4R4G4B4 = 8,
  PF_A1R5G5B5 = 9,
  PF_R8G8B8 = 10,
  PF_B8G8R8 = 11,
  PF_A8R8G8B8 = 12,
  PF_A8B8G8R8 = 13,
  PF_B8G8R8A8 = 14,
  PF_A2R10G10B10 = 15,
  PF_A2B10G10R10 = 16,
  PF_DXT1 = 17,
  PF_DXT2 = 18,
  PF_DXT3 = 19,
  PF_DXT4 = 20,
  PF_DXT5 = 21,
  PF_FLOAT16_RGB = 22,
  PF_FLOAT16_RGBA = 23,
  PF_FLOAT32_RGB = 24,
  PF_FLOAT32_RGBA = 25,
  PF_X8R8G8B8 = 26,
  PF_X8B8G8R8 = 27,
  PF_R8G8B8A8 = 28,
  PF_DEPTH = 29,
  PF_SHORT_RGBA = 30,
  PF_R3G3B2 = 31,
  PF_FLOAT16_R = 32,
  PF_FLOAT32_R = 33,
  PF_SHORT_GR = 34,
  PF_FLOAT16_GR = 35,
  PF_FLOAT32_GR = 36,
  PF_SHORT_RGB = 37,
  PF_PVRTC_RGB2 = 38,
  PF_PVRTC_RGBA2 = 39,
  PF_PVRTC_RGB4 = 40,
  PF_PVRTC_RGBA4 = 41,
  PF_COUNT = 42,

  // Names scripts also know.
  PF_BYTE_RGB = PF_B8G8R8,
  PF_BYTE_BGR = PF_R8G8B8,
  PF_BYTE_BGRA = PF_A8R8G8B8,
  PF_BYTE_RGBA = PF_A8B8G8R8,
  PF_BYTE_L = PF_L8,
  PF_SHORT_L = PF_L16,
  PF_BYTE_A = PF_A8,
};
// PF_COUNT is no format.
constexpr bool IsEnumValue(PixelFormat, long long v) { return v >= PF_UNKNOWN && v < PF_COUNT; }

// Flag bits of a format's description.
enum PixelFormatFlags : uint32_t {
  PFF_HASALPHA = 0x01,
  PFF_COMPRESSED = 0x02,
  PFF_FLOAT = 0x04,
  PFF_DEPTH = 0x08,
  // The masks and shifts describe the pixel as one little-endian integer of
  // 1 to 4 bytes.
  PFF_NATIVEENDIAN = 0x10,
  // Only the red bits are stored; they stand for red, green and blue.
  PFF_LUMINANCE = 0x20,
};

enum PixelComponentType : uint8_t { PCT_BYTE = 0, PCT_SHORT = 1, PCT_FLOAT16 = 2, PCT_FLOAT32 = 3 };

struct PixelFormatDescription {
  const char* name;
  uint8_t elemBytes;  // 0 for compressed formats
  uint32_t flags;
  PixelComponentType componentType;
  uint8_t componentCount;
  uint8_t rbits, gbits, bbits, abits;
  uint32_t rmask, gmask, bmask, amask;
  uint8_t rshift, gshift, bshift, ashift;
};

// A region of a pixel buffer. Pitches count pixels, not bytes. The box's
// first pixel lies at data + (left + top x rowPitch + front x slicePitch) x
// bytes per pixel.
class PixelBox : public Corvane::MemoryObject {
 public:
  PixelBox() = default;
  // A consecutive width x height x depth box at the start of `data`.
  PixelBox(uint32_t width, uint32_t height, uint32_t depth, PixelFormat pixelFormat, void* pixelData)
      : right(width),
        bottom(height),
        back(depth),
        format(pixelFormat),
        data(pixelData),
        rowPitch(width),
        slicePitch(size_t(width) * height) {}

  uint32_t GetWidth() const { return right - left; }
  uint32_t GetHeight() const { return bottom - top; }
  uint32_t GetDepth() const { return back - front; }
  bool IsConsecutive() const { return rowPitch == GetWidth() && slicePitch == size_t(GetWidth()) * GetHeight(); }
  // The box's first pixel.
  uint8_t* GetTopLeftFront() const;

  uint32_t left = 0, top = 0, right = 0, bottom = 0, front = 0, back = 1;
  PixelFormat format = PF_UNKNOWN;
  void* data = nullptr;
  size_t rowPitch = 0;
  size_t slicePitch = 0;
};

class PixelUtil {
 public:
  // The description of a format; values outside the table describe
  // PF_UNKNOWN.
  static const PixelFormatDescription& GetDescription(PixelFormat format);
  static const char* GetFormatName(PixelFormat format) { return GetDescription(format).name; }
  static uint32_t GetNumElemBytes(PixelFormat format) { return GetDescription(format).elemBytes; }
  static uint32_t GetFlags(PixelFormat format) { return GetDescription(format).flags; }
  static bool HasAlpha(PixelFormat format) { return (GetFlags(format) & PFF_HASALPHA) != 0; }
  static bool IsCompressed(PixelFormat format) { return (GetFlags(format) & PFF_COMPRESSED) != 0; }
  static bool IsFloatingPoint(PixelFormat format) { return (GetFlags(format) & PFF_FLOAT) != 0; }
  static bool IsDepth(PixelFormat format) { return (GetFlags(format) & PFF_DEPTH) != 0; }
  static bool IsNativeEndian(PixelFormat format) { return (GetFlags(format) & PFF_NATIVEENDIAN) != 0; }
  static bool IsLuminance(PixelFormat format) { return (GetFlags(format) & PFF_LUMINANCE) != 0; }
  static uint32_t GetComponentCount(PixelFormat format) { return GetDescription(format).componentCount; }

  // Bytes of one level, in 64 bits; sizes that do not fit saturate at
  // SIZE_MAX so that a caller comparing them with what it has refuses them.
  static size_t GetMemorySize(uint32_t width, uint32_t height, uint32_t depth, PixelFormat format);
  static size_t GetMemorySize(uint32_t width, uint32_t height, PixelFormat format) {
    return GetMemorySize(width, height, 1, format);
  }
  // Bytes of `mipmaps` + 1 levels of `faces` faces; each level halves every
  // side, none below 1. Saturates like GetMemorySize.
  static size_t CalculateSize(uint32_t mipmaps, uint32_t faces, uint32_t width, uint32_t height, uint32_t depth,
                              PixelFormat format);
  // How many levels a chain from these sides down to 1 x 1 x 1 has.
  static uint32_t GetMaxMipmapLevels(uint32_t width, uint32_t height, uint32_t depth);

  // One pixel. Packing into or unpacking from a format without a layout
  // (compressed, PF_DEPTH, PF_UNKNOWN) throws.
  static void PackColour(float r, float g, float b, float a, PixelFormat format, void* destination);
  static void UnpackColour(float* r, float* g, float* b, float* a, PixelFormat format, const void* source);
  static void UnpackColour(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, PixelFormat format, const void* source);

  // Converts every pixel of `source` into `destination`, which has the same
  // width, height and depth. Common pairs of 8-bit formats take fast paths
  // that never leave integers.
  static void BulkPixelConversion(const PixelBox& source, const PixelBox& destination);
  // The same for `count` consecutive pixels.
  static void BulkPixelConversion(const void* source, PixelFormat sourceFormat, void* destination,
                                  PixelFormat destinationFormat, uint32_t count);

  // IEEE 754 half precision. To half truncates the mantissa; magnitudes too
  // small for a subnormal give zero, finite values too large infinity.
  static uint16_t FloatToHalf(float value);
  static float HalfToFloat(uint16_t half);

  // Channel values between float and n-bit fixed point.
  static uint32_t FloatToFixed(float value, uint32_t bits);
  static float FixedToFloat(uint32_t value, uint32_t bits);
  static uint8_t FixedToByte(uint32_t value, uint32_t bits);
};

}  // namespace Glimmet
