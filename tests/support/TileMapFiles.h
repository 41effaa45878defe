// Writing tiled maps for the tests, benchmarks and fuzzing seeds: layer data
// in every form a map file may give it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EngineTest {

// The standard alphabet with "=" padding.
std::string Base64Encode(const std::string& bytes);
// A whole zlib stream of the bytes, and a whole gzip member.
std::string ZlibCompress(const std::string& bytes);
std::string GzipCompress(const std::string& bytes);
// Ids as consecutive little-endian 32-bit numbers.
std::string TileBytes(const std::vector<uint32_t>& ids);

// How a layer gives its ids.
enum class LayerForm { Base64, Zlib, Gzip, Elements };

// A "layer" element of `width` x `height` cells holding `ids`.
std::string TmxLayer(const std::string& name, int width, int height, const std::vector<uint32_t>& ids,
                     LayerForm form);
// A "tileset" element whose image is `imageWidth` x `imageHeight` pixels.
std::string TmxTileset(int firstGid, int tileWidth, int tileHeight, const std::string& source, int imageWidth,
                       int imageHeight);
// A "map" document of the given size holding `children`.
std::string TmxMap(int width, int height, int tileWidth, int tileHeight, const std::string& children);

}  // namespace EngineTest
