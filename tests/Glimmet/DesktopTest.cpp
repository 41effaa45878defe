// The desktop beyond plain routing: modal controls, drag and drop,
// tooltips, its "InnerControl" element, focus setters, bad buttons, and
// handlers that destroy controls, the desktop itself, or feed it more input
// in the middle of a route.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetTextBox.h"
#include "GlimmetTooltip.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using DesktopTest::DesktopFixture;
using EngineTest::TestControl;
using Glimmet::Desktop;
using Glimmet::Mouse;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::Visibility;
using Strings = std::vector<std::string>;

// A native handler made of a function, for one control and one event.
struct Call {
  std::function<void(UIEventArgs*)> body;
  void OnEvent(UIEventArgs* args) { body(args); }
};

void On(UIControl* control, const char* event, Call& call) {
  control->SubscribeScriptEventHandler(event, Glimmet::UIEventHandlerList{Glimmet::UIEventHandler(&call, &Call::OnEvent)});
}

// The description of the Exception `action` throws, its printed line
// swallowed.
std::string Thrown(const std::function<void()>& action) {
  testing::internal::CaptureStderr();
  const std::string description = EngineTest::ThrownDescription(action);
  testing::internal::GetCapturedStderr();
  return description;
}

bool Contains(const Strings& events, const std::string& event) {
  for (const std::string& e : events)
    if (e == event) return true;
  return false;
}

// --- modal controls -----------------------------------------------------------------------------

TEST(DesktopModal, OnlyTheTopModalControlTakesInputAndUndoHidesAndDetaches) {
  DesktopFixture f;
  TestControl* dialog = TestControl::Make("dialog", 100, 100);
  dialog->SetMargin(Corvane::Rect(600, 300, 0, 0));
  dialog->SetVisibility(Visibility::Hidden);
  f.window->AddChild(dialog, true);
  EXPECT_TRUE(f.desktop->DoModal(dialog));
  EXPECT_EQ(dialog->GetVisualParent(), f.desktop.Get());
  EXPECT_EQ(dialog->GetVisibility(), Visibility::Visible);
  f.desktop->Update(0.0f);

  f.log.Clear();
  // Outside the dialog: consumed, and nothing happens.
  f.Run("move 115 115");
  EXPECT_TRUE(f.Run("down 0"));
  EXPECT_TRUE(f.Run("up 0"));
  EXPECT_TRUE(f.desktop->HandleMouseWheelChanged(1.0f));
  EXPECT_EQ(f.log.Events(), Strings());
  EXPECT_EQ(f.desktop->GetFocusControl(), nullptr);
  EXPECT_EQ(f.desktop->PickLogicControl(115, 115), nullptr);
  // Inside it the dialog answers, and the logic query searches it only.
  f.Run("move 650 350");
  EXPECT_TRUE(f.Run("down 0"));
  EXPECT_EQ(f.desktop->GetFocusControl(), dialog);
  f.Run("up 0");
  EXPECT_EQ(f.desktop->PickLogicControl(650, 350), dialog);

  const RefPointer<TestControl> held(dialog);
  f.desktop->UndoModal();
  EXPECT_FALSE(f.desktop->IsHaveDoModal());
  EXPECT_EQ(dialog->GetVisibility(), Visibility::Hidden);
  EXPECT_EQ(dialog->GetVisualParent(), nullptr);
  EXPECT_EQ(f.Run("move 115 115"), true);
  EXPECT_EQ(f.desktop->GetHaveMouseControl(), f.button);
}

TEST(DesktopModal, ClearAllLeavesThemShownAndAttachedAndTheDesktopIsNoModalOfItself) {
  DesktopFixture f;
  EXPECT_FALSE(f.desktop->DoModal(nullptr));
  EXPECT_FALSE(f.desktop->DoModal(f.desktop.Get()));
  // A desktop is never a child: it has no ancestor to draw it inside
  // itself, and another desktop is no modal control of it.
  const RefPointer<TestControl> frame(TestControl::Make("frame"));
  frame->AddChild(f.desktop.Get(), true);
  EXPECT_EQ(f.desktop->GetVisualParent(), nullptr);
  EXPECT_EQ(frame->GetLogicChildrenCount(), 0);
  const RefPointer<Glimmet::Desktop> second(static_cast<Glimmet::Desktop*>(f.ui.CreateControl("Desktop")));
  EXPECT_FALSE(f.desktop->DoModal(second.Get()));
  EXPECT_FALSE(f.desktop->IsHaveDoModal());
  EXPECT_EQ(second->GetVisualParent(), nullptr);

  EXPECT_TRUE(f.desktop->DoModal(f.button));
  EXPECT_TRUE(f.desktop->DoModal(f.other));
  f.desktop->UndoModalControl(f.inner);  // not on the stack: nothing
  EXPECT_TRUE(f.desktop->IsHaveDoModal());
  f.desktop->ClearAllModal();
  EXPECT_FALSE(f.desktop->IsHaveDoModal());
  EXPECT_TRUE(f.button->IsVisible());
  EXPECT_EQ(f.button->GetVisualParent(), f.desktop.Get());
  EXPECT_EQ(f.other->GetVisualParent(), f.desktop.Get());
}

// --- drag and drop ------------------------------------------------------------------------------

struct DragCase {
  const char* what;
  Strings inputs;
  // Desktop events of the log, in order, and the drag-over control after.
  Strings dragEvents;
  const char* dragOver;
};

