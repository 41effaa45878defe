// TMX tiled maps: a map loads its tilesets and layers (base64, zlib, gzip or
// tile elements) and builds the tile geometry of its visible layers through
// a renderer's vertex writer. A refusal is a false answer or the engine's
// Exception; every layer must hold exactly its width x height ids, and the
// geometry six vertices per listed cell.
//
// Input: the whole input is the map's XML text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "GlimmetTMXTiledMap.h"
#include "GlimmetUISystem.h"

using Corvane::RefPointer;
using namespace Glimmet;

namespace {

// A renderer with no graphics library behind it: only the vertex writer
// does anything.
class VertexRenderer : public IRenderer {
 public:
  void OnResetDevice() override {}
  void ApplyDefaultState() override {}
  void SetClearColor(float, float, float, float) override {}
  void ClearFrame() override {}
  void SetViewport(int, int, int, int) override {}
  ICamera* CreateCamera() override { return nullptr; }
  ICamera* CreateUICamera() override { return nullptr; }
  Corvane::Size GetMaxTextureSize() const override { return Corvane::Size(2048.0f, 2048.0f); }
  void WriteVertex(Vertex* vertex, const Corvane::Vector3& position, const Corvane::Vector2& texCoord,
                   const Corvane::Vector2& origin, uint32_t color, ITexture*) override {
    *vertex = Vertex{position.x, position.y, position.z, texCoord.x + origin.x, texCoord.y + origin.y, color};
  }
  int ConvertBlendFactor(int) const override { return -1; }
  void ResetSamplerState() override {}
  void ApplySamplerState(ITexture*) override {}
  void CreateShaders() override {}
  void DestroyShaders() override {}
  void EnableScissor(const Corvane::Rect&) override {}
  void DisableScissor() override {}
  void SetBlendFunc(int, int) override {}
  ITexture* NewTexture() override { return nullptr; }
  ITexture* NewRenderTexture() override { return nullptr; }
  ITexture* NewTextureRef(void*, unsigned, unsigned) override { return nullptr; }
  bool LockVertexBuffer(Vertex*&) override { return false; }
  void UnlockVertexBuffer() override {}
  void DrawImmediate(int, ITexture*) override {}
  void FlushBatches() override {}
};

void Check(const TMXTiledMap& map) {
  for (const auto& layer : map.GetLayers())
    if (layer.tiles.size() != uint64_t(layer.width) * uint64_t(layer.height)) std::abort();
  for (const auto& list : map.GetVertexLists())
    if (list.vertices.empty() || list.vertices.size() % 6 != 0 || list.layer >= map.GetLayers().size())
      std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VertexRenderer* renderer = [] {
    auto* made = new VertexRenderer();
    (new UISystem())->SetRenderer(made);
    return made;
  }();
  (void)renderer;
  const std::string text(reinterpret_cast<const char*>(data), size);
  RefPointer<TMXTiledMap> map(new TMXTiledMap());
  try {
    if (!map->LoadTMXFromMemory(text.c_str())) return 0;
    Check(*map);
    // Loading again appends to what the map holds.
    map->LoadTMXFromMemory(text.c_str());
  } catch (const Corvane::Exception&) {
  }
  Check(*map);
  return 0;
}
