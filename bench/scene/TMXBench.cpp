// Loading a 256 x 256 tiled map whose one layer is zlib-compressed (parse,
// decode, inflate, tile geometry through the renderer's vertex writer)
// against the same steps done by hand: TinyXML, Base64Decode, zlib's
// uncompress and a loop writing six vertices per cell into one array.
#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CorvaneBase64.h"
#include "CorvaneMemoryManager.h"
#include "GlimmetTMXTiledMap.h"
#include "SceneWorld.h"
#include "TileMapFiles.h"

using namespace Glimmet;
using namespace SceneBench;
using Corvane::RefPointer;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

// Times turning one generated map text into tile vertices, once through the engine's map class and
// once through a hand-written decode and geometry loop. Both sides take the same cached text, so
// they parse identical bytes, and both skip when the shared world has no OpenGL context. Items are
// cells, 65,536 per iteration, which makes the two rates directly comparable.
constexpr int kSideTiles = 256, kTile = 16, kTilesetTiles = 256;

// Ground in long runs with scattered detail, as painted maps are.
const std::string& MapText() {
  // Built on the first call and kept for the run. Both benchmarks call this before their timing
  // loop, so generating and compressing the map is not measured; the fixed seed repeats the same
  // ids.
  static const std::string text = [] {
    std::mt19937 random(11);
    std::vector<uint32_t> ids(size_t(kSideTiles) * kSideTiles);
    uint32_t ground = 1;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (random() % 64 == 0) ground = 1 + random() % 16;
      // One cell in eight on average takes a detail id from 17 to 256, the rest the current ground
      // id from 1 to 16. No id is 0, which the baseline relies on when it subtracts 1.
      ids[i] = random() % 8 == 0 ? 17 + random() % (kTilesetTiles - 16) : ground;
    }
    return EngineTest::TmxMap(kSideTiles, kSideTiles, kTile, kTile,
                              EngineTest::TmxTileset(1, kTile, kTile, "", kTile * 16, kTile * 16) +
                                  EngineTest::TmxLayer("ground", kSideTiles, kSideTiles, ids,
                                                       EngineTest::LayerForm::Zlib));
  }();
  return text;
}

void BM_TMXLoad(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const std::string& text = MapText();
  for (auto _ : state) {
    // Created inside the loop, so releasing the map is timed too, as the baseline's document and
    // vectors are.
    RefPointer<TMXTiledMap> map(new TMXTiledMap());
    map->LoadTMXFromMemory(text.c_str());
    benchmark::DoNotOptimize(map->GetVertexLists().data());
  }
  state.SetItemsProcessed(state.iterations() * kSideTiles * kSideTiles);
}
BENCHMARK(BM_TMXLoad)->Unit(benchmark::kMillisecond);

void BM_TMXLoad_Baseline(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const std::string& text = MapText();
  const size_t cells = size_t(kSideTiles) * kSideTiles;
  // Centres the map on the origin: 256 * 16 / 2 puts the left edge at -2048 and the top at 2048.
  const float left = -kSideTiles * kTile / 2.0f, top = kSideTiles * kTile / 2.0f;
  // Two triangles, 0-3-1 and 2-3-0, sharing the diagonal from left-top to right-bottom and wound
  // the same way.
  const int order[6] = {0, 3, 1, 2, 3, 0};
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    const TiXmlElement* data = document.RootElement()->FirstChildElement("layer")->FirstChildElement("data");
    const char* base64 = data->GetText();
    uint8_t* compressed = nullptr;
    const size_t length = Corvane::Base64Decode(std::strlen(base64), base64, compressed);
    std::vector<uint32_t> ids(cells);
    // In and out for zlib: the capacity of ids in bytes on entry, the inflated length on return.
    uLongf size = uLongf(cells * 4);
    uncompress(reinterpret_cast<Bytef*>(ids.data()), &size, compressed, uLong(length));
    Corvane::MemoryManager::Free(compressed);
    std::vector<IRenderer::Vertex> vertices(cells * 6);
    IRenderer::Vertex* v = vertices.data();
    for (size_t cell = 0; cell < cells; ++cell) {
      // Ids count from 1, tiles from 0 in rows of 16: id 18 gives index 17, column 1, row 1, so u0
      // and v0 are both 16 pixels.
      const uint32_t index = ids[cell] - 1;
      const float u0 = float(index % 16) * kTile, v0 = float(index / 16) * kTile;
      const float x0 = float(cell % kSideTiles) * kTile + left, y0 = top - float(cell / kSideTiles) * kTile;
      const Vector3 corners[4] = {{x0, y0, 0.0f}, {x0, y0 - kTile, 0.0f}, {x0 + kTile, y0, 0.0f},
                                  {x0 + kTile, y0 - kTile, 0.0f}};
      const Vector2 uvs[4] = {{u0, v0}, {u0, v0 + kTile}, {u0 + kTile, v0}, {u0 + kTile, v0 + kTile}};
      for (int k : order)
        w.renderer->WriteVertex(v++, corners[k], uvs[k], Vector2(0.0f, 0.0f), 0xFFFFFFFFu, w.texture.get());
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kSideTiles * kSideTiles);
}
BENCHMARK(BM_TMXLoad_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
