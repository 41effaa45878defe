// The recipe for a control (docs/DEVELOPING.md, "Adding a control") worked
// through on a small fixture: a stand-in for ComboBox, a control of the
// catalogue the engine has not built yet, with its one property row and its
// one event. Its three parts are what a real control writes: the class with
// its declaration, one factory-and-bind entry, one registration step of its
// script class. A layout, a script and native code then drive it by name.
// When ComboBox itself is built, move this example to another control of
// the catalogue that is not built yet (the guide's snippets with it: a test
// below finds each of them in this file).
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "LuaTestSupport.h"
#include "ScriptClass.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using Glimmet::UIControlManager;

// --- the class, as its header declares it ---------------------------------------------------

class ComboBox : public Glimmet::UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (ComboBoxProperty) and its event, bound by the
  // control manager. The catalogue writes the row's owner "Combobox".
  static Glimmet::UIDeclaration ms_Declaration;
  static Glimmet::UIEventHandle SelectedChangeEvent;

  int GetItemDirection() const { return m_ItemDirection; }
  // Tells the property's observers.
  void SetItemDirection(int direction);
  int GetSelectedIndex() const { return m_SelectedIndex; }
  // Raises SelectedChangeEvent with the item before and the item now.
  void SetSelectedIndex(int index);

 private:
  int m_ItemDirection = 2;
  int m_SelectedIndex = -1;
};

struct ComboBoxProperty {
  static Glimmet::UIPropertyHandle ItemDirection;
};

// --- ... and as its source file defines it ---------------------------------------------------

CORVANE_IMPLEMENT_CLASS_TYPE(ComboBox, "ComboBox", UIControl::GetStaticClassType());

Glimmet::UIDeclaration ComboBox::ms_Declaration{"Combobox"};
Glimmet::UIEventHandle ComboBox::SelectedChangeEvent{ms_Declaration, "ComboBox::SelectedChangeEvent"};
Glimmet::UIPropertyHandle ComboBoxProperty::ItemDirection{
    ComboBox::ms_Declaration, "ItemDirection",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ComboBox::GetItemDirection, &ComboBox::SetItemDirection>};

void ComboBox::SetItemDirection(int direction) {
  if (direction == m_ItemDirection) return;
  KeepAlive alive(*this);
  m_ItemDirection = direction;
  NotifyPropertyObservers(ComboBoxProperty::ItemDirection);
}

void ComboBox::SetSelectedIndex(int index) {
  if (index == m_SelectedIndex) return;
  KeepAlive alive(*this);
  Glimmet::UIComboboxSelectChangedEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_SelectedIndex;
  args.m_NewValue = m_SelectedIndex = index;
  RaiseEvent(SelectedChangeEvent, &args);
}

// --- its factory-and-bind entry, and the registration of its script class ----------------------

const UIControlManager::ClassEntry kComboBoxEntry{"ComboBox", &UIControlManager::Make<ComboBox>,
                                                  &ComboBox::ms_Declaration};

void RegisterComboBox(lua_State* L) {
  Glimmet::Script::Class<ComboBox, Glimmet::UIControl>(L, "ComboBox")
      .Property("ItemDirection", &ComboBox::GetItemDirection, &ComboBox::SetItemDirection);
}

// --- declarations that name what the catalogue does not hold --------------------------------

Glimmet::UIDeclaration g_MisspeltRow{"Combobox"};
Glimmet::UIPropertyHandle g_Direction{
    g_MisspeltRow, "Direction",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ComboBox::GetItemDirection, &ComboBox::SetItemDirection>};

// A sound row beside a misspelt event: it is not bound either.
Glimmet::UIDeclaration g_MisspeltEvent{"Combobox"};
constexpr const Glimmet::UIPropertyOps& kReadOnlyDirection =
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ComboBox::GetItemDirection, nullptr>;
Glimmet::UIPropertyHandle g_ReadOnlyDirection{g_MisspeltEvent, "ItemDirection", kReadOnlyDirection};
Glimmet::UIEventHandle g_SelectionChange{g_MisspeltEvent, "ComboBox::SelectionChangedEvent"};

struct Log {
  std::vector<std::string> seen;
  void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { seen.push_back(property->GetName()); }
  void OnSelectedChange(Glimmet::UIEventArgs* args) {
    auto* change = static_cast<Glimmet::UIComboboxSelectChangedEventArgs*>(args);
    seen.push_back(static_cast<ComboBox*>(change->m_pControl)->GetName() + " " + std::to_string(change->m_OldValue) +
                   " -> " + std::to_string(change->m_NewValue));
  }
};