TEST(DesktopDrag, StartsPastSixUnitsAndDropsOnTheFirstAcceptingControlUpTheTree) {
  const DragCase cases[] = {
      {"five units in both axes start nothing", {"move 420 120", "down 0", "move 425 125", "up 0"}, {}, "-"},
      {"six units start it on the source", {"move 420 120", "down 0", "move 426 120"}, {"DragStart src other des -"},
       "other"},
      {"six units to the left stay inside the square", {"move 420 120", "down 0", "move 414 120"}, {}, "-"},
      {"a drop on the source cancels with the source",
       {"move 420 120", "down 0", "move 430 130", "up 0"},
       {"DragStart src other des -", "DragDropCancel src other des other"},
       "other"},
      {"a child of an accepting window drops on the window",
       {"move 420 120", "down 0", "move 430 130", "move 150 250", "move 215 125", "up 0"},
       {"DragStart src other des -", "DragLeave src other des -", "DragEnter src other des -",
        "DragLeave src other des -", "DragDrop src other des window"},
       "-"},
      {"nothing under the pointer cancels with none",
       {"move 420 120", "down 0", "move 430 130", "move 2000 2000", "up 0"},
       {"DragStart src other des -", "DragLeave src other des -", "DragDropCancel src other des -"},
       "-"},
      {"the right button drags nothing", {"move 420 120", "down 1", "move 600 600", "up 1"}, {}, "-"},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    f.other->SetAllowDrag(true);
    f.window->SetAllowDrop(true);
    f.log.Clear();
    f.RunAll(c.inputs);
    Strings drag;
    for (const std::string& line : f.log.Lines())
      if (line.rfind("Drag", 0) == 0) drag.push_back(line);
    EXPECT_EQ(drag, c.dragEvents);
    EXPECT_EQ(DesktopTest::NameOf(f.desktop->GetDragUIControl()), c.dragOver);
  }
}

TEST(DesktopDrag, NoMouseMoveWhileDraggingButHoverGoesOnAndTheDragOverControlStays) {
  DesktopFixture f;
  f.other->SetAllowDrag(true);
  f.window->SetAllowDrop(true);
  f.RunAll({"move 420 120", "down 0", "move 430 130"});
  EXPECT_TRUE(f.desktop->IsDragging());
  f.log.Clear();
  f.Run("move 150 250");
  const Strings events = f.log.Events();
  EXPECT_FALSE(Contains(events, "MouseMove@other"));
  EXPECT_FALSE(Contains(events, "MouseMove@window"));
  EXPECT_TRUE(Contains(events, "MouseEnter@window"));
  EXPECT_TRUE(Contains(events, "DragEnter"));
  f.Run("up 0");
  EXPECT_FALSE(f.desktop->IsDragging());
  EXPECT_EQ(f.desktop->GetDragUIControl(), f.window);
}

// A script's cancel ends the drag under way, once; with none under way it
// raises nothing, so a game that cancels "whatever may still be dragged"
// (a shop that closes) never replays the last drop's source and target.
TEST(DesktopDrag, CancelDragDropEndsTheDragUnderWayAndDoesNothingWithoutOne) {
  const DragCase cases[] = {
      {"a desktop that never dragged", {}, {}, "-"},
      {"after a drop", {"move 420 120", "down 0", "move 430 130", "move 215 125", "up 0"}, {}, "-"},
      {"after a drop on nothing", {"move 420 120", "down 0", "move 430 130", "move 2000 2000", "up 0"}, {}, "-"},
      {"during a drag", {"move 420 120", "down 0", "move 430 130"}, {"DragDropCancel src other des -"}, "-"},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    f.other->SetAllowDrag(true);
    f.window->SetAllowDrop(true);
    f.RunAll(c.inputs);
    f.log.Clear();
    f.desktop->CancelDragDrop();
    // A second cancel finds the drag over.
    f.desktop->CancelDragDrop();
    Strings drag;
    for (const std::string& line : f.log.Lines())
      if (line.rfind("Drag", 0) == 0) drag.push_back(line);
    EXPECT_EQ(drag, c.dragEvents);
    EXPECT_FALSE(f.desktop->IsDragging());
    // The release after a cancelled drag drops nothing.
    f.log.Clear();
    f.Run("up 0");
    for (const std::string& line : f.log.Lines()) EXPECT_NE(line.rfind("Drag", 0), 0u) << line;
  }
}

TEST(DesktopDrag, TheHotPointStaysOnThePointerWhateverTheStartHandlersDo) {
  DesktopFixture f;
  Glimmet::MouseCursor* cursor = f.ui.GetMouseCursor();
  f.Run("move 200 200");
  Call resize{[cursor](UIEventArgs*) {
    cursor->SetSize(32, 32);
    cursor->SetHotPoint(0.5f, 0.5f);
  }};
  On(f.desktop.Get(), "Desktop::DragStartEvent", resize);
  f.desktop->DoDragDrop(f.button);
  EXPECT_EQ(cursor->GetAbsHotPoint(), Corvane::Vector2(200, 200));
  EXPECT_EQ(cursor->GetTranslate(), Corvane::Vector2(184, 184));
}

// --- tooltips -----------------------------------------------------------------------------------

TEST(DesktopTooltips, HoverOpensAndClosesTheTooltipOfTheControlEntered) {
  DesktopFixture f;
  f.button->SetToolTipText("press me");
  f.desktop->SetIsShowTooltip(true);
  Glimmet::SimpleTooltip* tip = f.desktop->GetSimpleTooltip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(f.desktop->GetDefaultToolTip(), tip);
  tip->SetName("tip");

  f.log.Clear();
  f.Run("move 115 115");
  EXPECT_TRUE(Contains(f.log.Lines(), "ToolTipOpening @button tip tip"));
  EXPECT_EQ(tip->GetVisualParent(), f.desktop.Get());
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->GetTargetControl(), f.button);
  EXPECT_EQ(tip->GetState(), Glimmet::Tooltip::Waiting);
  f.Run("move 150 250");
  EXPECT_TRUE(Contains(f.log.Lines(), "ToolTipClosing @button tip tip"));
  // The window has no text of its own: the simple tooltip opens hidden.
  EXPECT_TRUE(Contains(f.log.Lines(), "ToolTipOpening @window tip tip"));
  EXPECT_FALSE(tip->IsVisible());

  // A tooltip named by UID; a UID that names nothing shows nothing.
  const RefPointer<TestControl> note(TestControl::Make("note"));
  note->SetUID("note");
  f.other->SetToolTip("note");
  f.inner->SetToolTip("missing");
  f.log.Clear();
  f.RunAll({"move 420 120", "move 215 125"});
  EXPECT_TRUE(Contains(f.log.Lines(), "ToolTipOpening @other tip note"));
  EXPECT_TRUE(Contains(f.log.Lines(), "ToolTipClosing @other tip note"));
  EXPECT_FALSE(note->IsVisible());
  for (const std::string& line : f.log.Lines()) EXPECT_EQ(line.find("@inner tip"), std::string::npos) << line;

  f.desktop->SetIsShowTooltip(false);
  f.log.Clear();
  f.RunAll({"move 115 115", "move 420 120"});
  for (const std::string& line : f.log.Lines()) EXPECT_EQ(line.find("ToolTip"), std::string::npos) << line;
}

