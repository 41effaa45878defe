/*
 * Turns a rectangle, or a triangle inside one, into coloured or textured elements appended to a
 * RenderElementList, and answers whether a point hits something opaque. Triangles go through
 * SetTriangle, which asks CornerColor for the gradient at each vertex, while quads pass on their
 * four corner colours. The solid brush first multiplies its own colours by the caller's; the
 * texture brushes hand the caller's on as they are. Load, UnLoad, SetImage and the destructor of a
 * texture brush share m_bImageInUse, which records whether one use of the current image is held.
 */
#include "GlimmetBrush.h"

#include <limits>

#include "CorvaneMath.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetUIServices.h"

using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(Brush, "Brush", Corvane::IResource::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(SolidColorBrush, "SolidColorBrush", Brush::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(TextureBrush, "TextureBrush", Brush::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(ClipTextureBrush, "ClipTextureBrush", TextureBrush::GetStaticType());

namespace {

// A weighed channel back into a byte: clamped, truncated, NaN as 0.
uint32_t ChannelByte(float value) {
  // Written as a negation because NaN fails each comparison and so lands here. Both bounds are
  // tested before the cast, since converting a float that does not fit the integer is undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return uint32_t(value);
}

// Mixes three packed colours channel by channel. With weights 0.5, 0.25 and 0.25, channel values
// 200, 100 and 0 give 100 + 25 + 0 = 125.
Color Blend(float wa, Color a, float wb, Color b, float wc, Color c) {
  uint32_t packed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float channel = wa * float((a.value >> shift) & 0xFF) + wb * float((b.value >> shift) & 0xFF) +
                          wc * float((c.value >> shift) & 0xFF);
    packed |= ChannelByte(channel) << shift;
  }
  return Color(packed);
}

// What stands in for a missing image; null only without an image manager.
Image* EmptyImage() {
  ImageManager* images = ImageManager::Instance();
  return images ? images->GetEmptyImage() : nullptr;
}

}  // namespace

// ---- Brush ----

Color Brush::CornerColorIn(bool upper, const Rect& rect, const QuadColor& colors, const Vector2& p) {
  // One colour needs no weights, so this also answers for a rectangle without area.
  if (colors.IsSolidColor()) return colors.LeftTop;
  const Vector2 lt(rect.left, rect.top), lb(rect.left, rect.bottom), rt(rect.right, rect.top),
      rb(rect.right, rect.bottom);
  float wa = 0.0f, wb = 0.0f;
  if (upper) {
    Corvane::Math::TriInterpolation(p, lt, rt, rb, wa, wb);
    // The three weights sum to 1, so the last corner takes what the first two leave. For a point
    // outside the triangle a weight can be negative; ChannelByte then clamps the result.
    return Blend(wa, colors.LeftTop, wb, colors.RightTop, 1.0f - wa - wb, colors.RightBottom);
  }
  Corvane::Math::TriInterpolation(p, lt, rb, lb, wa, wb);
  return Blend(wa, colors.LeftTop, wb, colors.RightBottom, 1.0f - wa - wb, colors.LeftBottom);
}

Color Brush::CornerColor(const Rect& rect, const QuadColor& colors, const Vector2& p) {
  if (colors.IsSolidColor()) return colors.LeftTop;
  // A point outside the upper triangle is weighed in the lower one, even if it lies outside the
  // rectangle too.
  const bool upper = Corvane::Math::IsInTriangle(p, Vector2(rect.left, rect.top), Vector2(rect.right, rect.top),
                                                 Vector2(rect.right, rect.bottom));
  return CornerColorIn(upper, rect, colors, p);
}

namespace {

// Fills the element's triangle slots with the points and the gradient of
// `colors` over `rect` at each of them.
void SetTriangle(RenderElement& element, const Rect& rect, const QuadColor& colors, const Vector2 (&points)[3]) {
  // Indexed by slot number, so the order must match that of Positions: left-top, left-bottom,
  // right-top, right-bottom.
  Color* slotColors[4] = {&element.Colors.LeftTop, &element.Colors.LeftBottom, &element.Colors.RightTop,
                          &element.Colors.RightBottom};
  for (int i = 0; i < 3; ++i) {
    const int slot = RenderElement::kTriangleSlots[i];
    element.Positions[slot] = points[i];
    *slotColors[slot] = Brush::CornerColor(rect, colors, points[i]);
  }
}

// Each channel of `a` scaled by that of `b` (255 keeps it), rounded: how a
// vertex colour tints what a texture shows, done here for a plain colour.
Color Tinted(Color a, Color b) {
  if (b.value == 0xFFFFFFFFu) return a;
  uint32_t packed = 0;
  // Adding 127 before the division rounds to the nearest value: 200 tinted by 128 is (25600 + 127)
  // / 255 = 100.
  for (int shift = 0; shift < 32; shift += 8)
    packed |= ((((a.value >> shift) & 0xFF) * ((b.value >> shift) & 0xFF) + 127) / 255) << shift;
  return Color(packed);
}

QuadColor Tinted(const QuadColor& a, const QuadColor& b) {
  return QuadColor(Tinted(a.LeftTop, b.LeftTop), Tinted(a.LeftBottom, b.LeftBottom), Tinted(a.RightTop, b.RightTop),
                   Tinted(a.RightBottom, b.RightBottom));
}

}  // namespace

// ---- SolidColorBrush ----

// The brush's colours, tinted by the control's vertex colours corner by
// corner, as a texture brush's picture is.
void SolidColorBrush::DrawClipped(const Rect& rect, const QuadColor& colors, const Vector2& p0, const Vector2& p1,
                                  const Vector2& p2, RenderElementList& list) {
  // The gradient spans the whole rectangle, not the triangle, so triangles cut from one rectangle
  // have equal colours at a shared vertex.
  SetTriangle(list.Append(RenderElement::ColorTriangle, nullptr), rect, Tinted(m_Colors, colors), {p0, p1, p2});
}

void SolidColorBrush::Draw(const Rect& rect, const QuadColor& colors, RenderElementList& list) {
  list.AppendQuad(RenderElement::ColorQuad, rect, Rect(), Tinted(m_Colors, colors), nullptr);
}

// ---- TextureBrush ----

TextureBrush::TextureBrush(const std::string& name, const std::string& imageName)
    : Brush(name), m_Image(UIServices::ImageNamed(imageName)), m_ImageName(imageName) {}

TextureBrush::~TextureBrush() {
  // Only a use this brush took is given back. The image is still held by m_Image here, so lowering
  // the count does not free it before UnLoad is called.
  if (m_bImageInUse && m_Image) {
    m_Image->DecRefCount();
    m_Image->UnLoad();
  }
}

bool TextureBrush::Load() {
  if (IsLoaded()) return true;
  // If the loaded flag was cleared from outside while the use was still held, loading again must
  // not take a second one.
  if (!m_bImageInUse && m_Image) {
    m_Image->IncRefCount();
    m_Image->Load();
    m_bImageInUse = true;
  }
  SetLoaded(true);
  return true;
}

void TextureBrush::UnLoad() {
  if (!IsLoaded()) return;
  if (m_bImageInUse && m_Image) {
    m_Image->DecRefCount();
    m_Image->UnLoad();
  }
  m_bImageInUse = false;
  SetLoaded(false);
}

void TextureBrush::SetImage(Image* image) {
  // No image would leave Load and Draw nothing to use: the "Empty" image
  // stands in, as for a name that no image has.
  if (!image) image = EmptyImage();
  // Set before the early return below, so the name is renewed even when the image stays the same.
  m_ImageName = image ? image->GetName() : std::string();
  if (image == m_Image.Get()) return;
  // The old image's use goes back while m_Image still holds it; the assignment below may drop the
  // last count.
  if (m_bImageInUse && m_Image) {
    m_Image->DecRefCount();
    m_Image->UnLoad();
  }
  m_bImageInUse = false;
  m_Image = image;
  // An unloaded brush takes no use here; its next Load does.
  if (IsLoaded() && m_Image) {
    m_Image->IncRefCount();
    m_Image->Load();
    m_bImageInUse = true;
  }
}

void TextureBrush::SetImageByName(const std::string& name) {
  SetImage(UIServices::ImageNamed(name));
  // SetImage has just stored the name of the image it was given, which is "Empty" for an unknown
  // name. The name asked for must therefore be written afterwards.
  m_ImageName = name;
}

// NaN rather than infinity for a zero divisor; HitImage's range test turns it into a miss.
float TextureBrush::Ratio(float a, float b) { return b != 0.0f ? a / b : std::numeric_limits<float>::quiet_NaN(); }

bool TextureBrush::HitImage(float u, float v) const {
  if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f) || !m_Image) return false;
  return m_Image->AlphaHit(Vector2(u, v));
}

