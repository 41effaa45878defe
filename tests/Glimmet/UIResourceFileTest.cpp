// Resource and scheme files through UISystem: images, groups, desktops and
// templates read from real files under the working path, a group name that
// picks its groups, refusals of what is too large or too deep, and writing
// back beside the old file.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneFileSystem.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetStoryboard.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

namespace {

const char* const kResources = R"(<?xml version="1.0" encoding="utf-8"?>
<Resource>
  <!-- tools may comment -->
  <Images>
    <Image Name="icon" File="art\\icons.png" Area="L:0 T:0 R:16 B:8" EditorGroup="hud" Flag="x"/>
    <Image Name="flagged" File="art/icons.png" Flag="7"/>
    <GrayImage Name="iconOff" SourceImage="icon" File="ignored.png"/>
    <Sound Name="ignored"/>
  </Images>
  <Styles>
    <Style Name="Plain" TargetType="UIControl"/>
  </Styles>
  <Group Name="A">
    <SolidColorBrush Name="Back" Color="0xff000000"/>
  </Group>
  <Group Name="B">
    <TextureBrush Name="Icon" Image="icon"/>
    <TextureBrush Name="Lost" Image="gone"/>
    <Storyboard Name="Fade" TargetType="Visual"><KeyFrame KeyTime="0" InterpolationType="None"/></Storyboard>
  </Group>
</Resource>
)";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UIResourceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Corvane::CoreStartup();
    FreshInterface();
  }
  // A new interface over the temp folder, the old one gone first.
  void FreshInterface() {
    ui.reset();
    ui.reset(new Glimmet::UISystem);
    ui->SetWorkingPath(dir.Path() + "/");
  }
  void TearDown() override {
    ui.reset();
    Corvane::CoreShutdown();
  }
  std::string Thrown(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    const std::string description = EngineTest::ThrownDescription(action);
    testing::internal::GetCapturedStderr();
    return description;
  }

  EngineTest::TempDir dir;
  Glimmet::ImageManager images;
  std::unique_ptr<Glimmet::UISystem> ui;
};

TEST_F(UIResourceFileTest, AGroupNameLoadsTheImagesAndOnlyThatGroup) {
  dir.Write("ui/res.xml", kResources);
  ui->SetWorkingPath(dir.Path() + "/ui/");
  ASSERT_TRUE(ui->LoadResourceXML("res.xml", "B"));
  EXPECT_EQ(ui->GetResourceGroup("A"), nullptr);
  Corvane::ResourceGroup* b = ui->GetResourceGroup("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetResourceCount(), 3);
  EXPECT_NE(dynamic_cast<Glimmet::Storyboard*>(b->GetResource("Fade")), nullptr);

  auto* icon = dynamic_cast<Glimmet::FileImage*>(ui->FindImage("icon"));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetTextureFileName(), dir.Path() + "/ui/art/icons.png");
  EXPECT_EQ(icon->GetArea(), Corvane::Rect(0, 0, 16, 8));
  EXPECT_EQ(icon->GetEditorGroup(), "hud");
  EXPECT_EQ(icon->GetFlag(), 0);
  auto* off = dynamic_cast<Glimmet::GrayImage*>(ui->FindImage("iconOff"));
  ASSERT_NE(off, nullptr);
  EXPECT_TRUE(off->IsUseSrcImageName());
  EXPECT_EQ(off->GetSrcImageName(), "icon");
  EXPECT_EQ(ui->FindImage("ignored"), nullptr);
  // Styles load whatever the group name.
  EXPECT_NE(ui->FindStyle("Plain"), nullptr);

  // Again: the first taken name throws, and what was loaded stays.
  EXPECT_NE(Thrown([&] { ui->LoadResourceXML("res.xml"); }).find("icon"), std::string::npos);
  EXPECT_EQ(ui->GetImageGroup()->GetResourceCount(), 3);
  EXPECT_EQ(ui->GetResourceGroup("A"), nullptr);
}

