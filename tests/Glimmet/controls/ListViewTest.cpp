// The paged view on a 1024 x 768 desktop, at (100, 100), 300 x 100 (a
// third of its width is a round 100 pixels), pages p0, p1, ... made of
// plain panels, ScrollPageTime 0.5: turns frame by frame against a table
// of traces, drags through the desktop's input, the page change one frame
// later, the indicator row, removals mid-turn, steps that could not end,
// layout files, and handlers that drop pages or the view.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetListView.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::CheckBox;
using Glimmet::ListView;
using Glimmet::Mouse;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIListViewPageChangeEventArgs;

struct Changes {
  std::vector<std::string> log;
  std::function<void()> then;
  void OnChange(UIEventArgs* args) {
    auto* change = static_cast<UIListViewPageChangeEventArgs*>(args);
    log.push_back(std::to_string(change->m_pOldPage) + "->" + std::to_string(change->m_pNewPage));
    if (then) then();
  }
};

class Pages : public testing::Test {
 protected:
  void SetUp() override {
    desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
    desktop->SetSize(1024, 768);
    view = static_cast<ListView*>(ui.CreateControl("ListView"));
    ASSERT_NE(view, nullptr);
    view->SetSize(300, 100);
    view->SetMargin(Corvane::Rect(100, 100, 0, 0));
    desktop->AddChild(view, true);
    view->SubscribeEvent(ListView::PageChangeEvent, {UIEventHandler(&changes, &Changes::OnChange)});
  }
  void TearDown() override {
    desktop.Reset();
    ui.PreUpdate(0.0f);
  }
  void AddPages(int count) {
    for (int i = 0; i < count; ++i) {
      UIControl* page = ui.CreateControl("Panel");
      page->SetName("p" + std::to_string(view->GetPageCount()));
      page->SetHorizontal(Glimmet::ControlLayout::H_STRETCH);
      page->SetVertical(Glimmet::ControlLayout::V_STRETCH);
      view->AddChild(page, true);
    }
    desktop->Update(0.0f);
  }
  UIControl* Page(int i) const { return view->GetLogicChild(i); }
  // "shown page:x" for the previous, current and next holder.
  std::string Holders() const {
    std::string text;
    for (auto which : {ListView::PreviousHolder, ListView::CurrentHolder, ListView::NextHolder}) {
      const Glimmet::Panel* holder = view->GetHolder(which);
      const Glimmet::Visual* page = holder->GetVisualChildrenCount() ? holder->GetVisualChild(0) : nullptr;
      text += (text.empty() ? "" : " ") + (page ? page->GetName() : std::string("-")) + ":" +
              std::to_string(int(std::lround(holder->GetTranslateX())));
    }
    return text;
  }
  // One frame: "displayed | holders", plus " idle" once the turn is over.
  std::string Frame(float dt) {
    desktop->Update(dt);
    return std::to_string(view->GetDisplayedPageIndex()) + " | " + Holders() + (view->IsTurning() ? "" : " idle");
  }
  std::vector<std::string> Frames(int count, float dt) {
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i) frames.push_back(Frame(dt));
    return frames;
  }
  // Press at local x, move through the points, release at the last one.
  void Drag(float from, std::vector<float> through, bool release = true) {
    desktop->HandleMouseMove(100 + from, 150);
    desktop->HandleMouseDown(Mouse::LeftButton);
    for (float x : through) desktop->HandleMouseMove(100 + x, 150);
    if (release) desktop->HandleMouseUp(Mouse::LeftButton);
  }
  std::vector<bool> Indicators() const {
    std::vector<bool> checked;
    const Glimmet::StackPanel* row = view->GetIndicatorRow();
    for (int i = 0; i < row->GetLogicChildrenCount(); ++i)
      checked.push_back(static_cast<CheckBox*>(row->GetLogicChild(i))->GetChecked());
    return checked;
  }

  Glimmet::UISystem ui;
  RefPointer<Glimmet::Desktop> desktop;
  ListView* view = nullptr;
  Changes changes;
};

