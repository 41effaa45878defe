// Packed colours: one 32-bit value 0xAABBGGRR (red in the low byte), the
// layout vertex buffers and resource files carry as they are.
#pragma once

#include <cstdint>

namespace Corvane {

class Color {
 public:
  uint32_t value = 0xFF000000u;

  // Opaque black.
  constexpr Color() = default;
  constexpr Color(uint32_t packed) : value(packed) {}
  // Each argument's low byte goes into its channel.
  constexpr Color(int r, int g, int b, int a)
      : value(uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 | uint32_t(a & 0xFF) << 24) {}

  static const Color White, Black, Blue, Green, Red, Transparent;

  constexpr uint8_t GetR() const { return uint8_t(value); }
  constexpr uint8_t GetG() const { return uint8_t(value >> 8); }
  constexpr uint8_t GetB() const { return uint8_t(value >> 16); }
  constexpr uint8_t GetA() const { return uint8_t(value >> 24); }
  void SetR(int r) { SetByte(0, r); }
  void SetG(int g) { SetByte(8, g); }
  void SetB(int b) { SetByte(16, b); }
  void SetA(int a) { SetByte(24, a); }
  constexpr uint32_t GetColor() const { return value; }
  void SetColor(uint32_t packed) { value = packed; }
  void SetColor(const Color& c) { value = c.value; }

  constexpr bool operator==(const Color& c) const { return value == c.value; }
  constexpr bool operator!=(const Color& c) const { return value != c.value; }

 private:
  void SetByte(int shift, int byte) { value = (value & ~(0xFFu << shift)) | (uint32_t(byte & 0xFF) << shift); }
};

// One colour per corner of a quad.
class QuadColor {
 public:
  Color LeftTop{0xFFFFFFFFu}, LeftBottom{0xFFFFFFFFu}, RightTop{0xFFFFFFFFu}, RightBottom{0xFFFFFFFFu};

  // White on all four corners.
  constexpr QuadColor() = default;
  constexpr QuadColor(const Color& c) : LeftTop(c), LeftBottom(c), RightTop(c), RightBottom(c) {}
  constexpr QuadColor(const Color& leftTop, const Color& leftBottom, const Color& rightTop, const Color& rightBottom)
      : LeftTop(leftTop), LeftBottom(leftBottom), RightTop(rightTop), RightBottom(rightBottom) {}

  constexpr bool IsSolidColor() const {
    return LeftTop == LeftBottom && LeftTop == RightTop && LeftTop == RightBottom;
  }
  constexpr bool operator==(const QuadColor& q) const {
    return LeftTop == q.LeftTop && LeftBottom == q.LeftBottom && RightTop == q.RightTop &&
           RightBottom == q.RightBottom;
  }
  constexpr bool operator!=(const QuadColor& q) const { return !(*this == q); }
  // Every corner equals the colour.
  constexpr bool operator==(const Color& c) const {
    return LeftTop == c && LeftBottom == c && RightTop == c && RightBottom == c;
  }
  constexpr bool operator!=(const Color& c) const { return !(*this == c); }
};

// Four channels in [0, 1] (clamped; NaN counts as 0), each scaled to 0..255
// and truncated, the first into the low byte.
uint32_t PackFloatColour(float first, float second, float third, float fourth);

}  // namespace Corvane
