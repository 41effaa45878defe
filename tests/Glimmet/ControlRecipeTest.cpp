// The recipe for a control (docs/DEVELOPING.md, "Adding a control") worked
// through on a small fixture: a stand-in for ListView, a control of the
// catalogue the engine has not built yet, with its one property row and its
// one event. Its three parts are what a real control writes: the class with
// its declaration, one factory-and-bind entry, one registration step of its
// script class. A layout, a script and native code then drive it by name.
// When ListView itself is built, move this example to another control of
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

class ListView : public Glimmet::UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its row of the catalogue (ListViewProperty) and its event, bound by the
  // control manager.
  static Glimmet::UIDeclaration ms_Declaration;
  static Glimmet::UIEventHandle PageChangeEvent;

  int GetActivePageIndex() const { return m_ActivePageIndex; }
  // Tells the property's observers.
  void SetActivePageIndex(int index);
  int GetShownPage() const { return m_ShownPage; }
  // Raises PageChangeEvent with the page before and the page now.
  void ShowPage(int page);

 private:
  int m_ActivePageIndex = -1;
  int m_ShownPage = -1;
};

struct ListViewProperty {
  static Glimmet::UIPropertyHandle ActivePageIndex;
};

// --- ... and as its source file defines it ---------------------------------------------------

CORVANE_IMPLEMENT_CLASS_TYPE(ListView, "ListView", UIControl::GetStaticClassType());

Glimmet::UIDeclaration ListView::ms_Declaration{"ListView"};
Glimmet::UIEventHandle ListView::PageChangeEvent{ms_Declaration, "ListView::PageChangeEvent"};
Glimmet::UIPropertyHandle ListViewProperty::ActivePageIndex{
    ListView::ms_Declaration, "ActivePageIndex",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ListView::GetActivePageIndex, &ListView::SetActivePageIndex>};

void ListView::SetActivePageIndex(int index) {
  if (index == m_ActivePageIndex) return;
  KeepAlive alive(*this);
  m_ActivePageIndex = index;
  NotifyPropertyObservers(ListViewProperty::ActivePageIndex);
}

void ListView::ShowPage(int page) {
  if (page == m_ShownPage) return;
  KeepAlive alive(*this);
  Glimmet::UIListViewPageChangeEventArgs args;
  args.m_pOldPage = m_ShownPage;
  args.m_pNewPage = m_ShownPage = page;
  RaiseEvent(PageChangeEvent, &args);
}

// --- its factory-and-bind entry, and the registration of its script class ----------------------

const UIControlManager::ClassEntry kListViewEntry{"ListView", &UIControlManager::Make<ListView>,
                                                  &ListView::ms_Declaration};

void RegisterListView(lua_State* L) {
  Glimmet::Script::Class<ListView, Glimmet::UIControl>(L, "ListView")
      .Property("ActivePageIndex", &ListView::GetActivePageIndex, &ListView::SetActivePageIndex);
}

// --- declarations that name what the catalogue does not hold --------------------------------

Glimmet::UIDeclaration g_MisspeltRow{"ListView"};
Glimmet::UIPropertyHandle g_ActivePage{
    g_MisspeltRow, "ActivePage",
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ListView::GetActivePageIndex, &ListView::SetActivePageIndex>};

// A sound row beside a misspelt event: it is not bound either.
Glimmet::UIDeclaration g_MisspeltEvent{"ListView"};
constexpr const Glimmet::UIPropertyOps& kReadOnlyActivePage =
    Glimmet::UIValueOps<Glimmet::UIValue::Int, &ListView::GetActivePageIndex, nullptr>;
Glimmet::UIPropertyHandle g_ReadOnlyActivePage{g_MisspeltEvent, "ActivePageIndex", kReadOnlyActivePage};
Glimmet::UIEventHandle g_PageChanged{g_MisspeltEvent, "ListView::PageChangedEvent"};

struct Log {
  std::vector<std::string> seen;
  void OnProperty(Glimmet::UIPropertySet*, Glimmet::UIProperty* property) { seen.push_back(property->GetName()); }
  void OnPageChange(Glimmet::UIEventArgs* args) {
    auto* change = static_cast<Glimmet::UIListViewPageChangeEventArgs*>(args);
    seen.push_back("page " + std::to_string(change->m_pOldPage) + " -> " + std::to_string(change->m_pNewPage));
  }
};

