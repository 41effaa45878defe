// Visuals as layout XML: what a save writes and a load reads back, the
// subscriber elements and their errors, what a load skips, nesting bounds,
// and a script handler of the Loaded event named in the file.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>

#include "GlimmetDesktop.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "QuadVisual.h"
#include "ScriptCall.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;
using Glimmet::Visual;

class VisualXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    QuadVisual::Register(*Glimmet::UIControlManager::Instance());
  }
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }

  // The visual's element (with children) as text.
  static std::string Saved(Visual& visual) {
    TiXmlDocument document;
    visual.SaveXML(&document, true);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
  }
  // A new visual loaded from the text's root element.
  static RefPointer<Visual> Loaded(const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    EXPECT_FALSE(document.Error()) << document.ErrorDesc();
    RefPointer<Visual> visual(QuadVisual::Make(""));
    visual->LoadXML(document.RootElement());
    return visual;
  }
  // The description of the Exception the load throws, and the visual as it
  // was left.
  static std::string LoadError(Visual& visual, const std::string& text) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    testing::internal::CaptureStderr();
    const std::string error = EngineTest::ThrownDescription([&] { visual.LoadXML(document.RootElement()); });
    testing::internal::GetCapturedStderr();
    return error;
  }

  Glimmet::UISystem ui;
};

TEST_F(VisualXmlTest, SaveLoadSaveGivesTheSameTextWithoutDefaults) {
  RefPointer<QuadVisual> root(QuadVisual::Make("root", 100, 50));
  root->SetOpacity(0.5f);
  root->SetAlwaysOnTop(true);
  root->SetTag(3);
  root->SubscribeScriptedEvent("Visual::MovedEvent", "OnMoved");
  root->SubscribeScriptedProperty("Tag", "OnTag");
  QuadVisual* child = QuadVisual::Make("child");
  child->SetTranslate(4, 5);
  child->SetVertexColor(Corvane::Color(0xff00ff00u));
  root->AddChildDefault(child);
  root->AddChildDefault(QuadVisual::Make("plain"));

  const std::string text = Saved(*root);
  EXPECT_EQ(text,
            "<QuadVisual AlwaysOnTop=\"true\" Name=\"root\" Opacity=\"0.50\" Size=\"W:100.000000 H:50.000000\" "
            "Tag=\"3\">\n"
            "    <Propertys>\n"
            "        <Property Name=\"Tag\" Subscriber=\"OnTag\" />\n"
            "    </Propertys>\n"
            "    <Events>\n"
            "        <Event Name=\"Visual::MovedEvent\" Subscriber=\"OnMoved\" />\n"
            "    </Events>\n"
            "    <QuadVisual Name=\"child\" Translate=\"X:4.000000 Y:5.000000\" VertexColor=\"0xff00ff00\" />\n"
            "    <QuadVisual Name=\"plain\" />\n"
            "</QuadVisual>\n");
  EXPECT_EQ(Saved(*Loaded(text)), text);

  // Without children: the element and its attributes only.
  TiXmlDocument alone;
  root->SaveXML(&alone, false);
  EXPECT_EQ(alone.RootElement()->FirstChild(), nullptr);
}

