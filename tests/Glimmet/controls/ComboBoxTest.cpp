// The combo box through the real desktop: choosing by index and by clicks
// (left and right, on an item and on a label inside one), opening and
// closing by the button, the text box and the focus, removing items before
// and at the selection, where the list opens, the inner parts in layout
// files, saves and clones, and handlers that destroy the box. A 200 x 30
// box lies at (100, 100) on a 1024 x 768 desktop, its list 200 x 100 with
// three 200 x 30 labels "zero", "one", "two".
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetButton.h"
#include "GlimmetComboBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetLabel.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::ComboBox;
using Glimmet::ItemDirection;
using Glimmet::Mouse;
using Glimmet::UIComboboxSelectChangedEventArgs;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;

struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

// Each change as "old>new".
struct ChangeLog {
  std::vector<std::string> seen;
  void OnChange(UIEventArgs* args) {
    auto* change = static_cast<UIComboboxSelectChangedEventArgs*>(args);
    seen.push_back(std::to_string(change->m_OldValue) + ">" + std::to_string(change->m_NewValue));
  }
};

class ComboBoxInput : public testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Box = static_cast<ComboBox*>(m_UI.CreateControl("ComboBox"));
    m_Box->SetSize(200, 30);
    m_Box->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Box->GetInnerButton()->SetSize(30, 30);
    m_Box->GetInnerScrollablePanel()->SetSize(200, 100);
    for (const char* text : {"zero", "one", "two"}) m_Box->AddChild(MakeItem(text), true);
    m_Desktop->AddChild(m_Box, true);
    m_Box->SubscribeEvent(ComboBox::SelectedChangeEvent, {UIEventHandler(&m_Changes, &ChangeLog::OnChange)});
    Settle();
  }
  void TearDown() override {
    m_UI.SetActiveDesktop(nullptr);
    Glimmet::MouseClickTrackerImpl::SetClock(nullptr);
  }

  UIControl* MakeItem(const char* text) {
    auto* label = static_cast<Glimmet::Label*>(m_UI.CreateControl("Label"));
    label->SetSize(200, 30);
    label->SetText(text);
    return label;
  }
  void Settle() {
    for (int i = 0; i < 3; ++i) m_Desktop->Update(0.0f);
  }
  // A panel on the desktop, added after the box.
  UIControl* AddPanel(float x, float y, float width, float height) {
    auto* panel = static_cast<UIControl*>(m_UI.CreateControl("Panel"));
    panel->SetSize(width, height);
    panel->SetMargin(Corvane::Rect(x, y, 0, 0));
    m_Desktop->AddChild(panel, true);
    Settle();
    return panel;
  }
  void Click(float x, float y, Mouse::MouseButton button = Mouse::LeftButton) {
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(button);
    m_Desktop->HandleMouseUp(button);
    FakeClock::now += 500;
    Settle();
  }
  // The three items again, none chosen.
  void Refill() {
    m_Box->RemoveAllChildren();
    m_Box->SetSelectedIndex(-1);
    for (const char* text : {"zero", "one", "two"}) m_Box->AddChild(MakeItem(text), true);
  }
  // The centre of item `i` of the open list, in desktop coordinates.
  Vector2 ItemPoint(int i) {
    return m_Box->GetLogicChild(i)->GetAbsTransform().TransformPoint(Vector2(100, 15));
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  ComboBox* m_Box = nullptr;
  ChangeLog m_Changes;
};

using Log = std::vector<std::string>;

TEST_F(ComboBoxInput, SelectingCopiesTheItemsTextAndAnyNewIndexIsTold) {
  struct Case {
    int index;
    const char* text;
    bool item;
    Log changes;
  } const cases[] = {
      {1, "one", true, {"-1>1"}},
      {1, "one", true, {}},
      // Past the items: the text goes, the index stays what was asked.
      {5, "", false, {"1>5"}},
      {0, "zero", true, {"5>0"}},
      {-1, "", false, {"0>-1"}},
  };
  for (const Case& c : cases) {
    m_Changes.seen.clear();
    m_Box->SetSelectedIndex(c.index);
    EXPECT_EQ(m_Box->GetSelectedIndex(), c.index);
    EXPECT_EQ(m_Box->GetText(), c.text) << c.index;
    EXPECT_EQ(m_Box->GetSelectedItem() != nullptr, c.item) << c.index;
    EXPECT_EQ(m_Changes.seen, c.changes) << c.index;
  }
}