TEST(ControlRecipe, ALayoutAScriptAndNativeCodeDriveTheNewControlByName) {
  Glimmet::UISystem ui;
  UIControlManager::Instance()->RegisterClass(kListViewEntry);
  RegisterListView(ui.GetLuaState());

  TiXmlDocument layout;
  layout.Parse(R"(<ListView Name="book" ActivePageIndex="1" Margin="L:1 T:2"/>)");
  const RefPointer<Glimmet::UIControl> made(ui.CreateControl("ListView"));
  auto* book = dynamic_cast<ListView*>(made.Get());
  ASSERT_NE(book, nullptr);
  EXPECT_EQ(book->GetPropertyValue("ActivePageIndex"), "-1");
  book->LoadXML(layout.RootElement());
  EXPECT_EQ(book->GetPropertyValue("ActivePageIndex"), "1");
  EXPECT_EQ(book->GetPropertyValue("Margin"), "L:1.000000 T:2.000000 R:0.000000 B:0.000000");

  Log log;
  book->AddPropertyObserver(ListViewProperty::ActivePageIndex,
                            {Glimmet::UIPropertySet::Observer(&log, &Log::OnProperty)});
  book->SubscribeEvent(ListView::PageChangeEvent, {Glimmet::UIEventHandler(&log, &Log::OnPageChange)});
  book->SetPropertyValue("ActivePageIndex", "0");
  book->SetPropertyValue("ActivePageIndex", "0.9");  // the same value: nobody hears of it
  book->ShowPage(3);
  book->ShowPage(3);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"ActivePageIndex", "page -1 -> 3"}));
  EXPECT_EQ(book->FindProperty("ActivePageIndex")->Interpolation("0", "3", 0.5f), "3");

  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Push(L, made.Get());
  lua_setglobal(L, "book");
  EXPECT_EQ(ResultOf(L, R"(
    book.ActivePageIndex = 5
    __result = book:GetPropertyValue("ActivePageIndex") .. " " .. book.Name
  )"),
            "5 book");

  TiXmlDocument saved;
  book->SaveXML(&saved, false);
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
      {"MisspeltRow", &g_MisspeltRow, "ListView::ActivePage"},
      {"MisspeltEvent", &g_MisspeltEvent, "ListView::PageChangedEvent"},
  };
  // RegisterClass is the step a starting manager runs for each entry of its
  // lists (kClassEntries, then RegisterControlClasses): a miss here stops
  // the start with the same error.
  for (const Case& c : cases) {
    try {
      manager.RegisterClass({c.typeName, &UIControlManager::Make<ListView>, c.declaration});
      ADD_FAILURE() << c.typeName << " started";
    } catch (const std::logic_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
    }
    // Nothing of the class was registered or bound.
    EXPECT_FALSE(manager.HasFactory(c.typeName)) << c.typeName;
  }
  EXPECT_NE(Glimmet::UIPropertyCatalogue::Find("ListView", "ActivePageIndex")->GetOperations(), &kReadOnlyActivePage);
  // A handle used on its own names its row just as well.
  EXPECT_THROW(g_ActivePage.Descriptor(), std::logic_error);
  EXPECT_THROW(g_PageChanged.Event(), std::logic_error);
}

// The guide shows this fixture's code: each of its C++ snippets stands in
// this file as written (the guide indents them under their list item).
TEST(ControlRecipe, TheGuidesSnippetsAreThisFixturesCode) {
  const std::string root = std::string(ENGINE_TEST_DATA_DIR) + "/../../..";
  const std::string source = EngineTest::ReadFile(root + "/tests/Glimmet/ControlRecipeTest.cpp");
  int shown = 0;
  for (const EngineTest::DocSnippet& snippet : EngineTest::ReadDocSnippets(root + "/docs/DEVELOPING.md")) {
    if (snippet.language != "cpp" || snippet.text.find("ListView") == std::string::npos) continue;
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
