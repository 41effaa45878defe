// The user interface's text readers on any input: every enumeration reader,
// the four-corner colour, resource and image references (without a user
// interface, so they find nothing), and each value written back and read
// again, which must give the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "GlimmetConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Glimmet::Converter;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int values[] = {
      Converter::String2Visibility(text),     Converter::String2HorizontalLayout(text),
      Converter::String2VerticalLayout(text), Converter::String2Alignment(text),
      Converter::String2DockType(text),       Converter::String2Orientation(text),
      Converter::String2MenuItemRole(text),   Converter::String2ItemDirection(text),
      Converter::String2StepOrientation(text), Converter::String2TextFormat(text),
      Converter::String2DDXType(text),
  };
  if (Converter::String2Alignment(Converter::Alignment2String(values[3])) != values[3]) __builtin_trap();
  if (Converter::String2TextFormat(Converter::TextFormat2String(values[9])) != values[9]) __builtin_trap();
  const Corvane::QuadColor colour = Converter::String2QuadColor(text);
  if (!(Converter::String2QuadColor(Converter::QuadColor2String(colour)) == colour)) __builtin_trap();
  if (Converter::String2Resource(text) || Converter::String2Image(text)) __builtin_trap();
  return 0;
}
