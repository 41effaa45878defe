// The touch-scrolled panel through the real desktop: drags that scroll or
// do not, the glide after a fling and its decay, a finger that rests before
// the lift, the pull past the range and the spring back, a panel that
// scrolls nowhere letting the pointer pass, the positions a script sets,
// the range its content gives, and a panel that asks for no updates once
// idle. A 200 x 300 panel lies at
// (100, 100) on a 1024 x 768 desktop; its one child is 150 wide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTouchScrollPanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::Mouse;
using Glimmet::TouchScrollPanel;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;

// A frame of 1/16 s: its sums are exact.
constexpr float kFrame = 0.0625f;

class TouchScroll : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Holder = m_UI.CreateControl("Panel");
    m_Holder->SetSize(1024, 768);
    m_Desktop->AddChild(m_Holder, true);
    m_Panel = static_cast<TouchScrollPanel*>(m_UI.CreateControl("TouchScrollPanel"));
    m_Panel->SetSize(200, 300);
    m_Panel->SetMargin(Rect(100, 100, 0, 0));
    m_Holder->AddChild(m_Panel, true);
    m_Content = m_UI.CreateControl("Panel");
    m_Panel->AddChild(m_Content, true);
  }
  // The child's size; then laid out.
  void Content(float width, float height) {
    m_Content->SetSize(width, height);
    Frames(3, 0.0f);
  }
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) m_Desktop->Update(dt);
  }
  // Presses at (x, y) and moves through `ys` (x unchanged).
  void Drag(float x, float y, const std::vector<float>& ys) {
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    for (float to : ys) m_Desktop->HandleMouseMove(x, to);
  }
  void Release() { m_Desktop->HandleMouseUp(Mouse::LeftButton); }
  float Y() const { return m_Panel->GetVScrollPos(); }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  UIControl* m_Holder = nullptr;
  TouchScrollPanel* m_Panel = nullptr;
  UIControl* m_Content = nullptr;
};

TEST_F(TouchScroll, DragsScrollOncePastSixPixelsFromTheMoveAfter) {
  Content(150, 1000);
  struct Case {
    const char* name;
    std::vector<float> ys;  // the pointer's y after the press at 300
    float offset;
  } const cases[] = {
      {"a move of 5 scrolls nothing", {295}, 0},
      {"6 still nothing", {294}, 0},
      {"the first move past 6 only starts the drag", {293}, 0},
      {"the next one takes the way from the press", {293, 290}, 10},
      {"then each move its own way", {293, 290, 280, 285}, 15},
      {"past the start it pulls a fifth of the view at most", {307, 310, 500}, -60},
  };
  for (const Case& c : cases) {
    m_Panel->VScrollBegin();
    Drag(150, 300, c.ys);
    EXPECT_EQ(Y(), c.offset) << c.name;
    Release();
    // Back at rest before the next case.
    Frames(40);
    EXPECT_FALSE(m_Panel->IsGliding() || m_Panel->IsSpringing()) << c.name;
  }
}

TEST_F(TouchScroll, AFlingGlidesAtItsSpeedLessATenthAnUpdateThenRests) {
  Content(150, 5000);
  Drag(150, 350, {343, 330});  // the last move: 20 up
  ASSERT_EQ(Y(), 20.0f);
  Release();
  std::vector<float> steps;
  float last = Y();
  while (m_Panel->IsGliding()) {
    Frames(1);
    steps.push_back(Y() - last);
    last = Y();
  }
  ASSERT_GE(steps.size(), 4u);
  const float expected[] = {20.0f, 18.0f, 16.2f, 14.58f};
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(steps[i], expected[i], 1e-3) << i;
  // The speed dropped below a pixel an update: in range, the spring-back
  // moves nothing for 0.15 s, then the panel asks for no more updates.
  EXPECT_LT(std::fabs(steps.back()), 1.0f);
  EXPECT_TRUE(m_Panel->IsSpringing());
  const float rest = Y();
  Frames(2);
  EXPECT_TRUE(m_Panel->IsSpringing());
  Frames(2);
  EXPECT_FALSE(m_Panel->IsSpringing());
  EXPECT_EQ(Y(), rest);
  EXPECT_FALSE(m_Panel->HasFlag(Glimmet::Visual::FLAG_NEEDS_UPDATE));
  EXPECT_EQ(m_Panel->GetInnerVScrollBar()->GetValue(), rest);
}

