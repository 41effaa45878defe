/*
 * Reads DDS files into pixel buffers and writes single-level ones. Decode checks the header, works
 * out the pixel format from a FourCC code or from channel masks, then walks the faces with their
 * levels, copying rows or blocks as they are or unpacking 4 x 4 blocks texel by texel. Whether
 * compressed data stays compressed is the caller's choice or, in the one-argument Decode, that of
 * the query given to SetCompressedQuery; with no query it is unpacked. EncodeToFile builds the
 * same header for a few uncompressed formats and puts the stream's bytes behind it.
 */
#include "GlimmetDDSCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"

namespace Glimmet {

DDSCodec* DDSCodec::ms_Instance = nullptr;
DDSCodec::CompressedQuery DDSCodec::ms_TakesCompressed = nullptr;

namespace {

constexpr char kNotDDS[] = "This is not a DDS file!";
// Also what a header gets whose sizes and counts do not fit the file.
constexpr char kHeaderMismatch[] = "DDS header size mismatch!";
constexpr char kUnsupportedFourCC[] = "Unsupported FourCC format found in DDS file";
constexpr char kUnknownFormat[] = "Cannot determine pixel format";
constexpr char kEncodeNotSupported[] = "DDS encoding not supported";
constexpr char kEncodingFor[] = "DDS encoding for";
constexpr char kNotSupported[] = " not supported";
constexpr char kReasonMipmaps[] = " mipmaps";
constexpr char kReasonNotSquare[] = " non square textures";
constexpr char kReasonNotPowerOfTwo[] = " non power two textures";
constexpr char kReasonFormat[] = " unsupported pixel format";
constexpr char kCannotWrite[] = "Cannot write the DDS file ";

constexpr uint8_t kMagic[4] = {'D', 'D', 'S', ' '};
constexpr size_t kMagicSize = 4;
constexpr uint32_t kHeaderSize = 124;
constexpr uint32_t kPixelFormatSize = 32;
constexpr size_t kDataOffset = kMagicSize + kHeaderSize;

// Header flags.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8;
constexpr uint32_t DDSD_PIXELFORMAT = 0x1000, DDSD_DEPTH = 0x800000;
// Pixel-format flags.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40;
// Caps.
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
// ALLFACES is the cube map bit 0x200 together with the six face bits 0x400 to 0x8000, so a test
// for DDSCAPS2_CUBEMAP finds it too.
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_CUBEMAP_ALLFACES = 0xFE00, DDSCAPS2_VOLUME = 0x200000;

// FourCC codes of the floating-point formats.
constexpr uint32_t D3DFMT_R16F = 111, D3DFMT_G16R16F = 112, D3DFMT_A16B16G16R16F = 113;
// These stand in the FourCC field as plain numbers, not as four letters.
constexpr uint32_t D3DFMT_R32F = 114, D3DFMT_G32R32F = 115, D3DFMT_A32B32G32R32F = 116;

// The first letter lands in the lowest byte, as a little-endian read of the file gives it: DXT1
// becomes 0x31545844.
constexpr uint32_t FourCC(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
         (uint32_t(uint8_t(d)) << 24);
}

// 0.33333334f: a product with the float nearest to a third, not a division.
constexpr float kThird = 0.33333334f;

struct Header {
  uint32_t size, flags, height, width, pitch, depth, mipmapCount;
  uint32_t formatSize, formatFlags, fourCC, bitCount, redMask, greenMask, blueMask, alphaMask;
  uint32_t caps1, caps2;
};

// Offsets count from the start of the file, magic included, so each is 4 more than its place in
// the header. The caller must have checked that kDataOffset bytes are there.
Header ReadHeader(const uint8_t* p) {
  Header h;
  h.size = LoadLE32(p + 4);
  h.flags = LoadLE32(p + 8);
  h.height = LoadLE32(p + 12);
  h.width = LoadLE32(p + 16);
  h.pitch = LoadLE32(p + 20);
  h.depth = LoadLE32(p + 24);
  h.mipmapCount = LoadLE32(p + 28);
  h.formatSize = LoadLE32(p + 76);
  h.formatFlags = LoadLE32(p + 80);
  h.fourCC = LoadLE32(p + 84);
  h.bitCount = LoadLE32(p + 88);
  h.redMask = LoadLE32(p + 92);
  h.greenMask = LoadLE32(p + 96);
  h.blueMask = LoadLE32(p + 100);
  h.alphaMask = LoadLE32(p + 104);
  h.caps1 = LoadLE32(p + 108);
  h.caps2 = LoadLE32(p + 112);
  return h;
}

PixelFormat FormatFromFourCC(uint32_t fourCC) {
  switch (fourCC) {
    case D3DFMT_R16F:
      return PF_FLOAT16_R;
    case D3DFMT_G16R16F:
      return PF_FLOAT16_GR;
    case D3DFMT_A16B16G16R16F:
      return PF_FLOAT16_RGBA;
    case D3DFMT_R32F:
      return PF_FLOAT32_R;
    case D3DFMT_G32R32F:
      return PF_FLOAT32_GR;
    case D3DFMT_A32B32G32R32F:
      return PF_FLOAT32_RGBA;
    case FourCC('D', 'X', 'T', '1'):
      return PF_DXT1;
    case FourCC('D', 'X', 'T', '2'):
      return PF_DXT2;
    case FourCC('D', 'X', 'T', '3'):
      return PF_DXT3;
    case FourCC('D', 'X', 'T', '4'):
      return PF_DXT4;
    case FourCC('D', 'X', 'T', '5'):
      return PF_DXT5;
    default:
      CORVANE_THROW(kUnsupportedFourCC);
  }
}

// The first format in table order with the header's bit count and masks.
// Compressed formats have no masks to match.
PixelFormat FormatFromMasks(const Header& h) {
  const uint32_t alphaMask = (h.formatFlags & DDPF_ALPHAPIXELS) ? h.alphaMask : 0;
  for (int i = PF_L8; i < PF_COUNT; ++i) {
    const PixelFormat format = PixelFormat(i);
    const PixelFormatDescription& d = PixelUtil::GetDescription(format);
    if (d.flags & PFF_COMPRESSED) continue;
    if (d.elemBytes * 8u != h.bitCount || d.rmask != h.redMask || d.gmask != h.greenMask || d.bmask != h.blueMask)
      continue;
    // A file without alpha also takes a format with no alpha bits, even if that format's table
    // entry gives its unused bits a mask.
    if (d.amask == alphaMask || (alphaMask == 0 && d.abits == 0)) return format;
  }
  CORVANE_THROW(kUnknownFormat);
}

// One level's sides, halved from the top level's, none below 1.
struct Level {
  uint32_t width, height, depth;
};

// A side of 5 is 2 at level 1 and 1 at level 3, where 5 >> 3 gives 0. Shifting 32 bits by 32 or
// more is undefined, hence the test of the level.
Level LevelAt(uint32_t width, uint32_t height, uint32_t depth, uint32_t level) {
  const auto halve = [level](uint32_t side) {
    const uint32_t shifted = level < 32 ? side >> level : 0;
    return shifted ? shifted : 1u;
  };
  return {halve(width), halve(height), halve(depth)};
}

bool IsPowerOfTwo(uint32_t n) { return n && !(n & (n - 1)); }

void PutUInt32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(value >> (8 * i));
}

}  // namespace