// Siblings sharing a z-order keep the document's order through a load, so
// that a save loads back to the same text however often it goes round
// (they took turns before: a child joins before its element gives it its
// z-order). The harnesses' inputs that found it stay as regressions.
TEST_F(VisualXmlTest, SiblingsSharingAZOrderKeepTheDocumentsOrderThroughEverySaveAndLoad) {
  struct Case {
    const char* z;
    const char* order;
  } const cases[] = {{"1", "c a b"}, {"-1", "a b c"}, {"0", "a b c"}};
  for (const Case& c : cases) {
    const std::string text = std::string("<Panel><Panel Name=\"a\" ZOrder=\"") + c.z + "\"/><Panel Name=\"b\" ZOrder=\"" +
                             c.z + "\"/><Panel Name=\"c\"/></Panel>";
    TiXmlDocument document;
    document.Parse(text.c_str());
    const RefPointer<Glimmet::UIControl> panel(ui.CreateControl("Panel"));
    panel->LoadXML(document.RootElement());
    std::string logic, drawn;
    for (int i = 0; i < panel->GetLogicChildrenCount(); ++i) logic += (i ? " " : "") + panel->GetLogicChild(i)->GetName();
    panel->Update(0.0f);
    for (int i = 0; i < panel->GetVisualChildrenCount(); ++i) drawn += (i ? " " : "") + panel->GetVisualChild(i)->GetName();
    EXPECT_EQ(logic, c.order) << c.z;
    EXPECT_EQ(drawn, c.order) << c.z;
    const std::string saved = Saved(*panel);
    TiXmlDocument again;
    again.Parse(saved.c_str());
    const RefPointer<Glimmet::UIControl> reloaded(ui.CreateControl("Panel"));
    reloaded->LoadXML(again.RootElement());
    EXPECT_EQ(Saved(*reloaded), saved) << c.z;
  }
  // The scheme harness's input, loaded and saved through the system.
  const std::string scheme =
      EngineTest::ReadFile(std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/ui_scheme_xml/scheme-equal-zorder-siblings-swap.xml");
  ASSERT_FALSE(scheme.empty());
  ui.LoadSchemeXMLFromMemory(scheme.c_str());
  Glimmet::Desktop* desktop = ui.GetDesktop("d");
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(static_cast<Glimmet::UIControl*>(desktop)->GetLogicChild(0)->GetName(), "a");
  EXPECT_EQ(static_cast<Glimmet::UIControl*>(desktop)->GetLogicChild(1)->GetName(), "b");
}

// A saved control loads back to what was saved, however its values stand
// against the catalogue's default texts or one another: written is what
// differs from where the load, starting from a new control, stands when it
// comes to each property.
TEST_F(VisualXmlTest, ASavedControlLoadsBackToWhatWasSaved) {
  const struct {
    const char* what;
    const char* type;
    std::function<void(Glimmet::UIControl&)> change;
    std::function<void(const Glimmet::UIControl&)> check;
  } cases[] = {
      // The catalogue's default size, not a new desktop's.
      {"desktop of 10 x 10", "Desktop", [](Glimmet::UIControl& c) { c.SetSize(10, 10); },
       [](const Glimmet::UIControl& c) { EXPECT_EQ(c.GetSize(), Corvane::Size(10, 10)); }},
      // Disabling greys the shader; the shader set after it stands.
      {"disabled with its own shader", "ImageElement",
       [](Glimmet::UIControl& c) {
         c.SetEnable(false, true);
         c.SetShaderType(0);
       },
       [](const Glimmet::UIControl& c) {
         EXPECT_FALSE(c.GetEnable());
         EXPECT_EQ(c.GetShaderType(), 0);
       }},
      {"disabled", "ImageElement", [](Glimmet::UIControl& c) { c.SetEnable(false, true); },
       [](const Glimmet::UIControl& c) {
         EXPECT_FALSE(c.GetEnable());
         EXPECT_EQ(c.GetShaderType(), 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RefPointer<Glimmet::UIControl> control(ui.CreateControl(c.type));
    ASSERT_TRUE(control);
    c.change(*control);
    const std::string text = Saved(*control);
    TiXmlDocument document;
    document.Parse(text.c_str());
    RefPointer<Glimmet::UIControl> again(ui.CreateControl(c.type));
    again->LoadXML(document.RootElement());
    c.check(*again);
    EXPECT_EQ(Saved(*again), text);
  }
}

TEST_F(VisualXmlTest, LoadSkipsCommentsTextUnknownElementsAndAttributes) {
  RefPointer<Visual> v = Loaded(
      "<QuadVisual Name='top' Colour='red' ZOrder='2'>"
      "  <QuadVisual Name='first'/>"
      "  <!-- between -->"
      "  stray text"
      "  <NoSuchControl Name='ghost'><QuadVisual Name='inside'/></NoSuchControl>"
      "  <QuadVisual Name='second'/>"
      "</QuadVisual>");
  EXPECT_EQ(v->GetName(), "top");
  EXPECT_EQ(v->GetZOrder(), 2);
  ASSERT_EQ(v->GetVisualChildrenCount(), 2);
  EXPECT_EQ(v->GetVisualChild(0)->GetName(), "first");
  EXPECT_EQ(v->GetVisualChild(1)->GetName(), "second");
}

TEST_F(VisualXmlTest, AMissingSubscriberAttributeThrowsAfterTheOnesBefore) {
  RefPointer<Visual> v(QuadVisual::Make(""));
  EXPECT_EQ(LoadError(*v,
                      "<QuadVisual Name='v'><Events>"
                      "<Event Name='Visual::MovedEvent' Subscriber='OnMoved'/>"
                      "<Event Name='Visual::LoadedEvent'/>"
                      "</Events><QuadVisual Name='never'/></QuadVisual>"),
            "an Event without Subscriber");
  EXPECT_EQ(v->GetScriptedEventHandler("Visual::MovedEvent"), "OnMoved");
  EXPECT_FALSE(v->IsHaveScriptedEventByName("Visual::LoadedEvent"));
  // What loaded stays; the loading flag does not.
  EXPECT_EQ(v->GetName(), "v");
  EXPECT_EQ(v->GetVisualChildrenCount(), 0);
  EXPECT_FALSE(v->IsLoading());

  RefPointer<Visual> w(QuadVisual::Make(""));
  EXPECT_EQ(LoadError(*w,
                      "<QuadVisual><QuadVisual Name='kept'/>"
                      "<QuadVisual Name='failing'><Propertys><Property Subscriber='OnTag'/></Propertys></QuadVisual>"
                      "</QuadVisual>"),
            "an Event without Name");
  ASSERT_EQ(w->GetVisualChildrenCount(), 2);
  EXPECT_FALSE(w->IsLoading());
  EXPECT_FALSE(w->GetVisualChild(1)->IsLoading());
}

TEST_F(VisualXmlTest, NestingPastTheLimitThrowsInsteadOfExhaustingTheStack) {
  TiXmlDocument document;
  TiXmlNode* at = &document;
  for (int i = 0; i <= Visual::kMaxTreeDepth + 5; ++i) at = at->LinkEndChild(new TiXmlElement("QuadVisual"));
  RefPointer<Visual> v(QuadVisual::Make(""));
  testing::internal::CaptureStderr();
  const std::string error = EngineTest::ThrownDescription([&] { v->LoadXML(document.RootElement()); });
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(v->IsLoading());
}

TEST_F(VisualXmlTest, AScriptLoadedHandlerNamedInTheFileSeesEveryChildLoaded) {
  lua_State* L = ui.GetLuaState();
  ASSERT_EQ(RunChunk(L, R"(
    Layout = { seen = '' }
    function Layout:OnLoaded(args)
      local v = args.m_pVisual
      local names = ''
      for i = 0, v:GetVisualChildrenCount() - 1 do
        local child = v:GetVisualChild(i)
        names = names .. child.Name .. '(' .. child:GetVisualChildrenCount() .. ')'
      end
      local parent = v:GetVisualParent()
      self.seen = self.seen .. v.Name .. ':' .. names .. ':' ..
                  tostring(parent ~= nil and parent:IsLoading()) .. ';'
    end
  )"),
            "");
  Loaded(
      "<QuadVisual Name='root'>"
      "<Events><Event Name='Visual::LoadedEvent' Subscriber='Layout:OnLoaded'/></Events>"
      "<QuadVisual Name='a'><QuadVisual Name='a1'/>"
      "<Events><Event Name='Visual::LoadedEvent' Subscriber='Layout:OnLoaded'/></Events></QuadVisual>"
      "<QuadVisual Name='b'/>"
      "</QuadVisual>");
  EXPECT_EQ(ResultOf(L, "__result = Layout.seen"), "a:a1(0):true;root:a(1)b(0):false;");
}

}  // namespace
