// Sizes and rectangles. A rectangle is left, top, right, bottom with y
// growing downwards, and is never normalised: right may be less than left,
// and every operation works on the edges as they are.
#pragma once

#include "CorvaneVector.h"

namespace Corvane {

class Size {
 public:
  float width = 0.0f, height = 0.0f;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}

  static const Size ZERO;

  bool operator==(const Size& s) const { return width == s.width && height == s.height; }
  bool operator!=(const Size& s) const { return !(*this == s); }
  // Neither a NaN nor an infinity (x - x is 0 for every finite x only).
  bool IsFinite() const { return width - width == 0.0f && height - height == 0.0f; }
};

struct RectCorners {
  Vector2 LeftTop, LeftBottom, RightTop, RightBottom;
};

class Rect {
 public:
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  Rect(const Vector2& position, const Size& size)
      : left(position.x), top(position.y), right(position.x + size.width), bottom(position.y + size.height) {}
  Rect(const Vector2& position, float width, float height)
      : left(position.x), top(position.y), right(position.x + width), bottom(position.y + height) {}

  static const Rect ZERO;

  bool operator==(const Rect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const Rect& r) const { return !(*this == r); }
  Rect operator*(float s) const { return Rect(left * s, top * s, right * s, bottom * s); }
  bool IsFinite() const { return left - left == 0.0f && top - top == 0.0f && right - right == 0.0f && bottom - bottom == 0.0f; }

  float GetWidth() const { return right - left; }
  float GetHeight() const { return bottom - top; }
  Size GetSize() const { return Size(right - left, bottom - top); }
  void SetWidth(float w) { right = left + w; }
  void SetHeight(float h) { bottom = top + h; }
  void SetSize(float w, float h) {
    right = left + w;
    bottom = top + h;
  }
  void SetSize(const Size& s) { SetSize(s.width, s.height); }

  Vector2 GetPosition() const { return Vector2(left, top); }
  // Moves the left-top corner to p and keeps the width and height.
  void SetPosition(const Vector2& p) {
    const float w = right - left, h = bottom - top;
    left = p.x;
    top = p.y;
    right = left + w;
    bottom = top + h;
  }

  void Offset(float dx, float dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void Offset(const Vector2& d) { Offset(d.x, d.y); }
  void OffsetX(float dx) {
    left += dx;
    right += dx;
  }
  void OffsetY(float dy) {
    top += dy;
    bottom += dy;
  }

  // Scales about the centre: the width by fx and the height by fy.
  void ExpandMultiple(float fx, float fy);
  // Grows the rectangle so that the point lies on or inside its edges.
  void Include(const Vector2& p);

  // Half-open: the left and top edges are inside, the right and bottom are not.
  bool Contain(const Vector2& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  bool Contain(const Rect& r) const { return ContainsRect(r); }
  // All four edges of r in [left, right) x [top, bottom); so never itself.
  bool ContainsRect(const Rect& r) const {
    return left <= r.left && r.left < right && left <= r.right && r.right < right && top <= r.top && r.top < bottom &&
           top <= r.bottom && r.bottom < bottom;
  }
  // Touching edges do not intersect.
  bool IntersectWith(const Rect& r) const {
    return !(r.left >= right || r.right <= left || r.top >= bottom || r.bottom <= top);
  }
  // The overlap, or the zero rectangle when the two do not intersect.
  Rect Intersection(const Rect& r) const { return Intersection(*this, r); }
  static Rect Intersection(const Rect& a, const Rect& b);
  // Empty and inverted rectangles take part like any other.
  Rect GetUnion(const Rect& r) const { return GetUnion(*this, r); }
  static Rect GetUnion(const Rect& a, const Rect& b);

  Rect& ConstrainMaxSize(const Size& s);
  Rect& ConstrainMinSize(const Size& s);
  // Per axis: above the maximum becomes the maximum, else below the minimum
  // becomes the minimum.
  Rect& ConstrainSize(const Size& maximum, const Size& minimum);

  // The largest rectangle of the aspect's proportions inside this one,
  // centred on the axis with room to spare.
  Rect GetInnerBestFit(const Size& aspect) const;
  // `rect` carried from the frame of `from` into the frame of `to`: moved by
  // the distance between their centres and scaled about its own centre by the
  // ratio of their sizes.
  static Rect GetProjection(const Rect& from, const Rect& rect, const Rect& to);

  RectCorners GetCorners() const {
    return RectCorners{Vector2(left, top), Vector2(left, bottom), Vector2(right, top), Vector2(right, bottom)};
  }
};

}  // namespace Corvane
