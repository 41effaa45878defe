// A control's cached drawing. Its drawing code adds flat elements in the
// control's local coordinates to three layers (0 background, 1 content,
// 2 overlay); the cache turns a layer's elements into render items with the
// control's absolute transform, opacity and shader type, keeps the items and
// queues them. While neither the control's transform nor the layer changes,
// later frames only refresh colours and shader type and queue the kept items
// again.
#pragma once

#include <cstdint>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneTransform.h"
#include "CorvaneVector.h"
#include "GlimmetRenderElement.h"
#include "GlimmetRenderer.h"

namespace Glimmet {

class Image;

class RenderCache : public Corvane::MemoryObject {
 public:
  enum Layer : int { Background = 0, Content = 1, Overlay = 2, LayerCount = 3 };

  RenderCache() = default;
  RenderCache(const RenderCache&) = delete;
  RenderCache& operator=(const RenderCache&) = delete;
  ~RenderCache() override;

  // A textured quad; nothing without an image.
  void AddElement(int layer, const Corvane::Vector2 positions[4], const Corvane::Vector2 texCoords[4],
                  const Corvane::QuadColor& colors, Image* image, bool isText);
  // An untextured quad over the rectangle.
  void AddColorElement(int layer, const Corvane::Rect& rect, const Corvane::QuadColor& colors, bool isText);
  // A textured triangle: the first and second point go to corners 0 and 1,
  // the third to corner 3.
  void AddTriangleElement(int layer, const Corvane::Vector2 points[3], const Corvane::Vector2 texCoords[3],
                          const Corvane::QuadColor& colors, Image* image);
  // Empties the layer's elements and items.
  void ClearLayer(int layer);
  // Makes the layer's items afresh from its elements with the transform,
  // opacity and shader type, and queues them.
  void RebuildLayer(int layer, float opacity, int shaderType, const Corvane::Rect* clip,
                    const Corvane::Transform2& transform);
  // ClearLayer, AddElement and RebuildLayer at once for a layer that shows
  // one image on four points which move every frame (a bone's sprite):
  // when the layer holds just one textured quad of that image, it and its
  // item are written over in place and queued, and the answer is true;
  // otherwise nothing changes and the answer is false.
  bool ReplaceSoleQuad(int layer, const Corvane::Vector2 positions[4], const Corvane::Vector2 texCoords[4],
                       const Corvane::QuadColor& colors, Image* image, float opacity, int shaderType,
                       const Corvane::Rect* clip, const Corvane::Transform2& transform);
  // Whether the layer holds nothing at all: no element, item or image hold
  // (emptying it again changes nothing). True for a layer outside 0 to 2.
  bool IsLayerBare(int layer) const { return !IsLayer(layer) || (m_BareLayers >> layer & 1u) != 0; }
  // Queues the kept items, refreshing colours or shader type when the
  // opacity or the shader type changed since they were made.
  void RenderLayer(float opacity, int shaderType, int layer, const Corvane::Rect* clip);
  // RenderLayer for the three layers in order: a clean control's frame.
  void RenderLayers(float opacity, int shaderType, const Corvane::Rect* clip);

  // The z of every item; below the first, each next item lies one step
  // nearer when the depth is not 0.
  float GetDepth() const { return m_Depth; }
  void SetDepth(float depth) { m_Depth = depth; }

  // The layer's elements, for brushes and text drawing to append to. Any
  // layer outside 0 to 2 is refused by the operations above; these two
  // clamp it.
  RenderElementList& GetElementList(int layer);
  const std::vector<RenderItem>& GetRenderItems(int layer) const;

 private:
  static bool IsLayer(int layer) { return layer >= 0 && layer < LayerCount; }
  // The layer's items whose box meets the clip rectangle (all without
  // one) go to the renderer; the scissor cuts what lies beyond it.
  void QueueLayer(int layer, const Corvane::Rect* clip);

  // What a clean frame reads comes first: the items and what they were
  // made with share the cache's first lines.
  // The renderer's list points into these: they must not change between
  // queuing and the renderer's Render.
  std::vector<RenderItem> m_Items[LayerCount];
  // The element each item was made from.
  std::vector<size_t> m_ItemElements[LayerCount];
  float m_LastOpacity[LayerCount] = {0.0f, 0.0f, 0.0f};
  int m_LastShaderType[LayerCount] = {0, 0, 0};
  float m_Depth = 0.0f;
  // Bit n: layer n holds nothing (see IsLayerBare). Set by a clear that
  // leaves no hold aside, dropped by anything that may add an element, so
  // that a control drawing one layer need not read the other two.
  uint32_t m_BareLayers = (1u << LayerCount) - 1;
  RenderElementList m_Elements[LayerCount];
  // What the items were made with (the items of a cleared layer, aside,
  // from the elements aside): valid while every element made one item and
  // the elements did not change otherwise than by appending since.
  struct MadeWith {
    Corvane::Transform2 transform;
    float opacity = 0.0f;
    int shaderType = 0;
    float depth = 0.0f;
    uint32_t version = 0;
    bool valid = false;

    // Field by field: a whole record built aside and copied in stalls on
    // its own stores.
    void Set(const Corvane::Transform2& t, float o, int s, float z, uint32_t v, bool ok) {
      transform = t;
      opacity = o;
      shaderType = s;
      depth = z;
      version = v;
      valid = ok;
    }
  };
  MadeWith m_Made[LayerCount];
  std::vector<RenderElement> m_MadeFrom[LayerCount];
  // The items of a cleared layer, for its next build to reuse.
  std::vector<RenderItem> m_SpareItems[LayerCount];
  // A layer that outgrows its items, and the cache's end, take the items
  // off a list that may still hold them (spares included: a cleared
  // layer's items wait there).
  QueuedItemsNote m_Queued;
};

}  // namespace Glimmet