// With nothing else under the pointer the desktop shows its own tooltip
// (the default one, or the one its ToolTip names), whose target is then
// the desktop: the tooltip, a child of the desktop, must not keep it alive.
// Nor may a tooltip a script gave the desktop as its target. Each desktop
// goes with its last holder, its tooltip with it.
TEST(DesktopTooltips, ATooltipShownForItsOwnDesktopKeepsNeitherAlive) {
  enum How { Default, ByUid, TargetSet };
  const struct {
    const char* what;
    const char* type;
    How how;
  } cases[] = {
      {"a NormalTooltip as the default", "NormalTooltip", Default},
      {"a Tooltip as the default", "Tooltip", Default},
      {"a Tooltip the desktop's ToolTip names", "Tooltip", ByUid},
      {"a child given the desktop as its target", "NormalTooltip", TargetSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    RefPointer<Glimmet::Tooltip> tip(dynamic_cast<Glimmet::Tooltip*>(f.ui.CreateControl(c.type)));
    ASSERT_NE(tip, nullptr);
    tip->SetHoverTime(0.01f);
    f.desktop->SetIsShowTooltip(true);
    if (c.how == Default) f.desktop->SetDefaultToolTip(tip.Get());
    if (c.how == ByUid) {
      tip->SetUID("own.tip");
      f.desktop->SetToolTip("own.tip");
    }
    if (c.how == TargetSet) {
      f.desktop->AddChild(tip.Get(), true);
      tip->SetTargetControl(f.desktop.Get());
    } else {
      // The button, then the bare desktop, where the tooltip opens again.
      f.RunAll({"move 115 115", "move 600 600"});
      ASSERT_EQ(f.desktop->GetTooltipOwner(), f.desktop.Get());
    }
    ASSERT_EQ(tip->GetTargetControl(), f.desktop.Get());
    f.desktop->Update(0.1f);
    const Glimmet::WatchedPointer<Desktop> desktop(f.desktop.Get());
    const Glimmet::WatchedPointer<UIControl> tooltip(tip.Get());
    tip.Reset();
    f.desktop.Reset();
    EXPECT_EQ(desktop.Get(), nullptr);
    EXPECT_EQ(tooltip.Get(), nullptr);
  }
}

// The tooltip watches its target without holding it: a target that goes
// reads as none, and showing without one does nothing.
TEST(DesktopTooltips, ATooltipsTargetGoesWithItsLastHolder) {
  DesktopFixture f;
  const RefPointer<Glimmet::Tooltip> tip(dynamic_cast<Glimmet::Tooltip*>(f.ui.CreateControl("Tooltip")));
  RefPointer<TestControl> target(TestControl::Make("target"));
  tip->SetTargetControl(target.Get());
  ASSERT_EQ(tip->GetTargetControl(), target.Get());
  target.Reset();
  EXPECT_EQ(tip->GetTargetControl(), nullptr);
  tip->Show(true);
  EXPECT_FALSE(tip->IsVisible());
}

// A desktop counts its tooltips and the controls it tracks (focus, drag,
// modal): one that holds the desktop would keep the two alive for ever.
// The desktop is refused as a child anywhere, so that none of them holds
// it so, and none that holds it otherwise (another desktop focused on it)
// is taken; with the last outside count gone, everything is freed.
TEST(DesktopTooltips, ADesktopHoldsNoControlThatHoldsIt) {
  Glimmet::UISystem ui;
  const struct {
    const char* what;
    std::function<bool(Desktop&, UIControl& other)> loop;  // true: the loop was refused
  } cases[] = {
      {"the desktop into its simple tooltip",
       [](Desktop& d, UIControl&) {
         d.GetDefaultToolTip()->AddChild(&d, true);
         return d.GetVisualParent() == nullptr;
       }},
      {"the desktop into its default tooltip's rows",
       [](Desktop& d, UIControl& other) {
         d.SetDefaultToolTip(&other);
         other.AddChild(&d, true);
         return d.GetVisualParent() == nullptr;
       }},
      {"a tooltip holding the desktop as its default",
       [](Desktop& d, UIControl& other) {
         other.AddChild(&d, true);
         d.SetDefaultToolTip(&other);
         return d.GetVisualParent() == nullptr;
       }},
      {"an ancestor as the focus",
       [](Desktop& d, UIControl& other) {
         other.AddChild(&d, true);
         d.SetFocusControl(&other);
         d.SetKeyFocusControl(&other);
         return d.GetVisualParent() == nullptr;
       }},
      {"an ancestor dragged",
       [](Desktop& d, UIControl& other) {
         other.AddChild(&d, true);
         d.DoDragDrop(&other);
         return d.GetVisualParent() == nullptr;
       }},
      {"two desktops focused on each other",
       [](Desktop& d, UIControl&) {
         const RefPointer<Desktop> second(
             dynamic_cast<Desktop*>(Glimmet::UIControlManager::Instance()->CreateControl("Desktop")));
         d.SetFocusControl(second.Get());
         second->SetFocusControl(&d);
         return d.GetFocusControl() == second.Get() && !second->GetFocusControl();
       }},
      {"a modal desktop focused on this one",
       [](Desktop& d, UIControl&) {
         const RefPointer<Desktop> second(
             dynamic_cast<Desktop*>(Glimmet::UIControlManager::Instance()->CreateControl("Desktop")));
         second->SetFocusControl(&d);
         return !d.DoModal(second.Get()) && !d.IsHaveDoModal();
       }},
      {"the desktop below the focus it let go of",
       [](Desktop& d, UIControl& other) {
         d.AddChild(&other, true);
         d.SetFocusControl(&other);
         d.RemoveChild(&other);
         other.AddChild(&d, true);
         return d.GetVisualParent() == nullptr;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t before = Glimmet::Visual::GetTotalCount();
    {
      const RefPointer<Desktop> desktop(dynamic_cast<Desktop*>(ui.CreateControl("Desktop")));
      const RefPointer<UIControl> other(ui.CreateControl("NormalTooltip"));
      ASSERT_NE(desktop, nullptr);
      EXPECT_TRUE(c.loop(*desktop, *other));
    }
    EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before);
  }
}

// --- the InnerControl element -------------------------------------------------------------------

TEST(DesktopInnerControl, ConfiguresTheSimpleTooltipAndSavesItThereOnly) {
  DesktopFixture f;
  TiXmlDocument doc;
  doc.Parse(R"(<Desktop Name="screen"><InnerControl><!-- the tip --><SimpleTooltip Name="tip" Opacity="0.5"/>
               </InnerControl></Desktop>)");
  f.desktop->LoadXML(doc.RootElement());
  Glimmet::SimpleTooltip* tip = f.desktop->GetSimpleTooltip();
  EXPECT_EQ(tip->GetName(), "tip");
  EXPECT_EQ(tip->GetOpacity(), 0.5f);
  EXPECT_FALSE(tip->IsVisible());

  f.button->SetToolTipText("x");
  f.desktop->SetIsShowTooltip(true);
  f.Run("move 115 115");
  ASSERT_EQ(tip->GetVisualParent(), f.desktop.Get());
  TiXmlDocument out;
  f.desktop->SaveXML(&out, true);
  const TiXmlElement* saved = out.RootElement();
  const TiXmlElement* inner = saved->FirstChildElement("InnerControl");
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->FirstChildElement("SimpleTooltip"), nullptr);
  EXPECT_STREQ(inner->FirstChildElement("SimpleTooltip")->Attribute("Name"), "tip");
  EXPECT_EQ(saved->FirstChildElement("SimpleTooltip"), nullptr);
  EXPECT_EQ(tip->GetVisualParent(), nullptr);
}

TEST(DesktopInnerControl, AnythingButSimpleTooltipElementsFails) {
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {"<InnerControl>text</InnerControl>", "an InnerControl child Desktop does not know: 'text'"},
      {"<InnerControl><Label/></InnerControl>", "an InnerControl child Desktop does not know: 'Label'"},
      {"<InnerControl><simpletooltip/></InnerControl>",
       "an InnerControl child Desktop does not know: 'simpletooltip' (did you mean 'SimpleTooltip'?)"},
      {"<InnerControl><SimpleTooltip/><!-- fine --></InnerControl>", ""},
  };
  DesktopFixture f;
  for (const auto& c : cases) {
    TiXmlDocument doc;
    doc.Parse(c.xml);
    EXPECT_EQ(Thrown([&] { f.desktop->LoadInnerControlsXML(doc.RootElement()); }), c.error) << c.xml;
  }
}

