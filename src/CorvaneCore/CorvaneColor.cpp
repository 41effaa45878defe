#include "CorvaneColor.h"

namespace Corvane {

const Color Color::White(0xFFFFFFFFu);
const Color Color::Black(0xFF000000u);
const Color Color::Blue(0xFFFF0000u);
const Color Color::Green(0xFF008000u);
const Color Color::Red(0xFF0000FFu);
const Color Color::Transparent(0x00FFFFFFu);

namespace {
uint32_t Channel(float v) {
  // Written so that NaN falls to 0: converting NaN to an integer is undefined.
  if (!(v > 0.0f)) return 0;
  if (v > 1.0f) v = 1.0f;
  return uint32_t(v * 255.0f);
}
}  // namespace

uint32_t PackFloatColour(float first, float second, float third, float fourth) {
  return Channel(first) | Channel(second) << 8 | Channel(third) << 16 | Channel(fourth) << 24;
}

}  // namespace Corvane
