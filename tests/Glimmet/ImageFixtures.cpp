/*
 * Builds DDS, PVR, CCZ and BMP files in memory for the codec tests and runs a codec over such
 * bytes. MakeDDS, MakePVR and MakeBMP write header fields at fixed offsets through the
 * little-endian Put helpers and then append the pixel data, while SaveWithLibrary lets FreeImage
 * write the file. Decode and DecodeError both wrap the bytes with FixedInput before calling the
 * codec: the first reports an engine exception as a test failure, the second returns its
 * description. Pixels copies the result out of what Decode returned.
 */
#include "ImageFixtures.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "TestSupport.h"

namespace GlimmetTest {

// A field past the end grows the vector with zero bytes, so fields can be written in any order and
// gaps read as zero. The low byte comes first: 0x1234 is stored as 0x34, 0x12.
void PutUInt16(Bytes& bytes, size_t at, uint16_t value) {
  if (bytes.size() < at + 2) bytes.resize(at + 2);
  bytes[at] = uint8_t(value);
  bytes[at + 1] = uint8_t(value >> 8);
}

void PutUInt32(Bytes& bytes, size_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

DDSSpec DXTSpec(uint32_t width, uint32_t height, const char* fourCC) {
  DDSSpec spec;
  spec.width = width;
  spec.height = height;
  spec.formatFlags = 0x4;
  // The first character goes into the lowest byte, so PutUInt32 later writes the four in reading
  // order: "DXT1" becomes 0x31545844 and the file holds D, X, T, 1. The argument must have at
  // least four characters.
  spec.fourCC = uint32_t(uint8_t(fourCC[0])) | uint32_t(uint8_t(fourCC[1])) << 8 | uint32_t(uint8_t(fourCC[2])) << 16 |
                uint32_t(uint8_t(fourCC[3])) << 24;
  spec.bitCount = 0;
  for (uint32_t& mask : spec.masks) mask = 0;
  return spec;
}

Bytes MakeDDS(const DDSSpec& spec, const Bytes& data) {
  Bytes bytes = {'D', 'D', 'S', ' '};
  // The data starts at byte 128, four magic bytes plus 124 of header, whatever headerSize says. A
  // test can thus state a false size without moving the pixels.
  bytes.resize(128, 0);
  PutUInt32(bytes, 4, spec.headerSize);
  PutUInt32(bytes, 8, spec.flags);
  PutUInt32(bytes, 12, spec.height);
  PutUInt32(bytes, 16, spec.width);
  PutUInt32(bytes, 20, spec.pitch);
  PutUInt32(bytes, 24, spec.depth);
  PutUInt32(bytes, 28, spec.mipmapCount);
  PutUInt32(bytes, 76, spec.formatSize);
  PutUInt32(bytes, 80, spec.formatFlags);
  PutUInt32(bytes, 84, spec.fourCC);
  PutUInt32(bytes, 88, spec.bitCount);
  for (int i = 0; i < 4; ++i) PutUInt32(bytes, 92 + 4 * size_t(i), spec.masks[i]);
  PutUInt32(bytes, 108, spec.caps1);
  PutUInt32(bytes, 112, spec.caps2);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

Bytes MakePVR(const PVRSpec& spec, const Bytes& data) {
  Bytes bytes(52, 0);
  PutUInt32(bytes, 0, spec.version);
  PutUInt32(bytes, 8, spec.formatLow);
  PutUInt32(bytes, 12, spec.formatHigh);
  PutUInt32(bytes, 24, spec.height);
  PutUInt32(bytes, 28, spec.width);
  PutUInt32(bytes, 32, spec.depth);
  PutUInt32(bytes, 36, spec.surfaces);
  PutUInt32(bytes, 40, spec.faces);
  PutUInt32(bytes, 44, spec.mipmapCount);
  PutUInt32(bytes, 48, spec.metadataSize);
  // The filler is as long as the header states, so the data follows it directly: a metadataSize of
  // 12 puts the first data byte at 64.
  bytes.resize(52 + spec.metadataSize, 0x5A);
  bytes.insert(bytes.end(), data.begin(), data.end());
  return bytes;
}

Bytes MakeCCZ(const Bytes& content, uint16_t compression, uint16_t version, uint32_t statedLength) {
  // This is the worst case for the packed size. compress2 replaces it with the real length, to
  // which the buffer must then be cut.
  uLongf packedSize = compressBound(uLong(content.size()));
  Bytes packed(packedSize);
  EXPECT_EQ(compress2(packed.data(), &packedSize, content.data(), uLong(content.size()), 9), Z_OK);
  packed.resize(packedSize);
  const uint32_t length = statedLength ? statedLength : uint32_t(content.size());
  // The 16-byte header is big-endian, unlike the other formats here, so it is spelled out instead
  // of using the Put helpers.
  Bytes bytes = {
      'C', 'C', 'Z', '!', uint8_t(compression >> 8), uint8_t(compression),  uint8_t(version >> 8), uint8_t(version),
      0,   0,   0,   0,   uint8_t(length >> 24),     uint8_t(length >> 16), uint8_t(length >> 8),  uint8_t(length)};
  bytes.insert(bytes.end(), packed.begin(), packed.end());
  return bytes;
}

Bytes MakeBMP(uint32_t width, uint32_t height, uint32_t bitCount, const std::vector<uint32_t>& palette,
              const std::vector<Bytes>& rows) {
  const bool bitFields = bitCount == 16;
  // The pixel masks of a 16-bit image sit between the info header and the palette: the palette
  // starts at 66 there and at 54 otherwise.
  const uint32_t infoEnd = 14 + 40 + (bitFields ? 12 : 0);
  const uint32_t dataOffset = infoEnd + uint32_t(palette.size()) * 4;
  // Rows are rounded up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, giving 3 words or
  // 12 bytes for 9 bytes of colour.
  const uint32_t stride = (width * bitCount + 31) / 32 * 4;
  Bytes bytes = {'B', 'M'};
  PutUInt32(bytes, 2, dataOffset + stride * height);
  PutUInt32(bytes, 10, dataOffset);
  PutUInt32(bytes, 14, 40);
  PutUInt32(bytes, 18, width);
  PutUInt32(bytes, 22, height);
  PutUInt16(bytes, 26, 1);
  PutUInt16(bytes, 28, uint16_t(bitCount));
  PutUInt32(bytes, 30, bitFields ? 3 : 0);
  PutUInt32(bytes, 34, stride * height);
  PutUInt32(bytes, 46, uint32_t(palette.size()));
  if (bitFields) {
    PutUInt32(bytes, 54, 0xF800);
    PutUInt32(bytes, 58, 0x07E0);
    PutUInt32(bytes, 62, 0x001F);
  }
  for (size_t i = 0; i < palette.size(); ++i) PutUInt32(bytes, infoEnd + 4 * i, palette[i]);
  // Without masks or a palette the last field written ends at byte 50; this fills the header up to
  // 54 before rows are appended.
  bytes.resize(dataOffset, 0);
  // Bottom row first, each padded to four bytes.
  for (size_t r = rows.size(); r-- > 0;) {
    Bytes row = rows[r];
    row.resize(stride, 0);
    bytes.insert(bytes.end(), row.begin(), row.end());
  }
  return bytes;
}

Bytes SaveWithLibrary(const std::string& type, uint32_t width, uint32_t height, uint32_t channels, const Bytes& rgba) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(("x." + type).c_str());
  FIBITMAP* bitmap = FreeImage_Allocate(int(width), int(height), int(channels * 8));
  for (uint32_t y = 0; y < height; ++y) {
    // The library's scanline 0 is the bottom row.
    BYTE* line = FreeImage_GetScanLine(bitmap, int(height - 1 - y));
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(y * width + x) * channels];
      BYTE* q = line + x * channels;
      if (channels == 1) {
        q[0] = p[0];
        continue;
      }
      // The channel order in a FreeImage bitmap depends on the platform, so the FI_RGBA constants
      // pick the byte.
      q[FI_RGBA_RED] = p[0];
      q[FI_RGBA_GREEN] = p[1];
      q[FI_RGBA_BLUE] = p[2];
      if (channels == 4) q[FI_RGBA_ALPHA] = p[3];
    }
  }
  if (channels == 1) {
    // A grey palette: the library then writes a greyscale file.
    RGBQUAD* entries = FreeImage_GetPalette(bitmap);
    for (int i = 0; i < 256; ++i) entries[i].rgbRed = entries[i].rgbGreen = entries[i].rgbBlue = BYTE(i);
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  EXPECT_TRUE(FreeImage_SaveToMemory(format, bitmap, memory, type == "jpg" ? JPEG_QUALITYSUPERB : 0));
  BYTE* data = nullptr;
  DWORD size = 0;
  FreeImage_AcquireMemory(memory, &data, &size);
  // The acquired buffer belongs to the memory handle, so the bytes are copied before it is closed.
  Bytes bytes(data, data + size);
  FreeImage_CloseMemory(memory);
  FreeImage_Unload(bitmap);
  return bytes;
}

Corvane::RefPointer<Corvane::IDataStream> FixedInput(const Bytes& bytes) {
  void* copy = Corvane::MemoryManager::Malloc(bytes.size());
  // An empty vector may have a null data(), which memcpy must not be given.
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return Corvane::RefPointer<Corvane::IDataStream>(
      new Corvane::FixedMemoryDataStream(copy, int64_t(bytes.size()), true));
}

Glimmet::Codec::DecodedData Decode(const Glimmet::Codec& codec, const Bytes& bytes) {
  const Corvane::RefPointer<Corvane::IDataStream> stream = FixedInput(bytes);
  try {
    return codec.Decode(stream.Get());
  } catch (const Corvane::Exception& e) {
    ADD_FAILURE() << e.what();
    // The failure is recorded without ending the test, and Pixels turns this empty result into no
    // bytes.
    return {};
  }
}

Bytes Pixels(const Glimmet::Codec::DecodedData& decoded) {
  if (!decoded.Stream) return {};
  uint8_t* buffer = nullptr;
  int64_t size = 0;
  decoded.Stream->GetBuffer(buffer, size);
  return Bytes(buffer, buffer + size);
}

std::string DecodeError(const Glimmet::Codec& codec, const Bytes& bytes) {
  const Corvane::RefPointer<Corvane::IDataStream> stream = FixedInput(bytes);
  return EngineTest::ThrownDescription([&] { codec.Decode(stream.Get()); });
}

}  // namespace GlimmetTest