// --- focus setters, keyboard focus, bad buttons -------------------------------------------------

TEST(DesktopFocus, SettersRaiseAlongTheChainsTheyShouldAndReadOnlyTextBoxesTakeNoKeys) {
  DesktopFixture f;
  f.desktop->SetFocusControl(f.panel);
  f.log.Clear();
  // Into a descendant: no LostFocus, and GotFocus only where it is new.
  f.desktop->SetFocusControl(f.inner);
  EXPECT_EQ(f.log.Events(), Strings({"GotFocus@inner", "LostKeyboardFocus@panel", "GotKeyboardFocus@inner"}));
  f.log.Clear();
  f.desktop->SetFocusControl(nullptr);
  EXPECT_EQ(f.log.Events(), Strings());
  EXPECT_EQ(f.desktop->GetKeyFocusControl(), f.inner);

  // Only Focusable controls take keys while the user interface says so.
  f.ui.SetFocusable(false);
  f.desktop->SetKeyFocusControl(nullptr);
  f.RunAll({"move 115 115", "down 0", "up 0"});
  EXPECT_EQ(f.desktop->GetKeyFocusControl(), nullptr);
  f.other->SetFocusable(true);
  f.RunAll({"move 420 120", "down 0", "up 0"});
  EXPECT_EQ(f.desktop->GetKeyFocusControl(), f.other);

  auto* box = static_cast<Glimmet::TextBox*>(f.ui.CreateControl("TextBox"));
  f.window->AddChild(box, true);
  box->SetCanEdit(false);
  f.desktop->SetKeyFocusControl(box);
  EXPECT_EQ(f.desktop->GetKeyFocusControl(), f.other);
  box->SetCanEdit(true);
  f.desktop->SetKeyFocusControl(box);
  EXPECT_EQ(f.desktop->GetKeyFocusControl(), box);
}