void DDSCodec::Startup() {
  if (ms_Instance) return;
  ms_Instance = new DDSCodec();
  RegisterCodec(ms_Instance);
}

Corvane::RefPointer<Corvane::IDataStream> DDSCodec::Encode(Corvane::IDataStream*, const CodecData*) const {
  CORVANE_THROW(kEncodeNotSupported);
}

std::string DDSCodec::MagicNumberToFileExt(const void* magic, size_t length) const {
  return length >= kMagicSize && std::memcmp(magic, kMagic, kMagicSize) == 0 ? "dds" : "";
}

void DDSCodec::DecodeColourBlock(const uint8_t* block, PixelFormat format, float colours[16][4]) {
  const uint16_t c0 = uint16_t(block[0] | (block[1] << 8));
  const uint16_t c1 = uint16_t(block[2] | (block[3] << 8));
  float palette[4][4];
  PixelUtil::UnpackColour(&palette[0][0], &palette[0][1], &palette[0][2], &palette[0][3], PF_R5G6B5, block);
  PixelUtil::UnpackColour(&palette[1][0], &palette[1][1], &palette[1][2], &palette[1][3], PF_R5G6B5, block + 2);
  for (int c = 0; c < 4; ++c) {
    // Only DXT1 uses the order of the end colours as a switch: c0 <= c1 gives one halfway colour
    // and a fourth entry that is zero, alpha included. Otherwise ends of 1 and 0 give about 0.667
    // and 0.333.
    if (format == PF_DXT1 && c0 <= c1) {
      palette[2][c] = (palette[0][c] + palette[1][c]) * 0.5f;
      palette[3][c] = 0.0f;
    } else {
      palette[2][c] = (palette[0][c] * 2.0f + palette[1][c]) * kThird;
      palette[3][c] = (palette[0][c] + palette[1][c] * 2.0f) * kThird;
    }
  }
  // The other formats have their alpha from a separate block decoded beforehand, so channel 3 must
  // be left alone.
  const int channels = format == PF_DXT1 ? 4 : 3;
  for (int i = 0; i < 16; ++i) {
    // One byte holds a row of four texels, the leftmost in the low bits: 0xE4 gives the indices 0,
    // 1, 2, 3.
    const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
    for (int c = 0; c < channels; ++c) colours[i][c] = palette[index][c];
  }
}

