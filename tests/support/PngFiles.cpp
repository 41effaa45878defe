/*
 * Assembles a PNG in memory, chunk by chunk, with zlib supplying the checksums and the compressed
 * image data. Nothing checks that the scanlines or extra chunks fit the header, so a test can
 * build inconsistent files.
 */
#include "PngFiles.h"

#include <zlib.h>

namespace EngineTest {

std::vector<uint8_t> MakePNG(uint32_t width, uint32_t height, uint8_t bitDepth, uint8_t colourType,
                             const std::vector<uint8_t>& scanlines, const std::vector<PngChunk>& chunks) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // Lengths and CRCs are big-endian.
  const auto putBE32 = [](std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 3; i >= 0; --i) bytes.push_back(uint8_t(value >> (8 * i)));
  };
  const auto chunk = [&](const std::string& type, const std::vector<uint8_t>& body) {
    putBE32(png, uint32_t(body.size()));
    std::vector<uint8_t> typed(type.begin(), type.end());
    typed.insert(typed.end(), body.begin(), body.end());
    png.insert(png.end(), typed.begin(), typed.end());
    // The CRC covers the type and the body but not the length, hence the joined copy.
    putBE32(png, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
  };
  std::vector<uint8_t> header;
  putBE32(header, width);
  putBE32(header, height);
  // The zeros are the compression, filter and interlace methods, the last meaning no interlacing.
  header.insert(header.end(), {bitDepth, colourType, 0, 0, 0});
  chunk("IHDR", header);
  for (const PngChunk& extra : chunks) chunk(extra.type, extra.body);
  // compressBound gives the worst case; compress then overwrites packedSize with the real length,
  // to which the buffer is cut.
  uLongf packedSize = compressBound(uLong(scanlines.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, scanlines.data(), uLong(scanlines.size()));
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

}  // namespace EngineTest
