// The seventeen properties of Visual as text: what Set makes of a text,
// what Get writes back, and how Interpolation blends two texts.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneWarning.h"
#include "GlimmetUISystem.h"
#include "QuadVisual.h"

namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;

class VisualPropertyTest : public ::testing::Test {
 protected:
  void SetUp() override { QuadVisual::Register(*Glimmet::UIControlManager::Instance()); }

  Glimmet::UISystem ui;
};

// A text that does not read as the property's kind is set as it reads and
// named, as in a layout file (placed at the calling script's line; here no
// script calls); one that reads says nothing, clamped or not. A number that
// is none, in any part, is refused: the value stays, and the line says so.
TEST_F(VisualPropertyTest, SetParsesTheTextAndGetWritesItsForm) {
  struct Case {
    const char* property;
    const char* text;
    const char* read;
    const char* says;  // the warning, after "warning: "; empty for none
  };
  const Case cases[] = {
      {"Scale", "X:2", "X:2.000000 Y:0.000000",
       "Scale=\"X:2\" in QuadVisual is not X:<x> Y:<y>; it reads as X:2.000000 Y:0.000000"},
      {"Scale", "", "X:0.000000 Y:0.000000",
       "Scale=\"\" in QuadVisual is not X:<x> Y:<y>; it reads as X:0.000000 Y:0.000000"},
      {"Size", "W:5", "W:5.000000 H:0.000000",
       "Size=\"W:5\" in QuadVisual is not W:<width> H:<height>; it reads as W:5.000000 H:0.000000"},
      {"Translate", "X:1.5 Y:-2", "X:1.500000 Y:-2.000000", ""},
      {"Opacity", "1.5", "1.00", ""},
      {"Opacity", "0.333", "0.33", ""},
      {"Opacity", "half", "0.00", "Opacity=\"half\" in QuadVisual is not a number; it reads as 0.00"},
      {"Opacity", "nan", "1.00", "Opacity=\"nan\" in QuadVisual is not a finite number; it stays 1.00"},
      {"Opacity", "-inf", "1.00", "Opacity=\"-inf\" in QuadVisual is not a finite number; it stays 1.00"},
      {"Size", "W:5 H:inf", "W:10.000000 H:10.000000",
       "Size=\"W:5 H:inf\" in QuadVisual is not W:<width> H:<height> of finite numbers; it stays W:10.000000 "
       "H:10.000000"},
      {"Translate", "X:nan", "X:0.000000 Y:0.000000",
       "Translate=\"X:nan\" in QuadVisual is not X:<x> Y:<y> of finite numbers; it stays X:0.000000 Y:0.000000"},
      {"ZOrder", "inf", "0", "ZOrder=\"inf\" in QuadVisual is not a whole number; it stays 0"},
      {"AlwaysOnTop", "TRUE", "false",
       "AlwaysOnTop=\"TRUE\" in QuadVisual is not true or false; it reads as false"},
      {"AlwaysOnTop", "1", "false", "AlwaysOnTop=\"1\" in QuadVisual is not true or false; it reads as false"},
      {"AlwaysOnTop", "True", "true", ""},
      {"Pick", "yes", "false", "Pick=\"yes\" in QuadVisual is not true or false; it reads as false"},
      {"AlphaHit", "true", "true", ""},
      {"Visibility", "Hidden", "Hidden", ""},
      {"Visibility", "hidden", "Visible",
       "Visibility=\"hidden\" in QuadVisual is not Visible, Collapsed or Hidden; it reads as Visible"},
      {"VertexColor", "0xff0000ff", "0xff0000ff", ""},
      {"VertexColor", "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff",
       "LT:0xff0000ff LB:0xffffffff RT:0xffffffff RB:0xffffffff", ""},
      {"VertexColor", "white", "0xffffffff",
       "VertexColor=\"white\" in QuadVisual is not 0xAABBGGRR, or LT:0x.. LB:0x.. RT:0x.. RB:0x..; it reads as "
       "0xffffffff"},
      {"Skew", "X:30 Y:30", "X:30.000000 Y:30.000000", ""},
      {"TransformPoint", "X:0 Y:1", "X:0.000000 Y:1.000000", ""},
      {"ZOrder", "7", "7", ""},
      {"ShaderType", "one", "0", "ShaderType=\"one\" in QuadVisual is not a whole number; it reads as 0"},
      {"Tag", "-3", "-3", ""},
      {"TagExt", "abc", "0", "TagExt=\"abc\" in QuadVisual is not a whole number; it reads as 0"},
      // Decimal only: hex and a bare exponent read short, and say so.
      {"Tag", "0x10", "0", "Tag=\"0x10\" in QuadVisual is not a whole number; it reads as 0"},
      {"Tag", "0x1e3", "0", "Tag=\"0x1e3\" in QuadVisual is not a whole number; it reads as 0"},
      {"Tag", "1e", "1", "Tag=\"1e\" in QuadVisual is not a whole number; it reads as 1"},
      {"Tag", "-7e+x", "-7", "Tag=\"-7e+x\" in QuadVisual is not a whole number; it reads as -7"},
      {"Tag", " 1e3 ", "1000", ""},
      {"Tag", "+.5E1", "5", ""},
      {"Tag", "12.7", "12", ""},
      {"Name", "Panel 1", "Panel 1", ""},
      {"Storyboard", "Nowhere.Fade", "Nowhere.Fade", ""},
  };
  Corvane::Warnings::Forget();
  for (const Case& c : cases) {
    RefPointer<QuadVisual> v(QuadVisual::Make(""));
    testing::internal::CaptureStderr();
    v->SetPropertyValue(c.property, c.text);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(v->GetPropertyValue(c.property), c.read) << c.property << " " << c.text;
    EXPECT_EQ(said, *c.says ? std::string("warning: ") + c.says + "\n" : std::string()) << c.property << " " << c.text;
  }
}