void DDSCodec::DecodeExplicitAlphaBlock(const uint8_t* block, float colours[16][4]) {
  // Four bits a texel, the low half of each byte first: a first byte of 0xF0 makes texel 0 clear
  // (0.0) and texel 1 opaque (1.0).
  for (int i = 0; i < 16; ++i) colours[i][3] = float((block[i / 2] >> (4 * (i % 2))) & 0xF) / 15.0f;
}

void DDSCodec::DecodeInterpolatedAlphaBlock(const uint8_t* block, float colours[16][4]) {
  const float a0 = block[0], a1 = block[1];
  float values[8];
  values[0] = a0 / 255.0f;
  values[1] = a1 / 255.0f;
  // The order of the ends picks the table. 255 and 0 get six values between them, values[2] being
  // 6/7; 0 and 255 get four, values[2] being 0.2, plus a fixed 0 and 1. Equal ends take the second
  // form.
  if (block[0] > block[1]) {
    for (int i = 1; i <= 6; ++i) values[i + 1] = (float(7 - i) * a0 + float(i) * a1) / 7.0f / 255.0f;
  } else {
    for (int i = 1; i <= 4; ++i) values[i + 1] = (float(5 - i) * a0 + float(i) * a1) / 5.0f / 255.0f;
    values[6] = 0.0f;
    values[7] = 1.0f;
  }
  // Sixteen 3-bit indices fill 48 bits and some cross a byte boundary (texel 2 uses bits 6 to 8),
  // so the six bytes are joined before any index is taken out.
  uint64_t bits = 0;
  for (int i = 0; i < 6; ++i) bits |= uint64_t(block[2 + i]) << (8 * i);
  for (int i = 0; i < 16; ++i) colours[i][3] = values[(bits >> (3 * i)) & 7];
}

Codec::DecodedData DDSCodec::Decode(Corvane::IDataStream* input) const {
  return Decode(input, ms_TakesCompressed && ms_TakesCompressed());
}

void DDSCodec::SetCompressedQuery(CompressedQuery query) { ms_TakesCompressed = query; }