using Trace = std::vector<std::string>;

TEST_F(Pages, TurnsGoStepByStepTheShorterWayRound) {
  struct Case {
    const char* name;
    int pages, from;
    std::function<void(ListView&)> turn;
    Trace frames;  // frames of 0.125 s
    std::vector<std::string> events;
  } const cases[] = {
      // Each step slides one page over half the page time; past the end of
      // the list when that is shorter.
      {"five pages, 4 to 1 over the end",
       5,
       4,
       [](ListView& v) { v.SetActivePageIndex(1); },
       {"4 | p3:-450 p4:-150 p0:150", "0 | p4:-300 p0:0 p1:300", "0 | p4:-450 p0:-150 p1:150",
        "1 | p0:-300 p1:0 p2:300 idle"},
       {"4->1"}},
      {"five pages, 4 to 2 backwards",
       5,
       4,
       [](ListView& v) { v.SetActivePageIndex(2); },
       {"4 | p3:-150 p4:150 p0:450", "3 | p2:-300 p3:0 p4:300", "3 | p2:-150 p3:150 p4:450",
        "2 | p1:-300 p2:0 p3:300 idle"},
       {"4->2"}},
      {"three pages, back wraps to the first", 3, 2, [](ListView& v) { v.TurnPageBack(); },
       {"2 | p1:-450 p2:-150 p0:150", "0 | p2:-300 p0:0 p1:300 idle"}, {"2->0"}},
      // With two pages the other page comes from the side the turn names.
      {"two pages, forward from the left", 2, 0, [](ListView& v) { v.TurnPageForward(); },
       {"0 | p1:-150 p0:150 -:450", "1 | p0:-300 p1:0 -:300 idle"}, {"0->1"}},
      {"two pages, back from the right", 2, 0, [](ListView& v) { v.TurnPageBack(); },
       {"0 | -:-450 p0:-150 p1:150", "1 | -:-300 p1:0 p0:300 idle"}, {"0->1"}},
      // Nothing to turn to.
      {"one page", 1, 0, [](ListView& v) { v.TurnPageBack(); }, {"0 | -:-300 p0:0 -:300 idle"}, {}},
      {"out of range", 3, 0, [](ListView& v) { v.SetActivePageIndex(3); }, {"0 | p2:-300 p0:0 p1:300 idle"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->RemoveAllChildren();
    AddPages(c.pages);
    view->SetActivePageIndexImmediate(c.from);
    desktop->Update(0.0f);
    changes.log.clear();
    c.turn(*view);
    EXPECT_EQ(Frames(int(c.frames.size()), 0.125f), c.frames);
    // The page change waits for the next frame's deferred pass.
    EXPECT_TRUE(changes.log.empty());
    ui.PreUpdate(0.0f);
    EXPECT_EQ(changes.log, c.events);
    EXPECT_EQ(view->GetActivePageIndex(), c.pages > 1 ? std::stoi(c.frames.back()) : 0);
  }
}

TEST_F(Pages, ATurnAskedForMidTurnGoesOnFromThePageOnShow) {
  AddPages(5);
  view->SetActivePageIndexImmediate(4);
  desktop->Update(0.0f);
  changes.log.clear();
  view->SetActivePageIndex(1);
  EXPECT_EQ(Frames(2, 0.125f).back(), "0 | p4:-300 p0:0 p1:300");
  // Page 0 shows: two steps on to 2, not two back from 4.
  view->SetActivePageIndex(2);
  EXPECT_EQ(Frames(4, 0.125f), (Trace{"0 | p4:-450 p0:-150 p1:150", "1 | p0:-300 p1:0 p2:300",
                                      "1 | p0:-450 p1:-150 p2:150", "2 | p1:-300 p2:0 p3:300 idle"}));
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log, std::vector<std::string>{"4->2"});
}

TEST_F(Pages, AnImmediateTurnStopsARunningOneAndFillsBothNeighbours) {
  AddPages(5);
  view->SetActivePageIndex(2);
  EXPECT_EQ(Frame(0.125f), "0 | p4:-450 p0:-150 p1:150");
  changes.log.clear();
  view->SetActivePageIndexImmediate(4);
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->4"});
  EXPECT_EQ(view->GetActivePageIndex(), 4);
  EXPECT_TRUE(view->GetSteps().empty());
  // No slide left to run, and the pages on both sides of the new one wait
  // in their holders.
  EXPECT_EQ(Frames(2, 0.125f), (Trace{"4 | p3:-300 p4:0 p0:300 idle", "4 | p3:-300 p4:0 p0:300 idle"}));
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->4"});
}

TEST_F(Pages, TwoTurnsEndingBeforeAFrameRaiseOneChangeFromWhereTheFirstBegan) {
  AddPages(5);
  changes.log.clear();
  view->TurnPageBack();
  Frames(2, 0.25f);
  ASSERT_EQ(view->GetActivePageIndex(), 1);
  view->TurnPageBack();
  EXPECT_EQ(Frames(2, 0.25f).back(), "2 | p1:-300 p2:0 p3:300 idle");
  EXPECT_TRUE(changes.log.empty());
  ui.PreUpdate(0.0f);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->2"});
  EXPECT_EQ(Indicators(), (std::vector<bool>{false, false, true, false, false}));
}

TEST_F(Pages, AViewThatOutlivesAResetOfItsQueueReportsItsNextChange) {
  AddPages(3);
  const RefPointer<ListView> held(view);
  changes.log.clear();
  view->TurnPageBack();
  Frames(2, 0.25f);
  ui.Reset();  // the queued change goes with the queue
  view->TurnPageBack();
  Frames(2, 0.25f);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log, std::vector<std::string>{"1->2"});
}