// A control that holds the keys and leaves the desktop (its window
// closed) gives them up at the next key or frame, told by its lost event:
// the keys reach the desktop's own handlers again, not the closed window.
// Taken off and put back in between, it keeps them.
TEST(DesktopFocus, TheKeysOfAControlThatLeftTheDesktopComeBackToIt) {
  DesktopFixture f;
  const RefPointer<TestControl> window(f.window);
  const auto has = [](const Strings& events, const std::string& event) {
    return std::find(events.begin(), events.end(), event) != events.end();
  };
  // The desktop's own handler of the key (a hero's movement keys).
  struct Counter {
    int keys = 0;
    void OnEvent(UIEventArgs*) { ++keys; }
  } desktopKeys;
  f.desktop->SubscribeEvent(UIControl::KeyDownEvent, {Glimmet::UIEventHandler(&desktopKeys, &Counter::OnEvent)});
  const struct {
    const char* what;
    std::function<void()> between;
    bool kept;
  } cases[] = {
      {"the window closed", [&] { f.desktop->RemoveChild(window.Get()); }, false},
      {"the window closed and shown again",
       [&] {
         f.desktop->RemoveChild(window.Get());
         f.desktop->AddChild(window.Get(), true);
       },
       true},
      {"the window closed, then a frame",
       [&] {
         f.desktop->RemoveChild(window.Get());
         f.desktop->RenderClipped(1.0f, nullptr);
         EXPECT_TRUE(has(f.log.Events(), "LostKeyboardFocus@inner"));
         EXPECT_EQ(f.desktop->GetKeyFocusControl(), nullptr);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (window->GetVisualParent() != f.desktop.Get()) f.desktop->AddChild(window.Get(), true);
    f.desktop->SetKeyFocusControl(f.inner);
    ASSERT_EQ(f.desktop->GetKeyFocusControl(), f.inner);
    f.log.Clear();
    c.between();
    desktopKeys.keys = 0;
    f.Run("keydown 30 65");
    const Strings events = f.log.Events();
    EXPECT_EQ(has(events, "LostKeyboardFocus@inner"), !c.kept);
    EXPECT_EQ(has(events, "KeyDown@inner"), c.kept);
    EXPECT_EQ(desktopKeys.keys, 1);
    EXPECT_EQ(f.desktop->GetKeyFocusControl(), c.kept ? f.inner : nullptr);
  }
}

// However a control lost the keys, a click into it gives them back and
// the next key reaches it; one that kept the pointer focus hears no
// LostFocus or GotFocus for it. One moved to another desktop that gives it
// the keys hears no lost-keys event from the first desktop's next frame; one
// that no desktop gives the keys hears one.
TEST(DesktopFocus, AClickIntoAControlGivesItTheKeysHoweverItLostThem) {
  const struct {
    const char* what;
    std::function<void(DesktopFixture& f, Desktop& second)> lose;
    bool toSecond;  // the control then lies under the second desktop
    int lostEvents;
  } cases[] = {
      {"a script moves the keys", [](DesktopFixture& f, Desktop&) { f.desktop->SetKeyFocusControl(f.other); }, false, 1},
      {"a script clears the keys", [](DesktopFixture& f, Desktop&) { f.desktop->SetKeyFocusControl(nullptr); }, false, 1},
      {"its window closes around a key and opens again",
       [](DesktopFixture& f, Desktop&) {
         const RefPointer<TestControl> window(f.window);
         f.desktop->RemoveChild(window.Get());
         f.Run("keydown 30 65");
         f.desktop->AddChild(window.Get(), true);
       },
       false, 1},
      {"it moves to a desktop that gives it the keys",
       [](DesktopFixture& f, Desktop& second) {
         second.AddChild(f.window, true);
         second.SetKeyFocusControl(f.inner);
       },
       true, 0},
      {"it moves to a desktop that gives it the keys, and the first gives its keys to another",
       [](DesktopFixture& f, Desktop& second) {
         second.AddChild(f.window, true);
         second.SetKeyFocusControl(f.inner);
         f.desktop->SetKeyFocusControl(f.other);
       },
       true, 0},
      {"it moves to a desktop that does not give it the keys",
       [](DesktopFixture& f, Desktop& second) { second.AddChild(f.window, true); }, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    const RefPointer<Desktop> second(static_cast<Desktop*>(f.ui.CreateControl("Desktop")));
    second->SetName("second");
    f.RunAll({"move 215 125", "down 0", "up 0"});
    ASSERT_EQ(f.desktop->GetKeyFocusControl(), f.inner);
    f.log.Clear();
    c.lose(f, *second);
    f.desktop->RenderClipped(1.0f, nullptr);
    const Strings lost = f.log.Events();
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "LostKeyboardFocus@inner"), c.lostEvents);
    f.log.Clear();
    Desktop& under = c.toSecond ? *second : *f.desktop;
    under.Update(0.0f);
    under.HandleMouseMove(215, 125);
    under.HandleMouseDown(Mouse::LeftButton);
    under.HandleMouseUp(Mouse::LeftButton);
    under.HandleKeyChar('x');
    EXPECT_EQ(under.GetKeyFocusControl(), f.inner);
    const Strings events = f.log.Events();
    EXPECT_TRUE(Contains(events, "KeyChar@inner"));
    EXPECT_FALSE(Contains(events, "LostKeyboardFocus@inner"));
    // The pointer focus is new only on the second desktop.
    EXPECT_EQ(Contains(events, "GotFocus@inner"), c.toSecond);
    EXPECT_FALSE(Contains(events, "LostFocus@inner"));
  }
}

// Handlers that move the keys (or the pointer focus) while a move of them
// runs, by a script's setter and by a press on "other" (B): a lost handler
// on "button" (A) that sends them to "panel" (C), back to A, or to none; a
// got handler on B that passes them on to C. What a handler decides
// stands: A hears one lost event, the holder is the last control to have
// heard a got event and has heard no lost one since, and a control that
// does not hold them heard no got event after its last lost one. Keys
// typed then land in the holder.
TEST(DesktopFocus, AHandlerThatMovesTheKeysOrTheFocusWhileTheyMoveHasItsWay) {
  enum class Moved { Keys, Focus };
  const struct {
    const char* what;
    Moved moved;
    bool byPress;
    const char* lostSendsTo;  // A's lost handler: "panel", "button", "" for none; null for no handler
    bool gotPassesOn;         // B's got handler sends them to C
    const char* holder;       // "-" for none
  } cases[] = {
      {"keys, script, lost to C", Moved::Keys, false, "panel", false, "panel"},
      {"keys, script, lost back", Moved::Keys, false, "button", false, "button"},
      {"keys, script, lost to none", Moved::Keys, false, "", false, "-"},
      {"keys, press, lost to C", Moved::Keys, true, "panel", false, "panel"},
      {"keys, press, lost back", Moved::Keys, true, "button", false, "button"},
      {"keys, press, lost to none", Moved::Keys, true, "", false, "-"},
      {"keys, script, got passes on", Moved::Keys, false, nullptr, true, "panel"},
      {"keys, press, got passes on", Moved::Keys, true, nullptr, true, "panel"},
      {"keys, script, no handler", Moved::Keys, false, nullptr, false, "other"},
      {"keys, press, no handler", Moved::Keys, true, nullptr, false, "other"},
      {"focus, script, lost to C", Moved::Focus, false, "panel", false, "panel"},
      {"focus, script, lost back", Moved::Focus, false, "button", false, "button"},
      {"focus, script, lost to none", Moved::Focus, false, "", false, "-"},
      {"focus, press, lost to C", Moved::Focus, true, "panel", false, "panel"},
      {"focus, press, lost back", Moved::Focus, true, "button", false, "button"},
      {"focus, press, lost to none", Moved::Focus, true, "", false, "-"},
      {"focus, script, got passes on", Moved::Focus, false, nullptr, true, "panel"},
      {"focus, press, got passes on", Moved::Focus, true, nullptr, true, "panel"},
      {"focus, press, no handler", Moved::Focus, true, nullptr, false, "other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    const bool keys = c.moved == Moved::Keys;
    const std::string lostEvent = keys ? "UIControl::LostKeyboardFocusEvent" : "UIControl::LostFocusEvent";
    const std::string gotEvent = keys ? "UIControl::GotKeyboardFocusEvent" : "UIControl::GotFocusEvent";
    const auto move = [&](UIControl* to) {
      if (keys) f.desktop->SetKeyFocusControl(to);
      else f.desktop->SetFocusControl(to);
    };
    f.desktop->SetFocusControl(f.button);
    ASSERT_EQ(f.desktop->GetKeyFocusControl(), f.button);
    // Each control's own events as they begin, before any handler of them
    // moves anything: the recorders are subscribed first.
    Strings heard;
    std::vector<std::unique_ptr<Call>> calls;
    for (UIControl* control : {static_cast<UIControl*>(f.button), static_cast<UIControl*>(f.other),
                               static_cast<UIControl*>(f.panel)}) {
      for (const bool got : {true, false}) {
        const std::string entry = std::string(got ? "Got@" : "Lost@") + control->GetName();
        calls.push_back(std::make_unique<Call>(Call{[&heard, entry](UIEventArgs*) { heard.push_back(entry); }}));
        On(control, (got ? gotEvent : lostEvent).c_str(), *calls.back());
      }
    }
    Call lost{[&](UIEventArgs*) {
      UIControl* to = *c.lostSendsTo ? f.Find(c.lostSendsTo) : nullptr;
      move(to);
    }};
    if (c.lostSendsTo) On(f.button, lostEvent.c_str(), lost);
    Call got{[&](UIEventArgs*) { move(f.panel); }};
    if (c.gotPassesOn) On(f.other, gotEvent.c_str(), got);

    if (c.byPress) f.RunAll({"move 420 120", "down 0", "up 0"});
    else move(f.other);

    UIControl* holder = keys ? f.desktop->GetKeyFocusControl() : f.desktop->GetFocusControl();
    EXPECT_EQ(DesktopTest::NameOf(holder), c.holder);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Lost@button"), 1) << testing::PrintToString(heard);
    for (const char* name : {"button", "other", "panel"}) {
      const auto last = std::find_if(heard.rbegin(), heard.rend(), [name](const std::string& e) {
        return e == std::string("Got@") + name || e == std::string("Lost@") + name;
      });
      const bool holds = std::string(c.holder) == name;
      if (holds) {
        EXPECT_TRUE(last != heard.rend() && *last == std::string("Got@") + name) << name << testing::PrintToString(heard);
        // No control heard a got event after the holder's.
        EXPECT_TRUE(std::none_of(heard.rbegin(), last, [](const std::string& e) { return e.rfind("Got@", 0) == 0; }))
            << testing::PrintToString(heard);
      } else {
        EXPECT_FALSE(last != heard.rend() && *last == std::string("Got@") + name) << name << testing::PrintToString(heard);
      }
    }
    if (keys) {
      f.log.Clear();
      f.Run("char 120");
      EXPECT_EQ(Contains(f.log.Events(), std::string("KeyChar@") + c.holder), holder != nullptr);
    }
  }
}

// Handlers that move the keys (or the pointer focus) on and on while they
// move, nested, by a script's setter and by a press on "other" (B). A is
// "inner", in "panel" in "window"; C is "button", beside the panel; D a
// control of the desktop's own. Each handler acts once. However they nest,
// every control's events pair up: no lost event without a got event before
// it, none twice, and the last one a control heard is a got event exactly
// when it holds them (for the pointer focus: holds them or lies on the
// holder's route); only the key holder reads KeyboardFocused, and typing
// reaches it.
TEST(DesktopFocus, FocusEventsPairUpHoweverHandlersPassTheFocusOnDuringALostEvent) {
  enum class Moved { Keys, Focus };
  struct Hop {
    const char* on;  // the control whose event moves them
    bool got;        // on its got event, or its lost event
    const char* to;  // "" for none
  };
  const struct {
    const char* what;
    std::vector<Hop> hops;
    const char* holder;  // "-" for none
  } cases[] = {
      {"no handler", {}, "other"},
      {"A's lost takes them back, A's got passes them on", {{"inner", false, "inner"}, {"inner", true, "button"}},
       "button"},
      {"a bounce: A's lost to C, C's got back to A, A's got on to D",
       {{"inner", false, "button"}, {"button", true, "inner"}, {"inner", true, "far"}},
       "far"},
      {"a chain of three got handlers", {{"inner", false, "button"}, {"button", true, "far"}, {"far", true, "panel"}},
       "panel"},
      {"C's lost, on the way on to D, sends them back to A",
       {{"inner", false, "button"}, {"button", true, "far"}, {"button", false, "inner"}},
       "inner"},
      {"A's lost to C beside the panel", {{"inner", false, "button"}}, "button"},
      {"A's lost to D outside the window", {{"inner", false, "far"}}, "far"},
      {"A's lost to none", {{"inner", false, ""}}, "-"},
  };
  for (const Moved moved : {Moved::Keys, Moved::Focus}) {
    for (const bool byPress : {false, true}) {
      for (const auto& c : cases) {
        const bool keys = moved == Moved::Keys;
        SCOPED_TRACE(std::string(keys ? "keys, " : "focus, ") + (byPress ? "press, " : "script, ") + c.what);
        DesktopFixture f;
        const RefPointer<TestControl> far(TestControl::Make("far", 100.0f, 100.0f));
        far->SetMargin(Corvane::Rect(600.0f, 100.0f, 0.0f, 0.0f));
        f.desktop->AddChild(far.Get(), true);
        f.desktop->Update(0.0f);
        const std::vector<UIControl*> controls = {f.desktop.Get(), f.window, f.button, f.panel,
                                                  f.inner,         f.other,  far.Get()};
        const std::string lostEvent = keys ? "UIControl::LostKeyboardFocusEvent" : "UIControl::LostFocusEvent";
        const std::string gotEvent = keys ? "UIControl::GotKeyboardFocusEvent" : "UIControl::GotFocusEvent";
        const auto move = [&](UIControl* to) {
          if (keys) f.desktop->SetKeyFocusControl(to);
          else f.desktop->SetFocusControl(to);
        };
        // Each control's own events as they begin, from the first focus
        // on: the recorders are subscribed before any handler.
        std::vector<Strings> heard(controls.size());
        std::vector<std::unique_ptr<Call>> calls;
        for (size_t i = 0; i < controls.size(); ++i) {
          for (const bool got : {true, false}) {
            Strings& events = heard[i];
            calls.push_back(
                std::make_unique<Call>(Call{[&events, got](UIEventArgs*) { events.push_back(got ? "Got" : "Lost"); }}));
            On(controls[i], (got ? gotEvent : lostEvent).c_str(), *calls.back());
          }
        }
        move(f.inner);
        ASSERT_EQ(keys ? f.desktop->GetKeyFocusControl() : f.desktop->GetFocusControl(), f.inner);
        std::vector<bool> done(c.hops.size(), false);
        for (size_t i = 0; i < c.hops.size(); ++i) {
          const Hop& hop = c.hops[i];
          calls.push_back(std::make_unique<Call>(Call{[&, i, hop](UIEventArgs*) {
            if (done[i]) return;
            done[i] = true;
            move(*hop.to ? f.Find(hop.to) : nullptr);
          }}));
          On(f.Find(hop.on), (hop.got ? gotEvent : lostEvent).c_str(), *calls.back());
        }

        if (byPress) f.RunAll({"move 420 120", "down 0", "up 0"});
        else move(f.other);

        UIControl* holder = keys ? f.desktop->GetKeyFocusControl() : f.desktop->GetFocusControl();
        EXPECT_EQ(DesktopTest::NameOf(holder), c.holder);
        for (size_t i = 0; i < controls.size(); ++i) {
          UIControl* control = controls[i];
          const std::string name = control->GetName();
          const Strings& events = heard[i];
          bool has = false;
          for (const std::string& event : events) {
            EXPECT_TRUE(event == "Got" || has) << name << " heard Lost with nothing to lose "
                                               << testing::PrintToString(events);
            has = event == "Got";
          }
          const bool onRoute = control == holder || (!keys && holder && control->IsVisualChildRecursive(holder));
          EXPECT_EQ(has, onRoute) << name << testing::PrintToString(events);
          EXPECT_EQ(control->IsKeyboardFocused(), control == f.desktop->GetKeyFocusControl()) << name;
        }
        f.log.Clear();
        f.Run("char 120");
        if (UIControl* typedTo = f.desktop->GetKeyFocusControl()) {
          EXPECT_TRUE(Contains(f.log.Events(), "KeyChar@" + typedTo->GetName()));
        }
      }
    }
  }
}

// A handler of a press that moves the pressed control to another desktop,
// takes it off the desktop or destroys it: the keys stay where they were,
// with no event, and the next key reaches their holder.
TEST(DesktopFocus, APressGivesNoKeysToAControlItsHandlersTookAway) {
  const char* const modes[] = {"moved", "removed", "destroyed"};
  for (const char* mode : modes) {
    SCOPED_TRACE(mode);
    DesktopFixture f;
    const RefPointer<Desktop> second(static_cast<Desktop*>(f.ui.CreateControl("Desktop")));
    const RefPointer<TestControl> other(f.other);
    f.desktop->SetKeyFocusControl(f.button);
    Call away{[&](UIEventArgs*) {
      if (std::string(mode) == "moved") second->AddChild(other.Get(), true);
      else if (std::string(mode) == "removed") f.desktop->RemoveChild(other.Get());
      else f.ui.DestroyControl(other.Get());
    }};
    On(other.Get(), "UIControl::PreviewGotKeyboardFocusEvent", away);
    f.log.Clear();
    f.RunAll({"move 420 120", "down 0", "up 0", "char 120"});
    EXPECT_EQ(f.desktop->GetKeyFocusControl(), f.button);
    EXPECT_FALSE(Contains(f.log.Events(), "GotKeyboardFocus@other"));
    EXPECT_FALSE(Contains(f.log.Events(), "LostKeyboardFocus@button"));
    EXPECT_TRUE(Contains(f.log.Events(), "KeyChar@button"));
  }
}

TEST(DesktopButtons, AButtonOutsideTheFiveThrowsBeforeAnyChange) {
  DesktopFixture f;
  f.Run("move 115 115");
  for (int bad : {-1, 5, 6, 100}) {
    EXPECT_EQ(Thrown([&] { f.desktop->HandleMouseUp(Mouse::MouseButton(bad)); }), "an unknown system key");
    EXPECT_EQ(Thrown([&] { f.desktop->HandleMouseDown(Mouse::MouseButton(bad)); }), "an unknown system key");
  }
  EXPECT_EQ(f.desktop->GetFocusControl(), nullptr);
  EXPECT_EQ(f.desktop->GetCaptureControl(), nullptr);
  EXPECT_EQ(f.desktop->GetSystemKeys(), 0u);
  // A press on nothing returns before looking at the button.
  f.Run("move 600 600");
  EXPECT_NO_THROW(f.desktop->HandleMouseDown(Mouse::MouseButton(9)));
}

TEST(DesktopKeys, EachModifierKeyKeepsToItsOwnBitAndLeavesTheSwitchesAlone) {
  DesktopFixture f;
  f.desktop->SetIsShowTooltip(true);
  using D = Glimmet::Desktop;
  // Each row a key going down or up, then the pair bits held, the down bits
  // of the flag word and whether the two switches are still as set.
  const struct {
    bool down;
    uint32_t scanCode;
    uint32_t keys;
    uint64_t flags;
  } steps[] = {
      {true, 42, D::Shift, D::FLAG_LEFT_SHIFT},
      {true, 54, D::Shift, D::FLAG_LEFT_SHIFT | D::FLAG_RIGHT_SHIFT},
      {false, 42, D::Shift, D::FLAG_RIGHT_SHIFT},
      {true, 29, D::Shift | D::Control, D::FLAG_RIGHT_SHIFT | D::FLAG_LEFT_CONTROL},
      {true, 157, D::Shift | D::Control, D::FLAG_RIGHT_SHIFT | D::FLAG_LEFT_CONTROL | D::FLAG_RIGHT_CONTROL},
      {true, 56, D::Shift | D::Control | D::Alt,
       D::FLAG_RIGHT_SHIFT | D::FLAG_LEFT_CONTROL | D::FLAG_RIGHT_CONTROL | D::FLAG_LEFT_ALT},
      {true, 184, D::Shift | D::Control | D::Alt, D::kModifierFlags & ~uint64_t(D::FLAG_LEFT_SHIFT)},
      {false, 54, D::Control | D::Alt, D::kModifierFlags & ~uint64_t(D::FLAG_LEFT_SHIFT | D::FLAG_RIGHT_SHIFT)},
      {false, 29, D::Control | D::Alt, D::FLAG_RIGHT_CONTROL | D::FLAG_LEFT_ALT | D::FLAG_RIGHT_ALT},
      {false, 157, D::Alt, D::FLAG_LEFT_ALT | D::FLAG_RIGHT_ALT},
      {false, 184, D::Alt, D::FLAG_LEFT_ALT},
      {false, 56, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.down ? "down " : "up ") + std::to_string(s.scanCode));
    if (s.down) f.desktop->HandleKeyDown(s.scanCode, 0);
    else f.desktop->HandleKeyUp(s.scanCode, 0);
    EXPECT_EQ(f.desktop->GetSystemKeys(), s.keys);
    EXPECT_EQ(f.desktop->GetFlags() & D::kModifierFlags, s.flags);
    EXPECT_TRUE(f.desktop->GetIsClickBringToFront());
    EXPECT_TRUE(f.desktop->GetIsShowTooltip());
  }
  // And the switches leave the keys alone.
  f.desktop->HandleKeyDown(42, 0);
  f.desktop->SetIsClickBringToFront(false);
  f.desktop->SetIsShowTooltip(false);
  EXPECT_EQ(f.desktop->GetFlags() & D::kModifierFlags, uint64_t(D::FLAG_LEFT_SHIFT));
  EXPECT_EQ(f.desktop->GetSystemKeys(), uint32_t(D::Shift));
}

// --- handlers that change the world mid-route ---------------------------------------------------

TEST(DesktopReentry, HandlersMayDestroyTheRouteFeedTheDesktopOrDropIt) {
  DesktopFixture f;
  const int live = Glimmet::Visual::GetTotalCount();
  // The window (and the button in it) goes while its press is routed.
  Call destroy{[&f](UIEventArgs*) { f.desktop->RemoveChild(f.window); }};
  On(f.button, "UIControl::MouseDownEvent", destroy);
  f.RunAll({"move 115 115", "down 0", "up 0", "move 116 116"});
  EXPECT_TRUE(Contains(f.log.Events(), "MouseDown@desktop"));
  // The window, the panel and the inner control are gone; the button, which
  // the desktop's state still names, lives until the desktop lets go.
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 3);
  EXPECT_EQ(f.desktop->GetFocusControl()->GetName(), "button");
  f.desktop->ReleaseControlReferences();
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 4);

  // A handler that feeds the desktop a press of its own, and one that
  // clears its own handler list. The right press goes to the control the
  // left one holds, wherever the pointer is: its handler hears it once more.
  int nested = 0;
  Call reenter{[&](UIEventArgs*) {
    if (nested++ == 0) {
      f.desktop->HandleMouseMove(600, 600);
      f.desktop->HandleMouseDown(Mouse::RightButton);
      f.desktop->HandleMouseUp(Mouse::RightButton);
    }
  }};
  On(f.other, "UIControl::MouseDownEvent", reenter);
  Call clear{[&f](UIEventArgs*) { f.other->RemoveAllEventHandler(); }};
  On(f.other, "UIControl::PreviewMouseUpEvent", clear);
  f.RunAll({"move 420 120", "down 0", "up 0"});
  EXPECT_EQ(nested, 2);

  // The last holder of the desktop lets go in a handler: the press ends.
  Glimmet::Desktop* desktop = f.desktop.Get();
  Call drop{[&f](UIEventArgs*) { f.desktop.Reset(); }};
  On(desktop, "UIControl::MouseDownEvent", drop);
  desktop->HandleMouseMove(600, 600);
  const int before = Glimmet::Visual::GetTotalCount();
  TestControl* late = TestControl::Make("late", 10, 10);
  late->SetMargin(Corvane::Rect(700, 700, 0, 0));
  desktop->AddChild(late, true);
  desktop->Update(0.0f);
  desktop->HandleMouseMove(705, 705);
  EXPECT_TRUE(desktop->HandleMouseDown(Mouse::LeftButton));
  EXPECT_LT(Glimmet::Visual::GetTotalCount(), before);
}