// Every refusal is a throw, and the pixel buffer is allocated only once the header, the sides, the
// format, the file's length and the decoded size have all been checked.
Codec::DecodedData DDSCodec::Decode(Corvane::IDataStream* input, bool keepCompressed) const {
  const CodecInput bytes(input);
  const uint8_t* const data = bytes.Data();
  const size_t size = bytes.Size();
  if (!bytes.IsValid() || size < kMagicSize || std::memcmp(data, kMagic, kMagicSize) != 0) CORVANE_THROW(kNotDDS);
  if (size < kDataOffset) CORVANE_THROW(kHeaderMismatch);
  const Header header = ReadHeader(data);
  if (header.size != kHeaderSize || header.formatSize != kPixelFormatSize) CORVANE_THROW(kHeaderMismatch);

  Corvane::RefPointer<ImageData> description(new ImageData());
  description->Width = header.width;
  description->Height = header.height;
  // A chain whose count is 0 has only its top level.
  if ((header.caps1 & DDSCAPS_MIPMAP) && header.mipmapCount > 1) description->MipmapCount = header.mipmapCount - 1;
  uint32_t faces = 1;
  // The cube map bit wins when both are set: the picture is then six faces of depth 1, and the
  // header's depth is ignored.
  if (header.caps2 & DDSCAPS2_CUBEMAP) {
    description->Flags |= IF_CUBEMAP;
    faces = 6;
  } else if (header.caps2 & DDSCAPS2_VOLUME) {
    description->Flags |= IF_3D_TEXTURE;
    description->Depth = header.depth;
  }
  const uint32_t width = description->Width, height = description->Height, depth = description->Depth;
  // The level count comes straight from the file, so this also bounds the level loop below. A
  // volume whose header gives depth 0 is refused here.
  if (width == 0 || height == 0 || depth == 0 ||
      description->MipmapCount >= PixelUtil::GetMaxMipmapLevels(width, height, depth)) {
    CORVANE_THROW(kHeaderMismatch);
  }

  const PixelFormat source =
      (header.formatFlags & DDPF_FOURCC) ? FormatFromFourCC(header.fourCC) : FormatFromMasks(header);
  const bool compressed = PixelUtil::IsCompressed(source);
  const bool decompress = compressed && !keepCompressed;
  // Bytes every face and level reads: the file must hold them.
  const size_t sourceSize = PixelUtil::CalculateSize(description->MipmapCount, faces, width, height, depth, source);
  // The subtraction cannot wrap, because size was found to be at least kDataOffset above.
  if (sourceSize > size - kDataOffset) CORVANE_THROW(kHeaderMismatch);

  description->Format = source;
  if (compressed && keepCompressed) description->Flags |= IF_COMPRESSED;
  if (decompress) {
    // A first block drawn with four opaque colours needs no alpha.
    const uint16_t c0 = uint16_t(data[kDataOffset] | (data[kDataOffset + 1] << 8));
    const uint16_t c1 = uint16_t(data[kDataOffset + 2] | (data[kDataOffset + 3] << 8));
    // This one block decides for every face and level, because the whole buffer has a single
    // format. Everything but a DXT1 file whose first block has c0 > c1 gets a format with alpha.
    description->Format = (source == PF_DXT1 && c0 > c1) ? PF_B8G8R8 : PF_A8B8G8R8;
  }
  const PixelFormat format = description->Format;
  description->Size = PixelUtil::CalculateSize(description->MipmapCount, faces, width, height, depth, format);
  // Unpacking makes the data grow, a DXT1 block from 8 bytes to 64 at four bytes a texel, so a
  // file that passed the check above can still be too large here.
  if (description->Size > MAX_DECODED_SIZE) CORVANE_THROW(kHeaderMismatch);
  CodecBuffer buffer = AllocateCodecBuffer(description->Size);
  if (!buffer) CORVANE_THROW(kHeaderMismatch);

  // This offset never passes size, so each size - in below is the number of bytes left and cannot
  // wrap.
  size_t in = kDataOffset;
  uint8_t* out = buffer.get();
  const size_t pixelBytes = PixelUtil::GetNumElemBytes(format);
  for (uint32_t face = 0; face < faces; ++face) {
    for (uint32_t level = 0; level <= description->MipmapCount; ++level) {
      const Level l = LevelAt(width, height, depth, level);
      if (!compressed) {
        const size_t rowBytes = size_t(l.width) * pixelBytes;
        size_t sourceRow = rowBytes;
        // The header's pitch is for the top level and is halved with the sides. For rows of 12
        // bytes, a pitch of 16 moves the input by 16, while a pitch of 8 is overruled and moves it
        // by 12.
        if (header.flags & DDSD_PITCH) sourceRow = level < 32 ? header.pitch >> level : 0;
        // The slices of a volume follow one another, so they are walked as extra rows; the 64-bit
        // product keeps height times depth from overflowing.
        for (uint64_t row = 0; row < uint64_t(l.height) * l.depth; ++row) {
          // Still needed after the check of sourceSize, which counts no padding: a wide pitch can
          // use up the file early.
          if (rowBytes > size - in) CORVANE_THROW(kHeaderMismatch);
          std::memcpy(out, data + in, rowBytes);
          out += rowBytes;
          // Padding past the row is skipped, up to the end of the file.
          in += std::min(std::max(rowBytes, sourceRow), size - in);
        }
      } else if (!decompress) {
        const size_t levelBytes = PixelUtil::GetMemorySize(l.width, l.height, l.depth, source);
        if (levelBytes > size - in) CORVANE_THROW(kHeaderMismatch);
        std::memcpy(out, data + in, levelBytes);
        out += levelBytes;
        in += levelBytes;
      } else {
        // DXT1 has only the 8-byte colour block; the others put 8 bytes of alpha in front of it.
        const size_t blockBytes = source == PF_DXT1 ? 8 : 16;
        const size_t rowBytes = size_t(l.width) * pixelBytes;
        const size_t sliceBytes = rowBytes * l.height;
        // Opaque black until the blocks fill it in.
        float colours[16][4];
        for (float(&colour)[4] : colours) {
          colour[0] = colour[1] = colour[2] = 0.0f;
          colour[3] = 1.0f;
        }
        for (uint32_t z = 0; z < l.depth; ++z) {
          // Steps of 4 round up: a level 5 wide has two blocks a row, and a 1 x 1 level still
          // reads a whole block.
          for (uint32_t by = 0; by < l.height; by += 4) {
            for (uint32_t bx = 0; bx < l.width; bx += 4) {
              if (blockBytes > size - in) CORVANE_THROW(kHeaderMismatch);
              const uint8_t* block = data + in;
              in += blockBytes;
              // The alpha decoders write channel 3 only and the colour decoder fills the rest, so
              // nothing of the previous block is left over.
              if (source == PF_DXT2 || source == PF_DXT3) DecodeExplicitAlphaBlock(block, colours);
              if (source == PF_DXT4 || source == PF_DXT5) DecodeInterpolatedAlphaBlock(block, colours);
              DecodeColourBlock(block + blockBytes - 8, source, colours);
              // Blocks on the right and bottom edges may hang over the level.
              const uint32_t columns = std::min(4u, l.width - bx), rows = std::min(4u, l.height - by);
              for (uint32_t y = 0; y < rows; ++y) {
                // The output pointer stays at the start of the level while blocks are placed,
                // because a block's four rows do not lie together in the buffer.
                uint8_t* pixel = out + z * sliceBytes + (by + y) * rowBytes + bx * pixelBytes;
                for (uint32_t x = 0; x < columns; ++x, pixel += pixelBytes) {
                  const float* c = colours[y * 4 + x];
                  PixelUtil::PackColour(c[0], c[1], c[2], c[3], format, pixel);
                }
              }
            }
          }
        }
        out += sliceBytes * l.depth;
      }
    }
  }
  return MakeDecoded(std::move(buffer), description->Size, description.Get());
}