void TextureBrush::AppendPiece(const Rect& target, const Rect& texels, const QuadColor& colors,
                               RenderElementList& list) const {
  list.AppendQuad(RenderElement::TexturedQuad, target, texels, colors, m_Image.Get());
}

void TextureBrush::Draw(const Rect& rect, const QuadColor& colors, RenderElementList& list) {
  if (!m_Image) return;
  const Corvane::Size size = m_Image->GetSize();
  // Only a rectangle with neither width nor height is skipped; one with a single zero side still
  // appends a quad.
  if (rect.right == rect.left && rect.bottom == rect.top) return;
  list.AppendQuad(RenderElement::TexturedQuad, rect, Rect(0.0f, 0.0f, size.width, size.height), colors,
                  m_Image.Get());
}

void TextureBrush::DrawClipped(const Rect& rect, const QuadColor& colors, const Vector2& p0, const Vector2& p1,
                               const Vector2& p2, RenderElementList& list) {
  const float width = rect.right - rect.left, height = rect.bottom - rect.top;
  if ((width == 0.0f && height == 0.0f) || !m_Image) return;
  // Texture coordinates are in image pixels, not fractions: with an image 64 wide over a rectangle
  // 100 wide, su is 0.64 and a point at x 50 maps to 32. The points are scaled as they stand,
  // without subtracting the rectangle's left-top corner.
  const float iw = m_Image->GetWidth(), ih = m_Image->GetHeight();
  // Over a rectangle of no width (or height) the image has no place to map
  // from: that coordinate stays at the image's edge.
  const float su = width != 0.0f ? iw / width : 0.0f, sv = height != 0.0f ? ih / height : 0.0f;
  RenderElement& element = list.Append(RenderElement::TexturedTriangle, m_Image.Get());
  const Vector2 points[3] = {p0, p1, p2};
  SetTriangle(element, rect, colors, points);
  for (int i = 0; i < 3; ++i)
    element.TexCoords[RenderElement::kTriangleSlots[i]] = Vector2(points[i].x * su, points[i].y * sv);
}

