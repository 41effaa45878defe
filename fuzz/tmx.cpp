// TMX tiled maps: a map loads its tilesets and layers (base64, zlib, gzip or
// tile elements) and builds the tile geometry of its visible layers through
// a renderer's vertex writer. A refusal is a false answer or the engine's
// Exception, and a refused load leaves the map exactly as it was; every
// layer must hold exactly its width x height ids, and the geometry six
// vertices per listed cell.
//
// Input: the whole input is the map's XML text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "FuzzSupport.h"
#include "GlimmetTMXTiledMap.h"

using Corvane::RefPointer;
using namespace Glimmet;

namespace {

void Check(const TMXTiledMap& map) {
  for (const auto& layer : map.GetLayers())
    if (layer.tiles.size() != uint64_t(layer.width) * uint64_t(layer.height)) std::abort();
  for (const auto& list : map.GetVertexLists())
    if (list.vertices.empty() || list.vertices.size() % 6 != 0 || list.layer >= map.GetLayers().size())
      std::abort();
}

// What a load may change, to compare before and after a refusal.
struct State {
  int orientation, width, height, tileWidth, tileHeight;
  size_t tilesets;
  std::vector<std::vector<uint32_t>> tiles;
  std::vector<size_t> lists;

  explicit State(const TMXTiledMap& map)
      : orientation(map.GetOrientation()),
        width(map.GetWidth()),
        height(map.GetHeight()),
        tileWidth(map.GetTileWidth()),
        tileHeight(map.GetTileHeight()),
        tilesets(map.GetTilesets().size()) {
    for (const auto& layer : map.GetLayers()) tiles.push_back(layer.tiles);
    for (const auto& list : map.GetVertexLists()) lists.push_back(list.vertices.size());
  }
  bool operator==(const State& o) const {
    return orientation == o.orientation && width == o.width && height == o.height && tileWidth == o.tileWidth &&
           tileHeight == o.tileHeight && tilesets == o.tilesets && tiles == o.tiles && lists == o.lists;
  }
};

// Loads the text; a refusal must change nothing.
bool Load(TMXTiledMap& map, const std::string& text) {
  const State before(map);
  try {
    if (map.LoadTMXFromMemory(text.c_str())) return true;
  } catch (const Corvane::Exception&) {
  }
  if (!(State(map) == before)) std::abort();
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::SharedRenderer();
  const std::string text(reinterpret_cast<const char*>(data), size);
  RefPointer<TMXTiledMap> map(new TMXTiledMap());
  if (!Load(*map, text)) return 0;
  Check(*map);
  // Loading again appends to what the map holds, or leaves it as it was.
  Load(*map, text);
  Check(*map);
  return 0;
}