// A resource file loaded a second time stops before it loads anything, at
// the first part the first load made, and says that the file is loaded
// already and what lets go of each kind of part it makes; once that is
// done, it loads again. A style name another file took is named as taken.
TEST_F(UIResourceFileTest, AFileLoadedAgainIsNamedAsLoadedWithWhatLetsGoOfItsParts) {
  const std::string head = "the resource file 'res.xml' is already loaded: its ";
  const std::string once = " is there. A resource file loads once; to load it again, let go of what it made first: ";
  const std::string styles = "its styles go only with a reset of the game, AppFramework.Instance():Reset()";
  const struct {
    const char* text;
    std::string caught;
  } cases[] = {
      {"<Resource>\n  <Styles>\n    <Style Name='Title' TargetType='Label'/>\n  </Styles>\n"
       "  <Group Name='Shop'><SolidColorBrush Name='Back' Color='0xff000000'/></Group>\n</Resource>\n",
       "res.xml:3:5: " + head + "style 'Title'" + once +
           "UISystem:DestroyAllResourceAndResourceGroup() lets go of its groups; " + styles},
      {"<Resource>\n  <Group Name='Shop'><SolidColorBrush Name='Back' Color='0xff000000'/></Group>\n"
       "  <Images><Image Name='icon' File='icon.png'/></Images>\n  <Fonts><ArtFont Name='Digits'/></Fonts>\n"
       "</Resource>\n",
       "res.xml:2:22: " + head + "resource of the group Shop 'Back'" + once +
           "UISystem:DestroyAllResourceAndResourceGroup() lets go of its images and groups; "
           "UISystem:DestroyAllFont() of its fonts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FreshInterface();
    dir.Write("res.xml", c.text);
    ASSERT_TRUE(ui->LoadResourceXML("res.xml"));
    const int images = ui->GetImageGroup()->GetResourceCount();
    testing::internal::CaptureStderr();
    const std::string caught = ResultOf(ui->GetLuaState(),
                                        "local ok, message = pcall(UISystem.Instance().LoadResourceXML, "
                                        "UISystem.Instance(), 'res.xml')\n"
                                        "__result = tostring(ok) .. ' ' .. message");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.caught + "\n");
    EXPECT_EQ(caught, "false " + c.caught);
    EXPECT_EQ(ui->GetImageGroup()->GetResourceCount(), images);
  }
  // The second file's parts let go of, it loads again, and again by group.
  ui->DestroyAllResourceAndResourceGroup();
  ui->DestroyAllFont();
  EXPECT_TRUE(ui->LoadResourceXML("res.xml"));
  dir.Write("groups.xml", "<Resource><Group Name='A'/><Group Name='B'><SolidColorBrush Name='x' Color='0x1'/>"
                          "</Group></Resource>");
  EXPECT_TRUE(ui->LoadResourceXML("groups.xml", "A"));
  EXPECT_TRUE(ui->LoadResourceXML("groups.xml", "B"));
  // The first file's style goes with the interface's reset.
  FreshInterface();
  dir.Write("res.xml", cases[0].text);
  ASSERT_TRUE(ui->LoadResourceXML("res.xml"));
  ui->Reset();
  ui->SetWorkingPath(dir.Path() + "/");
  EXPECT_TRUE(ui->LoadResourceXML("res.xml"));
  // Another file that names the same style.
  dir.Write("other.xml", "<Resource>\n  <Styles><Style Name='Title' TargetType='Button'/></Styles>\n</Resource>\n");
  EXPECT_EQ(Thrown([&] { ui->LoadResourceXML("other.xml"); }),
            "loading the resource file stopped at a Style: the style 'Title' is loaded already");
}

TEST_F(UIResourceFileTest, AResourceFileInAPackageLoads) {
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  const std::string root = dir.Path() + "/";
  ASSERT_TRUE(files->Create(root, "game", Corvane::FileVersion(1, 0, 0, 0)));
  const std::string text = kResources;
  Corvane::FILEHEADINFO info;
  info.m_OriginalSize = uint32_t(text.size());
  Corvane::PathTreeNode* node = nullptr;
  ASSERT_TRUE(files->AddFile("ui/packed.xml", info, text.data(), node));
  ASSERT_TRUE(files->Save());
  ui->SetWorkingPath("ui/");
  EXPECT_TRUE(ui->LoadResourceXML("packed.xml", "A"));
  EXPECT_NE(ui->GetResourceGroup("A"), nullptr);
  EXPECT_EQ(ui->GetResourceGroup("B"), nullptr);
  ASSERT_TRUE(files->Unload());
}

TEST_F(UIResourceFileTest, BadFilesGiveFalseOrTheirMessage) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  dir.Write("deep.xml", deep);
  dir.Write("big.xml", "<a/>");
  std::filesystem::resize_file(dir.File("big.xml"), (uint64_t(32) << 20) + 1);
  dir.Write("nameless.xml", "<Resource><Group Name='A'><SolidColorBrush Name='x' Color='0x1'/></Group>"
                            "<Group/><Group Name='C'/></Resource>");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ui->LoadResourceXML("missing.xml"));
  EXPECT_FALSE(ui->LoadResourceXML("deep.xml"));
  EXPECT_FALSE(ui->LoadResourceXML("big.xml"));
  EXPECT_FALSE(ui->LoadResourceXMLFromMemory("<Resource>"));
  EXPECT_FALSE(ui->LoadResourceXMLFromMemory(nullptr));
  // A group without a name stops the load; what came before stays.
  EXPECT_FALSE(ui->LoadResourceXML("nameless.xml"));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(ui->GetResourceGroup("A"), nullptr);
  EXPECT_EQ(ui->GetResourceGroup("C"), nullptr);

  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"<R><Images><Image File='a.png'/></Images></R>", "Image has no attribute Name"},
      {"<R><Images><Image Name='n'/></Images></R>", "Image has no attribute File"},
      {"<R><Images><GrayImage File='a.png'/></Images></R>", "GrayImage has no attribute Name"},
      {"<R><Images><GrayImage Name='n'/></Images></R>", "GrayImage has no attribute File"},
      {"<R><Group Name='G'><Brush Name='n'/></Group></R>", "an unknown kind of brush: 'Brush'"},
      {"<R><Styles><Image Name='n'/></Styles></R>", "loading the resource file stopped at a Style: 'Image'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Thrown([&] { ui->LoadResourceXMLFromMemory(c.text); }), c.message);
  EXPECT_EQ(ui->GetImageGroup()->GetResourceCount(), 0);
}