// The drag's source and the click's control stay alive until the drag and
// the click are over, though a handler takes them out of the tree at once;
// the drag of a source taken out is cancelled, not dropped.
TEST(DesktopReentry, ADragAndAClickKeepTheirControlsWhileTheyLast) {
  DesktopFixture f;
  f.other->SetAllowDrag(true);
  f.window->SetAllowDrop(true);
  const int live = Glimmet::Visual::GetTotalCount();
  Call detach{[&f](UIEventArgs*) { f.desktop->RemoveChild(f.other); }};
  On(f.desktop.Get(), "Desktop::DragStartEvent", detach);
  f.RunAll({"move 420 120", "down 0"});
  f.log.Clear();
  f.RunAll({"move 430 130", "move 215 125", "up 0"});
  EXPECT_EQ(f.other->GetVisualParent(), nullptr);
  EXPECT_TRUE(Contains(f.log.Lines(), "DragStart src other des -")) << f.log.Text();
  EXPECT_TRUE(Contains(f.log.Lines(), "DragDropCancel src other des -")) << f.log.Text();
  EXPECT_FALSE(Contains(f.log.Events(), "DragDrop"));
  f.desktop->ReleaseControlReferences();
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 1);

  // A press whose control leaves while it is held: the release finds the
  // control it began on, alive, and clicks nothing else.
  Call remove{[&f](UIEventArgs*) { f.window->RemoveChild(f.button); }};
  On(f.button, "UIControl::MouseDownEvent", remove);
  f.log.Clear();
  f.RunAll({"move 115 115", "down 0", "up 0"});
  EXPECT_FALSE(Contains(f.log.Events(), "MouseClick@button"));
  EXPECT_TRUE(Contains(f.log.Events(), "LostMouseCapture@button"));
  f.desktop->ReleaseControlReferences();
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), live - 2);
}

}  // namespace