// The finger drags 20 up, may rest some updates and move once more, then
// rests some updates and lifts: the glide's first step is the speed the
// lift kept. A rest counts from the second update after a move (the first
// spans time from before it) and leaves out the last update before the
// lift (the lift may have come at any time in it); the time between the
// last two moves is the finger's pace, and only the rest beyond it takes
// speed away, all of it 0.15 s on.
TEST_F(TouchScroll, AFingerThatRestsBeforeTheLiftFlingsLessThenNothing) {
  Content(150, 5000);
  struct Case {
    const char* name;
    int before;   // updates before a last move, when there is one
    float to;     // the last move's y (0: none)
    int after;    // updates before the lift
    float dt;     // each update's
    float first;  // the glide's first step
  } const cases[] = {
      {"one update after the move: no rest counted yet", 0, 0, 1, kFrame, 20.0f},
      {"two: the lift may have come at the start of the second", 0, 0, 2, kFrame, 20.0f},
      {"a sixteenth of a second keeps 1 - 0.0625 / 0.15", 0, 0, 3, kFrame, 20.0f * (1 - 0.0625f / 0.15f)},
      {"an eighth keeps 1 - 0.125 / 0.15", 0, 0, 4, kFrame, 20.0f * (1 - 0.125f / 0.15f)},
      {"three sixteenths: none", 0, 0, 5, kFrame, 0.0f},
      {"half a second: none", 0, 0, 9, kFrame, 0.0f},
      {"a move after half a second's rest flings at its own speed", 9, 320, 0, kFrame, 10.0f},
      {"moves an eighth apart: an eighth after the last keeps all", 3, 310, 4, kFrame, 20.0f},
      {"a quarter after it, an eighth beyond the pace counts", 3, 310, 6, kFrame, 20.0f * (1 - 0.125f / 0.15f)},
      {"slow updates: a lift an update after a move keeps all", 1, 310, 2, 0.25f, 20.0f},
      {"slow updates: a lift three updates after a move, none", 1, 310, 4, 0.25f, 0.0f},
      {"updates of no time, or of less, count no rest", 0, 0, 9, -1.0f, 20.0f},
  };
  for (const Case& c : cases) {
    m_Panel->VScrollBegin();
    Drag(150, 350, {343, 330});
    Frames(c.before, c.dt);
    if (c.to != 0) m_Desktop->HandleMouseMove(150, c.to);
    Frames(c.after, c.dt);
    Release();
    const float lifted = Y();
    Frames(1);
    EXPECT_NEAR(Y() - lifted, c.first, 1e-3) << c.name;
    Frames(80);
    EXPECT_FALSE(m_Panel->IsGliding() || m_Panel->IsSpringing()) << c.name;
    EXPECT_FALSE(m_Panel->HasFlag(Glimmet::Visual::FLAG_NEEDS_UPDATE)) << c.name;
  }
}

TEST_F(TouchScroll, ShortContentIsPulledAFifthOfTheViewAndSpringsBack) {
  Content(150, 100);
  // Content 100 high in a view 300 high: nothing to scroll, no bar.
  EXPECT_EQ(m_Panel->GetContentRange(), Rect(0, 0, 0, 0));
  EXPECT_FALSE(m_Panel->GetInnerVScrollBar()->IsVisible());
  Drag(150, 200, {207, 400});
  EXPECT_EQ(Y(), -60.0f);
  Release();
  // The glide presses on at the limit; after more than 0.1 s there it
  // stops, and the spring-back takes 0.15 s from -60 to 0.
  std::vector<float> seen;
  for (int i = 0; i < 6; ++i) {
    Frames(1);
    seen.push_back(Y());
  }
  EXPECT_EQ(seen[0], -60.0f);
  EXPECT_EQ(seen[1], -60.0f);
  EXPECT_NEAR(seen[2], -60.0f * (1.0f - 0.0625f / 0.15f), 1e-3);
  EXPECT_NEAR(seen[3], -60.0f * (1.0f - 0.125f / 0.15f), 1e-3);
  EXPECT_EQ(seen[4], 0.0f);
  EXPECT_EQ(seen[5], 0.0f);
  EXPECT_FALSE(m_Panel->IsSpringing());
}

