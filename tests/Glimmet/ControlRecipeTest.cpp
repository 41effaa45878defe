// The recipe for a control (docs/DEVELOPING.md, "Adding a control") worked
// through on a small fixture: a stand-in for TabControl, a control of the
// catalogue the engine has not built yet, with its one property row and its
// one event. Its three parts are what a real control writes: the class with
// its declaration, one factory-and-bind entry, one registration step of its
// script class. A layout, a script and native code then drive it by name.
// When TabControl itself is built, move this example to another control of
// the catalogue that is not built yet.
#include <gtest/gtest.h>

#include <tinyxml.h>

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

namespace {

using Corvane::RefPointer;
using Glimmet::UIControlManager;

// --- the class, as its header declares it ---------------------------------------------------

class TabControl : public Glimmet::UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (TabControlProperty) and its event, bound by
  // the control manager.
  static Glimmet::UIDeclaration ms_Declaration;
  static Glimmet::UIEventHandle TabPageChangedEvent;

  int GetActivePageIndex() const { return m_ActivePageIndex; }
  // Tells the property's observers, then raises TabPageChangedEvent.
  void SetActivePageIndex(int index);

 private:
  int m_ActivePageIndex = -1;
};

struct TabControlProperty {
  static Glimmet::UIPropertyHandle ActivePageIndex;
};

// --- ... and as its source file defines it ---------------------------------------------------

CORVANE_IMPLEMENT_CLASS_TYPE(TabControl, "TabControl", UIControl::GetStaticClassType());

Glimmet::UIDeclaration TabControl::ms_Declaration{"TabControl"};
Glimmet::UIEventHandle TabControl::TabPageChangedEvent{ms_Declaration, "TabControl::TabPageChangedEvent"};
Glimmet::UIPropertyHandle TabControlProperty::ActivePageIndex{
    TabControl::ms_Declaration, "ActivePageIndex",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &TabControl::GetActivePageIndex, &TabControl::SetActivePageIndex>};

void TabControl::SetActivePageIndex(int index) {
  if (index == m_ActivePageIndex) return;
  KeepAlive alive(*this);
  m_ActivePageIndex = index;
  NotifyPropertyObservers(TabControlProperty::ActivePageIndex);
  Glimmet::UITabControlPageChangeEventArgs args;
  args.m_pControl = this;
  RaiseEvent(TabPageChangedEvent, &args);
}

// --- its factory-and-bind entry, and the registration of its script class ----------------------

const UIControlManager::ClassEntry kTabControlEntry{"TabControl", &UIControlManager::Make<TabControl>,
                                                   &TabControl::ms_Declaration};

void RegisterTabControl(lua_State* L) {
  Glimmet::Script::Class<TabControl, Glimmet::UIControl>(L, "TabControl")
      .Property("ActivePageIndex", &TabControl::GetActivePageIndex, &TabControl::SetActivePageIndex);
}

// --- declarations that name what the catalogue does not hold --------------------------------

Glimmet::UIDeclaration g_MisspeltRow{"TabControl"};
Glimmet::UIPropertyHandle g_ActivePage{
    g_MisspeltRow, "ActivePage",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &TabControl::GetActivePageIndex, &TabControl::SetActivePageIndex>};

// A sound row beside a misspelt event: it is not bound either.
Glimmet::UIDeclaration g_MisspeltEvent{"TabControl"};
constexpr const Glimmet::UIPropertyOps& kReadOnlyIndex =
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &TabControl::GetActivePageIndex, nullptr>;
Glimmet::UIPropertyHandle g_ReadOnlyIndex{g_MisspeltEvent, "ActivePageIndex", kReadOnlyIndex};
Glimmet::UIEventHandle g_PageChange{g_MisspeltEvent, "TabControl::TabPageChangeEvent"};