TEST_F(UIResourceFileTest, SavingWritesBesideAndASecondSaveIsTheSame) {
  dir.Write("res.xml", kResources);
  ASSERT_TRUE(ui->LoadResourceXML("res.xml"));
  // A texture path that holds the working path inside, not in front.
  ui->GetImageGroup()->AddResource(new Glimmet::FileImage(Corvane::Rect(), "elsewhere", "/x" + dir.Path() + "/a.png"));
  const std::string out = dir.File("out.xml");
  ASSERT_TRUE(ui->SaveResourceXML(out));
  std::string first = ReadAll(out);
  EXPECT_NE(first.find("File=\"/x" + dir.Path() + "/a.png\""), std::string::npos);
  EXPECT_NE(first.find(R"(<Image Name="icon" File="art/icons.png" Area="L:0.000000 T:0.000000 R:16.000000 )"
                       R"(B:8.000000" EditorGroup="hud" />)"),
            std::string::npos)
      << first;
  EXPECT_NE(first.find(R"(<Image Name="flagged" File="art/icons.png" Flag="7" />)"), std::string::npos);
  EXPECT_NE(first.find(R"(<GrayImage Name="iconOff" SourceImage="icon" />)"), std::string::npos);

  EXPECT_NE(first.find(R"(<TextureBrush Name="Lost" Image="gone" />)"), std::string::npos);
  EXPECT_NE(first.find("<Styles>"), std::string::npos);
  EXPECT_NE(first.find(R"(Name="Plain")"), std::string::npos);
  EXPECT_EQ(first.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  ui->GetImageGroup()->DestroyResource("elsewhere");
  ASSERT_TRUE(ui->SaveResourceXML(out));
  first = ReadAll(out);
  EXPECT_EQ(first.find("elsewhere"), std::string::npos);

  // Read back into a fresh interface and written again: the same bytes.
  FreshInterface();
  ASSERT_TRUE(ui->LoadResourceXML("out.xml"));
  ASSERT_TRUE(ui->SaveResourceXML(dir.File("again.xml")));
  EXPECT_EQ(ReadAll(dir.File("again.xml")), first);

  // A failed write keeps the old file whole.
  std::filesystem::create_directory(dir.File("taken.xml"));
  EXPECT_FALSE(ui->SaveResourceXML(dir.File("taken.xml")));
  EXPECT_FALSE(ui->SaveResourceXML(dir.File("no/such/folder.xml")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken.xml")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("taken.xml.part")));
  EXPECT_EQ(ReadAll(out), first);
  // A named group alone; a name no group has gives false.
  TiXmlElement parent("Resource");
  EXPECT_TRUE(ui->SaveResourceGroupToNode(&parent, "A"));
  EXPECT_FALSE(ui->SaveResourceGroupToNode(&parent, "Z"));
  ASSERT_NE(parent.FirstChildElement(), nullptr);
  EXPECT_EQ(parent.FirstChildElement()->NextSiblingElement(), nullptr);
}

// --- Scheme files ---

const char* const kScheme = R"(<?xml version="1.0" encoding="utf-8"?>
<UISystem>
  <!-- tools may comment -->
  <UserControl Type="OkButton"><Button Name="ok"/></UserControl>
  <UserControl><Button Name="untyped"/></UserControl>
  <MouseCursor Opacity="0.5"/>
  <Desktop Name="first" Visibility="Hidden"/>
  <Desktop Name="second" Visibility="Collapsed"/>
</UISystem>
)";

class UISchemeFileTest : public UIResourceFileTest {
 protected:
  Glimmet::UIControlManager& controls() { return *Glimmet::UIControlManager::Instance(); }
  std::string DesktopNames() {
    std::string names;
    for (int i = 0; i < controls().GetDesktopCount(); ++i) names += controls().GetDesktop(i)->GetName() + " ";
    return names;
  }
};

TEST_F(UISchemeFileTest, TwoDesktopsWithNoneActiveLeaveTheFirstActiveAndVisible) {
  dir.Write("scheme.xml", kScheme);
  ASSERT_TRUE(ui->LoadSchemeXML("scheme.xml"));
  EXPECT_EQ(DesktopNames(), "first second ");
  ASSERT_NE(ui->GetActiveDesktop(), nullptr);
  EXPECT_EQ(ui->GetActiveDesktop()->GetName(), "first");
  EXPECT_EQ(ui->GetActiveDesktop()->GetVisibility(), Glimmet::Visibility::Visible);
  EXPECT_EQ(controls().GetDesktop(1)->GetVisibility(), Glimmet::Visibility::Collapsed);
  EXPECT_FLOAT_EQ(ui->GetMouseCursor()->GetOpacity(), 0.5f);
  EXPECT_EQ(controls().GetUserControlTypes(), std::vector<std::string>{"OkButton"});

  // A second scheme adds its desktop and leaves the active one; a type
  // taken already keeps its first template.
  ASSERT_TRUE(ui->LoadSchemeXMLFromMemory(
      "<S><UserControl Type='OkButton'><Label/></UserControl><Desktop Name='third'/></S>"));
  EXPECT_EQ(DesktopNames(), "first second third ");
  EXPECT_EQ(ui->GetActiveDesktop()->GetName(), "first");
  ASSERT_NE(controls().FindUserControl("OkButton")->FirstChildElement("Button"), nullptr);
}

TEST_F(UISchemeFileTest, AnUnknownChildThrowsAndKeepsWhatCameBefore) {
  EXPECT_EQ(Thrown([&] {
              ui->LoadSchemeXMLFromMemory(
                  "<S><UserControl Type='T'/><Desktop Name='kept'/><Window Name='x'/><Desktop Name='never'/></S>");
            }),
            "a child element UISystem does not know: 'Window'");
  EXPECT_EQ(DesktopNames(), "kept ");
  EXPECT_NE(controls().FindUserControl("T"), nullptr);
  // The throw came before the first desktop could be made active.
  EXPECT_EQ(ui->GetActiveDesktop(), nullptr);

  // A desktop whose own load throws is freed, the ones before it stay.
  EXPECT_EQ(Thrown([&] {
              ui->LoadSchemeXMLFromMemory(
                  "<S><Desktop Name='also'/><Desktop Name='bad'><Events><Event/></Events></Desktop></S>");
            }),
            "an Event without Name");
  EXPECT_EQ(DesktopNames(), "kept also ");

  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<Desktop>";
  dir.Write("deep.xml", deep);
  dir.Write("big.xml", "<UISystem/>");
  std::filesystem::resize_file(dir.File("big.xml"), (uint64_t(32) << 20) + 1);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ui->LoadSchemeXML("missing.xml"));
  EXPECT_FALSE(ui->LoadSchemeXML("deep.xml"));
  EXPECT_FALSE(ui->LoadSchemeXML("big.xml"));
  EXPECT_FALSE(ui->LoadSchemeXMLFromMemory("<UISystem>"));
  EXPECT_FALSE(ui->LoadSchemeXMLFromMemory(nullptr));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(DesktopNames(), "kept also ");
}

