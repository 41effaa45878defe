/*
 * Implements the rectangle operations that resize, combine, fit and project. All work directly on
 * the float edges: the expanding, including and constraining ones change the rectangle in place,
 * while the others return a new one. Fitting and projecting divide by the sizes they are given, so
 * those must not be zero.
 */
#include "CorvaneRect.h"

#include <algorithm>

namespace Corvane {

// The constexpr constructors make these constants ready before any dynamic initialiser runs.
const Size Size::ZERO(0.0f, 0.0f);
const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

void Rect::ExpandMultiple(float fx, float fy) {
  // Half the growth goes to each side: 0..10 with fx 2 gives gx 5 and edges -5..15. A factor below
  // 1 makes gx negative and shrinks.
  const float gx = (right - left) * (fx - 1.0f) / 2.0f;
  left -= gx;
  right += gx;
  const float gy = (bottom - top) * (fy - 1.0f) / 2.0f;
  top -= gy;
  bottom += gy;
}

void Rect::Include(const Vector2& p) {
  left = std::min(left, p.x);
  top = std::min(top, p.y);
  right = std::max(right, p.x);
  bottom = std::max(bottom, p.y);
}

Rect Rect::Intersection(const Rect& a, const Rect& b) {
  // Without this test, 0..10 and 20..30 would give an inverted 20..10.
  if (!a.IntersectWith(b)) return Rect::ZERO;
  return Rect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom));
}

Rect Rect::GetUnion(const Rect& a, const Rect& b) {
  return Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom));
}

Rect& Rect::ConstrainMaxSize(const Size& s) {
  if (right - left > s.width) right = left + s.width;
  if (bottom - top > s.height) bottom = top + s.height;
  return *this;
}

// Left and top stay fixed. An inverted rectangle has a negative width, so it is turned round:
// 10..4 with minimum 5 becomes 10..15.
Rect& Rect::ConstrainMinSize(const Size& s) {
  if (right - left < s.width) right = left + s.width;
  if (bottom - top < s.height) bottom = top + s.height;
  return *this;
}

Rect& Rect::ConstrainSize(const Size& maximum, const Size& minimum) {
  const float w = right - left;
  // The maximum wins if the limits conflict: width 50 with maximum 10 and minimum 20 gives 10,
  // whereas ConstrainMaxSize followed by ConstrainMinSize gives 20.
  if (w > maximum.width)
    right = left + maximum.width;
  else if (w < minimum.width)
    right = left + minimum.width;
  const float h = bottom - top;
  if (h > maximum.height)
    bottom = top + maximum.height;
  else if (h < minimum.height)
    bottom = top + minimum.height;
  return *this;
}

Rect Rect::GetInnerBestFit(const Size& aspect) const {
  const float w = right - left, h = bottom - top;
  const float sh = h / aspect.height;
  const float sw = w / aspect.width;
  // The smaller scale is the one that fits both axes. For 200 x 100 and aspect 1:1, sh is 100 and
  // sw 200, so the result is 100 wide, from 50 to 150.
  if (sh < sw) {
    const float fitWidth = sh * aspect.width;
    const float x = left + (w - fitWidth) / 2.0f;
    return Rect(x, top, x + fitWidth, top + h);
  }
  const float fitHeight = sw * aspect.height;
  const float y = top + (h - fitHeight) / 2.0f;
  return Rect(left, y, left + w, y + fitHeight);
}

Rect Rect::GetProjection(const Rect& from, const Rect& rect, const Rect& to) {
  const float dx = (to.left + to.right) / 2.0f - (from.left + from.right) / 2.0f;
  const float dy = (to.top + to.bottom) / 2.0f - (from.top + from.bottom) / 2.0f;
  const float sx = (to.right - to.left) / (from.right - from.left);
  const float sy = (to.bottom - to.top) / (from.bottom - from.top);
  // The distance from the frame's centre is not scaled. From 0..10 to 0..20, the span 2..4 has dx
  // 5 and ux 1 and becomes 6..10: twice as wide, its centre still 2 left of the frame's.
  const float ux = (rect.right - rect.left) * (sx - 1.0f) / 2.0f;
  const float uy = (rect.bottom - rect.top) * (sy - 1.0f) / 2.0f;
  return Rect(rect.left + dx - ux, rect.top + dy - uy, rect.right + dx + ux, rect.bottom + dy + uy);
}

}  // namespace Corvane
