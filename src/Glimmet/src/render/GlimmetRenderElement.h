// The flat drawables of the user interface: brushes, text drawing and
// controls append RenderElements to a RenderElementList (one layer of a
// control's RenderCache), which the cache later turns into render items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "CorvaneColor.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"

namespace Glimmet {

class Image;

// One element of a layer: a quad, or a triangle in corner slots 0, 1 and 3.
// A plain record copied by value (trivially, so layers copy and grow with
// bare memory moves); a default one has zero positions and texture
// coordinates and white corners, which is what a triangle's unused slot 2
// must keep.
class RenderElement {
 public:
  enum Kind : int32_t { TexturedQuad = 0, ColorQuad = 1, TexturedTriangle = 2, ColorTriangle = 3 };

  // Where a triangle's first, second and third point go: left-top,
  // right-bottom, left-bottom. Brushes fill triangles this way.
  static constexpr int kTriangleSlots[3] = {0, 3, 1};

  // Provided, not defaulted: a value-initialised element (emplace_back())
  // would otherwise be zero-filled before its members are set.
  RenderElement() noexcept {}
  // A quad over `target` showing `texels` of the image, corner by corner.
  RenderElement(int32_t kind, const Corvane::Rect& target, const Corvane::Rect& texels,
                const Corvane::QuadColor& colors, Glimmet::Image* image) noexcept
      : Kind(kind),
        Positions{{target.left, target.top}, {target.left, target.bottom}, {target.right, target.top},
                  {target.right, target.bottom}},
        TexCoords{{texels.left, texels.top}, {texels.left, texels.bottom}, {texels.right, texels.top},
                  {texels.right, texels.bottom}},
        Colors(colors),
        Image(image) {}
  RenderElement(const RenderElement&) = default;
  RenderElement& operator=(const RenderElement&) = default;

  int32_t Kind = TexturedQuad;
  // Corner order left-top, left-bottom, right-top, right-bottom, in the
  // control's local units.
  Corvane::Vector2 Positions[4];
  // In pixels of the element's image; kinds 0 and 2 only.
  Corvane::Vector2 TexCoords[4];
  // 0xAABBGGRR in corner order.
  Corvane::QuadColor Colors;
  // Null for kinds 1 and 3. Kept alive by the list the element is in (see
  // RenderElementList), not by the element.
  Glimmet::Image* Image = nullptr;
  // Set by text drawing only.
  bool IsText = false;
};

static_assert(std::is_trivially_copyable_v<RenderElement>, "layers copy elements as bare memory");

// The ordered elements of one layer. While an element is in the list, the
// list holds its image's life (a RefPointer), so a group that destroys the
// image meanwhile cannot free it under the cached layer; glyph images of
// text elements belong to their font and are not held. A hold is taken once
// per run of elements that share an image, so a brush drawing many pieces
// of one image costs one count. A layer is mostly refilled with the images
// it showed before: clear keeps its holds aside and the next fill takes
// them back without touching a count; what that fill does not take back,
// the clear after it gives back (and the list's end gives back all).
class RenderElementList {
 public:
  using const_iterator = std::vector<RenderElement>::const_iterator;

  RenderElementList();
  RenderElementList(const RenderElementList& other);
  RenderElementList& operator=(const RenderElementList& other);
  RenderElementList(RenderElementList&& other) noexcept;
  RenderElementList& operator=(RenderElementList&& other) noexcept;
  ~RenderElementList();

  // Appends a copy. The element may be one of this list's own: it is read
  // before the list grows.
  void push_back(const RenderElement& element) {
    if (element.Image && !element.IsText && element.Image != m_LastHeld) Hold(element.Image);
    m_Elements.push_back(element);
  }
  // Appends a default element of that kind, image and text flag (its image
  // held as push_back holds it) and returns it for the caller to fill in
  // place, which spares building a copy. Its Image and IsText must stay as
  // they are.
  RenderElement& Append(int32_t kind, Image* image, bool isText = false) {
    if (image && !isText && image != m_LastHeld) Hold(image);
    RenderElement& element = m_Elements.emplace_back();
    element.Kind = kind;
    element.Image = image;
    element.IsText = isText;
    return element;
  }
  // Appends a quad over `target` showing `texels` of the image (held as
  // push_back holds it).
  void AppendQuad(int32_t kind, const Corvane::Rect& target, const Corvane::Rect& texels,
                  const Corvane::QuadColor& colors, Image* image) {
    if (image && image != m_LastHeld) Hold(image);
    m_Elements.emplace_back(kind, target, texels, colors, image);
  }
  // Appends copies of `count` elements that lie outside this list, holding
  // their images as push_back does.
  void AppendRun(const RenderElement* elements, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      Image* image = elements[i].Image;
      if (image && !elements[i].IsText && image != m_LastHeld) Hold(image);
    }
    m_Elements.insert(m_Elements.end(), elements, elements + count);
  }
  // An element to write over in place; its Kind, Image and IsText must stay
  // as they are (the holds follow them).
  RenderElement& Rewrite(size_t index) {
    ++m_Version;
    return m_Elements[index];
  }
  // Empties the list; the holds wait for the next fill (see above).
  void clear();
  // clear, the elements going into `previous` (whose old ones are dropped)
  // for the caller to compare the next fill with. Their images are no
  // longer held there: compare, never draw, them.
  void ClearInto(std::vector<RenderElement>& previous);
  // Changes with every clear, rewrite or assignment, but not with an
  // append: an element at an index below the size is the same while the
  // version stays.
  uint32_t GetVersion() const { return m_Version; }
  void reserve(size_t count) { m_Elements.reserve(count); }

  size_t size() const { return m_Elements.size(); }
  bool empty() const { return m_Elements.empty(); }
  const RenderElement& operator[](size_t index) const { return m_Elements[index]; }
  const RenderElement& back() const { return m_Elements.back(); }
  const_iterator begin() const { return m_Elements.begin(); }
  const_iterator end() const { return m_Elements.end(); }

  // How many image holds the elements in the list need (at most one per
  // run of elements sharing an image), and how many wait from the last fill.
  size_t GetHoldCount() const { return m_Holds.size(); }
  size_t GetSpareHoldCount() const { return m_Spares.size(); }

 private:
  void Hold(Image* image);

  std::vector<RenderElement> m_Elements;
  std::vector<Corvane::RefPointer<Image>> m_Holds;
  // The holds of the fill before the last clear that this fill has not
  // taken back yet.
  std::vector<Corvane::RefPointer<Image>> m_Spares;
  // The image held last: consecutive elements of it need no new hold.
  Image* m_LastHeld = nullptr;
  uint32_t m_Version = 0;
};

// Whether two elements make the same item: every field an item is made
// from, numbers compared bit for bit. Inline: a layer's rebuild asks it of
// every element.
inline bool SameElement(const RenderElement& a, const RenderElement& b) {
  return a.Kind == b.Kind && a.Image == b.Image && a.IsText == b.IsText &&
         std::memcmp(a.Positions, b.Positions, sizeof(a.Positions)) == 0 &&
         std::memcmp(&a.Colors, &b.Colors, sizeof(a.Colors)) == 0 &&
         std::memcmp(a.TexCoords, b.TexCoords, sizeof(a.TexCoords)) == 0;
}

}  // namespace Glimmet
