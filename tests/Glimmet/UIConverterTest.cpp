// The user interface's text forms: every enumeration name with its
// fallbacks both ways, four-corner colours, quadrilateral points, and
// references to resources and images through the user interface's groups.
#include <gtest/gtest.h>

#include <string>

#include "CorvaneResourceGroup.h"
#include "GlimmetConverter.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetUISystem.h"

namespace {

using Glimmet::Converter;

// Each conversion is pinned in both directions against fixed expectations. The enumeration test
// runs a table, reading text to an integer and writing that integer back, then feeds the writers
// values that no name covers. The colour and point test works on plain values alone. The reference
// test first builds an image manager and a UI system, since the converter is handed only text and
// still has to find the groups and images registered there; it then resets the system and looks
// everything up again.
TEST(UIConverter, EnumerationNamesAndFallbacks) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the READ lambdas capture nothing. Their int cast
    // lets one table hold readers that return different enumerations.
    int (*read)(const std::string&);
    std::string (*write)(int);
    const char* text;
    int value;
    // Differs from text where the text is not recognised: "hidden" reads as 0, and 0 writes
    // "Visible".
    const char* written;  // what the value writes back as
  } cases[] = {
#define READ(f) [](const std::string& t) { return int(Converter::f(t)); }
      {"visibility", READ(String2Visibility), Converter::Visibility2String, "Hidden", 2, "Hidden"},
      {"visibility", READ(String2Visibility), Converter::Visibility2String, "hidden", 0, "Visible"},
      {"horizontal", READ(String2HorizontalLayout), Converter::HorizontalLayout2String, "Stretch", 8, "Stretch"},
      {"horizontal", READ(String2HorizontalLayout), Converter::HorizontalLayout2String, "Top", 1, "Left"},
      {"vertical", READ(String2VerticalLayout), Converter::VerticalLayout2String, "Stretch", 128, "Stretch"},
      {"vertical", READ(String2VerticalLayout), Converter::VerticalLayout2String, "Center", 64, "Center"},
      {"vertical", READ(String2VerticalLayout), Converter::VerticalLayout2String, "Middle", 16, "Top"},
      {"alignment", READ(String2Alignment), Converter::Alignment2String, "Bottom", 4, "Bottom"},
      {"alignment", READ(String2Alignment), Converter::Alignment2String, " Left", 5, "None"},
      {"dock", READ(String2DockType), Converter::DockType2String, "Top", 2, "Top"},
      {"dock", READ(String2DockType), Converter::DockType2String, "Auto", 4, "None"},
      {"orientation", READ(String2Orientation), Converter::Orientation2String, "Horizontal", 1, "Horizontal"},
      {"orientation", READ(String2Orientation), Converter::Orientation2String, "", 0, "Vertical"},
      {"role", READ(String2MenuItemRole), Converter::MenuItemRole2String, "SubMenuHeader", 3, "SubMenuHeader"},
      {"role", READ(String2MenuItemRole), Converter::MenuItemRole2String, "Item", 1, "TopLevelHeader"},
      {"direction", READ(String2ItemDirection), Converter::ItemDirection2String, "Up", 0, "Up"},
      {"direction", READ(String2ItemDirection), Converter::ItemDirection2String, "2", 2, "Auto"},
      {"step", READ(String2StepOrientation), Converter::StepOrientation2String, "CounterClockwise", 5,
       "CounterClockwise"},
      {"step", READ(String2StepOrientation), Converter::StepOrientation2String, "Up", 0, "Left2Right"},
      {"text format", READ(String2TextFormat), Converter::TextFormat2String, "BottomJustified", 0x48,
       "BottomJustified"},
      {"text format", READ(String2TextFormat), Converter::TextFormat2String, "", 0x22, "MiddleCenter"},
      {"text format", READ(String2TextFormat), Converter::TextFormat2String, "x", 0x21, "MiddleLeft"},
      {"ddx", READ(String2DDXType), Converter::DDXType2String, "Hex", 2, "Int"},
      {"ddx", READ(String2DDXType), Converter::DDXType2String, "UInt", 2, "Int"},
      {"ddx", READ(String2DDXType), Converter::DDXType2String, "Size", 6, "Size"},
      {"ddx", READ(String2DDXType), Converter::DDXType2String, "Char", 2, "Int"},
#undef READ
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.read(c.text), c.value) << c.what << " \"" << c.text << "\"";
    // Writes from the expected value, not from what the read returned, so a wrong read does not
    // also disturb this check.
    EXPECT_EQ(c.write(c.value), c.written) << c.what << " " << c.value;
  }
  // Values outside an enumeration write its fallback.
  EXPECT_EQ(Converter::Visibility2String(7), "");
  // Horizontal and vertical values do not overlap: 16 is Top in the vertical rows and has no
  // horizontal name, just as 1 is Left in the horizontal rows and has no vertical name.
  EXPECT_EQ(Converter::HorizontalLayout2String(16), "");
  EXPECT_EQ(Converter::VerticalLayout2String(1), "");
  EXPECT_EQ(Converter::Alignment2String(-1), "None");
  EXPECT_EQ(Converter::DockType2String(9), "None");
  EXPECT_EQ(Converter::Orientation2String(7), "Vertical");
  EXPECT_EQ(Converter::MenuItemRole2String(4), "TopLevelHeader");
  EXPECT_EQ(Converter::ItemDirection2String(7), "Auto");
  EXPECT_EQ(Converter::StepOrientation2String(6), "Left2Right");
  // Reading has two fallbacks, 0x22 for empty text and 0x21 for unknown text; writing an unknown
  // value follows the second.
  EXPECT_EQ(Converter::TextFormat2String(0x23), "MiddleLeft");
  EXPECT_EQ(Converter::InterpolationType2String(1), "Spline");
  EXPECT_EQ(Converter::InterpolationType2String(7), "None");
  // Int itself is 2 in the table, so 0 and 1 reach "Int" as values without a name of their own.
  EXPECT_EQ(Converter::DDXType2String(0), "Int");
  EXPECT_EQ(Converter::DDXType2String(1), "Int");
}

