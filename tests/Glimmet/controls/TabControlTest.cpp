// Tabs through the real desktop: a layout of three pages shown at its
// ActivePageIndex without an event, a click on a header activating its page
// with one event, indices outside the pages, removals of the active page,
// headers of removed or front-inserted pages, another control's page, and
// handlers that remove pages or destroy the control while it changes page.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <string>
#include <vector>

#include "GlimmetCheckBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTabControl.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Glimmet::CheckBox;
using Glimmet::Mouse;
using Glimmet::TabControl;
using Glimmet::TabPage;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UITabControlPageChangeEventArgs;

const char kTabs[] = R"(<TabControl Size="W:300 H:200" Margin="L:100 T:100 R:0 B:0" ActivePageIndex="1">
  <TabPage Name="red" TabItemText="Red" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
  <TabPage Name="green" TabItemText="Green" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
  <TabPage Name="blue" TabItemText="Blue" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
</TabControl>)";

// "old>new" per TabPageChangedEvent, by page name ("-" for none).
struct ChangeLog {
  std::vector<std::string> seen;
  void On(UIEventArgs* args) {
    auto* change = static_cast<UITabControlPageChangeEventArgs*>(args);
    seen.push_back((change->m_pOldPage ? change->m_pOldPage->GetName() : "-") + ">" +
                   (change->m_pNewPage ? change->m_pNewPage->GetName() : "-"));
  }
};

class Tabs : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Tabs = static_cast<TabControl*>(m_UI.CreateControl("TabControl"));
    m_Tabs->SubscribeEvent(TabControl::TabPageChangedEvent, {UIEventHandler(&m_Log, &ChangeLog::On)});
    m_Desktop->AddChild(m_Tabs, true);
    TiXmlDocument doc;
    doc.Parse(kTabs);
    m_Tabs->LoadXML(doc.RootElement());
    Frames();
  }
  void Frames() {
    for (int i = 0; i < 3; ++i) m_Desktop->Update(0.0f);
  }
  TabPage* Page(int i) const { return static_cast<TabPage*>(m_Tabs->GetLogicChild(i)); }
  std::string Active() const { return m_Tabs->GetActiveTabPage() ? m_Tabs->GetActiveTabPage()->GetName() : "-"; }
  void Click(CheckBox* header) {
    const Corvane::Vector2 at = header->GetAbsTranslate();
    m_Desktop->HandleMouseMove(at.x + 5, at.y + 5);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  TabControl* m_Tabs = nullptr;
  ChangeLog m_Log;
};

TEST_F(Tabs, ALayoutShowsItsIndexWithoutAnEventAndAHeaderClickActivatesItsPage) {
  EXPECT_EQ(Active(), "green");
  EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), 1);
  EXPECT_TRUE(m_Log.seen.empty());
  CheckBox* green = Page(1)->GetTabItem();
  EXPECT_TRUE(green->GetChecked());
  EXPECT_FALSE(green->GetEnable());
  EXPECT_EQ(green->GetShaderType(), 0);
  EXPECT_EQ(Page(0)->GetVisibility(), Glimmet::Visibility::Hidden);
  EXPECT_TRUE(Page(0)->GetTabItem()->GetEnable());
  // The headers stand side by side along the top, in the pages' order.
  const float x0 = Page(0)->GetTabItem()->GetLayoutPoint().x, x1 = green->GetLayoutPoint().x;
  EXPECT_LT(x0, x1);
  EXPECT_EQ(green->GetVisualParent(), m_Tabs->GetInnerStackPanel());

  Click(Page(2)->GetTabItem());
  EXPECT_EQ(Active(), "blue");
  EXPECT_EQ(m_Log.seen, std::vector<std::string>{"green>blue"});
  EXPECT_EQ(Page(1)->GetVisibility(), Glimmet::Visibility::Hidden);
  EXPECT_TRUE(green->GetEnable());
  EXPECT_FALSE(green->GetChecked());
  // The active header is disabled: a click on it changes nothing.
  Click(Page(2)->GetTabItem());
  EXPECT_EQ(m_Log.seen.size(), 1u);
  EXPECT_TRUE(Page(2)->GetTabItem()->GetChecked());
}