// A file the game does not trust (a skin, a mod), loaded under pcall: a
// load that stops hands the script the line the log gives it: the file,
// row and column of the element, the design's text with its English, and
// the element's name with the known one nearest it. Every loader that stops
// at an element it does not know says so.
TEST_F(UISchemeFileTest, ALoadThatStopsTellsTheScriptWhereAndWhichElement) {
  struct Case {
    const char* load;
    const char* text;
    const char* caught;
  };
  const Case cases[] = {
      {"LoadSchemeXML", "<UISystem>\n  <Desktp Name=\"x\"/>\n</UISystem>\n",
       "f.xml:2:3: a child element UISystem does not know: 'Desktp' (did you mean "
       "'Desktop'?)"},
      {"LoadResourceXML",
       "<Resource>\n  <Group Name=\"G\">\n    <SolidColourBrush Name=\"b\" Color=\"0xff000000\"/>\n  </Group>\n"
       "</Resource>\n",
       "f.xml:3:5: an unknown kind of brush: 'SolidColourBrush' (did you mean 'SolidColorBrush'?)"},
      {"LoadResourceXML",
       "<Resource>\n  <Group Name=\"G\">\n    <Storyboard Name=\"s\" TargetType=\"UIControl\">\n"
       "      <KeyFrame KeyTime=\"0\" InterpolationType=\"Spline\" P1=\"X:0 Y:0\"/>\n    </Storyboard>\n"
       "  </Group>\n</Resource>\n",
       "f.xml:4:7: a Spline KeyFrame without the attribute P2, which "
       "gives its second control point"},
      {"LoadResourceXML",
       "<Resource>\n  <Styles>\n    <!-- a comment -->\n    <Styel Name=\"s\" TargetType=\"Button\"/>\n  </Styles>\n"
       "</Resource>\n",
       "f.xml:4:5: loading the resource file stopped at a Style: 'Styel' (did you mean "
       "'Style'?)"},
      {"LoadStyleXML", "<Styles>\n  <!-- a comment -->\n  <Stlye Name=\"s\" TargetType=\"Button\"/>\n</Styles>\n",
       "f.xml:3:3: a style file holds something other than Style "
       "elements: 'Stlye' (did you mean 'Style'?)"},
      {"LoadStyleXML",
       "<Styles>\n  <Style Name=\"s\" TargetType=\"Button\">\n    <Triggers>\n      <!-- a comment -->\n"
       "      <Triger/>\n    </Triggers>\n  </Style>\n</Styles>\n",
       "f.xml:5:7: a child of Triggers that is no Trigger: 'Triger' (did you mean "
       "'Trigger'?)"},
      {"LoadStyleXML",
       "<Styles>\n  <Style Name=\"s\" TargetType=\"Button\">\n    <Triggers>\n      <Trigger>\n"
       "        <Setter Property=\"Text\" Value=\"x\" TargetName=\"This\"/>\n      </Trigger>\n    </Triggers>\n"
       "  </Style>\n</Styles>\n",
       "f.xml:5:9: a child element Trigger does not know: 'Setter' (did you mean "
       "'Setters'?)"},
      {"LoadSchemeXML",
       "<UISystem>\n  <Desktop Name=\"d\">\n    <InnerControl>\n      <SimpleTooltp/>\n    </InnerControl>\n"
       "  </Desktop>\n</UISystem>\n",
       "f.xml:4:7: an InnerControl child Desktop does not know: "
       "'SimpleTooltp' (did you mean 'SimpleTooltip'?)"},
      {"LoadSchemeXML",
       "<UISystem>\n  <Desktop Name=\"d\">\n    <VScrollBar Name=\"v\">\n      <InnerControl>\n"
       "        <Button Name=\"UpButon\"/>\n      </InnerControl>\n    </VScrollBar>\n  </Desktop>\n</UISystem>\n",
       "f.xml:5:9: an InnerControl child ScrollBar does not know: "
       "Button Name='UpButon' (did you mean 'UpButton'?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FreshInterface();
    dir.Write("f.xml", c.text);
    testing::internal::CaptureStderr();
    const std::string caught = ResultOf(ui->GetLuaState(), std::string("local ui = UISystem.Instance()\n") +
                                                               "local ok, message = pcall(ui." + c.load +
                                                               ", ui, 'f.xml')\n"
                                                               "__result = tostring(ok) .. ' ' .. message");
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(caught, std::string("false ") + c.caught);
    // The same line on standard error, once.
    EXPECT_EQ(printed, std::string(c.caught) + "\n");
  }
}

TEST_F(UISchemeFileTest, ATemplateAndNoDesktopWriteOnlyTheTemplate) {
  // Through a script, as a game's tools script would.
  const std::string out = dir.File("only.xml");
  ASSERT_EQ(ResultOf(ui->GetLuaState(),
                     "local ui = UISystem.Instance()\n"
                     "local loaded = ui:LoadSchemeXMLFromMemory(\"<S><UserControl Type='OkButton'>"
                     "<Button Name='ok'/></UserControl></S>\")\n"
                     "__result = tostring(loaded) .. ' ' .. tostring(ui:SaveSchemeXML('" + out + "'))"),
            "true true");
  EXPECT_EQ(ui->GetActiveDesktop(), nullptr);
  EXPECT_EQ(ReadAll(out), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<UISystem>\n"
                          "    <UserControl Type=\"OkButton\">\n        <Button Name=\"ok\" />\n"
                          "    </UserControl>\n</UISystem>\n");
}

TEST_F(UISchemeFileTest, ASavedSchemeReadsBackToTheSameBytes) {
  dir.Write("scheme.xml", kScheme);
  ASSERT_TRUE(ui->LoadSchemeXML("scheme.xml"));
  const std::string out = dir.File("out.xml");
  ASSERT_TRUE(ui->SaveSchemeXML(out));
  const std::string first = ReadAll(out);
  // Templates first, then the desktops in list order; not the cursor.
  const size_t okButton = first.find("<UserControl Type=\"OkButton\">");
  const size_t firstDesktop = first.find("Name=\"first\"");
  const size_t secondDesktop = first.find("Name=\"second\"");
  ASSERT_NE(okButton, std::string::npos);
  ASSERT_NE(secondDesktop, std::string::npos);
  EXPECT_LT(okButton, firstDesktop);
  EXPECT_LT(firstDesktop, secondDesktop);
  EXPECT_EQ(first.find("MouseCursor"), std::string::npos);
  EXPECT_EQ(first.find("untyped"), std::string::npos);

  // One desktop alone; a name no desktop has gives false.
  TiXmlElement parent("UISystem");
  EXPECT_TRUE(ui->SaveSchemeToNode(&parent, "second"));
  EXPECT_FALSE(ui->SaveSchemeToNode(&parent, "nowhere"));
  std::string one;
  one << parent;
  EXPECT_EQ(one.find("Name=\"first\""), std::string::npos);
  EXPECT_NE(one.find("Name=\"second\""), std::string::npos);

  // Read into a fresh interface and written again: the same bytes.
  FreshInterface();
  ASSERT_TRUE(ui->LoadSchemeXML("out.xml"));
  ASSERT_TRUE(ui->SaveSchemeXML(dir.File("again.xml")));
  EXPECT_EQ(ReadAll(dir.File("again.xml")), first);

  // A write that cannot happen keeps the old file whole.
  EXPECT_FALSE(ui->SaveSchemeXML(dir.File("no/such/folder.xml")));
  EXPECT_EQ(ReadAll(out), first);
}

// Each kind of mistake a layout can hold, once inside a desktop and once
// inside a template of which a script makes a control: both are named at
// their own file's row and column, the template's not at the script's line.
TEST_F(UISchemeFileTest, MistakesInATemplateAreNamedInItsFileAsInADesktop) {
  const struct {
    const char* what;
    std::string element;  // row 3 of each file
    const char* at;       // where in it the mistake stands
    std::string says;
  } cases[] = {
      {"a misspelt attribute", "<Label Sise=\"W:1 H:1\"/>", "Sise",
       "no attribute 'Sise' in Label (did you mean 'Size'?)"},
      {"a size", "<Button Size=\"wide\"/>", "Size",
       "Size=\"wide\" in Button is not W:<width> H:<height>; it reads as W:0.000000 H:0.000000"},
      {"a whole number", "<ProgressBar MaxValue=\"lots\"/>", "MaxValue",
       "MaxValue=\"lots\" in ProgressBar is not a whole number; it reads as 0"},
      {"a number that is none", "<Button Opacity=\"nan\"/>", "Opacity",
       "Opacity=\"nan\" in Button is not a finite number; it stays 1.00"},
      {"a margin with a number that is none", "<Label Margin=\"L:0 T:inf R:0 B:0\"/>", "Margin",
       "Margin=\"L:0 T:inf R:0 B:0\" in Label is not L:<left> T:<top> R:<right> B:<bottom> of finite numbers; it "
       "stays L:0.000000 T:0.000000 R:0.000000 B:0.000000"},
      {"a layout", "<Label HLayout=\"Middle\"/>", "HLayout",
       "HLayout=\"Middle\" in Label is not Left, Right, Center or Stretch; it reads as Left"},
      {"a colour", "<Label TextColor=\"red\"/>", "TextColor",
       "TextColor=\"red\" in Label is not 0xAABBGGRR, or LT:0x.. LB:0x.. RT:0x.. RB:0x..; it reads as 0xffffffff"},
      {"an element of no class", "<Lable Text=\"x\"/>", "<Lable", "no control class 'Lable' (did you mean 'Label'?)"},
      {"an event of no name",
       "<Button><Events><Event Name=\"Button::ClickEvnt\" Subscriber=\"OnBuy\"/></Events></Button>", "Name",
       "no event 'Button::ClickEvnt' in Button (did you mean 'Button::ClickEvent'?)"},
      {"a property handler of no property",
       "<Button><Propertys><Property Name=\"Txet\" Subscriber=\"OnText\"/></Propertys></Button>", "Name",
       "no property 'Txet' in Button (did you mean 'Text'?)"},
      {"a brush of no name", "<Label Background=\"Skin.Pnael\"/>", "Background",
       "no brush 'Skin.Pnael'; the property gets no brush"},
      {"an inner part's attribute", "<ComboBox><InnerControl><Button Sise=\"W:1 H:1\"/></InnerControl></ComboBox>",
       "Sise", "no attribute 'Sise' in Button (did you mean 'Size'?)"},
  };
  const auto scheme = [](const std::string& open, const std::string& element, const std::string& close) {
    return "<UISystem>\n  " + open + "\n    " + element + "\n  " + close + "\n</UISystem>\n";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInterface();
    Corvane::Warnings::Forget();
    dir.Write("ui/d.xml", scheme("<Desktop Name=\"d\">", c.element, "</Desktop>"));
    dir.Write("ui/t.xml", scheme("<UserControl Type=\"Card\">", c.element, "</UserControl>"));
    const std::string place = ":3:" + std::to_string(5 + c.element.find(c.at)) + ": warning: ";
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ui->LoadSchemeXML("ui/d.xml"));
    EXPECT_TRUE(ui->LoadSchemeXML("ui/t.xml"));
    const std::string made =
        ResultOf(ui->GetLuaState(), "__result = tostring(UISystem.Instance():CreateControl('Card') ~= nil)");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ui/d.xml" + place + c.says + "\nui/t.xml" + place + c.says + "\n");
    EXPECT_EQ(made, "true");
  }
}