TEST_F(TouchScroll, APanelThatScrollsNowhereLetsThePointerPass) {
  Content(150, 1000);
  std::vector<std::string> seen;
  struct Watch {
    std::vector<std::string>* seen;
    std::string name;
    void On(UIEventArgs*) { seen->push_back(name); }
  } down{&seen, "down"}, move{&seen, "move"}, up{&seen, "up"};
  m_Holder->SubscribeEvent(UIControl::MouseDownEvent, {UIEventHandler(&down, &Watch::On)});
  m_Holder->SubscribeEvent(UIControl::MouseMoveEvent, {UIEventHandler(&move, &Watch::On)});
  m_Holder->SubscribeEvent(UIControl::MouseUpEvent, {UIEventHandler(&up, &Watch::On)});
  struct Case {
    bool vertical, horizontal;
    std::vector<std::string> parent;
  } const cases[] = {
      // The hover before the press is no drag: it passes in every case.
      {true, false, {"move"}},
      {false, true, {"move"}},
      {false, false, {"move", "down", "move", "move", "up"}},
  };
  for (const Case& c : cases) {
    seen.clear();
    m_Panel->SetCanVScroll(c.vertical);
    m_Panel->SetCanHScroll(c.horizontal);
    Drag(150, 300, {280, 260});
    Release();
    EXPECT_EQ(seen, c.parent) << c.vertical << c.horizontal;
    Frames(40);
  }
}

TEST_F(TouchScroll, ScriptPositionsStayInRangeOnAxesThatScroll) {
  Content(200, 1000);
  // 200 wide in a view 200 wide counts as overflowing: a bar of Maximum 0.
  EXPECT_TRUE(m_Panel->GetInnerHScrollBar()->IsVisible());
  EXPECT_EQ(m_Panel->GetInnerHScrollBar()->GetMaximum(), 0.0f);
  EXPECT_EQ(m_Panel->GetContentRange(), Rect(0, 0, 0, 700));
  EXPECT_EQ(m_Panel->GetInnerVScrollBar()->GetLargeChange(), 300.0f / 1000.0f * 300.0f);
  m_Panel->SetVScrollPos(5000);
  EXPECT_EQ(Y(), 700.0f);
  EXPECT_EQ(m_Panel->GetInnerVScrollBar()->GetValue(), 700.0f);
  m_Panel->SetVScrollPos(-5);
  EXPECT_EQ(Y(), 0.0f);
  m_Panel->SetHScrollPos(-30);  // CanHScroll is off
  EXPECT_EQ(m_Panel->GetHScrollPos(), 0.0f);

  // A wider content: VScrollEnd moves every axis that scrolls to its end.
  m_Content->SetMargin(Rect(-40, 0, 0, 0));
  Content(400, 1000);
  m_Panel->SetCanHScroll(true);
  m_Panel->VScrollEnd();
  EXPECT_EQ(m_Panel->GetInnerScrolledContainter()->GetContentOffsetPT(), Vector2(160, 700));
  m_Panel->VScrollBegin();
  EXPECT_EQ(m_Panel->GetInnerScrolledContainter()->GetContentOffsetPT(), Vector2(-40, 0));
  m_Panel->SetCanVScroll(false);
  m_Panel->VScrollEnd();
  EXPECT_EQ(m_Panel->GetInnerScrolledContainter()->GetContentOffsetPT(), Vector2(160, 0));

  // An offset left outside the range (a script's, the content shrunk)
  // springs back once asked.
  m_Panel->SetCanVScroll(true);
  m_Panel->SetVScrollPos(700);
  Content(360, 500);
  m_Panel->ReChangeScrollBarPos();
  EXPECT_TRUE(m_Panel->IsGliding());
  Frames(10);
  EXPECT_EQ(Y(), 200.0f);
}

