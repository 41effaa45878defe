/*
 * Decodes PVR version 3 files and the CCZ containers that wrap them. The PVR decoder checks the
 * header against the bytes at hand, fills an ImageData description, and copies the levels into one
 * buffer. The CCZ decoder only inflates: it hands the result as a memory stream to the "pvr"
 * codec, so every check of the picture itself lives in one place. Startup of each class creates
 * and registers its codec once; encoding throws.
 */
#include "GlimmetPVRTCCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "CorvaneException.h"
#include "CorvaneNeverDestroyed.h"

namespace Glimmet {

PVRTCCodec* PVRTCCodec::ms_Instance = nullptr;
PVRTCCCZCodec* PVRTCCCZCodec::ms_Instance = nullptr;

namespace {

constexpr char kPvrEncodeNotSupported[] = "PVRTCCodec encoding not supported";
constexpr char kPvrEncodeToFileNotSupported[] = "PVRTC encoding not supported";
// Also what a header gets whose sizes and counts do not fit the file.
constexpr char kPvrFileError[] = "PVR file error!";
constexpr char kNotPvr[] = "This is not a PVR file!";
constexpr char kUnknownPvrFormat[] = "unknow PVR format!";
constexpr char kCczEmpty[] = "CCZ compressed file";
constexpr char kCczInvalid[] = "Invalid CCZ file";
constexpr char kCczMethod[] = "CCZ Unsupported compression method";
constexpr char kCczVersion[] = "Unsupported CCZ header format";
constexpr char kCczInflate[] = "CCZ: Failed to uncompress data";

// The first four bytes of a file read as a little-endian number: 'P', 'V', 'R' and then 3.
constexpr uint32_t kPvrVersion = 0x03525650;
constexpr size_t kPvrHeaderSize = 52;

constexpr uint8_t kCczMagic[4] = {'C', 'C', 'Z', '!'};
// Magic in bytes 0 to 3, method at 4, version at 6 and inflated length at 12. Unlike the PVR
// header, the numbers are big-endian.
constexpr size_t kCczHeaderSize = 16;
constexpr uint16_t kCczZlib = 0;
constexpr uint16_t kCczNewestVersion = 2;
// Deflate never shrinks data by more than about 1032 to 1: a stated length
// beyond that cannot come out of the bytes at hand.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Channel letters, one byte each in order, and their bit counts likewise.
constexpr uint32_t Letters(const char* text) {
  // The first letter lands in the lowest byte: "la" gives 0x616C. Four letters fill the value, so
  // a longer text would shift out of range.
  uint32_t value = 0;
  for (int i = 0; text[i]; ++i) value |= uint32_t(uint8_t(text[i])) << (8 * i);
  return value;
}

// Joins the two header words into one key. With letters in the low word, the high word holds bit
// counts; a high word of 0 marks one of the numbered PVRTC formats.
constexpr uint64_t Format(uint32_t low, uint32_t high) { return uint64_t(high) << 32 | low; }

struct PvrFormat {
  uint64_t code;
  PixelFormat format;
  uint32_t flags;
};

// Bit counts read from the lowest byte up, like the letters: "rgb" with 0x050605 means 5 bits of
// r, 6 of g, 5 of b. A layout missing from this table is refused by Decode.
const PvrFormat kPvrFormats[] = {
    {Format(0, 0), PF_PVRTC_RGB2, ImageCodec::IF_COMPRESSED},
    {Format(1, 0), PF_PVRTC_RGBA2, ImageCodec::IF_COMPRESSED},
    {Format(2, 0), PF_PVRTC_RGB4, ImageCodec::IF_COMPRESSED},
    {Format(3, 0), PF_PVRTC_RGBA4, ImageCodec::IF_COMPRESSED},
    {Format(Letters("a"), 0x08), PF_A8, 0},
    {Format(Letters("l"), 0x08), PF_L8, 0},
    {Format(Letters("la"), 0x0808), PF_BYTE_LA, 0},
    {Format(Letters("rgb"), 0x050605), PF_R5G6B5, 0},
    {Format(Letters("rgb"), 0x080808), PF_R8G8B8, 0},
    {Format(Letters("rgba"), 0x01050505), PF_A1R5G5B5, 0},
    {Format(Letters("rgba"), 0x04040404), PF_A4R4G4B4, 0},
    {Format(Letters("rgba"), 0x08080808), PF_A8B8G8R8, 0},
    {Format(Letters("bgra"), 0x08080808), PF_A8R8G8B8, 0},
};

}  // namespace

void PVRTCCodec::Startup() {
  if (ms_Instance) return;
  ms_Instance = new PVRTCCodec();
  RegisterCodec(ms_Instance);
}

Corvane::RefPointer<Corvane::IDataStream> PVRTCCodec::Encode(Corvane::IDataStream*, const CodecData*) const {
  CORVANE_THROW(kPvrEncodeNotSupported);
}

void PVRTCCodec::EncodeToFile(Corvane::IDataStream*, const std::string&, const CodecData*) const {
  CORVANE_THROW(kPvrEncodeToFileNotSupported);
}

std::string PVRTCCodec::MagicNumberToFileExt(const void* magic, size_t length) const {
  // The length is tested first because LoadLE32 reads four bytes.
  return length >= 4 && LoadLE32(static_cast<const uint8_t*>(magic)) == kPvrVersion ? "pvr" : "";
}

// Works in the order header, format, sizes, allocation, copy. Each step relies on the ones before
// it, so a new check belongs ahead of the first use of its value.
Codec::DecodedData PVRTCCodec::Decode(Corvane::IDataStream* input) const {
  const CodecInput bytes(input);
  const uint8_t* const data = bytes.Data();
  const size_t size = bytes.Size();
  // Guarantees all the header reads below, the last of which covers bytes 48 to 51.
  if (!bytes.IsValid() || size < kPvrHeaderSize) CORVANE_THROW(kPvrFileError);
  if (LoadLE32(data) != kPvrVersion) CORVANE_THROW(kNotPvr);
  const uint64_t code = Format(LoadLE32(data + 8), LoadLE32(data + 12));
  const uint32_t height = LoadLE32(data + 24);
  const uint32_t width = LoadLE32(data + 28);
  const uint32_t depth = LoadLE32(data + 32);
  const uint32_t faces = LoadLE32(data + 40);
  const uint32_t levels = LoadLE32(data + 44);
  const uint32_t metadataSize = LoadLE32(data + 48);

  const auto mapped = std::find_if(std::begin(kPvrFormats), std::end(kPvrFormats),
                                   [code](const PvrFormat& entry) { return entry.code == code; });
  if (mapped == std::end(kPvrFormats)) CORVANE_THROW(kUnknownPvrFormat);
  const PixelFormat format = mapped->format;

  // The zero tests also protect the division by faces below. The level limit follows the largest
  // side: 8 x 4 x 1 allows 4 levels (8, 4, 2, 1).
  if (width == 0 || height == 0 || depth == 0 || faces == 0 || levels == 0 ||
      levels > PixelUtil::GetMaxMipmapLevels(width, height, depth)) {
    CORVANE_THROW(kPvrFileError);
  }
  size_t in = kPvrHeaderSize;
  // Compared with the bytes left rather than added to the offset first, so a huge metadata size
  // cannot wrap around.
  if (metadataSize > size - in) CORVANE_THROW(kPvrFileError);
  in += metadataSize;
  // Whatever else is missing reads as zeros, but a file must hold its whole
  // top level: that keeps what a header can make us allocate to the size of
  // the file.
  const size_t topLevel = PixelUtil::GetMemorySize(width, height, depth, format);
  // Dividing the bytes left avoids the product topLevel * faces, which could overflow. A top level
  // that saturated to SIZE_MAX fails here too.
  if (topLevel > (size - in) / faces) CORVANE_THROW(kPvrFileError);

  Corvane::RefPointer<ImageData> description(new ImageData());
  description->Width = width;
  description->Height = height;
  description->Depth = depth;
  // The top level is not counted as a mipmap: a file of 4 levels gives 3.
  description->MipmapCount = levels - 1;
  description->Format = format;
  description->Flags = mapped->flags;
  // Covers all faces and the full depth, which can be more than the loop below fills.
  description->Size = PixelUtil::CalculateSize(levels - 1, faces, width, height, depth, format);
  if (description->Size > MAX_DECODED_SIZE) CORVANE_THROW(kPvrFileError);
  CodecBuffer buffer = AllocateCodecBuffer(description->Size);
  if (!buffer) CORVANE_THROW(kPvrFileError);

  // One face and one slice of each level; the rest of the buffer stays zero.
  size_t out = 0;
  uint32_t levelWidth = width, levelHeight = height;
  for (uint32_t level = 0; level < levels; ++level) {
    // A file that ends early gives a shorter last copy; after that `in` equals `size` and the
    // remaining levels copy nothing.
    const size_t levelBytes = std::min(PixelUtil::GetMemorySize(levelWidth, levelHeight, 1, format), size - in);
    // Keeps the copy inside the buffer whatever the level sizes add up to.
    if (levelBytes > description->Size - out) CORVANE_THROW(kPvrFileError);
    std::memcpy(buffer.get() + out, data + in, levelBytes);
    in += levelBytes;
    out += levelBytes;
    // The same halving as in PixelUtil::CalculateSize, down to 1: 5 x 3, 2 x 1, 1 x 1. The two
    // must stay in step, or levels would land at other offsets than the size was computed for.
    if (levelWidth > 1) levelWidth /= 2;
    if (levelHeight > 1) levelHeight /= 2;
  }
  return MakeDecoded(std::move(buffer), description->Size, description.Get());
}

void PVRTCCCZCodec::Startup() {
  if (ms_Instance) return;
  ms_Instance = new PVRTCCCZCodec();
  RegisterCodec(ms_Instance);
}

Corvane::RefPointer<Corvane::IDataStream> PVRTCCCZCodec::Encode(Corvane::IDataStream*, const CodecData*) const {
  CORVANE_THROW(kPvrEncodeNotSupported);
}

void PVRTCCCZCodec::EncodeToFile(Corvane::IDataStream*, const std::string&, const CodecData*) const {
  CORVANE_THROW(kPvrEncodeToFileNotSupported);
}

std::string PVRTCCCZCodec::MagicNumberToFileExt(const void* magic, size_t length) const {
  return length >= sizeof kCczMagic && std::memcmp(magic, kCczMagic, sizeof kCczMagic) == 0 ? "ccz" : "";
}

// Checks the container header, inflates what follows it and passes that on. Exceptions of the PVR
// decoder reach the caller unchanged.
Codec::DecodedData PVRTCCCZCodec::Decode(Corvane::IDataStream* input) const {
  const CodecInput bytes(input);
  const uint8_t* const data = bytes.Data();
  const size_t size = bytes.Size();
  if (!bytes.IsValid() || size == 0) CORVANE_THROW(kCczEmpty);
  if (size < kCczHeaderSize || std::memcmp(data, kCczMagic, sizeof kCczMagic) != 0) CORVANE_THROW(kCczInvalid);
  // Tested before the method, so a file with both unsupported reports its version.
  if (LoadBE16(data + 6) > kCczNewestVersion) CORVANE_THROW(kCczVersion);
  if (LoadBE16(data + 4) != kCczZlib) CORVANE_THROW(kCczMethod);

  const uint64_t stated = LoadBE32(data + 12);
  const uint64_t compressed = size - kCczHeaderSize;
  // Refuses an implausible length before allocating: 100 compressed bytes may state at most
  // 103200. The 64-bit operands keep the product from wrapping.
  if (stated > MAX_DECODED_SIZE || stated > compressed * kDeflateMaxRatio) CORVANE_THROW(kCczInflate);
  // A container of nothing inflates well: what it holds is no PVR file, and
  // the PVR reader says so.
  CodecBuffer inflated = AllocateCodecBuffer(size_t(stated ? stated : 1));
  if (!inflated) CORVANE_THROW(kCczInflate);
  // In: the room in the buffer. Out: the bytes written. Content longer than stated makes
  // uncompress fail, while shorter content passes.
  uLongf inflatedSize = uLongf(stated);
  if (uncompress(inflated.get(), &inflatedSize, data + kCczHeaderSize, uLong(compressed)) != Z_OK) {
    CORVANE_THROW(kCczInflate);
  }

  // The buffer leaves `inflated` here for the stream, whose length is what really came out, not
  // what the header stated.
  Corvane::RefPointer<Corvane::IDataStream> pvr(
      new Corvane::FixedMemoryDataStream(inflated.release(), int64_t(inflatedSize), true));
  const Codec* decoder = GetCodec("pvr");
  // Without a registered PVR codec a private one does the work, so decoding CCZ does not depend on
  // PVRTCCodec::Startup having run.
  if (!decoder) {
    // Never destroyed: this decode may run on the pool while std::exit runs
    // the statics' destructors.
    static const Corvane::NeverDestroyed<PVRTCCodec> standalone;
    decoder = &standalone.Get();
  }
  return decoder->Decode(pvr.Get());
}

}  // namespace Glimmet
