// The resources of a resource file's groups: every brush kind and the
// storyboard read from their elements with their defaults, the failures of
// bad elements (nothing half-made is kept), and the exact written form.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>

#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetStoryboard.h"
#include "GlimmetUIResourceManager.h"
#include "GlimmetUISystem.h"
#include "TestSupport.h"

namespace {

using Corvane::Rect;
using Glimmet::UIResourceManager;

// Each test gets a fresh fixture: a UI system whose image group holds one image, "icon", and an
// empty group for the loaded resources. The tests go in and out through XML text, using Load and
// Written, and look at the objects between the two with Get.
class UIResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.GetImageGroup()->AddResource(new Glimmet::FileImage(Rect(), "icon", "icon.png"));
  }
  // Loads one element into the group.
  bool Load(const std::string& xml) {
    // The document lives only for this call, so whatever ends up in the group has to outlast the
    // elements it was read from. The text needs a root element: parse errors are not checked here,
    // and without a root RootElement() is null.
    TiXmlDocument document;
    document.Parse(xml.c_str());
    return UIResourceManager::LoadResource(document.RootElement(), &group);
  }
  std::string Thrown(const std::string& xml) {
    // Keeps what the failing load prints to stderr out of the test output. The captured text is
    // dropped, but GetCapturedStderr must still be called, because gtest allows one stderr capture
    // at a time and the next Thrown starts another.
    testing::internal::CaptureStderr();
    const std::string description = EngineTest::ThrownDescription([&] { Load(xml); });
    testing::internal::GetCapturedStderr();
    return description;
  }
  template <typename T>
  T* Get(const std::string& name) {
    // The cast gives null for a resource of another type, so a lookup checks the kind as well as
    // the name.
    return dynamic_cast<T*>(group.GetResource(name));
  }
  // The group written element by element, printed.
  std::string Written() {
    TiXmlElement parent("Group");
    // Elements are appended in the group's iteration order, which the exact text compared in the
    // writing test depends on.
    for (const auto& entry : group) EXPECT_TRUE(UIResourceManager::SaveResource(entry.second, &parent));
    TiXmlPrinter printer;
    parent.Accept(&printer);
    return printer.Str();
  }

  // Members are destroyed in reverse order, so the group goes before the UI system and the image
  // manager that its brushes' images come from.
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Corvane::ResourceGroup group{"Brushes"};
};

