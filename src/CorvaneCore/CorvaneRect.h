// Sizes and rectangles (left, top, right, bottom; never normalised).
#pragma once

namespace Corvane {

class Size {
 public:
  float width = 0.0f, height = 0.0f;

  Size() = default;
  Size(float w, float h) : width(w), height(h) {}

  bool operator==(const Size& s) const { return width == s.width && height == s.height; }
  bool operator!=(const Size& s) const { return !(*this == s); }
};

class Rect {
 public:
  float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;

  Rect() = default;
  Rect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}

  bool operator==(const Rect& r) const {
    return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
  }
  bool operator!=(const Rect& r) const { return !(*this == r); }
};

}  // namespace Corvane
