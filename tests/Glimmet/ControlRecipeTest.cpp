// The recipe for a control (docs/DEVELOPING.md, "Adding a control") as the
// check box follows it: its declaration and one row of the spine's table of
// controls are all a layout, a script and native code need to drive it by
// name. A declaration's definitions give the script class its attributes in
// their order, under their script names. A control of a new name brings its
// rows and events in its declaration. A declaration naming what the
// catalogue lacks, or bringing what it holds, stops its class at the start.
// The guide quotes the check box's own code: a test below finds each of its
// snippets in the sources.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "GlimmetControlManager.h"
#include "GlimmetLabel.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "LuaTestSupport.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using Glimmet::CheckBox;
using Glimmet::UIControlManager;

// --- declarations that name what the catalogue does not hold --------------------------------

Glimmet::UIDeclaration g_MisspeltRow{"CheckBox"};
Glimmet::UIPropertyHandle g_Checkd{
    g_MisspeltRow, "Checkd", Glimmet::UIValueOps<Glimmet::UIValue::Bool, &CheckBox::GetChecked, &CheckBox::SetChecked>};

// A sound row beside a misspelt event: it is not bound either.
Glimmet::UIDeclaration g_MisspeltEvent{"CheckBox"};
constexpr const Glimmet::UIPropertyOps& kReadOnlyChecked =
    Glimmet::UIValueOps<Glimmet::UIValue::Bool, &CheckBox::GetChecked, nullptr>;
Glimmet::UIPropertyHandle g_ReadOnlyChecked{g_MisspeltEvent, "Checked", kReadOnlyChecked};
Glimmet::UIEventHandle g_CheckedChange{g_MisspeltEvent, "CheckBox::CheckedChangedEvent"};

// A declaration of the check box's rows in an order of its own, one under
// another script name, one without a script attribute.
Glimmet::UIDeclaration g_Reordered{"CheckBox"};
Glimmet::UIValueProperty<Glimmet::UIValue::Brush, &CheckBox::GetCoverBrush, &CheckBox::SetCoverBrush> g_Cover{
    g_Reordered, "CoverBrush"};
Glimmet::UIValueProperty<Glimmet::UIValue::Bool, &CheckBox::GetChecked, &CheckBox::SetChecked> g_Checked{g_Reordered,
                                                                                                        "Checked"};
Glimmet::UIValueProperty<Glimmet::UIValue::Brush, &CheckBox::GetUnCheckedBrush, &CheckBox::SetUnCheckedBrush>
    g_UnChecked{g_Reordered, "UnCheckedBrush", Glimmet::kNotScripted};
Glimmet::UITweenProperty<Glimmet::UIValue::QuadColor, &CheckBox::GetCheckedTextColor, &CheckBox::SetCheckedTextColor>
    g_TextColor{g_Reordered, "CheckedTextColor", "TextColourWhenChecked"};

// A declaration that brings a row the catalogue holds as its own.
Glimmet::UIDeclaration g_BringsOwnRow{"CheckBox"};
Glimmet::UIValueProperty<Glimmet::UIValue::Bool, &CheckBox::GetChecked, &CheckBox::SetChecked> g_BroughtChecked{
    g_BringsOwnRow, "Checked", {"false", "checked again", "Behaviour"}};

// A class of the test's own, so that its script class can be made beside
// the engine's.
class ReorderedBox : public CheckBox {};

}  // namespace

// A control of a new name: a label that shines. The catalogue knows nothing
// of it, so its declaration brings its row and its event.
class Lamp : public Glimmet::Label {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Label)

 public:
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }
  static Glimmet::UIDeclaration ms_Declaration;
  static Glimmet::UIEventHandle LitChangedEvent;
  bool GetLit() const { return m_Lit; }
  void SetLit(bool lit);

 private:
  bool m_Lit = false;
};

