#include "GlimmetRenderCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "GlimmetGraphicsContext.h"

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

namespace Glimmet {

namespace {

// Element kind to item kind.
constexpr int32_t kItemKinds[4] = {RenderItem::KIND_TEXTURED_QUAD, RenderItem::KIND_COLOR_QUAD,
                                   RenderItem::KIND_TEXTURED_TRIANGLE, RenderItem::KIND_COLOR_TRIANGLE};
// The corners a quad and a triangle use.
constexpr int kQuadCorners[4] = {0, 1, 2, 3};
constexpr int kTriangleCorners[3] = {0, 1, 3};
// The single-precision value nearest to 1/65025, a little below it: exact
// products therefore truncate one lower (alpha 255 at half opacity is 126).
constexpr float kAlphaScale = 1.0f / 65025.0f;

bool IsTriangleKind(int32_t kind) { return kind == RenderElement::TexturedTriangle || kind == RenderElement::ColorTriangle; }

// trunc (opacity x 255) clamped to 0..255.
int OpacityToAlpha(float opacity) {
  const float scaled = opacity * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  if (scaled >= 255.0f) return 255;
  return static_cast<int>(scaled);
}

uint32_t ScaleAlpha(uint32_t color, int alpha) {
  if (alpha == 255) return color;
  // Formed in extended precision, as the figures above rely on.
  const long double product = static_cast<long double>(color >> 24) * alpha * static_cast<long double>(kAlphaScale) * 255;
  const uint32_t scaled = product >= 255 ? 255u : static_cast<uint32_t>(product);
  return (color & 0x00FFFFFFu) | (scaled << 24);
}

void ApplyColors(RenderItem& item, const RenderElement& element, int alpha) {
  const uint32_t colors[4] = {element.Colors.LeftTop.GetColor(), element.Colors.LeftBottom.GetColor(),
                              element.Colors.RightTop.GetColor(), element.Colors.RightBottom.GetColor()};
  if (IsTriangleKind(element.Kind)) {
    for (int corner : kTriangleCorners) item.Colors[corner] = ScaleAlpha(colors[corner], alpha);
  } else {
    for (int corner : kQuadCorners) item.Colors[corner] = ScaleAlpha(colors[corner], alpha);
  }
}

// Writes every slot of the item made from the element: its corners through
// the transform at the depth, its colours at the alpha (a triangle's slot 2
// keeping what a blank item holds: no point, no texture coordinate, white).
void MakeItem(RenderItem& item, const RenderElement& element, const Corvane::Transform2& t, float depth, int alpha,
              int shaderType, IRenderer* renderer) {
  auto place = [&t](const Vector2& p) {
    return Vector3(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty, 0.0f);
  };
  const bool triangle = IsTriangleKind(element.Kind);
  const bool textured = element.Kind == RenderElement::TexturedQuad || element.Kind == RenderElement::TexturedTriangle;
  item.Kind = kItemKinds[element.Kind];
  item.ShaderType = shaderType;
  Vector3* corners = item.Quad.Corners;
  corners[0] = place(element.Positions[0]);
  corners[1] = place(element.Positions[1]);
  corners[2] = triangle ? Vector3() : place(element.Positions[2]);
  corners[3] = place(element.Positions[3]);
  if (element.IsText && renderer) renderer->AdjustTextQuad(&item.Quad);
  corners[0].z = depth;
  corners[1].z = depth;
  if (!triangle) corners[2].z = depth;
  corners[3].z = depth;
  const QuadColor& colors = element.Colors;
  item.Colors[0] = ScaleAlpha(colors.LeftTop.GetColor(), alpha);
  item.Colors[1] = ScaleAlpha(colors.LeftBottom.GetColor(), alpha);
  item.Colors[2] = triangle ? 0xFFFFFFFFu : ScaleAlpha(colors.RightTop.GetColor(), alpha);
  item.Colors[3] = ScaleAlpha(colors.RightBottom.GetColor(), alpha);
  if (textured) {
    item.TexCoords[0] = element.TexCoords[0];
    item.TexCoords[1] = element.TexCoords[1];
    item.TexCoords[2] = triangle ? Vector2() : element.TexCoords[2];
    item.TexCoords[3] = element.TexCoords[3];
    item.Image = element.Image;
  } else {
    for (Vector2& texCoord : item.TexCoords) texCoord = Vector2();
    item.Image = nullptr;
  }
}

// Whether the box the listed corners of `quad` span meets the clip (a
// corner in it, or an edge across it: a map larger than its window covers
// it with no corner inside). A corner that is no number draws nothing.
bool Meets(const Rect& clip, const Vector3* quad, const int* corners, int count) {
  float left = quad[corners[0]].x, right = left, top = quad[corners[0]].y, bottom = top;
  for (int i = 0; i < count; ++i) {
    const Vector3& p = quad[corners[i]];
    if (!(p.x == p.x) || !(p.y == p.y)) return false;
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return left < clip.right && clip.left <= right && top < clip.bottom && clip.top <= bottom;
}

}  // namespace

RenderCache::~RenderCache() {
  for (int layer = 0; layer < LayerCount; ++layer) {
    m_Queued.Release(m_Items[layer].data(), m_Items[layer].capacity());
    m_Queued.Release(m_SpareItems[layer].data(), m_SpareItems[layer].capacity());
    ClearLayer(layer);
  }
}

void RenderCache::AddElement(int layer, const Vector2 positions[4], const Vector2 texCoords[4], const QuadColor& colors,
                             Image* image, bool isText) {
  if (!IsLayer(layer) || !image) return;
  m_BareLayers &= ~(1u << layer);
  RenderElement& element = m_Elements[layer].Append(RenderElement::TexturedQuad, image, isText);
  for (int i = 0; i < 4; ++i) {
    element.Positions[i] = positions[i];
    element.TexCoords[i] = texCoords[i];
  }
  element.Colors = colors;
}

void RenderCache::AddColorElement(int layer, const Rect& rect, const QuadColor& colors, bool isText) {
  if (!IsLayer(layer)) return;
  m_BareLayers &= ~(1u << layer);
  RenderElement& element = m_Elements[layer].Append(RenderElement::ColorQuad, nullptr, isText);
  element.Positions[0] = Vector2(rect.left, rect.top);
  element.Positions[1] = Vector2(rect.left, rect.bottom);
  element.Positions[2] = Vector2(rect.right, rect.top);
  element.Positions[3] = Vector2(rect.right, rect.bottom);
  element.Colors = colors;
}

void RenderCache::AddTriangleElement(int layer, const Vector2 points[3], const Vector2 texCoords[3],
                                     const QuadColor& colors, Image* image) {
  if (!IsLayer(layer)) return;
  m_BareLayers &= ~(1u << layer);
  RenderElement& element = m_Elements[layer].Append(RenderElement::TexturedTriangle, image);
  for (int i = 0; i < 3; ++i) {
    element.Positions[kTriangleCorners[i]] = points[i];
    element.TexCoords[kTriangleCorners[i]] = texCoords[i];
  }
  element.Colors = colors;
  // Slot 2 carries no vertex.
  element.Colors.RightTop = Corvane::Color(0xFFFFFFFFu);
}

void RenderCache::ClearLayer(int layer) {
  if (!IsLayer(layer)) return;
  RenderElementList& elements = m_Elements[layer];
  std::vector<RenderItem>& items = m_Items[layer];
  if (elements.GetSpareHoldCount() != 0) {
    // This clear gives back the holds the last fill did not take again,
    // and their images may go with them. Only the layer's current items
    // are made from held images: the items set aside by a clear and the
    // tail a smaller rebuild left behind name the images of older fills,
    // and a list this cache was queued on may still hold them.
    m_Queued.Release(items.data() + items.size(), items.capacity() - items.size());
    m_Queued.Release(m_SpareItems[layer].data(), m_SpareItems[layer].capacity());
  }
  if (!items.empty()) {
    // A cleared layer is mostly drawn again at once with as many items,
    // most of them as they were: they wait aside, with the elements they
    // were made from, to be kept or written over rather than destroyed and
    // made again.
    MadeWith& made = m_Made[layer];
    made.valid = made.valid && made.version == elements.GetVersion();
    elements.ClearInto(m_MadeFrom[layer]);
    m_SpareItems[layer].swap(items);
    items.clear();
  } else {
    elements.clear();
  }
  m_ItemElements[layer].clear();
  // Holds waiting aside are given back only by the next clear.
  if (elements.GetSpareHoldCount() == 0) m_BareLayers |= 1u << layer;
}

void RenderCache::RebuildLayer(int layer, float opacity, int shaderType, const Rect* clip,
                               const Corvane::Transform2& transform) {
  if (!IsLayer(layer)) return;
  std::vector<RenderItem>& items = m_Items[layer];
  std::vector<size_t>& itemElements = m_ItemElements[layer];
  const RenderElementList& elements = m_Elements[layer];
  m_LastOpacity[layer] = opacity;
  m_LastShaderType[layer] = shaderType;
  itemElements.clear();
  // Most controls leave one or two of their layers empty: nothing to make
  // and nothing to queue.
  if (elements.empty() && items.empty()) return;
  const int alpha = OpacityToAlpha(opacity);
  IRenderer* renderer = GraphicsContext::GetRenderer();
  float depth = m_Depth;
  const bool steps = m_Depth != 0.0f;
  // A control redraws a changing layer every frame, mostly with as many
  // elements as the frame before: the kept items are written over rather
  // than destroyed and made again (each carries a watched quad). New ones
  // are copied from a blank one: making one afresh zeroes it with a slow
  // string store first. MakeItem writes every slot, so a kept item needs
  // no blanking first.
  // A kept item made from the same element at the same index, with the same
  // transform, opacity, shader type and depth, is already what MakeItem
  // would write (text aside: the renderer adjusts its quads): a cool-down
  // cover changes one triangle a frame.
  static const RenderItem kBlank;
  MadeWith& made = m_Made[layer];
  size_t reusable = 0;
  if (items.empty()) {
    items.swap(m_SpareItems[layer]);
    if (made.valid && !steps && made.opacity == opacity && made.shaderType == shaderType && made.depth == m_Depth &&
        std::memcmp(&made.transform, &transform, sizeof(transform)) == 0)
      reusable = std::min(items.size(), m_MadeFrom[layer].size());
  }
  const RenderElement* before = m_MadeFrom[layer].data();
  const size_t count = elements.size();
  if (count > items.capacity()) m_Queued.Release(items.data(), items.capacity());
  items.resize(count, kBlank);
  itemElements.reserve(count);
  size_t next = 0;
  for (size_t index = 0; index < count; ++index) {
    const RenderElement& element = elements[index];
    if (element.Kind >= RenderElement::TexturedQuad && element.Kind <= RenderElement::ColorTriangle) {
      itemElements.push_back(index);
      if (next != index || index >= reusable || element.IsText || !SameElement(element, before[index]))
        MakeItem(items[next], element, transform, depth, alpha, shaderType, renderer);
      ++next;
    }
    if (steps) {
      if (renderer)
        renderer->StepDepth(depth);
      else
        depth -= IRenderer::INFINITESIMAL;
    }
  }
  if (next < count) items.erase(items.begin() + std::ptrdiff_t(next), items.end());
  made.Set(transform, opacity, shaderType, m_Depth, elements.GetVersion(), next == count && !steps);
  QueueLayer(layer, clip);
}

bool RenderCache::ReplaceSoleQuad(int layer, const Vector2 positions[4], const Vector2 texCoords[4],
                                  const QuadColor& colors, Image* image, float opacity, int shaderType,
                                  const Rect* clip, const Corvane::Transform2& transform) {
  if (!IsLayer(layer) || !image) return false;
  RenderElementList& elements = m_Elements[layer];
  std::vector<RenderItem>& items = m_Items[layer];
  const std::vector<size_t>& itemElements = m_ItemElements[layer];
  // What emptying and refilling the layer would leave is what it holds
  // already: the one quad of that image, its one hold and nothing else.
  if (elements.size() != 1 || items.size() != 1 || itemElements.size() != 1 || itemElements[0] != 0 ||
      elements.GetHoldCount() != 1 || elements.GetSpareHoldCount() != 0)
    return false;
  const RenderElement& kept = elements[0];
  if (kept.Kind != RenderElement::TexturedQuad || kept.Image != image || kept.IsText) return false;
  RenderElement& element = elements.Rewrite(0);
  for (int i = 0; i < 4; ++i) {
    element.Positions[i] = positions[i];
    element.TexCoords[i] = texCoords[i];
  }
  element.Colors = colors;
  m_LastOpacity[layer] = opacity;
  m_LastShaderType[layer] = shaderType;
  MakeItem(items[0], element, transform, m_Depth, OpacityToAlpha(opacity), shaderType,
           GraphicsContext::GetRenderer());
  m_Made[layer].Set(transform, opacity, shaderType, m_Depth, elements.GetVersion(), true);
  QueueLayer(layer, clip);
  return true;
}

void RenderCache::RenderLayer(float opacity, int shaderType, int layer, const Rect* clip) {
  if (!IsLayer(layer)) return;
  std::vector<RenderItem>& items = m_Items[layer];
  if (items.empty()) {
    // Nothing to refresh or queue.
    m_LastOpacity[layer] = opacity;
    m_LastShaderType[layer] = shaderType;
    return;
  }
  if (opacity == m_LastOpacity[layer] && shaderType == m_LastShaderType[layer]) {
    // Unchanged: the kept items go as they are.
  } else if (opacity == m_LastOpacity[layer]) {
    m_LastShaderType[layer] = shaderType;
    m_Made[layer].shaderType = shaderType;
    for (RenderItem& item : items) item.ShaderType = shaderType;
  } else {
    m_LastOpacity[layer] = opacity;
    m_LastShaderType[layer] = shaderType;
    m_Made[layer].opacity = opacity;
    m_Made[layer].shaderType = shaderType;
    const int alpha = OpacityToAlpha(opacity);
    const RenderElementList& elements = m_Elements[layer];
    const std::vector<size_t>& itemElements = m_ItemElements[layer];
    for (size_t i = 0; i < items.size(); ++i) {
      items[i].ShaderType = shaderType;
      // Elements added since the items were made have no item yet.
      if (itemElements[i] < elements.size()) ApplyColors(items[i], elements[itemElements[i]], alpha);
    }
  }
  QueueLayer(layer, clip);
}

void RenderCache::RenderLayers(float opacity, int shaderType, const Rect* clip) {
  IRenderer* renderer = nullptr;
  for (int layer = 0; layer < LayerCount; ++layer) {
    std::vector<RenderItem>& items = m_Items[layer];
    // An empty layer has nothing to refresh or queue.
    if (items.empty()) continue;
    if (clip || opacity != m_LastOpacity[layer] || shaderType != m_LastShaderType[layer]) {
      RenderLayer(opacity, shaderType, layer, clip);
      continue;
    }
    // Unchanged and unclipped, the usual frame: the kept items go as they
    // are, with the renderer looked up once for the three layers.
    if (!renderer && !(renderer = GraphicsContext::GetRenderer())) return;
    renderer->AddRenderItems(items.data(), items.size());
    m_Queued.Queued(*renderer);
  }
}

void RenderCache::QueueLayer(int layer, const Rect* clip) {
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return;
  std::vector<RenderItem>& items = m_Items[layer];
  m_Queued.Queued(*renderer);
  if (!clip) {
    renderer->AddRenderItems(items.data(), items.size());
    return;
  }
  for (RenderItem& item : items) {
    const bool triangle = (item.Kind & RenderItem::KIND_TRIANGLE_BIT) != 0;
    const int* corners = triangle ? kTriangleCorners : kQuadCorners;
    const int cornerCount = triangle ? 3 : 4;
    // Only an item wholly outside is passed over; the scissor cuts the rest.
    if (Meets(*clip, item.Quad.Corners, corners, cornerCount)) renderer->AddRenderItem(&item);
  }
}

RenderElementList& RenderCache::GetElementList(int layer) {
  layer = layer < 0 ? 0 : (layer >= LayerCount ? LayerCount - 1 : layer);
  // Whoever holds the list may fill it.
  m_BareLayers &= ~(1u << layer);
  return m_Elements[layer];
}

const std::vector<RenderItem>& RenderCache::GetRenderItems(int layer) const {
  return m_Items[layer < 0 ? 0 : (layer >= LayerCount ? LayerCount - 1 : layer)];
}

}  // namespace Glimmet