// The active page is a page: moved to the front or the back, or with a
// page inserted before it, it stays active at its new place, shown with
// its indicator, and no change is raised. A turn on its way ends where it
// stands.
TEST_F(Pages, TheActivePageStaysActiveAndShownWhereverThePagesMove) {
  AddPages(4);
  view->SetActivePageIndexImmediate(1);
  changes.log.clear();
  const struct {
    const char* what;
    std::function<void()> change;
    const char* frame;
  } steps[] = {
      {"p1 to the front", [&] { Page(1)->BringToFront(); }, "3 | p3:-300 p1:0 p0:300 idle"},
      {"p1 to the back", [&] { Page(3)->BringToBack(); }, "0 | p3:-300 p1:0 p0:300 idle"},
      {"a page before all",
       [&] {
         UIControl* page = ui.CreateControl("Panel");
         page->SetName("p4");
         page->SetZOrder(-1);
         view->AddChild(page, true);
       },
       "1 | p4:-300 p1:0 p0:300 idle"},
      {"p0 to the front mid-turn",
       [&] {
         view->SetActivePageIndex(3);
         Frame(0.125f);
         Page(2)->BringToFront();
       },
       "1 | p4:-300 p1:0 p2:300 idle"},
  };
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(Frame(0.0f), step.frame) << step.what;
    EXPECT_EQ(view->GetActivePageIndex(), std::stoi(step.frame)) << step.what;
    std::vector<bool> indicators(size_t(view->GetPageCount()), false);
    indicators[size_t(std::stoi(step.frame))] = true;
    EXPECT_EQ(Indicators(), indicators) << step.what;
  }
  ui.PreUpdate(0.0f);
  EXPECT_TRUE(changes.log.empty());
}