TEST(ControlRecipe, ALayoutAScriptAndNativeCodeDriveTheNewControlByName) {
  Glimmet::UISystem ui;
  UIControlManager::Instance()->RegisterClass(kComboBoxEntry);
  RegisterComboBox(ui.GetLuaState());

  TiXmlDocument layout;
  layout.Parse(R"(<ComboBox Name="box" ItemDirection="1" Margin="L:1 T:2"/>)");
  const RefPointer<Glimmet::UIControl> made(ui.CreateControl("ComboBox"));
  auto* box = dynamic_cast<ComboBox*>(made.Get());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetPropertyValue("ItemDirection"), "2");
  box->LoadXML(layout.RootElement());
  EXPECT_EQ(box->GetPropertyValue("ItemDirection"), "1");
  EXPECT_EQ(box->GetPropertyValue("Margin"), "L:1.000000 T:2.000000 R:0.000000 B:0.000000");

  Log log;
  box->AddPropertyObserver(ComboBoxProperty::ItemDirection,
                           {Glimmet::UIPropertySet::Observer(&log, &Log::OnProperty)});
  box->SubscribeEvent(ComboBox::SelectedChangeEvent, {Glimmet::UIEventHandler(&log, &Log::OnSelectedChange)});
  box->SetPropertyValue("ItemDirection", "0");
  box->SetPropertyValue("ItemDirection", "0.9");  // the same value: nobody hears of it
  box->SetSelectedIndex(3);
  box->SetSelectedIndex(3);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"ItemDirection", "box -1 -> 3"}));
  EXPECT_EQ(box->FindProperty("ItemDirection")->Interpolation("0", "3", 0.5f), "3");

  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Push(L, made.Get());
  lua_setglobal(L, "box");
  EXPECT_EQ(ResultOf(L, R"(
    box.ItemDirection = 5
    __result = box:GetPropertyValue("ItemDirection") .. " " .. box.Name
  )"),
            "5 box");

  TiXmlDocument saved;
  box->SaveXML(&saved, false);
  EXPECT_STREQ(saved.RootElement()->Attribute("ItemDirection"), "5");
}

TEST(ControlRecipe, ADeclarationNamingWhatTheCatalogueLacksStopsItsClassWithALogicError) {
  Glimmet::UISystem ui;
  UIControlManager& manager = *UIControlManager::Instance();
  struct Case {
    const char* typeName;
    Glimmet::UIDeclaration* declaration;
    const char* named;
  } const cases[] = {
      {"MisspeltRow", &g_MisspeltRow, "Combobox::Direction"},
      {"MisspeltEvent", &g_MisspeltEvent, "ComboBox::SelectionChangedEvent"},
  };
  // RegisterClass is the step a starting manager runs for each entry of its
  // lists (kClassEntries, then RegisterControlClasses): a miss here stops
  // the start with the same error.
  for (const Case& c : cases) {
    try {
      manager.RegisterClass({c.typeName, &UIControlManager::Make<ComboBox>, c.declaration});
      ADD_FAILURE() << c.typeName << " started";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    // Nothing of the class was registered or bound.
    EXPECT_FALSE(manager.HasFactory(c.typeName)) << c.typeName;
  }
  EXPECT_NE(Glimmet::UIPropertyCatalogue::Find("Combobox", "ItemDirection")->GetOperations(), &kReadOnlyDirection);
  // A handle used on its own names its row just as well.
  EXPECT_THROW(g_Direction.Descriptor(), std::logic_error);
  EXPECT_THROW(g_SelectionChange.Event(), std::logic_error);
}

// The guide shows this fixture's code: each of its C++ snippets stands in
// this file as written (the guide indents them under their list item).
TEST(ControlRecipe, TheGuidesSnippetsAreThisFixturesCode) {
  const std::string root = std::string(ENGINE_TEST_DATA_DIR) + "/../../..";
  const std::string source = EngineTest::ReadFile(root + "/tests/Glimmet/ControlRecipeTest.cpp");
  int shown = 0;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(root + "/docs/DEVELOPING.md")) {
    if (snippet.language != "cpp" || snippet.text.find("ComboBox") == std::string::npos) continue;
    std::istringstream lines(snippet.text);
    std::string line, text;
    size_t indent = std::string::npos;
    std::vector<std::string> kept;
    while (std::getline(lines, line)) {
      kept.push_back(line);
      const size_t first = line.find_first_not_of(' ');
      if (first != std::string::npos) indent = std::min(indent, first);
    }
    for (const std::string& l : kept) text += (l.size() >= indent ? l.substr(indent) : std::string()) + "\n";
    EXPECT_NE(source.find(text), std::string::npos) << "DEVELOPING.md line " << snippet.line << ":\n" << text;
    ++shown;
  }
  EXPECT_EQ(shown, 4) << "the guide's recipe shows the class, its definitions, its entry and its registration";
}

}  // namespace
