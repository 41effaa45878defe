// The reel in a window as large as its items (30 x 20, moving upwards,
// three items): where StartMove puts them, the stop's arithmetic, where it
// comes to rest, the selection one frame later, and the stops that could
// not end before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetScrollLottery.h"
#include "GlimmetUISystem.h"
#include "../RenderFakes.h"

namespace {

using Corvane::RefPointer;
using Glimmet::ScrollLottery;
using Glimmet::StepOrientation;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIScrolledLotterySelectedEventArgs;

struct Selections {
  std::vector<int> indices;
  void OnSelected(UIEventArgs* args) {
    indices.push_back(static_cast<UIScrolledLotterySelectedEventArgs*>(args)->m_SelectedIndex);
  }
};

class Reel : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = ui.CreateControl("Desktop");
    reel = static_cast<ScrollLottery*>(ui.CreateControl("ScrollLottery"));
    ASSERT_NE(reel, nullptr);
    reel->SetSize(30, 20);
    desktop->AddChild(reel, true);
    desktop->Update(0.0f);
    for (int i = 0; i < 3; ++i) {
      images.emplace_back(new GlimmetTest::FakeImage(&texture));
      reel->PushImage(images.back().Get());
    }
    reel->SubscribeEvent(ScrollLottery::SelectedEvent, {UIEventHandler(&selections, &Selections::OnSelected)});
  }
  void TearDown() override {
    desktop.Reset();
    ui.PreUpdate(0.0f);  // a selection still queued lets go of the reel
    // Every use the reel took was given back.
    for (auto& image : images) EXPECT_EQ(image->GetRefCount(), 0);
  }
  std::vector<float> Positions() const {
    std::vector<float> positions;
    for (const ScrollLottery::Item& item : reel->GetItems()) positions.push_back(item.position);
    return positions;
  }
  std::vector<int> Order() const {
    std::vector<int> order;
    for (const ScrollLottery::Item& item : reel->GetItems()) order.push_back(item.index);
    return order;
  }
  // Runs from rest up to 50 (ten steps of a quarter unit at 20).
  void SpinUpTo50() {
    reel->StartMove();
    for (int i = 0; i < 10; ++i) reel->Update(250.0f);
    ASSERT_FLOAT_EQ(reel->GetVelocity(), 50.0f);
  }
  // Updates of 16 units until the reel rests (at most a minute of them).
  void RunToRest() {
    for (int i = 0; i < 4000 && reel->GetIsMoving(); ++i) reel->Update(16.0f);
    ASSERT_FALSE(reel->GetIsMoving());
  }

  GlimmetTest::FakeTexture texture;
  std::vector<RefPointer<GlimmetTest::FakeImage>> images;
  Glimmet::UISystem ui;
  RefPointer<Glimmet::UIControl> desktop;
  ScrollLottery* reel = nullptr;
  Selections selections;
};

TEST_F(Reel, AStopRunsTheTurnsItWouldRunAnywayAndRestsOnTheChosenItem) {
  reel->StartMove();
  EXPECT_EQ(Positions(), (std::vector<float>{0.0f, 20.0f, 40.0f}));
  EXPECT_FLOAT_EQ(reel->GetPitch(), 20.0f);
  EXPECT_FLOAT_EQ(reel->GetStopLine(), 0.0f);

  SpinUpTo50();
  // D = 50² / 40 = 62.5 and a turn is 60: one whole turn, then the way to
  // the chosen item.
  const std::vector<int> order = Order();
  const float before = Positions()[size_t(std::find(order.begin(), order.end(), 2) - order.begin())];
  reel->StopMove(2);
  EXPECT_FLOAT_EQ(reel->GetStopDistance(), before + 60.0f);
  RunToRest();
  EXPECT_EQ(Order().front(), 2);
  EXPECT_NEAR(reel->GetItems().front().position, 0.0f, 1.0f);
  EXPECT_TRUE(selections.indices.empty());  // not before the next frame
  ui.PreUpdate(0.0f);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(selections.indices, std::vector<int>{2});
}