// A wheel notch moves the content the bar's SmallChange (20 as made) along
// the axis that may scroll, vertical first, within the range; it stops a
// glide along that axis. The panel hears MouseWheelEvent first and takes
// every notch, scrolling or not.
TEST_F(TouchScroll, AWheelNotchScrollsTheAxisThatMayScrollSmallChangeUnits) {
  int heard = 0;
  struct Count {
    int* n;
    void On(UIEventArgs*) { ++*n; }
  } count{&heard};
  m_Panel->SubscribeEvent(UIControl::MouseWheelEvent, {UIEventHandler(&count, &Count::On)});
  Content(150, 1000);
  Glimmet::ScrollBar* bar = m_Panel->GetInnerVScrollBar();
  EXPECT_EQ(bar->GetSmallChange(), 20.0f);
  m_Desktop->HandleMouseMove(150, 300);
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(Y(), 20.0f);
  EXPECT_EQ(bar->GetValue(), 20.0f);
  EXPECT_EQ(heard, 1);
  m_Desktop->HandleMouseWheelChanged(-3.0f);
  EXPECT_EQ(Y(), 80.0f);
  bar->SetSmallChange(50.0f);
  m_Desktop->HandleMouseWheelChanged(-1.0f);
  EXPECT_EQ(Y(), 130.0f);
  m_Desktop->HandleMouseWheelChanged(-100.0f);
  EXPECT_EQ(Y(), 700.0f);
  m_Desktop->HandleMouseWheelChanged(100.0f);
  EXPECT_EQ(Y(), 0.0f);

  // A notch during a glide has the last word.
  Drag(150, 350, {343, 330});
  Release();
  ASSERT_TRUE(m_Panel->IsGliding());
  const float glided = Y();
  m_Desktop->HandleMouseWheelChanged(-1.0f);
  EXPECT_FALSE(m_Panel->IsGliding());
  Frames(10);
  EXPECT_EQ(Y(), glided + 50.0f);

  // Across only, it scrolls across; a panel that scrolls nowhere lets the
  // notch pass; one whose content fits takes it and moves nothing.
  m_Panel->VScrollBegin();
  m_Panel->SetCanVScroll(false);
  m_Panel->SetCanHScroll(true);
  Content(600, 1000);
  EXPECT_EQ(m_Panel->GetInnerHScrollBar()->GetSmallChange(), 20.0f);
  m_Desktop->HandleMouseWheelChanged(-1.0f);
  EXPECT_EQ(m_Panel->GetInnerScrolledContainter()->GetContentOffsetPT(), Vector2(20, 0));
  m_Panel->SetCanHScroll(false);
  heard = 0;
  EXPECT_FALSE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(heard, 1);
  m_Panel->SetCanVScroll(true);
  m_Panel->SetCanHScroll(true);
  m_Panel->VScrollBegin();
  Content(150, 100);
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(m_Panel->GetInnerScrolledContainter()->GetContentOffsetPT(), Vector2(0, 0));
}

TEST(TouchScrollPanelRange, AnEmptyUnsizedViewHasNoPage) {
  Glimmet::UISystem ui;
  RefPointer<TouchScrollPanel> panel(static_cast<TouchScrollPanel*>(ui.CreateControl("TouchScrollPanel")));
  panel->SetSize(0, 0);
  panel->SetCanHScroll(true);
  // A child of no size: the container lays its content out.
  UIControl* nothing = ui.CreateControl("Panel");
  nothing->SetSize(0, 0);
  panel->AddChild(nothing, true);
  panel->Update(0.0f);
  panel->Update(0.0f);
  // Nothing in a view of nothing overflows on both axes (equality does),
  // with a page of 0 rather than 0 / 0.
  EXPECT_TRUE(panel->GetInnerVScrollBar()->IsVisible());
  EXPECT_EQ(panel->GetInnerVScrollBar()->GetLargeChange(), 0.0f);
  EXPECT_EQ(panel->GetInnerHScrollBar()->GetLargeChange(), 0.0f);
  // The parts take no input and are no logic children.
  EXPECT_FALSE(panel->GetInnerVScrollBar()->GetPick());
  EXPECT_FALSE(panel->GetInnerScrolledContainter()->GetPick());
  EXPECT_EQ(panel->GetLogicChildrenCount(), 1);
  EXPECT_EQ(panel->GetVisualChildrenCount(), 3);
}

}  // namespace
