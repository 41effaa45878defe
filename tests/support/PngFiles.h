// PNG files made byte by byte with zlib, so that tests of the image codecs
// and of textures read pictures no encoder of the engine (or its library)
// wrote: palettes with transparency, 16 bits a channel, damaged streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EngineTest {

struct PngChunk {
  std::string type;
  std::vector<uint8_t> body;
};

// The IHDR of the given size, bit depth and colour type, then `chunks`
// (PLTE, tRNS ...), then one IDAT of `scanlines` deflated (each row with
// its filter byte, top row first), then IEND.
std::vector<uint8_t> MakePNG(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                             const std::vector<uint8_t>& scanlines, const std::vector<PngChunk>& chunks = {});

}  // namespace EngineTest
