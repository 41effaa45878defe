// CheckBox and RadioButton: the box's state under a disabled setter and
// through the real desktop (a left release within ten pixels of the press
// on both axes toggles), the radio groups' order of events, a disabled
// selected member, the facade's two group operations, and handlers that
// regroup or release buttons while the group is walked. A 100 x 40 box
// lies at (100, 100) on a 1024 x 768 desktop. Group ids are the test's own:
// the groups are process-wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlimmetCheckBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetRadioButton.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::CheckBox;
using Glimmet::Mouse;
using Glimmet::RadioButton;
using Glimmet::UIControl;
using Glimmet::UIControlEventArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UISystem;
using Events = std::vector<std::string>;

struct Entry {
  Events* log;
  std::string name;
  void OnEvent(UIEventArgs* args) {
    auto* control = static_cast<UIControlEventArgs*>(args)->m_pControl;
    log->push_back(name + " " + control->GetName());
  }
};

class CheckBoxInput : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_Box = static_cast<CheckBox*>(m_UI.CreateControl("CheckBox"));
    m_Box->SetName("box");
    m_Box->SetSize(100, 40);
    m_Box->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Desktop->AddChild(m_Box, true);
    m_Desktop->Update(0.0f);
    m_Box->SubscribeEvent(CheckBox::CheckChangedEvent, {UIEventHandler(&m_Entry, &Entry::OnEvent)});
  }
  // Presses at (x, y), moves by (dx, dy) and releases.
  void PressMoveRelease(float x, float y, float dx, float dy, Mouse::MouseButton button = Mouse::LeftButton) {
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(button);
    m_Desktop->HandleMouseMove(x + dx, y + dy);
    m_Desktop->HandleMouseUp(button);
  }

  UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  CheckBox* m_Box = nullptr;
  Events m_Log;
  Entry m_Entry{&m_Log, "changed"};
};

TEST_F(CheckBoxInput, ALeftReleaseInTheClosedSquareAroundThePressToggles) {
  struct Case {
    float dx, dy;
    bool toggles;
  } const cases[] = {
      {10, 10, true}, {-10, -10, true}, {11, 0, false}, {0, 11, false}, {-11, 10, false}, {0, 0, true},
  };
  for (const Case& c : cases) {
    const bool before = m_Box->GetChecked();
    m_Log.clear();
    PressMoveRelease(150, 120, c.dx, c.dy);
    EXPECT_EQ(m_Box->GetChecked(), before != c.toggles) << c.dx << ", " << c.dy;
    EXPECT_EQ(m_Log, c.toggles ? Events{"changed box"} : Events()) << c.dx << ", " << c.dy;
  }
  // Only the left button; a disabled box keeps its state.
  const bool before = m_Box->GetChecked();
  PressMoveRelease(150, 120, 0, 0, Mouse::RightButton);
  EXPECT_EQ(m_Box->GetChecked(), before);
  m_Box->SetEnable(false, true);
  PressMoveRelease(150, 120, 0, 0);
  EXPECT_EQ(m_Box->GetChecked(), before);
}

// A layout's Checked applies silently: see ToggleScriptTest.cpp.
TEST_F(CheckBoxInput, ADisabledBoxIgnoresItsSetter) {
  m_Box->SetEnable(false, true);
  m_Box->SetChecked(true);
  m_Box->SetPropertyValue("Checked", "true");
  EXPECT_FALSE(m_Box->GetChecked());
  EXPECT_EQ(m_Log, Events());
  m_Box->SetEnable(true, true);
  m_Box->SetPropertyValue("Checked", "True");
  EXPECT_EQ(m_Box->GetPropertyValue("Checked"), "true");
  EXPECT_EQ(m_Log, Events{"changed box"});
}