// With no page active (it was removed) there is nothing to slide from: a
// page asked for shows at once, whichever way round it lies, and its
// change follows at the next frame.
TEST_F(Pages, APageAskedForWithNoPageActiveShowsAtOnceAndItsChangeFollows) {
  const struct {
    int target;
    const char* frame;
  } cases[] = {{2, "2 | p2:-300 p3:0 p4:300 idle"}, {3, "3 | p3:-300 p4:0 p1:300 idle"}};
  for (const auto& c : cases) {
    const int target = c.target;
    SCOPED_TRACE(target);
    view->RemoveAllChildren();
    AddPages(5);
    view->RemoveChild(Page(0));  // p1 to p4 are left, none active
    ASSERT_EQ(view->GetActivePageIndex(), -1);
    EXPECT_EQ(Frame(0.0f), "-1 | -:-300 -:0 -:300 idle");
    changes.log.clear();
    view->SetActivePageIndex(target);
    EXPECT_EQ(view->GetActivePageIndex(), target);
    EXPECT_EQ(Frame(0.0f), c.frame);
    ui.PreUpdate(0.0f);
    EXPECT_EQ(changes.log, std::vector<std::string>{"-1->" + std::to_string(target)});
  }
}

TEST_F(Pages, AReleaseSnapsBackOrTurnsByWhereAndHowFastTheDragWent) {
  struct Case {
    const char* name;
    float from;
    std::vector<float> through;
    ListView::Step step;
    std::vector<std::string> events;
    bool release = true;
  } const cases[] = {
      // A third of the width, slow: back over a third of the page time.
      {"slow to the left", 200, {100.5f, 100}, {0.5f / 3, 0, -100, 0}, {}},
      // The same place, flung: on to the next page over the rest.
      {"flung to the left", 200, {103, 100}, {1.0f / 3, 1, -100, -300}, {"0->1"}},
      {"flung to the right", 100, {197, 200}, {1.0f / 3, -1, 100, 300}, {"0->4"}},
      // Past half the width the page turns however slow the end.
      {"far to the right", 50, {150, 210, 210.5f}, {0.5f * 139.5f / 300, -1, 160.5f, 300}, {"0->4"}},
      // A last move against the drag's side snaps back.
      {"back against the drag", 200, {90, 100}, {0.5f / 3, 0, -100, 0}, {}},
      // Leaving the view sideways ends the drag as a release would.
      {"out of the left edge", 20, {1, -0.5f}, {0.5f * 20.5f / 300, 0, -20.5f, 0}, {}, false},
  };
  AddPages(5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->SetActivePageIndexImmediate(0);
    changes.log.clear();
    Drag(c.from, c.through, c.release);
    ASSERT_TRUE(view->IsTurning());
    ASSERT_EQ(view->GetSteps().size(), 1u);
    const ListView::Step& step = view->GetSteps().front();
    EXPECT_FLOAT_EQ(step.duration, c.step.duration);
    EXPECT_EQ(step.direction, c.step.direction);
    EXPECT_FLOAT_EQ(step.startX, c.step.startX);
    EXPECT_FLOAT_EQ(step.targetX, c.step.targetX);
    Frames(3, 0.2f);
    EXPECT_FALSE(view->IsTurning());
    ui.PreUpdate(0.0f);
    EXPECT_EQ(changes.log, c.events);
    desktop->HandleMouseUp(Mouse::LeftButton);
  }
}

TEST_F(Pages, WhileDraggingTheNeighbourComesInOnTheSideItMovesTo) {
  AddPages(3);
  Drag(150, {140}, false);
  EXPECT_TRUE(view->IsDragging());
  EXPECT_EQ(Holders(), "p2:-310 p0:-10 p1:290");
  desktop->HandleMouseMove(100 + 170, 150);
  EXPECT_EQ(Holders(), "p2:-280 p0:20 p1:320");
  // Another button pressed and let go meanwhile ends nothing.
  for (Mouse::MouseButton other : {Mouse::RightButton, Mouse::MiddleButton}) {
    desktop->HandleMouseDown(other);
    desktop->HandleMouseUp(other);
    EXPECT_TRUE(view->IsDragging()) << other;
    EXPECT_EQ(Holders(), "p2:-280 p0:20 p1:320");
  }
  // A turn asked for meanwhile is ignored; a new page index ends the drag.
  view->TurnPageBack();
  EXPECT_TRUE(view->IsDragging());
  view->SetActivePageIndex(1);
  EXPECT_FALSE(view->IsDragging());
  EXPECT_TRUE(view->IsTurning());
  desktop->HandleMouseUp(Mouse::LeftButton);
}