struct Log {
  std::vector<std::string> seen;
  void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { seen.push_back(property->GetName()); }
  void OnPageChanged(Glimmet::UIEventArgs* args) {
    auto* page = static_cast<Glimmet::UITabControlPageChangeEventArgs*>(args);
    seen.push_back("changed " + std::to_string(static_cast<TabControl*>(page->m_pControl)->GetActivePageIndex()));
  }
};

TEST(ControlRecipe, ALayoutAScriptAndNativeCodeDriveTheNewControlByName) {
  Glimmet::UISystem ui;
  UIControlManager::Instance()->RegisterClass(kTabControlEntry);
  RegisterTabControl(ui.GetLuaState());

  TiXmlDocument layout;
  layout.Parse(R"(<TabControl Name="tabs" ActivePageIndex="2" Margin="L:1 T:2"/>)");
  const RefPointer<Glimmet::UIControl> tabs(ui.CreateControl("TabControl"));
  ASSERT_NE(dynamic_cast<TabControl*>(tabs.Get()), nullptr);
  tabs->LoadXML(layout.RootElement());
  EXPECT_EQ(tabs->GetPropertyValue("ActivePageIndex"), "2");
  EXPECT_EQ(tabs->GetPropertyValue("Margin"), "L:1.000000 T:2.000000 R:0.000000 B:0.000000");

  Log log;
  tabs->AddPropertyObserver(TabControlProperty::ActivePageIndex,
                            {Glimmet::UIPropertySet::Observer(&log, &Log::OnProperty)});
  tabs->SubscribeEvent(TabControl::TabPageChangedEvent, {Glimmet::UIEventHandler(&log, &Log::OnPageChanged)});
  tabs->SetPropertyValue("ActivePageIndex", "3");
  tabs->SetPropertyValue("ActivePageIndex", "3.9");  // the same page: nobody hears of it
  EXPECT_EQ(log.seen, (std::vector<std::string>{"ActivePageIndex", "changed 3"}));
  EXPECT_EQ(tabs->FindProperty("ActivePageIndex")->Interpolation("0", "3", 0.5f), "3");

  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Push(L, tabs.Get());
  lua_setglobal(L, "tabs");
  EXPECT_EQ(ResultOf(L, R"(
    tabs.ActivePageIndex = 5
    __result = tabs:GetPropertyValue("ActivePageIndex") .. " " .. tabs.Name
  )"),
            "5 tabs");

  TiXmlDocument saved;
  tabs->SaveXML(&saved, false);
  EXPECT_STREQ(saved.RootElement()->Attribute("ActivePageIndex"), "5");
}

TEST(ControlRecipe, ADeclarationNamingWhatTheCatalogueLacksStopsItsClassWithALogicError) {
  Glimmet::UISystem ui;
  UIControlManager& manager = *UIControlManager::Instance();
  struct Case {
    const char* typeName;
    Glimmet::UIDeclaration* declaration;
    const char* named;
  } const cases[] = {
      {"MisspeltRow", &g_MisspeltRow, "TabControl::ActivePage"},
      {"MisspeltEvent", &g_MisspeltEvent, "TabControl::TabPageChangeEvent"},
  };
  // RegisterClass is the step a starting manager runs for each entry of its
  // lists (kClassEntries, then RegisterControlClasses): a miss here stops
  // the start with the same error.
  for (const Case& c : cases) {
    try {
      manager.RegisterClass({c.typeName, &UIControlManager::Make<TabControl>, c.declaration});
      ADD_FAILURE() << c.typeName << " started";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    // Nothing of the class was registered or bound.
    EXPECT_FALSE(manager.HasFactory(c.typeName)) << c.typeName;
  }
  EXPECT_NE(Glimmet::UIPropertyCatalogue::Find("TabControl", "ActivePageIndex")->GetOperations(), &kReadOnlyIndex);
  // A handle used on its own names its row just as well.
  EXPECT_THROW(g_ActivePage.Descriptor(), std::logic_error);
  EXPECT_THROW(g_PageChange.Event(), std::logic_error);
}

}  // namespace