TEST_F(UIResourceManagerTest, ReadsEveryKindWithItsDefaults) {
  EXPECT_TRUE(Load(R"(<SolidColorBrush Name="Solid" Color="0xff0000ff"/>)"));
  EXPECT_TRUE(Load(R"(<TextureBrush Name="Tex" Image="icon"/>)"));
  EXPECT_TRUE(Load(R"(<TextureBrush Name="Lost" Image="gone"/>)"));
  // A length that is not a finite number does not fail the load: "nan" here and "inf" in the next
  // element both read as 0, while the valid length beside each is kept.
  EXPECT_TRUE(Load(R"(<CenterStretchBrush Name="CsDefault" Image="icon" HeaderLength="2" TailerLength="nan"/>)"));
  EXPECT_TRUE(Load(R"(<CenterStretchBrush Name="CsLower" Image="icon" HeaderLength="inf" TailerLength="3"
                                          Orientation="horizontal" Flip="TRUE"/>)"));
  EXPECT_TRUE(Load(R"(<NineGridTextureBrush Name="Grid" Image="icon" Margin="L:3"/>)"));
  // An unknown step orientation is accepted too and falls back to Left2Right.
  EXPECT_TRUE(Load(R"(<ClipTextureBrush Name="Clip" Image="icon" StepOrientation="Sideways"/>)"));
  EXPECT_TRUE(Load(R"(<ClipTextureBrush Name="Pie" Image="icon" StepOrientation="Clockwise"/>)"));
  EXPECT_TRUE(Load(R"(<Storyboard Name="" TargetType="Visual"><KeyFrame KeyTime="0" InterpolationType="None"/></Storyboard>)"));

  EXPECT_EQ(Get<Glimmet::SolidColorBrush>("Solid")->GetColor().LeftBottom.value, 0xff0000ffu);
  // Compares pointers: the brush refers to the very image registered in SetUp, not to a copy of
  // it.
  EXPECT_EQ(Get<Glimmet::TextureBrush>("Tex")->GetImage(), ui.FindImage("icon"));
  // A name no image has draws "Empty" and keeps the name read.
  EXPECT_EQ(Get<Glimmet::TextureBrush>("Lost")->GetImage(), images.GetEmptyImage());
  EXPECT_EQ(Get<Glimmet::TextureBrush>("Lost")->GetImageName(), "gone");

  auto* cs = Get<Glimmet::CenterStretchBrush>("CsDefault");
  // No Orientation attribute gives Horizontal.
  EXPECT_EQ(cs->GetStretchOrientation(), Glimmet::Orientation::Horizontal);
  EXPECT_EQ(cs->GetHeaderLength(), 2.0f);
  EXPECT_EQ(cs->GetTailerLength(), 0.0f);
  cs = Get<Glimmet::CenterStretchBrush>("CsLower");
  // An Orientation that is present but not matched gives Vertical, not the default of a missing
  // one. Matching is case-sensitive: "horizontal" is not "Horizontal", and "TRUE" leaves Flip
  // false.
  EXPECT_EQ(cs->GetStretchOrientation(), Glimmet::Orientation::Vertical);
  EXPECT_FALSE(cs->GetFlip());
  EXPECT_EQ(cs->GetHeaderLength(), 0.0f);

  auto* grid = Get<Glimmet::NineGridTextureBrush>("Grid");
  // Sides left out of the text are 0, so "L:3" sets the left one alone. Border may be missing
  // altogether, while a missing Margin is an error.
  EXPECT_EQ(grid->GetMargin(), Rect(3, 0, 0, 0));
  EXPECT_EQ(grid->GetBorder(), Rect(0, 0, 0, 0));
  EXPECT_EQ(Get<Glimmet::ClipTextureBrush>("Clip")->GetStretchOrientation(), Glimmet::StepOrientation::Left2Right);
  EXPECT_EQ(Get<Glimmet::ClipTextureBrush>("Pie")->GetStretchOrientation(), Glimmet::StepOrientation::Clockwise);
  // ASSERT ends the test here on null, before the next line dereferences the pointer.
  ASSERT_NE(Get<Glimmet::Storyboard>(""), nullptr);
  EXPECT_EQ(Get<Glimmet::Storyboard>("")->GetKeyFrames().size(), 1u);
}

TEST_F(UIResourceManagerTest, BadElementsThrowTheirMessageAndAddNothing) {
  // Messages are compared whole. The "did you mean" hint appears for a name that differs in case,
  // not for "Brush" or "Style". In the last case the Storyboard's own attributes are good and its
  // child fails, so the parent must be dropped as well.
  const struct {
    const char* xml;
    const char* message;
  } cases[] = {
      {R"(<Brush Name="a"/>)", "an unknown kind of brush: 'Brush'"},
      {R"(<Style Name="a"/>)", "an unknown kind of brush: 'Style'"},
      {R"(<textureBrush Name="a" Image="icon"/>)", "an unknown kind of brush: 'textureBrush' (did you mean 'TextureBrush'?)"},
      {R"(<TextureBrush Image="icon"/>)", "TextureBrush has no attribute Name"},
      {R"(<TextureBrush Name="a"/>)", "TextureBrush has no attribute Image"},
      {R"(<SolidColorBrush Name="a"/>)", "SolidColorBrush has no attribute Color"},
      {R"(<CenterStretchBrush Name="a" Image="icon" HeaderLength="1"/>)", "CenterStretchBrush has no attribute TailerLength"},
      {R"(<CenterStretchBrush Name="a" Image="icon" TailerLength="1"/>)", "CenterStretchBrush has no attribute HeaderLength"},
      {R"(<NineGridTextureBrush Name="a" Image="icon"/>)", "NineGridTextureBrush has no attribute Margin"},
      {R"(<ClipTextureBrush Name="a"/>)", "ClipTextureBrush has no attribute Image"},
      {R"(<Storyboard TargetType="Visual"/>)", "a Storyboard without Name"},
      {R"(<Storyboard Name="a" TargetType="Visual"><KeyFrame KeyTime="1"/></Storyboard>)",
       "a KeyFrame element of a Storyboard without InterpolationType"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Thrown(c.xml), c.message) << c.xml;
    // The cases share one group, so a resource left behind by one would be counted here and in
    // those after it.
    EXPECT_EQ(group.GetResourceCount(), 0) << c.xml;
  }
  // A taken name: the group's own failure; the first stays.
  EXPECT_TRUE(Load(R"(<TextureBrush Name="a" Image="icon"/>)"));
  EXPECT_NE(Thrown(R"(<SolidColorBrush Name="a" Color="0x0"/>)").find("holds a resource named"), std::string::npos);
  // The lookup by type shows which of the two stayed: had the colour brush replaced the first, the
  // cast would give null.
  EXPECT_NE(Get<Glimmet::TextureBrush>("a"), nullptr);
}

TEST_F(UIResourceManagerTest, WritesEachKindWithItsAttributesInOrder) {
  Load(R"(<SolidColorBrush Name="A" Color="0xff00ff00"/>)");
  Load(R"(<SolidColorBrush Name="B" Color="LT:0x1 LB:0x2 RT:0x3 RB:0x4"/>)");
  // Lengths are written with two decimals, so 10.126 becomes "10.13" and 1 becomes "1.00", whereas
  // the sides of a Margin get six. The Orientation not given here is written out with its default.
  Load(R"(<CenterStretchBrush Name="C" Image="icon" HeaderLength="10.126" TailerLength="1" Flip="true"/>)");
  Load(R"(<ClipTextureBrush Name="D" Image="icon" StepOrientation="Bottom2Top"/>)");
  Load(R"(<NineGridTextureBrush Name="E" Image="icon" Margin="L:1.5 T:2 R:3 B:4"/>)");
  // The name read is written back, not that of the empty image drawn in its place.
  Load(R"(<TextureBrush Name="F" Image="gone"/>)");
  Load(R"(<Storyboard Name="G" TargetType="Visual" Cycle="true"/>)");
  const std::string written = Written();
  EXPECT_EQ(written,
            "<Group>\n"
            "    <SolidColorBrush Name=\"A\" Color=\"0xff00ff00\" />\n"
            "    <SolidColorBrush Name=\"B\" Color=\"LT:0x1 LB:0x2 RT:0x3 RB:0x4\" />\n"
            "    <CenterStretchBrush Name=\"C\" Image=\"icon\" HeaderLength=\"10.13\" TailerLength=\"1.00\" "
            "Orientation=\"Horizontal\" Flip=\"true\" />\n"
            "    <ClipTextureBrush Name=\"D\" Image=\"icon\" StepOrientation=\"Bottom2Top\" />\n"
            "    <NineGridTextureBrush Name=\"E\" Image=\"icon\" Margin=\"L:1.500000 T:2.000000 R:3.000000 "
            "B:4.000000\" Border=\"L:0.000000 T:0.000000 R:0.000000 B:0.000000\" />\n"
            "    <TextureBrush Name=\"F\" Image=\"gone\" />\n"
            "    <Storyboard Name=\"G\" TargetType=\"Visual\" Cycle=\"true\" />\n"
            "</Group>\n");

  // Read back, it writes the same text.
  TiXmlDocument document;
  document.Parse(written.c_str());
  // The names A to G must be free again before reloading, since a taken name makes the load throw.
  group.DestroyAllResource();
  for (const TiXmlElement* e = document.RootElement()->FirstChildElement(); e; e = e->NextSiblingElement())
    EXPECT_TRUE(UIResourceManager::LoadResource(e, &group));
  // The round trip holds for the text, not for the first input: C's header was rounded to 10.13
  // when written, and that value reads and writes unchanged.
  EXPECT_EQ(Written(), written);

  // Images and nulls are not written.
  TiXmlElement parent("Group");
  EXPECT_FALSE(UIResourceManager::SaveResource(ui.FindImage("icon"), &parent));
  EXPECT_FALSE(UIResourceManager::SaveResource(nullptr, &parent));
  // "A" is a brush that can be written, so the null parent alone causes this refusal.
  EXPECT_FALSE(UIResourceManager::SaveResource(group.GetResource("A"), nullptr));
  EXPECT_EQ(parent.FirstChild(), nullptr);
}

}  // namespace