TEST_F(Pages, NoDragWithoutTwoPagesOrWithAnotherButtonOrWithoutPick) {
  struct Case {
    const char* name;
    int pages;
    Mouse::MouseButton button;
    bool pick;
  } const cases[] = {
      {"no page", 0, Mouse::LeftButton, true},
      {"one page", 1, Mouse::LeftButton, true},
      {"right button", 3, Mouse::RightButton, true},
      {"pick off", 3, Mouse::LeftButton, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->RemoveAllChildren();
    AddPages(c.pages);
    view->SetPick(c.pick);
    desktop->HandleMouseMove(250, 150);
    desktop->HandleMouseDown(c.button);
    desktop->HandleMouseMove(200, 150);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_FALSE(view->IsTurning());
    desktop->HandleMouseUp(c.button);
  }
  view->SetPick(true);
}

TEST_F(Pages, StepsThatCouldNotEndEndAtTheNextUpdate) {
  struct Case {
    const char* name;
    float width, time;
  } const cases[] = {
      {"no width", 0, 0.5f},
      {"no time", 300, 0},
      {"negative time", 300, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->RemoveAllChildren();
    view->SetWidth(c.width);
    view->SetScrollPageTime(c.time);
    AddPages(3);
    view->SetActivePageIndex(1);
    ASSERT_TRUE(view->IsTurning());
    desktop->Update(0.016f);
    EXPECT_FALSE(view->IsTurning());
    EXPECT_EQ(view->GetActivePageIndex(), 1);
  }
  // No number is refused.
  view->SetScrollPageTime(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(view->GetScrollPageTime(), -1.0f);
}

TEST_F(Pages, RemovingPagesKeepsTheActivePageAndIndicatorsInStep) {
  AddPages(4);
  EXPECT_EQ(Indicators(), (std::vector<bool>{true, false, false, false}));
  view->SetActivePageIndexImmediate(2);
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->2"});
  EXPECT_EQ(Indicators(), (std::vector<bool>{false, false, true, false}));

  // A page before the active one: the same page stays active.
  RefPointer<UIControl> first(Page(0));
  view->RemoveChild(first.Get());
  EXPECT_EQ(view->GetActivePageIndex(), 1);
  EXPECT_EQ(first->GetVisualParent(), nullptr);
  EXPECT_EQ(first->GetLogicParent(), nullptr);
  EXPECT_EQ(Indicators(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(Frame(0), "1 | p1:-300 p2:0 p3:300 idle");

  // The active page 0 leaves no page active until one is chosen.
  view->SetActivePageIndexImmediate(0);
  view->RemoveChild(Page(0));
  EXPECT_EQ(view->GetActivePageIndex(), -1);
  view->SetActivePageIndexImmediate(1);
  EXPECT_EQ(Page(1)->GetName(), "p3");
  EXPECT_EQ(Indicators(), (std::vector<bool>{false, true}));

  // The last page: none active, no indicators.
  view->RemoveChild(Page(0));
  view->RemoveChild(Page(0));
  EXPECT_EQ(view->GetActivePageIndex(), -1);
  EXPECT_TRUE(Indicators().empty());
  AddPages(1);
  EXPECT_EQ(view->GetActivePageIndex(), 0);
  EXPECT_EQ(Indicators(), std::vector<bool>{true});
}

TEST_F(Pages, APageRemovedMidTurnEndsTheTurnWithoutAChange) {
  AddPages(3);
  view->SetActivePageIndexImmediate(1);
  changes.log.clear();
  view->SetActivePageIndex(2);
  Frame(0.125f);
  // The page the turn heads for goes (it was the last one).
  RefPointer<UIControl> leaving(Page(2));
  view->RemoveChild(leaving.Get());
  EXPECT_FALSE(view->IsTurning());
  EXPECT_EQ(leaving->GetVisualParent(), nullptr);
  EXPECT_EQ(Frames(2, 0.125f), (Trace{"1 | -:-300 p1:0 p0:300 idle", "1 | -:-300 p1:0 p0:300 idle"}));
  ui.PreUpdate(0.0f);
  EXPECT_TRUE(changes.log.empty());
  EXPECT_EQ(view->GetActivePageIndex(), 1);
  EXPECT_EQ(view->GetPageCount(), 2);
}

TEST_F(Pages, HandlersMayDropThePageOrTheViewAndAViewOnlyTheQueueHoldsRaisesNothing) {
  AddPages(3);
  // The handler takes the new page away.
  changes.then = [this] { view->RemoveChild(Page(1)); };
  view->TurnPageBack();
  Frames(3, 0.125f);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->1"});
  EXPECT_EQ(view->GetPageCount(), 2);

  // The handler drops the view itself.
  changes.log.clear();
  changes.then = [this] { desktop->RemoveChild(view); };
  view->TurnPageBack();
  Frames(3, 0.125f);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(changes.log.size(), 1u);
  EXPECT_EQ(desktop->GetLogicChildrenCount(), 0);

  // A view let go of with its change still queued is not called.
  changes.log.clear();
  changes.then = nullptr;
  view = static_cast<ListView*>(ui.CreateControl("ListView"));
  view->SetSize(300, 100);
  desktop->AddChild(view, true);
  view->SubscribeEvent(ListView::PageChangeEvent, {UIEventHandler(&changes, &Changes::OnChange)});
  AddPages(2);
  view->TurnPageBack();
  Frames(3, 0.125f);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 1u);
  desktop->RemoveChild(view);
  ui.PreUpdate(0.0f);
  EXPECT_TRUE(changes.log.empty());
}

// A global handler of every move that fails, as a script handler whose
// name names no function does.
struct FailingMoveHandler {
  int calls = 0;
  void OnMoved(UIEventArgs*) {
    ++calls;
    CORVANE_THROW_SILENT_AT(__LINE__, "the move handler failed");
  }
};

TEST_F(Pages, AViewDestroyedMidTurnRunsNoHandlerThatCouldFail) {
  AddPages(5);
  view->TurnPageForward();
  Frame(0.125f);
  ASSERT_TRUE(view->IsTurning());
  FailingMoveHandler failing;
  ui.SubscribeGlobalEvent("Visual::MovedEvent", UIEventHandler(&failing, &FailingMoveHandler::OnMoved));
  // Its destruction stops the turn and puts the sliding holders back, and
  // lets go of the pages: none of it is told, so nothing fails in it.
  const int32_t before = Glimmet::Visual::GetTotalCount();
  EXPECT_NO_THROW(desktop->RemoveChild(view));
  view = nullptr;
  EXPECT_EQ(failing.calls, 0);
  // The view, its scroller, three holders, the indicator row and its five
  // boxes, and the five pages.
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before - 16);
  // Outside a destruction the handler is called, and fails, as ever.
  UIControl* other = ui.CreateControl("Panel");
  desktop->AddChild(other, true);
  EXPECT_THROW(other->SetTranslate(1.0f, 1.0f), Corvane::Exception);
  EXPECT_EQ(failing.calls, 1);
  ui.UnSubscribeGlobalEvent("Visual::MovedEvent");
}

TEST_F(Pages, TheIndicatorRowFollowsTheBrushSizeAndPlaceSettings) {
  AddPages(3);
  RefPointer<Glimmet::Brush> on(ui.CreateSolidColorBrush("ListViewTest", "on", Corvane::QuadColor(0xff0000ff)));
  RefPointer<Glimmet::Brush> off(ui.CreateSolidColorBrush("ListViewTest", "off", Corvane::QuadColor(0xff00ff00)));
  view->SetSelectedPageBrush(on.Get());
  view->SetUnSelectedPageBrush(off.Get());
  view->SetPageBrushSize(Corvane::Size(12, 8));
  view->SetPageBrushMargin(Corvane::Rect(0, 0, 0, 4));
  AddPages(1);
  const Glimmet::StackPanel* row = view->GetIndicatorRow();
  ASSERT_EQ(row->GetLogicChildrenCount(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* box = static_cast<CheckBox*>(row->GetLogicChild(i));
    EXPECT_EQ(box->GetCheckedBrush(), on.Get());
    EXPECT_EQ(box->GetUnCheckedBrush(), off.Get());
    EXPECT_EQ(box->GetRenderSize(), Corvane::Size(12, 8));
    EXPECT_FALSE(box->GetPick());
  }
  // Centred along the bottom, above the margin: four boxes and the stack's
  // three spaces of 5 make 63 pixels, in a row of the declared height 10.
  EXPECT_EQ(row->GetLayoutPoint(), Corvane::Vector2(119, 86));
  view->SetShowPageBrush(false);
  EXPECT_EQ(row->GetVisibility(), Glimmet::Visibility::Hidden);
  // The scroller carries Clip and Pick reaches the holders.
  view->SetClip(true);
  EXPECT_TRUE(view->GetScroller()->GetClip());
  view->SetPick(false);
  EXPECT_FALSE(view->GetHolder(ListView::CurrentHolder)->GetPick());
}

TEST(PagesStatic, FlingDistanceIsTheSumOfTheFirstSixPowers) {
  struct Case {
    float v, distance;
  } const cases[] = {{0, 1}, {0.5f, 1.96875f}, {1, 6}, {2, 63}, {3, 364}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ListView::FlingDistance(c.v), c.distance) << c.v;
}

TEST(PagesFile, ALayoutSetsThePageWithoutASlideAndASavedViewLoadsAsItWas) {
  Glimmet::UISystem ui;
  Changes changes;
  TiXmlDocument document;
  document.Parse(
      "<ListView Name=\"book\" Size=\"W:300 H:100\" ActivePageIndex=\"2\" ScrollPageTime=\"0.25\" "
      "ShowPageBrush=\"false\" PageBrushHLayout=\"Right\">"
      "<Panel Name=\"p0\"/><Panel Name=\"p1\"/><Panel Name=\"p2\"/></ListView>");
  RefPointer<ListView> view(static_cast<ListView*>(ui.CreateControl("ListView")));
  view->SubscribeEvent(ListView::PageChangeEvent, {UIEventHandler(&changes, &Changes::OnChange)});
  view->LoadXML(document.RootElement());
  EXPECT_EQ(view->GetActivePageIndex(), 2);
  EXPECT_FALSE(view->IsTurning());
  EXPECT_EQ(changes.log, std::vector<std::string>{"0->2"});
  EXPECT_EQ(view->GetHolder(ListView::CurrentHolder)->GetVisualChild(0)->GetName(), "p2");
  EXPECT_EQ(view->GetIndicatorRow()->GetHorizontal(), Glimmet::ControlLayout::H_RIGHT);

  TiXmlDocument saved;
  view->SaveXML(&saved, true);
  const TiXmlElement* element = saved.RootElement();
  ASSERT_NE(element, nullptr);
  EXPECT_STREQ(element->Attribute("ShowPageBrush"), "false");
  EXPECT_STREQ(element->Attribute("ScrollPageTime"), "0.25");
  EXPECT_STREQ(element->Attribute("ActivePageIndex"), "2");
  EXPECT_STREQ(element->Attribute("PageBrushHLayout"), "Right");
  RefPointer<ListView> again(static_cast<ListView*>(ui.CreateControl("ListView")));
  again->LoadXML(element);
  EXPECT_EQ(again->GetPageCount(), 3);
  EXPECT_EQ(again->GetActivePageIndex(), 2);
  EXPECT_FLOAT_EQ(again->GetScrollPageTime(), 0.25f);
  EXPECT_FALSE(again->GetShowPageBrush());
}

}  // namespace