bool TextureBrush::AlphaHitTest(const Rect& rect, const Vector2& point) {
  return HitImage(Ratio(point.x, rect.right - rect.left), Ratio(point.y, rect.bottom - rect.top));
}

// ---- ClipTextureBrush ----

void ClipTextureBrush::Draw(const Rect& rect, const QuadColor& colors, RenderElementList& list) {
  const float width = rect.right - rect.left, height = rect.bottom - rect.top;
  Image* image = GetImage();
  if ((width == 0.0f && height == 0.0f) || !image) return;
  const float iw = image->GetWidth(), ih = image->GetHeight();
  // The hidden fraction of a rectangle that ends at 0 is unknown: none.
  const auto hidden = [](float cut, float end) { return end != 0.0f ? cut / end : 0.0f; };
  Rect texels(0.0f, 0.0f, iw, ih);
  switch (m_StepOrientation) {
    case StepOrientation::Left2Right:
      // One image pixel per unit of width: a rectangle 40 wide shows the first 40 columns,
      // unscaled.
      texels.right = width;
      break;
    case StepOrientation::Right2Left:
      // With an image 200 wide and a rectangle from 50 to 200, the hidden part is 50 / 200 = 0.25,
      // so the picture starts at column 50.
      texels.left = iw * hidden(rect.left, rect.right);
      break;
    case StepOrientation::Top2Bottom:
      texels.bottom = height;
      break;
    case StepOrientation::Bottom2Top:
      texels.top = ih * hidden(rect.top, rect.bottom);
      break;
    default:
      // The sweeps (and unknown values) show the whole image.
      break;
  }
  AppendPiece(rect, texels, colors, list);
}

bool ClipTextureBrush::AlphaHitTest(const Rect& rect, const Vector2& point) {
  Image* image = GetImage();
  if (!image) return false;
  const float iw = image->GetWidth(), ih = image->GetHeight();
  switch (m_StepOrientation) {
    case StepOrientation::Left2Right:
    case StepOrientation::Top2Bottom:
      // Divides by the image's size, not the rectangle's: x 30 in an image 120 wide gives u 0.25
      // however far the bar has shrunk.
      return HitImage(Ratio(point.x, iw), Ratio(point.y, ih));
    case StepOrientation::Right2Left:
      return HitImage(Ratio(point.x, rect.right), Ratio(point.y, ih));
    case StepOrientation::Bottom2Top:
      return HitImage(Ratio(point.x, iw), Ratio(point.y, rect.bottom));
    default:
      // Draw stretches the whole image for these orientations, so the base class's test over the
      // full rectangle fits.
      return TextureBrush::AlphaHitTest(rect, point);
  }
}

}  // namespace Glimmet