TEST_F(Tabs, IndicesOutsideThePagesShowNone) {
  for (int index : {-1, 3}) {
    m_Tabs->SetActiveTabPageIndex(1);
    m_Log.seen.clear();
    m_Tabs->SetActiveTabPageIndex(index);
    EXPECT_EQ(Active(), "-") << index;
    EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), -1) << index;
    EXPECT_EQ(m_Log.seen, std::vector<std::string>{"green>-"}) << index;
  }
  // The row stores the index for the load's end to apply: nothing changes now.
  m_Tabs->SetPropertyValue("ActivePageIndex", "2");
  EXPECT_EQ(Active(), "-");
  EXPECT_EQ(m_Tabs->GetPropertyValue("ActivePageIndex"), "2");
}

TEST_F(Tabs, RemovingTheActivePageActivatesItsNeighbour) {
  RefPointer<TabPage> blue(Page(2));
  m_Tabs->SetActiveTabPage(blue.Get());
  m_Log.seen.clear();
  m_Tabs->RemoveChild(blue.Get());
  EXPECT_EQ(Active(), "green");
  EXPECT_EQ(m_Log.seen, std::vector<std::string>{"blue>green"});
  // Its header left with it: checking it now is nothing to the control.
  EXPECT_EQ(m_Tabs->GetInnerStackPanel()->GetVisualChildrenCount(), 2);
  blue->GetTabItem()->SetChecked(false);
  blue->GetTabItem()->SetChecked(true);
  EXPECT_EQ(Active(), "green");

  // A page removed before the active one moves its index.
  m_Tabs->RemoveChild(Page(0));
  EXPECT_EQ(Active(), "green");
  EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), 0);
  m_Tabs->RemoveChild(Page(0));
  EXPECT_EQ(Active(), "-");
  EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), -1);
  EXPECT_EQ(m_Log.seen, (std::vector<std::string>{"blue>green", "green>-"}));
}

// Every page removed at once (tabs refilled from elsewhere) tells that
// none is active, as the last page leaving by itself does; with none
// active nothing is told.
TEST_F(Tabs, RemovingEveryPageTellsThatNoneIsActive) {
  RefPointer<TabPage> green(Page(1));
  m_Tabs->RemoveAllChildren();
  EXPECT_EQ(Active(), "-");
  EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), -1);
  EXPECT_EQ(m_Tabs->GetPropertyValue("ActivePageIndex"), "-1");
  EXPECT_EQ(m_Log.seen, std::vector<std::string>{"green>-"});
  EXPECT_EQ(m_Tabs->GetLogicChildrenCount(), 0);
  EXPECT_EQ(m_Tabs->GetInnerStackPanel()->GetVisualChildrenCount(), 0);
  // The page left as an inactive one: hidden, its header free again.
  EXPECT_EQ(green->GetVisibility(), Glimmet::Visibility::Hidden);
  EXPECT_TRUE(green->GetTabItem()->GetEnable());
  m_Log.seen.clear();
  m_Tabs->RemoveAllChildren();
  EXPECT_TRUE(m_Log.seen.empty());
}

// The active index is the active page's place, wherever the pages move:
// brought to the front or the back, always on top, or a page inserted
// before it; none of it changes the page or raises the event.
TEST_F(Tabs, TheActiveIndexFollowsItsPageThroughEveryChangeOfOrder) {
  ASSERT_EQ(Active(), "green");
  const struct {
    const char* what;
    std::function<void()> change;
    const char* order;
    int index;
  } steps[] = {
      {"green to the front", [&] { Page(1)->BringToFront(); }, "red blue green", 2},
      {"green to the back", [&] { Page(2)->BringToBack(); }, "green red blue", 0},
      {"red always on top", [&] { Page(1)->SetAlwaysOnTop(true); }, "green blue red", 0},
      {"a page inserted before all",
       [&] {
         auto* page = static_cast<TabPage*>(m_UI.CreateControl("TabPage"));
         page->SetName("first");
         page->SetZOrder(-1);
         m_Tabs->AddChild(page, true);
       },
       "first green blue red", 1},
  };
  for (const auto& step : steps) {
    step.change();
    std::string order;
    for (int i = 0; i < m_Tabs->GetLogicChildrenCount(); ++i) order += (i ? " " : "") + Page(i)->GetName();
    EXPECT_EQ(order, step.order) << step.what;
    EXPECT_EQ(Active(), "green") << step.what;
    EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), step.index) << step.what;
    EXPECT_EQ(m_Tabs->GetPropertyValue("ActivePageIndex"), std::to_string(step.index)) << step.what;
  }
  EXPECT_TRUE(m_Log.seen.empty());
}