TEST_F(Reel, StopsThatCouldNotEndRestOrTakeATurn) {
  // Right after StartMove the reel does not move: it rests at once on the
  // chosen item (a stop time of 0 / 0 before).
  reel->StartMove();
  reel->StopMove(1);
  EXPECT_FALSE(reel->GetIsMoving());
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
  ui.PreUpdate(0.0f);
  EXPECT_EQ(selections.indices, std::vector<int>{1});

  // Slow, with the chosen item just past the stop line (no whole turn):
  // one turn more instead of a deceleration of the wrong sign.
  reel->StartMove();
  reel->Update(250.0f);
  reel->Update(250.0f);  // v 10, moved 1.875 upwards
  ASSERT_LT(Positions().front(), 0.0f);
  reel->StopMove(Order().front());
  EXPECT_FLOAT_EQ(reel->GetStopDistance(), Positions().front() + 60.0f);
  const int chosen = Order().front();
  RunToRest();
  EXPECT_EQ(Order().front(), chosen);

  // No Acceleration to slow down by itself: no whole turns.
  SpinUpTo50();
  reel->SetAcceleration(0.0f);
  reel->StopMove(Order()[1]);
  EXPECT_FLOAT_EQ(reel->GetStopDistance(), Positions()[1]);
  RunToRest();
}

TEST_F(Reel, ASelectionIsRaisedOnlyForAReelStillHeld) {
  // Destroyed before the next frame: nothing is raised, and nothing is
  // reached after it goes.
  reel->StartMove();
  reel->StopMove(0);
  ui.DestroyControl(reel);
  ui.PreUpdate(0.0f);
  EXPECT_TRUE(selections.indices.empty());
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 0u);
}

TEST_F(Reel, AReelThatOutlivesAResetOfItsQueueReportsItsNextRest) {
  const RefPointer<ScrollLottery> held(reel);
  reel->StartMove();
  reel->StopMove(1);
  ui.Reset();  // the queued selection goes with the queue
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 0u);
  reel->StartMove();
  reel->StopMove(2);
  EXPECT_EQ(ui.GetDeferredCallbackCount(), 1u);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(selections.indices, std::vector<int>{2});
}

TEST_F(Reel, AHandlerMayDestroyTheReel) {
  struct Destroyer {
    Glimmet::UISystem* ui;
    int calls = 0;
    void OnSelected(UIEventArgs* args) {
      ++calls;
      ui->DestroyControl(static_cast<UIScrolledLotterySelectedEventArgs*>(args)->m_pControl);
    }
  } destroyer{&ui};
  reel->SubscribeEvent(ScrollLottery::SelectedEvent, {UIEventHandler(&destroyer, &Destroyer::OnSelected)});
  reel->StartMove();
  reel->StopMove(2);
  ui.PreUpdate(0.0f);
  EXPECT_EQ(destroyer.calls, 1);
  EXPECT_EQ(desktop->GetLogicChildrenCount(), 0);
}

TEST_F(Reel, OneItemReentersJustOutsideTheWindow) {
  while (reel->GetItems().size() > 1) reel->PopImage();
  reel->StartMove();
  float last = 0.0f;
  for (int i = 0; i < 100; ++i) {
    reel->Update(250.0f);
    const float now = reel->GetItems().front().position;
    if (now > last) {
      EXPECT_FLOAT_EQ(now, 21.0f);  // H + 1
      return;
    }
    last = now;
  }
  FAIL() << "the item never wrapped";
}

TEST(ReelRows, RowsAndRefusals) {
  Glimmet::UISystem ui;
  const RefPointer<ScrollLottery> reel(static_cast<ScrollLottery*>(ui.CreateControl("ScrollLottery")));
  ASSERT_NE(reel.Get(), nullptr);
  struct Case {
    const char* row;
    const char* text;
    const char* reads;
  } const cases[] = {
      {"Acceleration", "30", "30.00"},
      {"MaxVelocity", "nan", "50.00"},  // refused
      {"MoveOrientation", "Right2Left", "Right2Left"},
      {"MoveOrientation", "sideways", "Left2Right"},
      {"ItemSize", "W:40 H:25", "W:40.000000 H:25.000000"},
  };
  for (const Case& c : cases) {
    reel->SetPropertyValue(c.row, c.text);
    EXPECT_EQ(reel->GetPropertyValue(c.row), c.reads) << c.row << " " << c.text;
  }
  int told = 0;
  struct Counter {
    int* told;
    void On(Glimmet::UIPropertySet*, Glimmet::UIProperty*) { ++*told; }
  } counter{&told};
  reel->AddPropertyObserver(Glimmet::ScrollLotteryProperty::Acceleration,
                            {Glimmet::UIPropertySet::Observer(&counter, &Counter::On)});
  reel->SetAcceleration(30.0000005f);
  EXPECT_EQ(told, 0);
  reel->SetAcceleration(31.0f);
  EXPECT_EQ(told, 1);
}

}  // namespace