void DDSCodec::EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const {
  const ImageData* image = dynamic_cast<const ImageData*>(data);
  std::string reasons;
  uint32_t bitCount = 0;
  bool alpha = false;
  // A volume one slice deep is still a volume: it must read back as one.
  const bool volume = image && (image->Depth > 1 || (image->Flags & IF_3D_TEXTURE));
  if (!image) {
    reasons = kReasonFormat;
  } else {
    if (image->MipmapCount > 0) reasons += kReasonMipmaps;
    if (volume && image->Width != image->Height) reasons += kReasonNotSquare;
    if (!IsPowerOfTwo(image->Width)) reasons += kReasonNotPowerOfTwo;
    switch (image->Format) {
      case PF_R8G8B8:
        bitCount = 24;
        break;
      case PF_A8R8G8B8:
        bitCount = 32, alpha = true;
        break;
      case PF_X8R8G8B8:
      case PF_FLOAT32_R:
        bitCount = 32;
        break;
      default:
        // Assigned, not appended: an unsupported format replaces the reasons found before it.
        reasons = kReasonFormat;
    }
  }
  if (!reasons.empty()) CORVANE_THROW(kEncodingFor + reasons + kNotSupported);

  // A cube map is known by its size, not by its flag: 64 x 64 at four bytes is 16384 bytes a face,
  // so a Size of 98304 means six faces.
  const bool cube = image->Size == PixelUtil::CalculateSize(image->MipmapCount, 6, image->Width, image->Height,
                                                            image->Depth, image->Format);
  const bool floating = image->Format == PF_FLOAT32_R;
  uint8_t header[kDataOffset] = {};
  std::memcpy(header, kMagic, kMagicSize);
  PutUInt32(header + 4, kHeaderSize);
  PutUInt32(header + 8, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | (volume ? DDSD_DEPTH : 0));
  PutUInt32(header + 12, image->Height);
  PutUInt32(header + 16, image->Width);
  // The bytes of one row, 192 for 64 texels of 24 bits. DDSD_PITCH is not among the flags written,
  // so Decode takes the rows as tightly packed whatever stands here.
  PutUInt32(header + 20, uint32_t(uint64_t(image->Width) * bitCount / 8));
  PutUInt32(header + 24, volume ? image->Depth : 0);
  PutUInt32(header + 76, kPixelFormatSize);
  PutUInt32(header + 80, floating ? DDPF_FOURCC : (DDPF_RGB | (alpha ? DDPF_ALPHAPIXELS : 0)));
  PutUInt32(header + 84, floating ? D3DFMT_R32F : 0);
  PutUInt32(header + 88, bitCount);
  PutUInt32(header + 92, floating ? 0xFFFFFFFFu : 0x00FF0000u);
  PutUInt32(header + 96, floating ? 0 : 0x0000FF00u);
  PutUInt32(header + 100, floating ? 0 : 0x000000FFu);
  PutUInt32(header + 104, alpha ? 0xFF000000u : 0);
  PutUInt32(header + 108, DDSCAPS_TEXTURE | (volume || cube ? DDSCAPS_COMPLEX : 0));
  // A volume is tested first, so the two kinds are never both marked, which Decode would read as a
  // cube map.
  PutUInt32(header + 112, volume ? DDSCAPS2_VOLUME : cube ? DDSCAPS2_CUBEMAP_ALLFACES : 0);

  // Takes the pixels from the stream's current position to its end and writes them in the row
  // order they have.
  const CodecInput pixels(input);
  if (!pixels.IsValid() ||
      !Corvane::OperationSystem::ReplaceFile(fileName, {{header, sizeof header}, {pixels.Data(), pixels.Size()}})) {
    CORVANE_THROW(kCannotWrite + fileName);
  }
}

}  // namespace Glimmet