TEST(UIConverter, QuadColorsAndPoints) {
  using Corvane::Color;
  using Corvane::QuadColor;
  // One colour fills all four corners, and equal corners are written in the short form, a single
  // number.
  const QuadColor red(Color(0xff0000ffu));
  EXPECT_EQ(Converter::QuadColor2String(red), "0xff0000ff");
  EXPECT_EQ(Converter::String2QuadColor("0xff0000ff"), red);
  const QuadColor two(Color(1u), Color(2u), Color(1u), Color(2u));
  // Corners that differ need the labelled form, with hexadecimal digits that are not padded: 1
  // becomes 0x1.
  EXPECT_EQ(Converter::QuadColor2String(two), "LT:0x1 LB:0x2 RT:0x1 RB:0x2");
  EXPECT_EQ(Converter::String2QuadColor(Converter::QuadColor2String(two)), two);
  // Text that fits neither form gives the default colour set instead of an error.
  EXPECT_EQ(Converter::String2QuadColor("nonsense"), QuadColor());

  // Four x,y pairs in the order L, T, R, B, so T is made of the third and fourth floats, -2 and 3.
  // The fractions are exact in binary, so the six printed decimals carry no rounding.
  const float points[8] = {0, 1.5f, -2, 3, 4, 5, 6, 7.25f};
  EXPECT_EQ(Converter::QuadPoints2String(points),
            "L:0.000000,1.500000 T:-2.000000,3.000000 R:4.000000,5.000000 B:6.000000,7.250000");
}

// A resource with nothing to load, so that a lookup can depend only on its name and its group.
class Named : public Corvane::IResource {
 public:
  explicit Named(const std::string& name) : IResource(name) {}
  bool Load() override { return true; }
  void UnLoad() override {}
};

// An image reduced to its name. The overrides have fixed answers and touch no pixels, which is
// enough for lookups that compare pointers.
class PlainImage : public Glimmet::Image {
 public:
  explicit PlainImage(const std::string& name) : Image(name) {}
  bool Load() override { return true; }
  void UnLoad() override {}
  Corvane::Size GetSize() const override { return Corvane::Size(4, 4); }
  // Sets all three outputs even without a texture, so a caller does not read uninitialised values.
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return true; }
};

TEST(UIConverter, ResourceAndImageReferences) {
  // Declared before the UI system and therefore destroyed after it.
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Corvane::ResourceGroup* g = ui.GetResourceGroupManager()->CreateResourceGroup("G");
  // The dot in the name makes the split point matter: "G.A.B" must divide at the first dot into
  // group G and resource A.B. Dividing at the last would ask for B in a group G.A.
  auto* dotted = new Named("A.B");
  g->AddResource(dotted);
  auto* selected = new Named("Chosen");
  ui.GetSystemResourceGroup()->AddResource(selected);

  EXPECT_EQ(Converter::String2Resource("G.A.B"), dotted);
  // The group exists, but the rest of the text must match a whole resource name; A is only the
  // start of A.B.
  EXPECT_EQ(Converter::String2Resource("G.A"), nullptr);
  EXPECT_EQ(Converter::String2Resource("H.A.B"), nullptr);
  EXPECT_EQ(Converter::String2Resource("GlimmetSystem.Chosen"), selected);
  // Text without a group finds nothing, even though the system group holds this very name.
  EXPECT_EQ(Converter::String2Resource("Chosen"), nullptr);
  EXPECT_EQ(Converter::String2Resource(""), nullptr);
  EXPECT_EQ(ui.GetResourceGroup("GlimmetSystem"), ui.GetSystemResourceGroup());
  EXPECT_EQ(ui.GetResourceGroup("Nothing"), nullptr);
  EXPECT_EQ(Converter::ResourceName2String(dotted), "A.B");
  EXPECT_EQ(Converter::ResourceName2String(nullptr), "");

  auto* icon = new PlainImage("icon");
  EXPECT_TRUE(ui.AddImage(icon));
  // Adding the same image again is refused and reported by the result.
  EXPECT_FALSE(ui.AddImage(icon));
  EXPECT_EQ(Converter::String2Image("icon"), icon);
  Glimmet::Image* empty = Converter::String2Image("missing");
  // Stops the test here on null, because the pointer is dereferenced below.
  ASSERT_NE(empty, nullptr);
  // An unknown image name gives the manager's shared empty image, unlike an unknown resource,
  // which gives null.
  EXPECT_EQ(empty, images.GetEmptyImage());
  EXPECT_EQ(Converter::Image2String(empty), "Empty");
  EXPECT_TRUE(empty->IsLoaded());
  EXPECT_EQ(Converter::Image2String(icon), "icon");
  EXPECT_EQ(Converter::Image2String(nullptr), "");

  // A reset empties the groups and the images; the system group stays.
  ui.Reset();
  // The name is gone, so the lookup falls back to the same empty image as before the reset. From
  // here icon and dotted are stale and must not be dereferenced.
  EXPECT_EQ(Converter::String2Image("icon"), empty);
  EXPECT_EQ(Converter::String2Resource("G.A.B"), nullptr);
  EXPECT_EQ(Converter::String2Resource("GlimmetSystem.Chosen"), selected);
  // The reset left this entry in place, so the test removes it by name itself.
  ui.GetSystemResourceGroup()->DestroyResource("Chosen");
}

}  // namespace