TEST_F(ComboBoxInput, TheButtonOpensTheListAndALeftClickOnAnItemChoosesAndClosesIt) {
  EXPECT_FALSE(m_Box->IsDropDownOpen());
  Click(285, 115);  // the button
  ASSERT_TRUE(m_Box->IsDropDownOpen());
  // The list hangs one pixel below the box.
  EXPECT_EQ(m_Box->GetInnerScrollablePanel()->GetAbsTranslate(), Vector2(100, 131));
  const Vector2 two = ItemPoint(2);
  Click(two.x, two.y, Mouse::RightButton);
  EXPECT_TRUE(m_Box->IsDropDownOpen());
  EXPECT_EQ(m_Changes.seen, Log());
  Click(two.x, two.y);
  EXPECT_FALSE(m_Box->IsDropDownOpen());
  EXPECT_EQ(m_Box->GetText(), "two");
  EXPECT_EQ(m_Changes.seen, Log{"-1>2"});
  // The text box opens and closes it too.
  Click(150, 115);
  EXPECT_TRUE(m_Box->IsDropDownOpen());
  Click(150, 115);
  EXPECT_FALSE(m_Box->IsDropDownOpen());
}

// The list stacks its 30-high items 5 apart: the space below an item, down
// to the next, is that item's, so that every pixel row from the first
// item's top to the last one's bottom chooses one. Below the last item and
// beside the items (the list is wider than they are) none is chosen and the
// list stays open.
TEST_F(ComboBoxInput, EveryPixelRowOfTheListChoosesTheItemWhoseLineItLiesOn) {
  m_Box->GetInnerScrollablePanel()->SetSize(200, 120);
  for (int i = 0; i < 3; ++i) m_Box->GetLogicChild(i)->SetSize(150, 30);
  Settle();
  for (int y = 0; y < 100; ++y) {
    SCOPED_TRACE(y);
    m_Box->SetSelectedIndex(-1);
    Click(285, 115);  // the button opens the list
    ASSERT_TRUE(m_Box->IsDropDownOpen());
    const Vector2 top = m_Box->GetLogicChild(0)->GetAbsTranslate();
    Click(top.x + 20, top.y + float(y) + 0.5f);
    EXPECT_EQ(m_Box->GetSelectedIndex(), y < 35 ? 0 : y < 70 ? 1 : 2);
    ASSERT_FALSE(m_Box->IsDropDownOpen());
  }
  m_Box->SetSelectedIndex(-1);
  for (const Vector2 beside : {Vector2(20, 105), Vector2(170, 32)}) {
    Click(285, 115);
    const Vector2 top = m_Box->GetLogicChild(0)->GetAbsTranslate();
    Click(top.x + beside.x, top.y + beside.y);
    EXPECT_TRUE(m_Box->IsDropDownOpen()) << beside.x << ", " << beside.y;
    EXPECT_EQ(m_Box->GetSelectedIndex(), -1);
    Click(285, 115);
  }
}

TEST_F(ComboBoxInput, TheListClosesWhenTheFocusGoesOutsideTheBox) {
  AddPanel(600, 100, 100, 100);
  Click(285, 115);
  const Vector2 one = ItemPoint(1);
  // Pressing an item focuses it: inside the box, the list stays.
  m_Desktop->HandleMouseMove(one.x, one.y);
  m_Desktop->HandleMouseDown(Mouse::RightButton);
  m_Desktop->HandleMouseUp(Mouse::RightButton);
  EXPECT_TRUE(m_Box->IsDropDownOpen());
  Click(650, 150);
  EXPECT_FALSE(m_Box->IsDropDownOpen());
  // Told of no new focus at all (or a focus without a logic parent), it closes.
  Click(285, 115);
  Glimmet::UIControlEventArgs lost(nullptr);
  m_Box->OnLostFocus(lost);
  EXPECT_FALSE(m_Box->IsDropDownOpen());
  EXPECT_EQ(m_Changes.seen, Log());
}