struct LampProperty {
  static Glimmet::UIValueProperty<Glimmet::UIValue::Bool, &Lamp::GetLit, &Lamp::SetLit> Lit;
};

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Lamp);
Glimmet::UIDeclaration Lamp::ms_Declaration{"Lamp"};
Glimmet::UIEventHandle Lamp::LitChangedEvent{ms_Declaration, "Lamp::LitChangedEvent", Glimmet::kNewEvent};
decltype(LampProperty::Lit) LampProperty::Lit{Lamp::ms_Declaration, "Lit", {"false", "Whether it shines", "Behaviour"}};

void Lamp::SetLit(bool lit) {
  if (lit == m_Lit) return;
  m_Lit = lit;
  NotifyPropertyObservers(LampProperty::Lit);
  Glimmet::UIControlEventArgs args(this);
  RaiseEvent(LitChangedEvent, &args);
}

namespace {

struct Log {
  std::vector<std::string> seen;
  void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { seen.push_back(property->GetName()); }
  void OnLitChanged(Glimmet::UIEventArgs* args) {
    seen.push_back(static_cast<Glimmet::UIControlEventArgs*>(args)->m_pControl->GetName() + " changed");
  }
  void OnCheckChanged(Glimmet::UIEventArgs* args) {
    auto* change = static_cast<Glimmet::UIControlEventArgs*>(args);
    seen.push_back(change->m_pControl->GetName() + " " + (static_cast<CheckBox*>(change->m_pControl)->GetChecked() ? "on" : "off"));
  }
};

TEST(ControlRecipe, ALayoutAScriptAndNativeCodeDriveTheControlByName) {
  Glimmet::UISystem ui;
  TiXmlDocument layout;
  layout.Parse(R"(<CheckBox Name="box" Checked="true" Margin="L:1 T:2"/>)");
  const RefPointer<Glimmet::UIControl> made(ui.CreateControl("CheckBox"));
  auto* box = dynamic_cast<CheckBox*>(made.Get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetPropertyValue("Checked"), "false");
  // A layout's value applies silently.
  Log log;
  box->SubscribeEvent(CheckBox::CheckChangedEvent, {Glimmet::UIEventHandler(&log, &Log::OnCheckChanged)});
  box->LoadXML(layout.RootElement());
  EXPECT_EQ(box->GetPropertyValue("Checked"), "true");
  EXPECT_EQ(box->GetPropertyValue("Margin"), "L:1.000000 T:2.000000 R:0.000000 B:0.000000");
  EXPECT_TRUE(log.seen.empty());

  box->AddPropertyObserver(Glimmet::CheckBoxProperty::Checked,
                           {Glimmet::UIPropertySet::Observer(&log, &Log::OnProperty)});
  box->SetPropertyValue("Checked", "false");
  box->SetPropertyValue("Checked", "false");  // the same value: nobody hears of it
  EXPECT_EQ(log.seen, (std::vector<std::string>{"Checked", "box off"}));

  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Push(L, made.Get());
  lua_setglobal(L, "box");
  EXPECT_EQ(ResultOf(L, R"(
    CheckBox(box).Checked = true
    __result = box:GetPropertyValue("Checked") .. " " .. box.Name
  )"),
            "true box");

  TiXmlDocument saved;
  box->SaveXML(&saved, false);
  EXPECT_STREQ(saved.RootElement()->Attribute("Checked"), "true");
}

// The script class takes the attributes in the order of the definitions,
// after those its registration named itself, under their script names, and
// none for a row declared without one; they read and write the control.
TEST(ControlRecipe, TheScriptClassTakesTheDeclaredPropertiesInTheOrderOfTheirDefinitions) {
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Class<ReorderedBox, CheckBox> reordered(L, "ReorderedBox");
  reordered.Property(g_Checked).Properties(g_Reordered);
  std::vector<std::string> own;
  for (const Glimmet::Script::MemberRecord& member : reordered.Rep()->registered) own.push_back(member.name);
  EXPECT_EQ(own, (std::vector<std::string>{"Checked", "CoverBrush", "TextColourWhenChecked"}));

  const RefPointer<ReorderedBox> box(new ReorderedBox);
  Glimmet::Script::Push(L, box.Get());
  lua_setglobal(L, "box");
  EXPECT_EQ(ResultOf(L, R"(
    box.TextColourWhenChecked = QuadColor(Color(0))
    box.Checked = true
    __result = tostring(box.Checked) .. " " .. tostring(box.UnCheckedBrush)
  )"),
            "true nil");
  EXPECT_TRUE(box->GetChecked());
  EXPECT_NE(box->GetCheckedTextColor(), CheckBox().GetCheckedTextColor());
  lua_pushnil(L);
  lua_setglobal(L, "box");
}

TEST(ControlRecipe, ADeclarationNamingWhatTheCatalogueLacksStopsItsClassWithALogicError) {
  Glimmet::UISystem ui;
  UIControlManager& manager = *UIControlManager::Instance();
  struct Case {
    const char* typeName;
    Glimmet::UIDeclaration* declaration;
    const char* named;
  } const cases[] = {
      {"MisspeltRow", &g_MisspeltRow, "CheckBox::Checkd"},
      {"MisspeltEvent", &g_MisspeltEvent, "CheckBox::CheckedChangedEvent"},
      {"BringsOwnRow", &g_BringsOwnRow, "CheckBox::Checked is the catalogue's own"},
  };
  // RegisterClass is the step a starting manager runs for each class of its
  // own list and each row of the spine's table of controls: a miss here
  // stops the start with the same error.
  for (const Case& c : cases) {
    try {
      manager.RegisterClass({c.typeName, &UIControlManager::Make<CheckBox>, c.declaration});
      ADD_FAILURE() << c.typeName << " started";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    // Nothing of the class was registered or bound.
    EXPECT_FALSE(manager.HasFactory(c.typeName)) << c.typeName;
  }
  EXPECT_NE(Glimmet::UIPropertyCatalogue::Find("CheckBox", "Checked")->GetOperations(), &kReadOnlyChecked);
  // A handle used on its own names its row just as well.
  EXPECT_THROW(g_Checkd.Descriptor(), std::logic_error);
  EXPECT_THROW(g_CheckedChange.Event(), std::logic_error);
}

// A control of a new name costs its class, its declaration and its row of
// the spine's table (here RegisterClass, which that row runs, and the script
// class the row makes): the catalogue takes its row and its event, its class
// table stands on Label's, and layouts, scripts and handlers reach it. What
// it brought goes with the interface that took it.
TEST(ControlRecipe, AControlOfANewNameBringsItsRowsAndEvents) {
  EXPECT_EQ(Glimmet::UIPropertyCatalogue::Find("Lamp", "Lit"), nullptr);
  const size_t rows = Glimmet::UIPropertyCatalogue::Count();
  const size_t events = Glimmet::UIEventCatalogue::Count();
  for (int start = 0; start < 2; ++start) {
    Glimmet::UISystem ui;
    UIControlManager::Instance()->RegisterClass(
        {"Lamp", &UIControlManager::Make<Lamp>, &Lamp::ms_Declaration, Lamp::GetStaticClassType()});
    lua_State* L = ui.GetLuaState();
    Glimmet::UIScriptClass<Lamp>(L).DownCastFrom<Glimmet::UIControl*>().Properties(Lamp::ms_Declaration);

    const Glimmet::BoundUIProperty* row = Glimmet::UIPropertyCatalogue::Find("Lamp", "Lit");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->GetType(), "Bool");
    EXPECT_STREQ(row->GetDefaultValue(), "false");

    const RefPointer<Glimmet::UIControl> made(ui.CreateControl("Lamp"));
    auto* lamp = dynamic_cast<Lamp*>(made.Get());
    ASSERT_NE(lamp, nullptr);
    TiXmlDocument layout;
    layout.Parse(R"(<Lamp Name="lamp" Lit="true" Text="on" Margin="L:1 T:2 R:0 B:0"/>)");
    lamp->LoadXML(layout.RootElement());
    EXPECT_TRUE(lamp->GetLit());
    EXPECT_EQ(lamp->GetPropertyValue("Margin"), "L:1.000000 T:2.000000 R:0.000000 B:0.000000");
    ASSERT_NE(lamp->GetEventTable()->Find("Lamp::LitChangedEvent"), nullptr);
    // The catalogue names the arguments of its own events only.
    EXPECT_EQ(Glimmet::UIEventCatalogue::ArgumentsOf(*lamp->GetEventTable()->Find("Lamp::LitChangedEvent")), nullptr);
    ASSERT_NE(lamp->GetEventTable()->Find("Label::TextChangedEvent"), nullptr);

    Log log;
    lamp->SubscribeEvent(Lamp::LitChangedEvent, {Glimmet::UIEventHandler(&log, &Log::OnLitChanged)});
    Glimmet::Script::Push(L, lamp);
    lua_setglobal(L, "lamp");
    EXPECT_EQ(ResultOf(L, R"(
      lamp.Lit = false
      __result = tostring(lamp.Lit) .. " " .. lamp:GetPropertyValue("Lit") .. " " .. lamp.Name
    )"),
              "false false lamp");
    EXPECT_EQ(log.seen, (std::vector<std::string>{"lamp changed"}));
    lua_pushnil(L);
    lua_setglobal(L, "lamp");
  }
  EXPECT_EQ(Glimmet::UIPropertyCatalogue::Find("Lamp", "Lit"), nullptr);
  EXPECT_EQ(Glimmet::UIPropertyCatalogue::Count(), rows);
  EXPECT_EQ(Glimmet::UIEventCatalogue::Count(), events);
}

// The guide quotes the check box's code: each of its C++ snippets stands in
// one of the check box's files as written (the guide indents them under
// their list item; a line "// ..." leaves out what lies between).
TEST(ControlRecipe, TheGuidesSnippetsAreTheCheckBoxsCode) {
  const std::string root = std::string(ENGINE_TEST_DATA_DIR) + "/../../..";
  const std::string area = root + "/src/Glimmet/src/";
  std::vector<std::string> sources;
  for (const char* file :
       {"controls/GlimmetCheckBox.h", "controls/GlimmetCheckBox.cpp", "spine/RegisterEngineBindings.cpp"})
    sources.push_back(EngineTest::ReadFile(area + file));
  const auto quoted = [&](const std::vector<std::string>& pieces) {
    return std::any_of(sources.begin(), sources.end(), [&](const std::string& source) {
      size_t at = 0;
      for (const std::string& piece : pieces) {
        at = source.find(piece, at);
        if (at == std::string::npos) return false;
        at += piece.size();
      }
      return true;
    });
  };
  int shown = 0;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(root + "/docs/DEVELOPING.md")) {
    if (snippet.language != "cpp" || snippet.text.find("CheckBox") == std::string::npos) continue;
    std::istringstream lines(snippet.text);
    std::string line;
    size_t indent = std::string::npos;
    std::vector<std::string> kept;
    while (std::getline(lines, line)) {
      kept.push_back(line);
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos) indent = std::min(indent, first);
    }
    std::vector<std::string> pieces(1);
    for (const std::string& l : kept) {
      const std::string text = l.size() >= indent ? l.substr(indent) : std::string();
      if (text.find_first_not_of(' ') != std::string::npos && text.substr(text.find_first_not_of(' ')) == "// ...") {
        pieces.emplace_back();
        continue;
      }
      pieces.back() += text + "\n";
    }
    EXPECT_TRUE(quoted(pieces)) << "DEVELOPING.md line " << snippet.line << ":\n" << snippet.text;
    ++shown;
  }
  EXPECT_EQ(shown, 3) << "the guide's recipe shows the class, its definitions and its row";
}

}  // namespace
