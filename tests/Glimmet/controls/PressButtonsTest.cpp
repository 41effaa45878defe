// Which mouse buttons the controls act on, through the real desktop: every
// control that a press, a click, a double click or a drag changes changes
// for the left button alone, as on every desktop; the right and the middle
// button change nothing and still reach the control's own MouseDownEvent,
// MouseUpEvent, MouseClickEvent and MouseDoubleClickEvent (a game opens its
// context menu there). One row per control and gesture, each played with
// the three buttons on a new desktop, with the desktop's click clock under
// the test's hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GlimmetButton.h"
#include "GlimmetCheckBox.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetComboBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetLabel.h"
#include "GlimmetPanel.h"
#include "GlimmetRadioButton.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTextBox.h"
#include "GlimmetTrackBar.h"
#include "GlimmetTreeView.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::Mouse;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIMouseButtonEventArgs;

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// SetClock takes a plain function, which can carry no object, so the time is static and the tests
// move it by adding to it.
struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

// The button events a control's own handlers heard ("down", "up", "click",
// "double"), each with the button it carried.
struct Heard {
  // Filled together: the button at an index belongs to the event at the same index.
  std::vector<std::string> events;
  std::vector<Mouse::MouseButton> buttons;
  struct Entry {
    Heard* heard;
    const char* name;
    void On(UIEventArgs* args) {
      heard->events.push_back(name);
      // The cast holds because Listen subscribes these entries to mouse button events alone.
      heard->buttons.push_back(static_cast<UIMouseButtonEventArgs*>(args)->m_MouseKey);
    }
  };
  // Each entry points back at this object. A copy's entries would still write into the original,
  // and the subscribed handlers hold the entries' addresses, so copying is deleted below.
  Entry down{this, "down"}, up{this, "up"}, click{this, "click"}, dbl{this, "double"};
  Heard() = default;
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
  void Listen(UIControl& control) {
    control.SubscribeEvent(UIControl::MouseDownEvent, {UIEventHandler(&down, &Entry::On)});
    control.SubscribeEvent(UIControl::MouseUpEvent, {UIEventHandler(&up, &Entry::On)});
    control.SubscribeEvent(UIControl::MouseClickEvent, {UIEventHandler(&click, &Entry::On)});
    control.SubscribeEvent(UIControl::MouseDoubleClickEvent, {UIEventHandler(&dbl, &Entry::On)});
  }
  // Joins the names in the order heard, as in "down click up", the form the rows are written in.
  std::string Text() const {
    std::string text;
    for (const std::string& e : events) text += (text.empty() ? "" : " ") + e;
    return text;
  }
};

