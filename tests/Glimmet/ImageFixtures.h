// Image files made byte by byte for the codec tests: DDS, PVR, CCZ and BMP
// headers with every field settable, so that a test can damage exactly one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GlimmetCodec.h"
#include "PngFiles.h"

namespace GlimmetTest {

using Bytes = std::vector<uint8_t>;

struct DDSSpec {
  uint32_t headerSize = 124;
  uint32_t flags = 0x1007;
  uint32_t height = 4, width = 4;
  uint32_t pitch = 0, depth = 0, mipmapCount = 0;
  uint32_t formatSize = 32;
  uint32_t formatFlags = 0x41;
  uint32_t fourCC = 0;
  uint32_t bitCount = 32;
  uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  uint32_t caps1 = 0x1000, caps2 = 0;
};

// A DXT header of the given FourCC ("DXT1" ...).
DDSSpec DXTSpec(uint32_t width, uint32_t height, const char* fourCC);
Bytes MakeDDS(const DDSSpec& spec, const Bytes& data);

struct PVRSpec {
  uint32_t version = 0x03525650;
  uint32_t formatLow = 0, formatHigh = 0;
  uint32_t height = 4, width = 4, depth = 1;
  uint32_t surfaces = 1, faces = 1, mipmapCount = 1;
  uint32_t metadataSize = 0;
};

Bytes MakePVR(const PVRSpec& spec, const Bytes& data);

// A "CCZ!" container of `content`; `statedLength` 0 states the true length.
Bytes MakeCCZ(const Bytes& content, uint16_t compression = 0, uint16_t version = 2, uint32_t statedLength = 0);

// A bottom-up BMP. `rows` holds the packed rows top row first, without
// padding; `palette` entries are 0x00RRGGBB; 16-bit images are 5:6:5.
Bytes MakeBMP(uint32_t width, uint32_t height, uint32_t bitCount, const std::vector<uint32_t>& palette,
              const std::vector<Bytes>& rows);

// PNGs made byte by byte.
using EngineTest::MakePNG;
using EngineTest::PngChunk;

// PNG or JPEG bytes written by the library itself from top-first rows of
// red, green, blue (and alpha) bytes.
Bytes SaveWithLibrary(const std::string& type, uint32_t width, uint32_t height, uint32_t channels, const Bytes& rgba);

// A stream over a copy of the bytes.
Corvane::RefPointer<Corvane::IDataStream> FixedInput(const Bytes& bytes);
// Decodes the bytes with the codec; a decoding failure fails the test.
Glimmet::Codec::DecodedData Decode(const Glimmet::Codec& codec, const Bytes& bytes);
// The decoded pixels.
Bytes Pixels(const Glimmet::Codec::DecodedData& decoded);
// The engine error's description ("" when the bytes decode) of decoding.
std::string DecodeError(const Glimmet::Codec& codec, const Bytes& bytes);

// Little-endian fields.
void PutUInt16(Bytes& bytes, size_t at, uint16_t value);
void PutUInt32(Bytes& bytes, size_t at, uint32_t value);

}  // namespace GlimmetTest