TEST_F(ComboBoxInput, AClickOnALabelInsideAnItemChoosesThatItem) {
  auto* row = static_cast<UIControl*>(m_UI.CreateControl("Panel"));
  row->SetSize(200, 30);
  auto* label = static_cast<Glimmet::Label*>(m_UI.CreateControl("Label"));
  label->SetSize(80, 30);
  label->SetMargin(Corvane::Rect(10, 0, 0, 0));
  row->AddChild(label, true);
  m_Box->AddChild(row, true);
  Settle();
  Click(285, 115);
  const Vector2 inside = label->GetAbsTransform().TransformPoint(Vector2(40, 15));
  Click(inside.x, inside.y);
  EXPECT_EQ(m_Box->GetSelectedIndex(), 3);
  EXPECT_EQ(m_Changes.seen, Log{"-1>3"});
  EXPECT_FALSE(m_Box->IsDropDownOpen());
}

TEST_F(ComboBoxInput, RemovingItemsKeepsTheSelectionOnItsItem) {
  m_Box->SetSelectedIndex(2);
  m_Changes.seen.clear();
  // Before the selection: the index follows its item, quietly.
  m_Box->RemoveChild(m_Box->GetLogicChild(0));
  EXPECT_EQ(m_Box->GetSelectedIndex(), 1);
  EXPECT_EQ(m_Box->GetSelectedItem()->GetPropertyValue("Text"), "two");
  // After it: nothing moves.
  m_Box->AddChild(MakeItem("three"), true);
  m_Box->RemoveChild(m_Box->GetLogicChild(2));
  EXPECT_EQ(m_Box->GetSelectedIndex(), 1);
  EXPECT_EQ(m_Changes.seen, Log());
  // The selected item itself: -1 is told and its text leaves the box (a
  // server gone from the list is not shown as chosen).
  m_Box->RemoveChild(m_Box->GetSelectedItem());
  EXPECT_EQ(m_Changes.seen, Log{"1>-1"});
  EXPECT_EQ(m_Box->GetText(), "");
  EXPECT_EQ(m_Box->GetLogicChildrenCount(), 1);
  EXPECT_EQ(m_Box->GetInnerStackPanel()->GetVisualChildrenCount(), 1);
  // Everything at once (a list refilled): the same.
  m_Box->SetSelectedIndex(0);
  m_Changes.seen.clear();
  m_Box->RemoveAllChildren();
  m_Box->AddChild(MakeItem("new"), true);
  EXPECT_EQ(m_Box->GetSelectedIndex(), -1);
  EXPECT_EQ(m_Box->GetText(), "");
  EXPECT_EQ(m_Changes.seen, Log{"0>-1"});
  EXPECT_EQ(m_Box->GetInnerStackPanel()->GetVisualChildrenCount(), 1);
  // With nothing chosen nothing is told, and a text the game wrote stays.
  m_Box->SetText("pick one");
  m_Changes.seen.clear();
  m_Box->RemoveAllChildren();
  EXPECT_EQ(m_Changes.seen, Log());
  EXPECT_EQ(m_Box->GetText(), "pick one");
  EXPECT_EQ(m_Box->GetInnerStackPanel()->GetVisualChildrenCount(), 0);
}