class PressButtons : public testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Font = m_UI.CreateFreeTypeFont("sans", kDejaVu, 0, true, 16);
    m_Font->Load();
  }
  // The clock is set for the whole class and not for one desktop, so without this step later tests
  // would go on reading the fake time.
  void TearDown() override { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

  // A new 1024 x 768 desktop for each play; the last one goes with its
  // controls.
  void NewDesktop() {
    // The system lets go of the old desktop before the last reference here is dropped.
    m_UI.SetActiveDesktop(nullptr);
    m_Desktop.Reset();
    // Cleared after the old desktop has gone, so events raised while it goes are not counted in
    // the next play.
    m_Heard.events.clear();
    m_Heard.buttons.clear();
    m_Clicks.clicks = 0;
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
  }
  // The type name and T have to agree, as the cast is not checked. The margin sets the place on
  // the desktop, and the pointer is good until NewDesktop drops the desktop that holds the
  // control.
  template <class T>
  T* Make(const char* type, float x, float y, float w, float h) {
    T* control = static_cast<T*>(m_UI.CreateControl(type));
    control->SetMargin(Rect(x, y, 0, 0));
    control->SetSize(w, h);
    m_Desktop->AddChild(control, true);
    return control;
  }
  // Updates of no elapsed time, run before positions are read and after gestures, so layout and
  // state are up to date.
  void Frames() {
    for (int i = 0; i < 4; ++i) m_Desktop->Update(0.0f);
  }
  // A press and release at (x, y); a second later the next press starts
  // a new click sequence.
  void Click(Mouse::MouseButton button, Vector2 at) {
    m_Desktop->HandleMouseMove(at.x, at.y);
    m_Desktop->HandleMouseDown(button);
    m_Desktop->HandleMouseUp(button);
    FakeClock::now += 1000;
    Frames();
  }
  // The second press comes 100 after the first, close enough to pair with it; the jump of 1000
  // afterwards keeps the next press out of the pair.
  void DoubleClick(Mouse::MouseButton button, Vector2 at) {
    m_Desktop->HandleMouseMove(at.x, at.y);
    for (int i = 0; i < 2; ++i) {
      m_Desktop->HandleMouseDown(button);
      m_Desktop->HandleMouseUp(button);
      FakeClock::now += 100;
    }
    FakeClock::now += 1000;
    Frames();
  }
  // Pressed at `from`, moved in two steps to `to` and let go there.
  void Drag(Mouse::MouseButton button, Vector2 from, Vector2 to) {
    m_Desktop->HandleMouseMove(from.x, from.y);
    m_Desktop->HandleMouseDown(button);
    // The halfway point makes the drag two moves: from (50, 50) to (90, 80) it passes (70, 65).
    m_Desktop->HandleMouseMove((from.x + to.x) / 2, (from.y + to.y) / 2);
    m_Desktop->HandleMouseMove(to.x, to.y);
    m_Desktop->HandleMouseUp(button);
    FakeClock::now += 1000;
    Frames();
  }
  // Reads where the control stands now, so Frames has to have run since it was placed or moved.
  static Vector2 Inside(UIControl* control, float dx, float dy) {
    const Vector2 at = control->GetAbsTranslate();
    return Vector2(at.x + dx, at.y + dy);
  }

  // Counts the button control's ClickEvent, which is a different event from the MouseClickEvent
  // that Heard listens to.
  struct ClickCount {
    int clicks = 0;
    void On(UIEventArgs*) { ++clicks; }
  };

  Glimmet::UISystem m_UI;
  Glimmet::IFont* m_Font = nullptr;
  RefPointer<Glimmet::Desktop> m_Desktop;
  Heard m_Heard;
  ClickCount m_Clicks;
};

// What a row builds: the control whose own events count, the gesture
// played with a button, and the state the left button changes.
struct Play {
  // The gesture may press an inner part, such as a caption or a thumb, while the events are
  // listened for on this control; they have to reach it from there.
  UIControl* heard;
  std::function<void(Mouse::MouseButton)> gesture;
  // Returned as text, so that a fold, a number and a position can all be compared in the same way
  // before and after.
  std::function<std::string()> state;
};

