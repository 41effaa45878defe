// ScaleButton and CoolingButton: when a scale button's deferred click comes
// (and when none does), scale times that end at once, a button removed with
// its click queued; a cooling button's timing, a cool-down lengthened
// mid-sweep, and their rows. A 100 x 40 scale button lies at (100, 100) on
// an active 1024 x 768 desktop; frames are 0.01 s.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GlimmetCoolingButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetRenderCache.h"
#include "GlimmetScaleButton.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::Button;
using Glimmet::CoolingButton;
using Glimmet::Mouse;
using Glimmet::ScaleButton;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Events = std::vector<std::string>;

constexpr float kFrame = 0.01f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The desktop's click clock: each press in these tests comes a second
// after the last, never a double click.
struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now += 1000; }
};

class ScaleButtonInput : public testing::Test {
 protected:
  void SetUp() override {
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Button = static_cast<ScaleButton*>(m_UI.CreateControl("ScaleButton"));
    m_Button->SetSize(100, 40);
    m_Button->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Desktop->AddChild(m_Button, true);
    m_UI.Update(0.0f);
    m_Button->SubscribeEvent(Button::ClickEvent, {UIEventHandler(&m_Click, &Entry::OnEvent)});
    m_Button->SubscribeEvent(UIControl::MouseClickEvent, {UIEventHandler(&m_MouseClick, &Entry::OnEvent)});
  }
  void TearDown() override { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

  struct Entry {
    Events* log;
    std::string name;
    void OnEvent(UIEventArgs*) { log->push_back(name); }
  };
  void Frame() {
    m_UI.PreUpdate(kFrame);
    m_UI.Update(kFrame);
  }
  // Frames until the button rests (neither growing nor shrinking), at most
  // `limit`; how many ran.
  int FramesToRest(int limit = 100) {
    int frames = 0;
    while ((m_Button->IsGrowing() || m_Button->IsShrinking()) && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  ScaleButton* m_Button = nullptr;
  Events m_Log;
  Entry m_Click{&m_Log, "Click"};
  Entry m_MouseClick{&m_Log, "MouseClick"};
};

TEST_F(ScaleButtonInput, AQuickClickIsRaisedAtTheFrameAfterTheShrink) {
  m_Desktop->HandleMouseMove(150, 120);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  EXPECT_EQ(m_Log, Events{"MouseClick"});
  Frame();
  Frame();
  EXPECT_NEAR(m_Button->GetScale().x, 1.15f, 1e-4f);
  EXPECT_NEAR(m_Button->GetScale().y, 1.15f, 1e-4f);
  EXPECT_TRUE(m_Button->IsGrowing());
  EXPECT_TRUE(m_Button->IsShrinking());  // the release waits for the grow

  // Grown, then shrunk: about 2 x 0.04 s; nothing clicked yet.
  const int frames = FramesToRest();
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
  EXPECT_EQ(m_Button->GetScale(), Vector2(1.0f, 1.0f));
  EXPECT_EQ(m_Log, Events{"MouseClick"});
  m_UI.PreUpdate(kFrame);
  EXPECT_EQ(m_Log, (Events{"MouseClick", "Click"}));
  Frame();
  EXPECT_EQ(m_Log, (Events{"MouseClick", "Click"}));
}

TEST_F(ScaleButtonInput, APressDraggedAwayShrinksAtOnceAndClicksNothing) {
  m_Desktop->HandleMouseMove(150, 120);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  Frame();
  EXPECT_NEAR(m_Button->GetScale().x, 1.075f, 1e-4f);
  m_Desktop->HandleMouseMove(165, 120);
  EXPECT_FALSE(m_Button->IsGrowing());
  EXPECT_TRUE(m_Button->IsShrinking());
  // The shrink's time goes on from the grow's: from MaxScale's side, half
  // way down after 0.02 s.
  Frame();
  EXPECT_NEAR(m_Button->GetScale().x, 1.15f, 1e-4f);
  Frame();
  EXPECT_LT(m_Button->GetScale().x, 1.15f);
  m_Desktop->HandleMouseMove(150, 120);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  FramesToRest();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(m_Log, Events{"MouseClick"});
  EXPECT_EQ(m_Button->GetScale(), Vector2(1.0f, 1.0f));

  // The next press starts anew and clicks.
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  FramesToRest();
  m_UI.PreUpdate(kFrame);
  EXPECT_EQ(m_Log, (Events{"MouseClick", "MouseClick", "Click"}));
}

TEST_F(ScaleButtonInput, AScaleTimeOfNoLengthEndsEachStepInItsFirstUpdate) {
  for (float time : {0.0f, -1.0f, kNaN}) {
    m_Log.clear();
    m_Button->SetScaleTime(time);
    m_Desktop->HandleMouseMove(150, 120);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    Frame();
    EXPECT_EQ(m_Button->GetScale(), Vector2(1.3f, 1.3f)) << time;
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
    Frame();
    EXPECT_EQ(m_Button->GetScale(), Vector2(1.0f, 1.0f)) << time;
    EXPECT_FALSE(m_Button->IsShrinking()) << time;
    Frame();
    EXPECT_EQ(m_Log, (Events{"MouseClick", "Click"})) << time;
  }
}

TEST_F(ScaleButtonInput, AReleaseWithoutAGrowShrinksFromMaxScaleAndClicksNothing) {
  // A disabled button starts no grow; the desktop gives it no input, so
  // the release comes straight.
  m_Button->SetEnable(false, true);
  Glimmet::UIMouseButtonEventArgs args(m_Button);
  args.m_MouseKey = Mouse::LeftButton;
  m_Button->OnMouseDown(args);
  EXPECT_FALSE(m_Button->IsGrowing());
  m_Button->OnMouseUp(args);
  Frame();
  EXPECT_GT(m_Button->GetScale().x, 1.0f);
  EXPECT_LT(m_Button->GetScale().x, 1.3f);
  FramesToRest();
  Frame();
  EXPECT_EQ(m_Button->GetScale(), Vector2(1.0f, 1.0f));
  EXPECT_EQ(m_Log, Events());
}

TEST_F(ScaleButtonInput, AButtonRemovedWithItsClickQueuedClicksNothing) {
  m_Desktop->HandleMouseMove(150, 120);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  FramesToRest();
  EXPECT_EQ(m_UI.GetDeferredCallbackCount(), 1u);
  m_Desktop->RemoveChild(m_Button);
  m_UI.PreUpdate(kFrame);
  EXPECT_EQ(m_Log, Events{"MouseClick"});
  EXPECT_EQ(m_UI.GetDeferredCallbackCount(), 0u);
}

TEST_F(ScaleButtonInput, AClickHandlerMayRemoveTheButton) {
  struct Remover {
    Glimmet::Desktop* desktop;
    ScaleButton* button;
    int clicks = 0;
    void OnClick(UIEventArgs*) {
      ++clicks;
      desktop->RemoveChild(button);
    }
  } remover{m_Desktop.Get(), m_Button};
  m_Button->SubscribeEvent(Button::ClickEvent, {UIEventHandler(&remover, &Remover::OnClick)});
  m_Desktop->HandleMouseMove(150, 120);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  FramesToRest();
  Frame();
  EXPECT_EQ(remover.clicks, 1);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

TEST(ScaleAndCoolingRows, DefaultsAndTextForms) {
  Glimmet::UISystem ui;
  RefPointer<UIControl> scale(ui.CreateControl("ScaleButton"));
  RefPointer<UIControl> cooling(ui.CreateControl("CoolingButton"));
  struct Row {
    UIControl* control;
    const char* name;
    const char* initial;
    const char* set;
    const char* read;
  } const rows[] = {
      {scale.Get(), "MaxScale", "X:1.300000 Y:1.300000", "X:2 Y:0.5", "X:2.000000 Y:0.500000"},
      {scale.Get(), "ScaleTime", "0.04", "0.25", "0.25"},
      {cooling.Get(), "CoolingTime", "5.00", "2.5", "2.50"},
      {cooling.Get(), "CoolingBrush", "", "GlimmetSystem.Red", "GlimmetSystem.Red"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.control->GetPropertyValue(row.name), row.initial) << row.name;
    row.control->SetPropertyValue(row.name, row.set);
    EXPECT_EQ(row.control->GetPropertyValue(row.name), row.read) << row.name;
  }
  // A button's own rows follow.
  EXPECT_EQ(scale->GetPropertyValue("PressBrush"), "");
  EXPECT_EQ(cooling->GetPropertyValue("Text"), "");
}

class CoolingTiming : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_Button = static_cast<CoolingButton*>(m_UI.CreateControl("CoolingButton"));
    m_Button->SetSize(100, 100);
    m_Desktop->AddChild(m_Button, true);
    m_Desktop->Update(0.0f);
  }
  // Updates for `seconds`, in frames, and rebuilds the overlay as drawing
  // would; the overlay's element count.
  size_t Run(float seconds) {
    for (int i = 0; i < int(std::lround(seconds / kFrame)); ++i) m_Desktop->Update(kFrame);
    Glimmet::RenderCache& cache = *m_Button->GetRenderCache();
    cache.ClearLayer(Glimmet::RenderCache::Overlay);
    m_Button->BuildOverlayLayer();
    return cache.GetElementList(Glimmet::RenderCache::Overlay).size();
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  CoolingButton* m_Button = nullptr;
};

TEST_F(CoolingTiming, ACoolDownRunsItsTimeWithOrWithoutABrush) {
  m_Button->SetCoolingTime(4.0f);
  EXPECT_FALSE(m_Button->IsinCooling());
  m_Button->StartCooling();
  EXPECT_TRUE(m_Button->IsinCooling());
  EXPECT_EQ(Run(1.0f), 0u);  // no brush: nothing drawn
  EXPECT_TRUE(m_Button->IsinCooling());
  m_Button->SetPropertyValue("CoolingBrush", "GlimmetSystem.Black");
  EXPECT_EQ(Run(0.5f), 6u);  // a = 3/8 of a turn: the third octant's six
  EXPECT_EQ(Run(2.51f), 0u);  // 0.01 s summed 400 times falls short of 4
  EXPECT_FALSE(m_Button->IsinCooling());
  // Restarted, then no time at all.
  m_Button->StartCooling();
  EXPECT_EQ(Run(0.0f), 8u);
  for (float time : {0.0f, -2.0f, kNaN}) {
    m_Button->SetCoolingTime(time);
    m_Button->StartCooling();
    EXPECT_FALSE(m_Button->IsinCooling()) << time;
    EXPECT_EQ(Run(0.01f), 0u) << time;
  }
}

TEST_F(CoolingTiming, ALongerTimeMidSweepHoldsTheCoverInsideTheButton) {
  m_Button->SetPropertyValue("CoolingBrush", "GlimmetSystem.Black");
  m_Button->SetCoolingTime(4.0f);
  m_Button->StartCooling();
  Run(2.0f);
  m_Button->SetCoolingTime(8.0f);  // the sweep keeps its pace: a whole turn at 4 s
  for (float step : {1.0f, 1.9f, 2.0f}) {  // at 3, 4.9 and 6.9 s
    Run(step);
    ASSERT_TRUE(m_Button->IsinCooling());
    const Glimmet::RenderElementList& list = m_Button->GetRenderCache()->GetElementList(Glimmet::RenderCache::Overlay);
    ASSERT_GE(list.size(), 1u);
    for (size_t i = 0; i < list.size(); ++i)
      for (int slot : Glimmet::RenderElement::kTriangleSlots) {
        const Vector2& p = list[i].Positions[slot];
        EXPECT_TRUE(p.x >= 0.0f && p.x <= 100.0f && p.y >= 0.0f && p.y <= 100.0f)
            << "element " << i << " at " << p.x << ", " << p.y << " after " << step;
      }
  }
  EXPECT_EQ(Run(1.11f), 0u);
  EXPECT_FALSE(m_Button->IsinCooling());
}

}  // namespace