// A handler of the change that a removal tells sees the box showing no
// choice, and may choose again: a choice of an item still in the list
// stands, one of an item about to leave goes with it (told again).
TEST_F(ComboBoxInput, AHandlerOfTheRemovalsChangeSeesNoChoiceAndMayChooseAgain) {
  struct Chooser {
    ComboBox* box;
    std::string textSeen = "unset";
    bool chosen = false;
    void OnChange(UIEventArgs* args) {
      if (chosen || static_cast<UIComboboxSelectChangedEventArgs*>(args)->m_NewValue != -1) return;
      chosen = true;
      textSeen = box->GetText();
      box->SetSelectedIndex(0);
    }
  };
  const struct {
    const char* what;
    std::function<void()> remove;
    const char* text;
    int index;
    Log changes;
  } cases[] = {
      {"the chosen item", [&] { m_Box->RemoveChild(m_Box->GetLogicChild(1)); }, "zero", 0, {"1>-1", "-1>0"}},
      {"every item", [&] { m_Box->RemoveAllChildren(); }, "", -1, {"1>-1", "-1>0", "0>-1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Refill();
    m_Box->SetSelectedIndex(1);
    m_Changes.seen.clear();
    Chooser chooser{m_Box};
    m_Box->SubscribeEvent(ComboBox::SelectedChangeEvent, {UIEventHandler(&chooser, &Chooser::OnChange)});
    c.remove();
    m_Box->UnsubscribeEvent({UIEventHandler(&chooser, &Chooser::OnChange)}, ComboBox::SelectedChangeEvent);
    EXPECT_EQ(chooser.textSeen, "");
    EXPECT_EQ(m_Box->GetText(), c.text);
    EXPECT_EQ(m_Box->GetSelectedIndex(), c.index);
    EXPECT_EQ(m_Changes.seen, c.changes);
  }
}

// A handler of the text a choice sets may take items out: the one being
// chosen (the box then shows no choice), or the one chosen before (the new
// choice's text stays).
TEST_F(ComboBoxInput, ATextHandlerThatTakesItemsOutLeavesTheBoxShowingItsChoice) {
  struct Remover {
    ComboBox* box;
    UIControl* victim = nullptr;
    void OnText(UIEventArgs*) {
      if (UIControl* item = victim) {
        victim = nullptr;
        box->RemoveChild(item);
      }
    }
  };
  const struct {
    const char* what;
    int victim;
    const char* text;
    int index;
    Log changes;
  } cases[] = {
      {"the item being chosen", 2, "", -1, {"1>-1"}},
      {"the item chosen before", 1, "two", 1, {"1>-1", "-1>1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Refill();
    m_Box->SetSelectedIndex(1);
    m_Changes.seen.clear();
    Remover remover{m_Box, m_Box->GetLogicChild(c.victim)};
    Glimmet::TextBox* text = m_Box->GetInnerTextBox();
    text->SubscribeEvent(Glimmet::Label::TextChangedEvent, {UIEventHandler(&remover, &Remover::OnText)});
    m_Box->SetSelectedIndex(2);
    text->UnsubscribeEvent({UIEventHandler(&remover, &Remover::OnText)}, Glimmet::Label::TextChangedEvent);
    EXPECT_EQ(m_Box->GetText(), c.text);
    EXPECT_EQ(m_Box->GetSelectedIndex(), c.index);
    EXPECT_EQ(m_Changes.seen, c.changes);
  }
}

// The selection is its item's: wherever the items move (to the front or
// the back, always on top, one inserted before it) the index follows the
// item whose text the box shows, without an event. An index that named no
// item selects none, whatever joins later.
TEST_F(ComboBoxInput, TheSelectionFollowsItsItemThroughEveryChangeOfOrder) {
  m_Box->SetSelectedIndex(1);
  UIControl* one = m_Box->GetSelectedItem();
  m_Changes.seen.clear();
  const struct {
    const char* what;
    std::function<void()> change;
    const char* order;
    int index;
  } steps[] = {
      {"one to the front", [&] { one->BringToFront(); }, "zero two one", 2},
      {"one to the back", [&] { one->BringToBack(); }, "one zero two", 0},
      {"zero always on top", [&] { m_Box->GetLogicChild(1)->SetAlwaysOnTop(true); }, "one two zero", 0},
      {"an item before all",
       [&] {
         UIControl* first = MakeItem("first");
         first->SetZOrder(-1);
         m_Box->AddChild(first, true);
       },
       "first one two zero", 1},
  };
  for (const auto& step : steps) {
    step.change();
    std::string order;
    for (int i = 0; i < m_Box->GetLogicChildrenCount(); ++i)
      order += (i ? " " : "") + m_Box->GetLogicChild(i)->GetPropertyValue("Text");
    EXPECT_EQ(order, step.order) << step.what;
    EXPECT_EQ(m_Box->GetSelectedIndex(), step.index) << step.what;
    EXPECT_EQ(m_Box->GetSelectedItem(), one) << step.what;
    EXPECT_EQ(m_Box->GetText(), "one") << step.what;
  }
  EXPECT_EQ(m_Changes.seen, Log());
  m_Box->SetSelectedIndex(5);
  m_Box->AddChild(MakeItem("fifth"), true);
  m_Box->AddChild(MakeItem("sixth"), true);
  EXPECT_EQ(m_Box->GetSelectedItem(), nullptr);
  EXPECT_EQ(m_Box->GetText(), "");
}

TEST_F(ComboBoxInput, TheListOpensWhereItsDirectionAndTheDesktopSay) {
  struct Case {
    ItemDirection::TYPE direction;
    float top;
    float listTop;  // in desktop coordinates
  } const cases[] = {
      {ItemDirection::Down, 100, 131},
      {ItemDirection::Up, 100, -1},
      {ItemDirection::Auto, 100, 131},
      // (0, 100) of the box lies past the desktop's 768.
      {ItemDirection::Auto, 700, 599},
      {ItemDirection::Down, 700, 731},
  };
  for (const Case& c : cases) {
    m_Box->SetItemDirection(c.direction);
    m_Box->SetMargin(Corvane::Rect(100, c.top, 0, 0));
    Settle();
    Click(285, c.top + 15);
    ASSERT_TRUE(m_Box->IsDropDownOpen());
    EXPECT_EQ(m_Box->GetInnerScrollablePanel()->GetAbsTranslate(), Vector2(100, c.listTop))
        << c.direction << " " << c.top;
    Click(285, c.top + 15);
  }
  // An item added later lays the stack out again and places the open list.
  m_Box->SetItemDirection(ItemDirection::Up);
  m_Box->AddChild(MakeItem("three"), true);
  Settle();
  EXPECT_EQ(m_Box->GetInnerScrollablePanel()->GetAbsTranslate(), Vector2(100, 599));
}

// The box taken off the desktop with its list open and put back. Once a
// frame was drawn without it, the list is closed; put back before that, the
// list is still the desktop's pop-up: it lies over the panel added after the
// box, where its items take the clicks, and a press on the bare desktop
// closes it.
TEST_F(ComboBoxInput, AnOpenListWhoseBoxLeavesTheDesktopForAFrameCloses) {
  AddPanel(100, 131, 300, 200);
  const UIControl* list = m_Box->GetInnerScrollablePanel();
  const RefPointer<ComboBox> box(m_Box);
  struct Case {
    bool frame;   // drawn while the box is off the desktop
    bool onItem;  // the press after: on item "one", or on the bare desktop
  } const cases[] = {{false, true}, {false, false}, {true, false}};
  for (const Case& c : cases) {
    Click(285, 115);
    ASSERT_TRUE(m_Box->IsDropDownOpen());
    m_Desktop->RemoveChild(m_Box);
    if (c.frame) m_Desktop->Render(1.0f);
    m_Desktop->AddChild(m_Box, true);
    Settle();
    EXPECT_EQ(m_Box->IsDropDownOpen(), !c.frame) << c.frame;
    EXPECT_EQ(m_Desktop->IsPopupOpen(list), !c.frame) << c.frame;
    m_Changes.seen.clear();
    const Vector2 press = c.onItem ? ItemPoint(1) : Vector2(900, 700);
    Click(press.x, press.y);
    EXPECT_FALSE(m_Box->IsDropDownOpen()) << c.frame << c.onItem;
    EXPECT_EQ(m_Changes.seen, c.onItem ? Log{"-1>1"} : Log()) << c.frame << c.onItem;
    m_Box->SetSelectedIndex(-1);
  }
}

TEST_F(ComboBoxInput, AHandlerMayDestroyTheBoxWhileItChooses) {
  struct Destroyer {
    Glimmet::Desktop* desktop;
    ComboBox* box;
    void OnChange(UIEventArgs*) { desktop->RemoveChild(box); }
  } destroyer{m_Desktop.Get(), m_Box};
  m_Box->SubscribeEvent(ComboBox::SelectedChangeEvent, {UIEventHandler(&destroyer, &Destroyer::OnChange)});
  Click(285, 115);
  const Vector2 one = ItemPoint(1);
  Click(one.x, one.y);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

TEST_F(ComboBoxInput, ADestroyedBoxLeavesItsPartsInert) {
  const RefPointer<Glimmet::Button> button(m_Box->GetInnerButton());
  const RefPointer<Glimmet::StackPanel> stack(m_Box->GetInnerStackPanel());
  m_Box->SetSelectedIndex(1);
  m_Changes.seen.clear();
  m_Desktop->RemoveChild(m_Box);
  EXPECT_EQ(m_Changes.seen, Log());
  // Neither reaches the box any more.
  Glimmet::UIControlEventArgs click(button.Get());
  button->OnClick(click);
  stack->ForceLayout();
  EXPECT_EQ(stack->GetVisualChildrenCount(), 0);
}

TEST(ComboBoxFiles, InnerPartsLoadSaveAndClone) {
  Glimmet::UISystem ui;
  TiXmlDocument document;
  document.Parse(R"(<ComboBox Size="W:150 H:20" ItemDirection="Up">
      <InnerControl>
        <Button Size="W:20 H:20"/>
        <TextBox Size="W:130 H:20" TextColor="0xff00ff00"/>
        <!-- the list -->
        <ScrollablePanel Size="W:150 H:80"/>
        <StackPanel Space="2.00"/>
      </InnerControl>
      <Label Text="alpha" Size="W:150 H:20"/>
      <Label Text="beta" Size="W:150 H:20"/>
    </ComboBox>)");
  ASSERT_FALSE(document.Error());
  RefPointer<ComboBox> box(static_cast<ComboBox*>(ui.CreateControl("ComboBox")));
  box->LoadXML(document.RootElement());
  EXPECT_EQ(box->GetItemDirection(), ItemDirection::Up);
  // Each part loaded from the defaults a layout writes against.
  EXPECT_EQ(box->GetInnerButton()->GetHorizontal(), Glimmet::ControlLayout::H_LEFT);
  EXPECT_EQ(box->GetInnerTextBox()->GetVertical(), Glimmet::ControlLayout::V_TOP);
  EXPECT_EQ(box->GetInnerTextBox()->GetPropertyValue("TextColor"), "0xff00ff00");
  EXPECT_EQ(box->GetInnerStackPanel()->GetAlignment(), Glimmet::Alignment::None);
  EXPECT_FALSE(box->GetInnerStackPanel()->GetAutoSize());
  EXPECT_FLOAT_EQ(box->GetInnerStackPanel()->GetSpace(), 2.0f);
  // Loaded shown, closed when the load ends.
  EXPECT_FALSE(box->IsDropDownOpen());
  EXPECT_EQ(box->GetLogicChildrenCount(), 2);

  TiXmlElement saved("Saved");
  box->SaveXML(&saved, true);
  const TiXmlElement* element = saved.FirstChildElement("ComboBox");
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->Attribute("ItemDirection"), "Up");
  std::string parts;
  for (const TiXmlElement* p = element->FirstChildElement("InnerControl")->FirstChildElement(); p;
       p = p->NextSiblingElement())
    parts += std::string(p->Value()) + " ";
  EXPECT_EQ(parts, "Button TextBox ScrollablePanel StackPanel ");
  RefPointer<ComboBox> clone(static_cast<ComboBox*>(box->Clone()));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetInnerTextBox()->GetPropertyValue("TextColor"), "0xff00ff00");
  EXPECT_EQ(clone->GetInnerScrollablePanel()->GetSize(), Corvane::Size(150, 80));
  EXPECT_EQ(clone->GetLogicChildrenCount(), 2);
  clone->SetSelectedIndex(1);
  EXPECT_EQ(clone->GetText(), "beta");
}

TEST(ComboBoxFiles, UnknownOrNamelessPartsThrowTheirTexts) {
  Glimmet::UISystem ui;
  RefPointer<ComboBox> box(static_cast<ComboBox*>(ui.CreateControl("ComboBox")));
  struct Case {
    const char* element;
    const char* message;
  } const cases[] = {
      {"", "an InnerControl child of ComboBox without a type"},
      {"CheckBox", "an InnerControl child ComboBox does not know"},
  };
  for (const Case& c : cases) {
    TiXmlElement inner("InnerControl");
    inner.InsertEndChild(TiXmlElement(c.element));
    try {
      box->LoadInnerControlsXML(&inner);
      ADD_FAILURE() << "no exception for '" << c.element << "'";
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