TEST_F(Tabs, OnlyPagesJoinAndOnlyItsOwnPagesShow) {
  UIControl* panel = m_UI.CreateControl("Panel");
  RefPointer<UIControl> held(panel);
  m_Tabs->AddChild(panel, true);
  EXPECT_EQ(m_Tabs->GetLogicChildrenCount(), 3);
  EXPECT_EQ(panel->GetVisualParent(), nullptr);

  // Another control's page is refused.
  RefPointer<TabControl> other(static_cast<TabControl*>(m_UI.CreateControl("TabControl")));
  auto* stranger = static_cast<TabPage*>(m_UI.CreateControl("TabPage"));
  other->AddChild(stranger, true);
  m_Tabs->SetActiveTabPage(stranger);
  EXPECT_EQ(Active(), "green");
  EXPECT_EQ(stranger->GetLogicParent(), other.Get());

  // A page put in front: its header comes last, yet activates it.
  auto* front = static_cast<TabPage*>(m_UI.CreateControl("TabPage"));
  front->SetName("front");
  front->SetTabItemText("Front");
  m_Tabs->AddChild(front, false);
  ASSERT_EQ(Page(0), front);
  Frames();
  Click(front->GetTabItem());
  EXPECT_EQ(Active(), "front");
  EXPECT_EQ(m_Tabs->GetActiveTabPageIndex(), 0);
}

TEST_F(Tabs, HeaderTextChangesTellTheRowOnlyWhenTheyChange) {
  int told = 0;
  struct Count {
    int* n;
    void On(Glimmet::UIPropertySet*, Glimmet::UIProperty*) { ++*n; }
  } count{&told};
  TabPage* page = Page(0);
  page->AddPropertyObserver(*page->FindProperty("TabItemText"),
                            {Glimmet::UIPropertySet::Observer(&count, &Count::On)});
  page->SetPropertyValue("TabItemText", "Red");
  EXPECT_EQ(told, 0);
  page->SetTabItemText("Rouge");
  EXPECT_EQ(told, 1);
  EXPECT_EQ(page->GetTabItem()->GetText(), "Rouge");
}

TEST_F(Tabs, ChangeHandlersMayRemovePagesOrDestroyTheControl) {
  // A handler that takes the new page away again as it shows.
  struct Remover {
    TabControl* tabs;
    void On(UIEventArgs* args) {
      auto* change = static_cast<UITabControlPageChangeEventArgs*>(args);
      if (change->m_pNewPage) tabs->RemoveChild(change->m_pNewPage);
    }
  } remover{m_Tabs};
  m_Tabs->SubscribeEvent(TabControl::TabPageChangedEvent, {UIEventHandler(&remover, &Remover::On)});
  m_Tabs->SetActiveTabPageIndex(2);
  EXPECT_EQ(m_Tabs->GetLogicChildrenCount(), 0);
  EXPECT_EQ(Active(), "-");

  // A handler that lets the whole control go while a header click runs.
  RefPointer<TabControl> tabs(static_cast<TabControl*>(m_UI.CreateControl("TabControl")));
  TiXmlDocument doc;
  doc.Parse(kTabs);
  tabs->LoadXML(doc.RootElement());
  m_Desktop->AddChild(tabs.Get(), true);
  Frames();
  struct Dropper {
    Glimmet::Desktop* desktop;
    TabControl* tabs;
    void On(UIEventArgs*) {
      if (tabs) desktop->RemoveChild(tabs);
      tabs = nullptr;
    }
  } dropper{m_Desktop.Get(), tabs.Get()};
  tabs->SubscribeEvent(TabControl::TabPageChangedEvent, {UIEventHandler(&dropper, &Dropper::On)});
  CheckBox* header = static_cast<TabPage*>(tabs->GetLogicChild(2))->GetTabItem();
  tabs.Reset();
  Click(header);
  EXPECT_EQ(dropper.tabs, nullptr);
}

}  // namespace