TEST_F(CheckBoxInput, AHandlerMayDestroyTheBoxItToggled) {
  struct Destroyer {
    Glimmet::Desktop* desktop;
    CheckBox* box;
    void OnEvent(UIEventArgs*) { desktop->RemoveChild(box); }
  } destroyer{m_Desktop.Get(), m_Box};
  m_Box->SubscribeEvent(CheckBox::CheckChangedEvent, {UIEventHandler(&destroyer, &Destroyer::OnEvent)});
  PressMoveRelease(150, 120, 0, 0);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

class RadioGroups : public testing::Test {
 protected:
  RefPointer<RadioButton> Make(const char* name, int group) {
    RefPointer<RadioButton> button(static_cast<RadioButton*>(m_UI.CreateControl("RadioButton")));
    button->SetName(name);
    button->SetGroupID(group);
    button->SubscribeEvent(RadioButton::SelectedEvent, {UIEventHandler(&m_Selected, &Entry::OnEvent)});
    button->SubscribeEvent(RadioButton::UnselectedEvent, {UIEventHandler(&m_Unselected, &Entry::OnEvent)});
    return button;
  }
  static std::string SelectedName(int group) {
    RadioButton* button = UISystem::GetSelectedRadioButton(group);
    return button ? button->GetName() : "none";
  }

  UISystem m_UI;
  Events m_Log;
  Entry m_Selected{&m_Log, "selected"};
  Entry m_Unselected{&m_Log, "unselected"};
};

TEST_F(RadioGroups, SelectingOneUnselectsTheOtherFirstButNotADisabledOne) {
  const auto a = Make("A", 4401), b = Make("B", 4401), other = Make("other", 4402);
  a->SetSelected(true);
  other->SetSelected(true);
  m_Log.clear();
  b->SetSelected(true);
  EXPECT_EQ(m_Log, (Events{"unselected A", "selected B"}));
  EXPECT_EQ(SelectedName(4401), "B");
  EXPECT_EQ(SelectedName(4402), "other");
  b->SetSelected(true);
  EXPECT_EQ(m_Log.size(), 2u);

  // A disabled selected member stays, and comes first.
  a->SetEnable(true, true);
  b->SetSelected(false);
  a->SetSelected(true);
  a->SetEnable(false, true);
  b->SetSelected(true);
  EXPECT_TRUE(a->GetSelected());
  EXPECT_TRUE(b->GetSelected());
  EXPECT_EQ(SelectedName(4401), "A");

  // Moving leaves the old group at once, the selected bit kept.
  a->SetGroupID(4403);
  EXPECT_EQ(SelectedName(4401), "B");
  EXPECT_EQ(SelectedName(4403), "A");
  EXPECT_EQ(SelectedName(4404), "none");
}

TEST_F(RadioGroups, TheFacadeSelectsTheLastEnabledAndUnselectsEveryEnabled) {
  const auto a = Make("A", 4410), b = Make("B", 4410), c = Make("C", 4410);
  c->SetEnable(false, true);
  UISystem::SetRadioButtonState(4410, true);
  EXPECT_EQ(m_Log, (Events{"selected A", "unselected A", "selected B"}));
  EXPECT_EQ(SelectedName(4410), "B");
  m_Log.clear();
  UISystem::SetRadioButtonState(4410, false);
  EXPECT_EQ(m_Log, Events{"unselected B"});
  EXPECT_EQ(SelectedName(4410), "none");
}

TEST_F(RadioGroups, HandlersMayRegroupAndReleaseButtonsWhileTheGroupIsWalked) {
  RefPointer<RadioButton> a = Make("A", 4420), b = Make("B", 4420), c = Make("C", 4420);
  struct Meddler {
    RefPointer<RadioButton>* b;
    RefPointer<RadioButton>* c;
    void OnEvent(UIEventArgs*) {
      (*b)->SetGroupID(4421);
      *c = RefPointer<RadioButton>();
    }
  } meddler{&b, &c};
  a->SubscribeEvent(RadioButton::SelectedEvent, {UIEventHandler(&meddler, &Meddler::OnEvent)});
  UISystem::SetRadioButtonState(4420, true);
  // B had left; C, released during the walk, was held to its end.
  EXPECT_FALSE(b->GetSelected());
  EXPECT_EQ(m_Log, (Events{"selected A", "unselected A", "selected C"}));
  EXPECT_EQ(RadioButton::GroupMembers(4420), std::vector<RadioButton*>{a.Get()});
  EXPECT_EQ(SelectedName(4420), "none");
}

// The right button's click reaches the handlers and selects nothing; the
// left one's selects.
TEST(RadioButtonInput, ALeftClickSelectsAnotherButtonsDoesNotAndNoClickUnselects) {
  UISystem ui;
  RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
  desktop->SetSize(1024, 768);
  auto* button = static_cast<RadioButton*>(ui.CreateControl("RadioButton"));
  button->SetSize(40, 40);
  button->SetMargin(Corvane::Rect(100, 100, 0, 0));
  button->SetGroupID(4430);
  desktop->AddChild(button, true);
  desktop->Update(0.0f);
  Events log;
  Entry clicks{&log, "click"}, selected{&log, "selected"}, unselected{&log, "unselected"};
  button->SubscribeEvent(UIControl::MouseClickEvent, {UIEventHandler(&clicks, &Entry::OnEvent)});
  button->SubscribeEvent(RadioButton::SelectedEvent, {UIEventHandler(&selected, &Entry::OnEvent)});
  button->SubscribeEvent(RadioButton::UnselectedEvent, {UIEventHandler(&unselected, &Entry::OnEvent)});
  for (Mouse::MouseButton key : {Mouse::RightButton, Mouse::LeftButton}) {
    desktop->HandleMouseMove(120, 120);
    desktop->HandleMouseDown(key);
    desktop->HandleMouseUp(key);
    desktop->HandleMouseMove(500, 500);
  }
  EXPECT_EQ(log, (Events{"click ", "click ", "selected "}));
  EXPECT_TRUE(button->GetSelected());
}

}  // namespace
