// The value kinds of the properties: how a text reads and writes back, and
// how the kinds that storyboards tween blend two texts. The kinds' edge
// cases live here; a class's own rows are tested with the class. A new kind
// adds its rows to these tables.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "GlimmetUIValue.h"

namespace {

namespace UIValue = Glimmet::UIValue;

template <class Kind>
std::string ReadWrite(const std::string& text) {
  return Kind::Write(Kind::Read(text));
}

template <class Kind>
std::string Blend(const std::string& from, const std::string& to, float t) {
  return Kind::Write(Kind::Blend(Kind::Read(from), Kind::Read(to), t));
}

TEST(UIValue, TextsReadByTheKindsRuleAndWriteItsForm) {
  struct Case {
    std::string (*readWrite)(const std::string&);
    const char* text;
    const char* written;
  } const cases[] = {
      {&ReadWrite<UIValue::Bool>, "True", "true"},
      {&ReadWrite<UIValue::Bool>, "true", "true"},
      {&ReadWrite<UIValue::Bool>, "TRUE", "false"},
      {&ReadWrite<UIValue::Bool>, " true", "false"},
      {&ReadWrite<UIValue::Bool>, "1", "false"},
      {&ReadWrite<UIValue::Int>, "12.7", "12"},
      {&ReadWrite<UIValue::Int>, "x", "0"},
      {&ReadWrite<UIValue::Real>, "abc", "0.00"},
      {&ReadWrite<UIValue::Real>, "-90.00000f", "-90.00"},
      {&ReadWrite<UIValue::QuadColor>, "0XFF00FF00", "0xffffffff"},
      {&ReadWrite<UIValue::QuadColor>, "", "0xffffffff"},
      {&ReadWrite<UIValue::QuadColor>, "LT:0xff0000ff", "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff"},
      {&ReadWrite<UIValue::QuadColor>, "LT:0x1 LB:0x1 RT:0x1 RB:0x1", "0x1"},
      {&ReadWrite<UIValue::Vector2>, "Y:2", "X:0.000000 Y:0.000000"},
      {&ReadWrite<UIValue::Size>, "W:3", "W:3.000000 H:0.000000"},
      {&ReadWrite<UIValue::Rect>, "L:1 T:2 R:x", "L:1.000000 T:2.000000 R:0.000000 B:0.000000"},
      {&ReadWrite<UIValue::HorizontalLayout>, "Middle", "Left"},
      {&ReadWrite<UIValue::VerticalLayout>, "Stretch", "Stretch"},
      {&ReadWrite<UIValue::Visibility>, "Collapsed", "Collapsed"},
      // Beyond 32 bits a number is the nearest 32-bit one.
      {&ReadWrite<UIValue::Int>, "99999999999", "2147483647"},
      {&ReadWrite<UIValue::Int>, " -99999999999x", "-2147483648"},
      // An exponent writes the number its digits do not: read whole, then
      // cut and held as digits are.
      {&ReadWrite<UIValue::Int>, "1e3", "1000"},
      {&ReadWrite<UIValue::Int>, " 2.5e2", "250"},
      {&ReadWrite<UIValue::Int>, "-1.5E+1", "-15"},
      {&ReadWrite<UIValue::Int>, ".5e1", "5"},
      {&ReadWrite<UIValue::Int>, "1e-1", "0"},
      {&ReadWrite<UIValue::Int>, "3e12", "2147483647"},
      {&ReadWrite<UIValue::Int>, "-3e12", "-2147483648"},
      {&ReadWrite<UIValue::Int>, "1e400", "2147483647"},
      {&ReadWrite<UIValue::Int>, "7e", "7"},
      {&ReadWrite<UIValue::Int>, "7e+x", "7"},
      {&ReadWrite<UIValue::Color>, "0xff0000ff", "0xff0000ff"},
      {&ReadWrite<UIValue::Color>, "ff0000ff", "0x0"},
      {&ReadWrite<UIValue::Color>, "0x1ffffffff", "0xffffffff"},
      {&ReadWrite<UIValue::TextAlignStyle>, "", "MiddleCenter"},
      {&ReadWrite<UIValue::TextAlignStyle>, "x", "MiddleLeft"},
      {&ReadWrite<UIValue::TextAlignStyle>, "BottomRight", "BottomRight"},
      {&ReadWrite<UIValue::Alignment>, "top", "None"},
      {&ReadWrite<UIValue::Orientation>, "Horizontal", "Horizontal"},
      {&ReadWrite<UIValue::ItemDirection>, "2", "Auto"},
      {&ReadWrite<UIValue::MenuItemRole>, "", "TopLevelHeader"},
      {&ReadWrite<UIValue::DockType>, "Bottom", "Bottom"},
      {&ReadWrite<UIValue::StepOrientation>, "Clockwise", "Clockwise"},
      {&ReadWrite<UIValue::DDXType>, "Hex", "Int"},
      // No font manager here: no name reads a font.
      {&ReadWrite<UIValue::Font>, "Arial", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.readWrite(c.text), c.written) << c.text;
}

// A number that is none (NaN, an infinity, or beyond float's range), in
// any part, is what the number kinds refuse; a text that does not read, or
// reads short, is no such number (Reads names it).
TEST(UIValue, NumberKindsRefuseANumberThatIsNone) {
  struct Case {
    bool (*refuses)(const std::string&);
    const char* text;
    bool refused;
  } const cases[] = {
      {&UIValue::Int::Refuses, "7", false},
      {&UIValue::Int::Refuses, "12.7", false},
      {&UIValue::Int::Refuses, "99999999999", false},  // the nearest int
      {&UIValue::Int::Refuses, "many", false},
      {&UIValue::Int::Refuses, "nan", true},
      {&UIValue::Int::Refuses, " -inf", true},
      {&UIValue::Int::Refuses, "1e39", true},  // strtoll would read 1
      {&UIValue::Real::Refuses, "0.5", false},
      {&UIValue::Real::Refuses, "-3e38", false},
      {&UIValue::Real::Refuses, "half", false},
      {&UIValue::Real::Refuses, "", false},
      {&UIValue::Real::Refuses, "nan", true},
      {&UIValue::Real::Refuses, "NAN", true},
      {&UIValue::Real::Refuses, "Infinity", true},
      {&UIValue::Real::Refuses, "-inf", true},
      {&UIValue::Real::Refuses, "1e39", true},
      // Beyond float's range without an exponent: 39 decimal digits, 33 hex.
      {&UIValue::Real::Refuses, "999999999999999999999999999999999999999", true},
      {&UIValue::Real::Refuses, "99999999999999999999999999999999999999", false},
      {&UIValue::Real::Refuses, "0x100000000000000000000000000000000", true},
      {&UIValue::Real::Refuses, "0x1p200", true},
      {&UIValue::Vector2::Refuses, "X:1 Y:2", false},
      {&UIValue::Vector2::Refuses, "X:1", false},
      {&UIValue::Vector2::Refuses, "X:nan", true},
      {&UIValue::Vector2::Refuses, "X:1 Y:-inf", true},
      {&UIValue::Vector2::Refuses, "X:1 Y:-999999999999999999999999999999999999999", true},
      {&UIValue::Size::Refuses, "wide", false},
      {&UIValue::Size::Refuses, "W:inf H:5", true},
      {&UIValue::Size::Refuses, "W:5 H:1e39", true},
      {&UIValue::Rect::Refuses, "L:1 T:2 R:3 B:4", false},
      {&UIValue::Rect::Refuses, "L:1 T:2 R:3 B:nan", true},
      {&UIValue::Rect::Refuses, "L:1 T:nan R:x B:4", true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.refuses(c.text), c.refused) << c.text;
}

TEST(UIValue, TweenedKindsBlendTheirComponents) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::string (*blend)(const std::string&, const std::string&, float);
    const char* from;
    const char* to;
    float t;
    const char* result;
  } const cases[] = {
      // Every channel, alpha included, rounded half up.
      {&Blend<UIValue::QuadColor>, "0xff000000", "0xff0000ff", 0.5f, "0xff000080"},
      {&Blend<UIValue::QuadColor>, "0x0", "0xff0000ff", 0.5f, "0x80000080"},
      {&Blend<UIValue::QuadColor>, "LT:0x0", "0x0", 0.25f, "LT:0x0 LB:0xbfbfbfbf RT:0xbfbfbfbf RB:0xbfbfbfbf"},
      // A visual's corners stay opaque.
      {&Blend<UIValue::OpaqueQuadColor>, "0x0", "0x0", 0.5f, "0xff000000"},
      // Beyond 0..1 each channel stops at its bounds.
      {&Blend<UIValue::QuadColor>, "0x0", "0xff0000ff", 2.0f, "0xff0000ff"},
      {&Blend<UIValue::QuadColor>, "0x800000ff", "0x0", -1.0f, "0xff0000ff"},
      {&Blend<UIValue::Color>, "0xff000000", "0xff0000ff", 0.5f, "0xff000080"},
      {&Blend<UIValue::Int>, "1", "4", 0.5f, "3"},
      {&Blend<UIValue::Real>, "0", "10", 0.25f, "2.50"},
      {&Blend<UIValue::Vector2>, "X:0 Y:4", "X:2", 0.5f, "X:1.000000 Y:2.000000"},
      {&Blend<UIValue::Size>, "W:0 H:0", "W:4 H:8", 0.75f, "W:3.000000 H:6.000000"},
      {&Blend<UIValue::Rect>, "", "L:4 T:8 R:12 B:16", 0.5f, "L:2.000000 T:4.000000 R:6.000000 B:8.000000"},
      // A script's UIProperty:Interpolation takes any t: one that is no
      // number gives channels and integers of 0, integers stop at the ends
      // of their range.
      {&Blend<UIValue::QuadColor>, "0xff0000ff", "0x80808080", kNaN, "0x0"},
      {&Blend<UIValue::OpaqueQuadColor>, "0xff0000ff", "0x80808080", kNaN, "0xff000000"},
      {&Blend<UIValue::Color>, "0xff0000ff", "0x80808080", kNaN, "0x0"},
      {&Blend<UIValue::Int>, "1", "4", kNaN, "0"},
      {&Blend<UIValue::Int>, "1", "4", 1e30f, "2147483647"},
      {&Blend<UIValue::Int>, "1", "4", -1e30f, "-2147483648"},
      {&Blend<UIValue::Int>, "-2147483648", "2147483647", 2.0f, "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.blend(c.from, c.to, c.t), c.result) << c.from << " " << c.to;
}

}  // namespace