TEST_F(VisualPropertyTest, InterpolationBlendsValuesAndStepsTheRest) {
  struct Case {
    const char* property;
    const char* from;
    const char* to;
    float t;
    const char* result;
  };
  const Case cases[] = {
      {"Opacity", "0", "1", 0.25f, "0.25"},
      {"Translate", "X:0 Y:0", "X:10 Y:-10", 0.5f, "X:5.000000 Y:-5.000000"},
      {"Scale", "X:1 Y:1", "X:3", 0.5f, "X:2.000000 Y:0.500000"},
      {"Size", "W:10 H:20", "W:20 H:40", 0.5f, "W:15.000000 H:30.000000"},
      // Transparent black to opaque red: red rounds half up, alpha is opaque.
      {"VertexColor", "0x0", "0xff0000ff", 0.5f, "0xff000080"},
      {"VertexColor", "0xff000000", "0xff0000ff", 0.0f, "0xff000000"},
      {"ZOrder", "1", "9", 0.5f, "9"},
      {"Name", "a", "b", 0.1f, "b"},
      {"Visibility", "Visible", "Hidden", 0.2f, "Hidden"},
      {"Tag", "1", "2", 0.9f, "2"},
      {"Storyboard", "A.x", "B.y", 0.0f, "B.y"},
  };
  RefPointer<QuadVisual> v(QuadVisual::Make(""));
  for (const Case& c : cases) {
    const Glimmet::UIProperty* property = v->FindProperty(c.property);
    ASSERT_NE(property, nullptr) << c.property;
    EXPECT_EQ(property->Interpolation(c.from, c.to, c.t), c.result) << c.property;
  }
}

TEST_F(VisualPropertyTest, EveryDescriptorIsBoundAndWritesItsDefaultAtConstruction) {
  RefPointer<QuadVisual> v(QuadVisual::Make(""));
  v->SetSize(10.0f, 10.0f);
  for (const auto& entry : v->GetPropertyTable()->Entries()) {
    const Glimmet::UIProperty& property = *entry.second;
    const char* defaultText = property.GetDefaultValue();
    // Names and storyboards have no default: their values start empty.
    EXPECT_EQ(property.Get(v.Get()), defaultText ? defaultText : "") << entry.first;
  }
  // A receiver of another class is left alone.
  Glimmet::UIPropertySet other;
  Glimmet::UIVisualProperty::Opacity.Descriptor().Set(&other, "0.5");
  EXPECT_EQ(Glimmet::UIVisualProperty::Opacity.Descriptor().Get(&other), "");
}

}  // namespace