TEST_F(PressButtons, OnlyTheLeftButtonActsAndTheOthersReachTheControlsEvents) {
  using Glimmet::TreeView;
  using Glimmet::TreeViewItem;
  // Builds an open group with one card under it and hands both back through the references. The
  // brushes carry no image but give each row a 60 x 20 caption, which the presses at (5, 5) need
  // to hit.
  const auto treeRow = [this](TreeViewItem*& group, TreeViewItem*& card) {
    auto* tree = Make<TreeView>("TreeView", 100, 100, 300, 200);
    group = static_cast<TreeViewItem*>(m_UI.CreateControl("TreeViewItem"));
    group->AddBrush(nullptr, 60, 20);
    card = static_cast<TreeViewItem*>(m_UI.CreateControl("TreeViewItem"));
    card->AddBrush(nullptr, 60, 20);
    group->AddChild(card, true);
    tree->AddChild(group, true);
    // Opened so that the card's row is there to be pressed and the group has something to fold.
    tree->SetSpreadAll(true);
    Frames();
    return tree;
  };
  const auto scrollBar = [this] {
    auto* bar = Make<Glimmet::VScrollBar>("VScrollBar", 600, 100, 20, 200);
    bar->SetMaxMinimum(100, 0);
    bar->SetLargeSmallChange(10, 5);
    // In the middle of 0 to 100, so a step, a page or a drag has room to change it in either
    // direction.
    bar->SetValue(50);
    Frames();
    return bar;
  };
  const struct Row {
    const char* what;
    // The events the other buttons raise on the control, in order.
    const char* heard;
    // A function and not a finished Play, because the controls go with their desktop and are built
    // anew for each button.
    std::function<Play()> build;
  } rows[] = {
      {"a double click on a tree's group row folds it", "down click up down double up",
       [&] {
         TreeViewItem *group, *card;
         TreeView* tree = treeRow(group, card);
         UIControl* caption = group->GetInnerCombinedElement();
         // The gesture and the state outlive this builder's locals, so they copy the pointers;
         // capturing by reference would leave them dangling.
         return Play{group, [=](Mouse::MouseButton b) { DoubleClick(b, Inside(caption, 5, 5)); },
                     [=] { return std::string(group->GetSpread() ? "open" : "folded") +
                                  (tree->GetSelectedItem() ? " selected" : ""); }};
       }},
      {"a press on a tree row selects it", "down click up",
       [&] {
         TreeViewItem *group, *card;
         TreeView* tree = treeRow(group, card);
         UIControl* caption = card->GetInnerCombinedElement();
         return Play{card, [=](Mouse::MouseButton b) { Click(b, Inside(caption, 5, 5)); },
                     [=] { return std::string(tree->GetSelectedItem() ? "selected" : "none"); }};
       }},
      {"a press on a track bar sets its value", "down click up",
       [&] {
         auto* bar = Make<Glimmet::TrackBar>("TrackBar", 300, 360, 220, 20);
         bar->SetCurValue(50);
         Frames();
         // 165 of 220 is three quarters along the bar. The press has to land away from where 50
         // stands, or the left button would change nothing.
         return Play{bar, [=](Mouse::MouseButton b) { Click(b, Inside(bar, 165, 10)); },
                     [=] { return std::to_string(bar->GetCurValue()); }};
       }},
      {"a drag of a track bar's thumb moves its value", "down up",
       [&] {
         auto* bar = Make<Glimmet::TrackBar>("TrackBar", 300, 360, 220, 20);
         bar->SetCurValue(50);
         Frames();
         UIControl* thumb = bar->GetInnerButton();
         // Both points are worked out before the drag begins, so the target does not travel with
         // the thumb: it is a fixed 60 to the right.
         return Play{bar, [=](Mouse::MouseButton b) { Drag(b, Inside(thumb, 5, 5), Inside(thumb, 65, 5)); },
                     [=] { return std::to_string(bar->GetCurValue()); }};
       }},
      {"a press on a scroll bar's step button steps it", "down click up",
       [&] {
         Glimmet::VScrollBar* bar = scrollBar();
         // Close to the top end of the 200 high bar, where the step button is.
         return Play{bar, [=](Mouse::MouseButton b) { Click(b, Inside(bar, 10, 10)); },
                     [=] { return std::to_string(bar->GetValue()); }};
       }},
      {"a press on a scroll bar's track pages it", "down click up",
       [&] {
         Glimmet::VScrollBar* bar = scrollBar();
         // Below the middle, where the value of 50 puts the thumb, yet short of the bottom end.
         return Play{bar, [=](Mouse::MouseButton b) { Click(b, Inside(bar, 10, 170)); },
                     [=] { return std::to_string(bar->GetValue()); }};
       }},
      {"a drag of a scroll bar's bar moves it", "down up",
       [&] {
         Glimmet::VScrollBar* bar = scrollBar();
         UIControl* thumb = bar->GetInnerBar();
         // Pressed 2 below the thumb's top edge, so even a short thumb is hit, then pulled down by
         // 60.
         return Play{bar, [=](Mouse::MouseButton b) { Drag(b, Inside(thumb, 10, 2), Inside(thumb, 10, 62)); },
                     [=] { return std::to_string(bar->GetValue()); }};
       }},
      {"a click on a radio button selects it", "down click up",
       [&] {
         auto* radio = Make<Glimmet::RadioButton>("RadioButton", 700, 100, 20, 20);
         Frames();
         return Play{radio, [=](Mouse::MouseButton b) { Click(b, Inside(radio, 10, 10)); },
                     [=] { return std::string(radio->GetSelected() ? "selected" : "not"); }};
       }},
      {"a click on a check box ticks it", "down click up",
       [&] {
         auto* box = Make<Glimmet::CheckBox>("CheckBox", 700, 200, 20, 20);
         Frames();
         return Play{box, [=](Mouse::MouseButton b) { Click(b, Inside(box, 10, 10)); },
                     [=] { return std::string(box->GetChecked() ? "ticked" : "not"); }};
       }},
      {"a click on a button clicks it", "down click up",
       [&] {
         auto* button = Make<Glimmet::Button>("Button", 700, 300, 80, 30);
         Frames();
         // The right and middle buttons must leave this count at 0 although the control still
         // raises its MouseClickEvent for them.
         button->SubscribeEvent(Glimmet::Button::ClickEvent, {UIEventHandler(&m_Clicks, &ClickCount::On)});
         return Play{button, [=](Mouse::MouseButton b) { Click(b, Inside(button, 40, 15)); },
                     [=] { return std::to_string(m_Clicks.clicks); }};
       }},
      {"a click on a combo box's text opens its list", "down click up",
       [&] {
         auto* box = Make<Glimmet::ComboBox>("ComboBox", 100, 400, 200, 30);
         // The inner parts get their sizes here, and the press at x = 20 falls on the text and not
         // on the button.
         box->GetInnerButton()->SetSize(30, 30);
         box->GetInnerScrollablePanel()->SetSize(200, 60);
         auto* item = static_cast<Glimmet::Label*>(m_UI.CreateControl("Label"));
         item->SetSize(200, 30);
         item->SetText("sword");
         box->AddChild(item, true);
         Frames();
         return Play{box, [=](Mouse::MouseButton b) { Click(b, Inside(box, 20, 15)); },
                     [=] { return std::string(box->GetInnerScrollablePanel()->IsVisible() ? "open" : "closed"); }};
       }},
      {"a drag across a text box's text moves its caret and selects", "down up",
       [&] {
         auto* text = Make<Glimmet::TextBox>("TextBox", 100, 500, 300, 30);
         // Text positions depend on the glyphs, so the box gets the loaded font before the drag is
         // played over its text.
         text->SetFontObject(m_Font);
         text->SetText("a line to select from");
         Frames();
         return Play{text, [=](Mouse::MouseButton b) { Drag(b, Inside(text, 30, 15), Inside(text, 120, 15)); },
                     [=] {
                       // Caret, start and end go into one text, so a right or middle drag that
                       // changed any of the three would show.
                       return std::to_string(text->GetCursorPos()) + " " + std::to_string(text->GetSelectionStart()) +
                              ".." + std::to_string(text->GetSelectionEnd());
                     }};
       }},
      {"a drag of a window that moves moves it", "down up",
       [&] {
         auto* window = Make<Glimmet::Panel>("Panel", 400, 300, 100, 100);
         window->SetCanMove(true);
         Frames();
         return Play{window, [=](Mouse::MouseButton b) { Drag(b, Inside(window, 50, 50), Inside(window, 90, 80)); },
                     [=] {
                       const Vector2 at = window->GetAbsTranslate();
                       return std::to_string(at.x) + "," + std::to_string(at.y);
                     }};
       }},
  };
  for (const Row& row : rows) {
    for (Mouse::MouseButton button : {Mouse::LeftButton, Mouse::RightButton, Mouse::MiddleButton}) {
      SCOPED_TRACE(std::string(row.what) + ", button " + std::to_string(int(button)));
      NewDesktop();
      const Play play = row.build();
      // Listening starts once the control is built and laid out, so events from the building are
      // not heard; the state is then read before the gesture.
      m_Heard.Listen(*play.heard);
      const std::string before = play.state();
      play.gesture(button);
      // The left button is held to a change of state alone; its events are not compared, and the
      // checks below are for the other two.
      if (button == Mouse::LeftButton) {
        EXPECT_NE(play.state(), before);
        continue;
      }
      EXPECT_EQ(play.state(), before);
      EXPECT_EQ(m_Heard.Text(), row.heard);
      // The order of events was compared above; this checks that each one also named the button
      // that was pressed.
      for (Mouse::MouseButton carried : m_Heard.buttons) EXPECT_EQ(carried, button);
    }
  }
}

}  // namespace
