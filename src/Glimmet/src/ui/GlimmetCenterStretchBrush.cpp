/*
 * Draws an image as a bar cut along one axis into a header, a middle and a tailer, and tests
 * points against that same picture. Draw has CutAxis pair target ranges with image ranges and
 * appends one piece per pair, spanning the full rectangle and the full image across the axis.
 * AlphaHitTest goes from a point back to an image position with its own copy of the length
 * thresholds, so a change to the cutting has to be made in both places.
 */
#include "GlimmetCenterStretchBrush.h"

#include "GlimmetImage.h"

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(CenterStretchBrush, "CenterStretchBrush", TextureBrush::GetStaticType());

namespace {

// One piece along the cut axis: a target range and an image range.
struct Span {
  float from, to, imageFrom, imageTo;
};

// The pieces of a target range [start, start + length] over an image of
// `image` pixels with header h and tailer t. Lengths are taken as given:
// odd values give overlapping or mirrored pieces, never a failure.
int CutAxis(float start, float length, float image, float h, float t, bool flip, Span (&spans)[3]) {
  if (!flip) {
    if (length > h + t) {
      spans[0] = {start, start + h, 0.0f, h};
      spans[1] = {start + h, start + length - t, h, image - t};
      spans[2] = {start + length - t, start + length, image - t, image};
      return 3;
    }
    // Too short for both ends at full size: the header keeps its size and the whole tailer is
    // squeezed into the rest. With h 10, t 20 and length 25, the tailer's 20 pixels cover 15
    // units.
    if (length > h) {
      spans[0] = {start, start + h, 0.0f, h};
      spans[1] = {start + h, start + length, image - t, image};
      return 2;
    }
    spans[0] = {start, start + length, 0.0f, h};
    return 1;
  }
  const float middle = image - h - t;
  if (length > middle) {
    // Both ends get the same share of what exceeds the middle, whatever their image lengths. An
    // image of 100 with h 10 and t 20 has a middle of 70, so length 90 gives s = 10 for each end.
    const float s = (length - middle) * 0.5f;
    spans[0] = {start, start + s, 0.0f, h};
    spans[1] = {start + s, start + s + middle, h, h + middle};
    spans[2] = {start + s + middle, start + length, image - t, image};
    return 3;
  }
  // Not longer than the middle: the ends vanish and a centred window of the middle shows at its
  // own size. For that same image and length 50, o = 10 + 10 = 20, so pixels 20 to 70 show.
  const float o = h + (middle - length) * 0.5f;
  spans[0] = {start, start + length, o, o + length};
  return 1;
}

}  // namespace

void CenterStretchBrush::Draw(const Rect& rect, const QuadColor& colors, RenderElementList& list) {
  const float width = rect.right - rect.left, height = rect.bottom - rect.top;
  Image* image = GetImage();
  if ((width == 0.0f && height == 0.0f) || !image) return;
  const float iw = image->GetWidth(), ih = image->GetHeight();
  const bool horizontal = m_Orientation == Orientation::Horizontal;
  Span spans[3];
  const int count = horizontal ? CutAxis(rect.left, width, iw, m_HeaderLength, m_TailerLength, m_bFlip, spans)
                               : CutAxis(rect.top, height, ih, m_HeaderLength, m_TailerLength, m_bFlip, spans);
  for (int i = 0; i < count; ++i) {
    const Span& s = spans[i];
    if (horizontal)
      AppendPiece(Rect(s.from, rect.top, s.to, rect.bottom), Rect(s.imageFrom, 0.0f, s.imageTo, ih), colors, list);
    else
      AppendPiece(Rect(rect.left, s.from, rect.right, s.to), Rect(0.0f, s.imageFrom, iw, s.imageTo), colors, list);
  }
}

bool CenterStretchBrush::AlphaHitTest(const Rect& rect, const Vector2& point) {
  Image* image = GetImage();
  if (!image) return false;
  const bool horizontal = m_Orientation == Orientation::Horizontal;
  // The point is taken as measured from the rectangle's top left corner, since only the sizes of
  // rect enter below.
  const float x = horizontal ? point.x : point.y, across = horizontal ? point.y : point.x;
  const float length = horizontal ? rect.right - rect.left : rect.bottom - rect.top;
  const float acrossLength = horizontal ? rect.bottom - rect.top : rect.right - rect.left;
  const float i = horizontal ? image->GetWidth() : image->GetHeight();
  const float h = m_HeaderLength, t = m_TailerLength, m = i - h - t;
  // The position along the axis in image pixels; every divisor is checked
  // by Ratio, so a zero one gives no hit.
  float imageX;
  if (!m_bFlip) {
    if (length > h + t) {
      if (x <= h)
        imageX = x;
      else if (x >= length - t)
        imageX = i - t + (x - (length - t));
      else
        imageX = h + Ratio(x - h, length - h - t) * (i - h - t);
    } else if (length > h) {
      imageX = x <= h ? x : i - t + t * Ratio(x - h, length - h);
    } else {
      imageX = Ratio(x, length) * h;
    }
  } else if (length > m) {
    const float s = (length - m) * 0.5f;
    if (x <= s)
      imageX = h * Ratio(x, s);
    else if (x >= m + s)
      imageX = i - t + t * Ratio(x - s - m, length - s - m);
    else
      imageX = x + h - s;
  } else {
    imageX = x + h + (m - length) * 0.5f;
  }
  const float u = Ratio(imageX, i), v = Ratio(across, acrossLength);
  // HitImage takes the horizontal fraction first, so a vertical bar swaps the two.
  return horizontal ? HitImage(u, v) : HitImage(v, u);
}

}  // namespace Glimmet