// A template's own attributes are named in its file too, and once, however
// often they are read: a control made, another made by its clone, and the
// desktop holding them saved (which reads the template to write only what
// differs from it).
TEST_F(UISchemeFileTest, ATemplatesOwnAttributesAreNamedOnceInItsFile) {
  dir.Write("ui/t.xml",
            "<UISystem>\n"
            "  <UserControl Type=\"Card\" Sise=\"W:1 H:1\"/>\n"
            "  <Desktop Name=\"d\"/>\n"
            "</UISystem>\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui->LoadSchemeXML("ui/t.xml"));
  const std::string saved =
      ResultOf(ui->GetLuaState(),
               "local ui = UISystem.Instance()\n"
               "local card = ui:CreateControl('Card')\n"
               "ui:GetDesktop('d'):AddChild(card)\n"
               "ui:GetDesktop('d'):AddChild(card:Clone())\n"
               "__result = tostring(ui:SaveSchemeXML('" + dir.File("out.xml") + "'))");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ui/t.xml:2:28: warning: no attribute 'Sise' in UserControl (did you mean 'Size'?)\n");
  EXPECT_EQ(saved, "true");
}

// Files saved, loaded into a fresh interface and saved again: the second
// save is the first, byte for byte and all UTF-8, and what loads is what
// was saved: a desktop size a new desktop does not start with, names in GBK
// or given by a character reference, a template holding markup, a byte
// that is no UTF-8 (read as U+FFFD, once).
TEST_F(UISchemeFileTest, SavedFilesLoadBackToWhatWasSaved) {
  const std::string regressions = std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/";
  const auto file = [&](const char* name) { return EngineTest::ReadFile(regressions + name); };
  const auto brushNamed = [&](const std::string& name) {
    return [this, name] {
      Corvane::ResourceGroup* group = ui->GetResourceGroup("G");
      ASSERT_NE(group, nullptr);
      EXPECT_NE(group->GetResource(name), nullptr) << name;
      EXPECT_EQ(group->GetResourceCount(), 1);
    };
  };
  const auto templateText = [&](const std::string& type, const std::string& text) {
    return [this, type, text] {
      const TiXmlElement* pattern = controls().FindUserControl(type);
      ASSERT_NE(pattern, nullptr);
      std::string printed;
      printed << *pattern;
      EXPECT_NE(printed.find(text), std::string::npos) << printed;
    };
  };
  const auto desktopSize = [&](const std::string& name, const Corvane::Size& size) {
    return [this, name, size] {
      Glimmet::Desktop* desktop = controls().FindDesktop(name);
      ASSERT_NE(desktop, nullptr);
      EXPECT_EQ(desktop->GetSize(), size);
    };
  };
  const struct {
    const char* what;
    std::string text;
    bool scheme;
    std::function<void()> check;
  } cases[] = {
      {"desktop of 10 x 10", file("ui_scheme_xml/scheme-desktop-size-10x10-lost.xml"), true,
       desktopSize("d", Corvane::Size(10, 10))},
      {"GBK name", file("ui_resource_xml/resource-gbk-name-saved-file-does-not-load.bin"), false,
       brushNamed("\xE6\x88\x91\xE7\x9A\x84")},  // "我的"
      {"character reference", file("ui_resource_xml/resource-ascii-charref-saved-file-does-not-load.bin"), false,
       brushNamed("a\xC3\x84")},  // "aÄ"
      {"byte that is no UTF-8", file("ui_scheme_xml/scheme-template-invalid-utf8-grows.bin"), true,
       templateText("T", "\xEF\xBF\xBD&amp;</UserControl>")},
      {"template with markup",
       "<S><UserControl Type='Card'><Label Text='a &amp; b &lt;c&gt; &amp;#x41; \xE5\x8D\xA1'/><!-- note -->"
       "<Text><![CDATA[raw <b>]]></Text></UserControl><Desktop Name='d' Size='W:320 H:200'/></S>",
       true, [&] {
         templateText("Card", "Text=\"a &amp; b &lt;c&gt; &amp;#x41; \xE5\x8D\xA1\"")();
         templateText("Card", "<![CDATA[raw <b>]]>")();
         desktopSize("d", Corvane::Size(320, 200))();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.text.empty());
    FreshInterface();
    testing::internal::CaptureStderr();
    const bool loaded = c.scheme ? ui->LoadSchemeXMLFromMemory(c.text.c_str())
                                 : ui->LoadResourceXMLFromMemory(c.text.c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(c.scheme ? ui->SaveSchemeXML(dir.File("first.xml")) : ui->SaveResourceXML(dir.File("first.xml")));
    const std::string first = ReadAll(dir.File("first.xml"));
    EXPECT_EQ(Corvane::StringUtil::RepairUtf8(first), first);

    FreshInterface();
    ASSERT_TRUE(c.scheme ? ui->LoadSchemeXML("first.xml") : ui->LoadResourceXML("first.xml"));
    ASSERT_TRUE(c.scheme ? ui->SaveSchemeXML(dir.File("second.xml")) : ui->SaveResourceXML(dir.File("second.xml")));
    c.check();
    EXPECT_EQ(ReadAll(dir.File("second.xml")), first);
  }
}

// A text that is neither UTF-8 nor GBK is read with its bad bytes as
// U+FFFD and says so; one declared GBK is converted.
// A key frame type the loader does not know reads as None; a Spline frame
// without a control point stops the load with the engine's text, placed,
// its English naming the attribute read.
TEST_F(UIResourceFileTest, AStoryboardsKeyFrameMistakesAreNamedWhereTheyStand) {
  const auto file = [](const std::string& frames) {
    return "<Resource>\n  <Group Name=\"Fx\">\n    <Storyboard Name=\"Grow\" TargetType=\"UIControl\">\n" + frames +
           "    </Storyboard>\n  </Group>\n</Resource>\n";
  };
  dir.Write("types.xml", file("      <KeyFrame KeyTime=\"0\" InterpolationType=\"Linear\"/>\n"
                              "      <KeyFrame KeyTime=\"5\" InterpolationType=\"spline\" P1=\"X:0 Y:0\" P2=\"X:1 Y:1\"/>\n"
                              "      <KeyFrame KeyTime=\"9\" InterpolationType=\"None\"/>\n"));
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui->LoadResourceXML("types.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "types.xml:4:29: warning: no InterpolationType 'Linear'; it reads as None, which holds each value "
            "until the next key frame\n"
            "types.xml:5:29: warning: no InterpolationType 'spline' (did you mean 'Spline'?); it reads as None, "
            "which holds each value until the next key frame\n");
  const auto* grow = dynamic_cast<Glimmet::Storyboard*>(ui->GetResourceGroup("Fx")->GetResource("Grow"));
  ASSERT_NE(grow, nullptr);
  ASSERT_EQ(grow->GetKeyFrames().size(), 3u);
  for (const auto& frame : grow->GetKeyFrames()) EXPECT_EQ(frame.interpolation, Glimmet::InterpolationType::None);

  const struct {
    const char* frame;
    const char* message;
  } cases[] = {
      {"      <KeyFrame KeyTime=\"0\" InterpolationType=\"Spline\" KeySplineP1=\"X:0 Y:0\" P2=\"X:1 Y:1\"/>\n",
       "a Spline KeyFrame without the attribute P1, which gives its first control point"},
      {"      <KeyFrame KeyTime=\"0\" InterpolationType=\"Spline\" P1=\"X:0 Y:0\"/>\n",
       "a Spline KeyFrame without the attribute P2, which gives its second control point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    FreshInterface();
    dir.Write("spline.xml", file(c.frame));
    testing::internal::CaptureStderr();
    EXPECT_EQ(EngineTest::ThrownDescription([&] { ui->LoadResourceXML("spline.xml"); }), c.message);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("spline.xml:4:7: ") + c.message + "\n");
  }
}

TEST_F(UIResourceFileTest, TextsAreReadAsUtf8OrGbkAndBadBytesAreReplacedWithAReason) {
  const std::string gbkName = "\xCE\xD2\xB5\xC4";  // "我的" in GBK
  const struct {
    const char* what;
    std::string text;
    std::string name;
    bool reason;
  } cases[] = {
      {"UTF-8 without a declaration",
       "<R><Group Name='G'><SolidColorBrush Name='\xE6\x88\x91' Color='0xff000000'/></Group></R>", "\xE6\x88\x91",
       false},
      {"GBK without a declaration",
       "<R><Group Name='G'><SolidColorBrush Name='" + gbkName + "' Color='0xff000000'/></Group></R>",
       "\xE6\x88\x91\xE7\x9A\x84", false},
      {"GBK declared", "<?xml version='1.0' encoding='GBK'?><R><Group Name='G'><SolidColorBrush Name='" + gbkName +
           "' Color='0xff000000'/></Group></R>",
       "\xE6\x88\x91\xE7\x9A\x84", false},
      // 0xFF is no lead byte in GBK either.
      {"neither", "<R><Group Name='G'><SolidColorBrush Name='a\xFF' Color='0xff000000'/></Group></R>",
       "a\xEF\xBF\xBD", true},
      // A lead byte that would swallow the closing quote.
      {"UTF-8 declared, a stray byte",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><R><Group Name='G'><SolidColorBrush Name='a\xC4' "
       "Color='0xff000000'/></Group></R>",
       "a\xEF\xBF\xBD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FreshInterface();
    testing::internal::CaptureStderr();
    const bool loaded = ui->LoadResourceXMLFromMemory(c.text.c_str());
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded);
    Corvane::ResourceGroup* group = ui->GetResourceGroup("G");
    ASSERT_NE(group, nullptr);
    EXPECT_NE(group->GetResource(c.name), nullptr);
    EXPECT_EQ(printed.find("neither UTF-8 nor GBK") != std::string::npos, c.reason) << printed;
  }
}

}  // namespace

// A layout with a misspelled attribute, a value that does not read and an
// element of no class loads the rest and names each where it stands: file,
// row and column. The same file again names nothing more.
TEST_F(UIResourceFileTest, LayoutMistakesAreNamedWithRowsAndColumnsAndTheRestLoads) {
  dir.Write("ui/shop.xml",
            "<UISystem>\n"
            "  <Desktop Name=\"main\" Size=\"W:960 H:640\">\n"
            "    <Label Name=\"title\" Sise=\"W:200 H:20\" Text=\"Shop\"/>\n"
            "    <Button Name=\"stock\" Size=\"wide\" Text=\"Stock\"/>\n"
            "    <Lable Name=\"price\" Text=\"12 gold\"/>\n"
            "    <Button Name=\"buy\" Size=\"W:100 H:40\" Text=\"Buy\"/>\n"
            "  </Desktop>\n"
            "</UISystem>\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui->LoadSchemeXML("ui/shop.xml"));
  EXPECT_TRUE(ui->LoadSchemeXML("ui/shop.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ui/shop.xml:3:25: warning: no attribute 'Sise' in Label (did you mean 'Size'?)\n"
            "ui/shop.xml:4:26: warning: Size=\"wide\" in Button is not W:<width> H:<height>; it reads as "
            "W:0.000000 H:0.000000\n"
            "ui/shop.xml:5:5: warning: no control class 'Lable' (did you mean 'Label'?)\n");
  Glimmet::Desktop* desktop = ui->GetDesktop("main");
  ASSERT_NE(desktop, nullptr);
  const std::vector<std::string> loaded = {"title", "stock", "buy"};
  ASSERT_EQ(desktop->GetLogicChildrenCount(), int(loaded.size()));
  for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(desktop->GetLogicChild(int(i))->GetName(), loaded[i]);
  EXPECT_EQ(desktop->GetLogicChildByName("title")->GetPropertyValue("Text"), "Shop");
  EXPECT_EQ(desktop->GetLogicChildByName("buy")->GetPropertyValue("Size"), "W:100.000000 H:40.000000");
}

// Resource files name what their loaders skip or cannot read the same way:
// an element, an attribute, a value of a known form, and a name that names
// nothing (an image of a texture brush).
TEST_F(UIResourceFileTest, ResourceFileMistakesAreNamedWhereTheyStand) {
  dir.Write("res.xml",
            "<Resource>\n"
            "  <Imgaes/>\n"
            "  <Images>\n"
            "    <Image Name=\"icon\" File=\"icons.png\" Aera=\"L:0 T:0 R:16 B:8\" Flag=\"seven\"/>\n"
            "  </Images>\n"
            "  <Group Name=\"Skin\">\n"
            "    <SolidColorBrush Name=\"Back\" Color=\"red\"/>\n"
            "    <TextureBrush Name=\"Icon\" Image=\"icno\"/>\n"
            "  </Group>\n"
            "</Resource>\n");
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui->LoadResourceXML("res.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "res.xml:2:3: warning: no element 'Imgaes' in a resource file (did you mean 'Images'?); it is skipped\n"
            "res.xml:4:41: warning: no attribute 'Aera' in Image (did you mean 'Area'?)\n"
            "res.xml:4:65: warning: Flag=\"seven\" in Image is not a whole number\n"
            "res.xml:7:34: warning: Color=\"red\" in SolidColorBrush is not 0xAABBGGRR, or LT:0x.. LB:0x.. RT:0x.. "
            "RB:0x..\n"
            "res.xml:8:5: warning: no image 'icno' (did you mean 'icon'?); the empty image stands in\n");
  EXPECT_NE(ui->FindImage("icon"), nullptr);
  ASSERT_NE(ui->GetResourceGroup("Skin"), nullptr);
  EXPECT_EQ(ui->GetResourceGroup("Skin")->GetResourceCount(), 2);
}

// A font file that is not there (a typo, a font left out of the package) is
// named at the attribute that names it, and the font is there all the same,
// drawing with the default font's face at its own size; an art font's image
// that names nothing is named at its code.
TEST_F(UIResourceFileTest, FontsWhoseFilesOrImagesAreNotThereAreNamedWhereTheFileNamesThem) {
  dir.Write("ui/res.xml",
            "<Resource>\n"
            "  <Fonts>\n"
            "    <FreeTypeFont Name=\"Title\" File=\"fonts/title.ttf\" Size=\"24\"/>\n"
            "    <ArtFont Name=\"Digits\">\n"
            "      <Code CodePoint=\"48\" Image=\"digit0\"/>\n"
            "    </ArtFont>\n"
            "  </Fonts>\n"
            "</Resource>\n");
  Corvane::Warnings::Forget();
  testing::internal::CaptureStderr();
  ASSERT_TRUE(ui->LoadResourceXML("ui/res.xml"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ui/res.xml:3:32: warning: no font file 'fonts/title.ttf'; the default font's face stands in, at the "
            "font's own size and style\n"
            "ui/res.xml:5:28: warning: no image 'digit0' for ArtFont 'Digits'; the empty image stands in\n");
  auto* title = dynamic_cast<Glimmet::FreeTypeFont*>(ui->FindFont("Title"));
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(title->IsLoaded());
  EXPECT_EQ(title->GetFontSize(), 24);
  EXPECT_GT(title->GetTextExtent(std::string("SHOP"), 1.0f), ui->GetDefaultFont()->GetTextExtent(std::string("SHOP"), 1.0f));
  // Saved again, the definition names the file it named.
  ASSERT_TRUE(ui->SaveResourceXML(dir.File("ui/saved.xml")));
  EXPECT_NE(dir.Read("ui/saved.xml").find("File=\"fonts/title.ttf\""), std::string::npos) << dir.Read("ui/saved.xml");
}
