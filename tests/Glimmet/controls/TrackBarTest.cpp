// TrackBar through the real desktop: presses on the track, a drag of the
// thumb, steps over the whole int range, a track no longer than its thumb,
// and what a layout gives (a value applied after the range, the thumb's
// element, bad inner elements), saves and clones. A 200 x 40 track bar
// with a 20 x 40 thumb lies at (100, 100) on an active 1024 x 768 desktop.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetDesktop.h"
#include "GlimmetTrackBar.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::Mouse;
using Glimmet::TrackBar;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Events = std::vector<std::string>;

struct ValueLog {
  Events seen;
  void OnChanged(UIEventArgs* args) {
    auto* changed = static_cast<Glimmet::UITrackBarValueChangedEventArgs*>(args);
    seen.push_back(std::to_string(changed->m_OldValue) + ">" + std::to_string(changed->m_NewValue));
  }
};

class TrackBarInput : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Bar = static_cast<TrackBar*>(m_UI.CreateControl("TrackBar"));
    m_Bar->SetSize(200, 40);
    m_Bar->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_Bar->GetInnerButton()->SetSize(20, 40);
    m_Desktop->AddChild(m_Bar, true);
    m_Desktop->Update(0.0f);
    m_Bar->SubscribeEvent(TrackBar::ValueChangedEvent, {UIEventHandler(&m_Log, &ValueLog::OnChanged)});
  }
  // A left press and release at x along the track (its own coordinates).
  void Press(float x) {
    m_Desktop->HandleMouseMove(100 + x, 120);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
    m_Desktop->Update(0.0f);
  }
  float ThumbX() const { return m_Bar->GetInnerButton()->GetLayoutPoint().x; }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  TrackBar* m_Bar = nullptr;
  ValueLog m_Log;
};

TEST_F(TrackBarInput, APressPutsTheThumbsCentreWhereItWas) {
  EXPECT_EQ(ThumbX(), 0.0f);
  Press(100);
  EXPECT_EQ(m_Bar->GetCurValue(), 50);
  EXPECT_EQ(ThumbX(), 90.0f);
  Press(5);  // short of the first half thumb: below 0, clamped
  EXPECT_EQ(m_Bar->GetCurValue(), 0);
  Press(195);
  EXPECT_EQ(m_Bar->GetCurValue(), 100);
  EXPECT_EQ(ThumbX(), 180.0f);
  m_Bar->SetMinValue(10);
  m_Bar->SetMaxValue(20);
  EXPECT_EQ(m_Bar->GetCurValue(), 20);  // a new range brings the value inside
  m_Bar->SetCurValue(10);
  Press(100);
  EXPECT_EQ(m_Bar->GetCurValue(), 15);
  EXPECT_EQ(m_Log.seen, (Events{"0>50", "50>0", "0>100", "100>20", "20>10", "10>15"}));
  // A range of no length keeps the thumb at the far end.
  m_Bar->SetMaxValue(10);
  m_Desktop->Update(0.0f);
  EXPECT_EQ(m_Bar->GetRatio(), 1.0f);
  EXPECT_EQ(ThumbX(), 180.0f);
}

TEST_F(TrackBarInput, TheThumbDraggedTakesTheValueAlong) {
  Press(100);
  m_Desktop->HandleMouseMove(200, 120);  // on the thumb, at its centre
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseMove(250, 120);
  EXPECT_EQ(m_Bar->GetCurValue(), 78);
  m_Desktop->HandleMouseMove(900, 120);  // past the end: the end
  EXPECT_EQ(m_Bar->GetCurValue(), 100);
  // A script's pointer at no number moves no value; a vast one, the end.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float x : {nan, inf, 1e30f}) m_Desktop->HandleMouseMove(x, 120);
  m_Desktop->HandleMouseMove(nan, nan);
  EXPECT_EQ(m_Bar->GetCurValue(), 100);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  m_Desktop->HandleMouseMove(250, 120);  // released: the thumb moves no value
  EXPECT_EQ(m_Bar->GetCurValue(), 100);
  EXPECT_EQ(m_Log.seen, (Events{"0>50", "50>78", "78>100"}));
}

TEST_F(TrackBarInput, StepsStopAtTheEndOfTheWholeIntRange) {
  m_Bar->SetCurValue(98);
  m_Log.seen.clear();
  m_Bar->PerformStep();
  m_Bar->PerformStep();
  EXPECT_EQ(m_Log.seen, Events{"98>100"});
  m_Bar->SetMinValue(INT_MIN);
  m_Bar->SetMaxValue(INT_MAX);
  m_Bar->SetStepValue(INT_MAX);
  m_Bar->SetCurValue(INT_MAX - 1);
  m_Bar->PerformStep();
  EXPECT_EQ(m_Bar->GetCurValue(), INT_MAX);
  m_Bar->SetStepValue(INT_MIN);
  m_Bar->PerformStep();
  EXPECT_EQ(m_Bar->GetCurValue(), -1);
  m_Bar->PerformStep();
  EXPECT_EQ(m_Bar->GetCurValue(), INT_MIN);
  Press(195);
  EXPECT_EQ(m_Bar->GetCurValue(), INT_MAX);
  Press(5);
  EXPECT_EQ(m_Bar->GetCurValue(), INT_MIN);
}

TEST_F(TrackBarInput, ATrackNoLongerThanItsThumbIgnoresInput) {
  for (float thumb : {200.0f, 250.0f}) {
    m_Bar->GetInnerButton()->SetSize(thumb, 40);
    m_Desktop->Update(0.0f);
    Press(100);
    EXPECT_EQ(m_Bar->GetCurValue(), 0) << thumb;
  }
  EXPECT_EQ(m_Log.seen, Events());
}

// A range that leaves the value out (a volume scale made shorter) brings
// it to the nearer end with the usual event and the thumb along; a layout's
// range waits for the layout's end.
TEST_F(TrackBarInput, ANewRangeBringsTheValueInsideIt) {
  const struct {
    const char* what;
    void (*change)(TrackBar&);
    int value;
    Events seen;
    float thumb;
  } cases[] = {
      {"a lower MaxValue", [](TrackBar& b) { b.SetMaxValue(50); }, 50, {"80>50"}, 180},
      {"a higher MinValue", [](TrackBar& b) { b.SetMinValue(90); }, 90, {"80>90"}, 0},
      {"a range still holding it", [](TrackBar& b) { b.SetMaxValue(80); }, 80, {}, 180},
      {"MinValue above MaxValue", [](TrackBar& b) { b.SetMaxValue(-5); }, 0, {"80>0"}, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_Bar->SetMinValue(0);
    m_Bar->SetMaxValue(100);
    m_Bar->SetCurValue(80);
    m_Log.seen.clear();
    c.change(*m_Bar);
    m_Desktop->Update(0.0f);
    EXPECT_EQ(m_Bar->GetCurValue(), c.value);
    EXPECT_EQ(m_Log.seen, c.seen);
    EXPECT_EQ(ThumbX(), c.thumb);
  }
}

// A track bar loaded from `xml`, its value changes told to `log`.
RefPointer<TrackBar> LoadedBar(Glimmet::UISystem& ui, ValueLog& log, const char* xml) {
  RefPointer<TrackBar> bar(static_cast<TrackBar*>(ui.CreateControl("TrackBar")));
  bar->SubscribeEvent(TrackBar::ValueChangedEvent, {UIEventHandler(&log, &ValueLog::OnChanged)});
  TiXmlDocument doc;
  doc.Parse(xml);
  bar->LoadXML(doc.RootElement());
  return bar;
}

TEST(TrackBarLayout, ARangeWithoutAValueTakesTheOldValueInsideOnceLoaded) {
  Glimmet::UISystem ui;
  ValueLog log;
  const RefPointer<TrackBar> bar = LoadedBar(ui, log, R"(<TrackBar MinValue="20" MaxValue="40" Size="W:200 H:40"/>)");
  EXPECT_EQ(bar->GetCurValue(), 20);
  EXPECT_EQ(log.seen, Events{"0>20"});
}

TEST(TrackBarLayout, TheValueComesAfterTheRangeAndTheThumbFromItsElement) {
  Glimmet::UISystem ui;
  ValueLog log;
  const RefPointer<TrackBar> bar = LoadedBar(ui, log, R"(<TrackBar CurValue="150" MaxValue="200" Size="W:200 H:40">
                 <InnerControl><!-- the thumb --><Button Size="W:20 H:40" Text="||"/></InnerControl>
                 <Label Name="caption"/>
               </TrackBar>)");
  EXPECT_EQ(bar->GetCurValue(), 150);
  EXPECT_EQ(log.seen, Events{"0>150"});
  EXPECT_EQ(bar->GetInnerButton()->GetText(), "||");
  EXPECT_EQ(bar->GetLogicChildrenCount(), 1);
  bar->Update(0.0f);
  EXPECT_EQ(bar->GetInnerButton()->GetLayoutPoint().x, 135.0f);

  // Saved: the thumb in its element only; cloned: one thumb, the same.
  TiXmlDocument saved;
  bar->SaveXML(&saved, true);
  const TiXmlElement* root = saved.RootElement();
  ASSERT_NE(root, nullptr);
  const TiXmlElement* inner = root->FirstChildElement("InnerControl");
  ASSERT_NE(inner, nullptr);
  EXPECT_NE(inner->FirstChildElement("Button"), nullptr);
  EXPECT_EQ(root->FirstChildElement("Button"), nullptr);
  RefPointer<Glimmet::Visual> copy(bar->Clone());
  auto* clone = static_cast<TrackBar*>(copy.Get());
  EXPECT_EQ(clone->GetVisualChildrenCount(), 2);
  EXPECT_EQ(clone->GetLogicChildrenCount(), 1);
  EXPECT_EQ(clone->GetInnerButton()->GetText(), "||");
  EXPECT_NE(clone->GetInnerButton(), bar->GetInnerButton());
}

TEST(TrackBarLayout, BadInnerElementsThrowTheirTexts) {
  Glimmet::UISystem ui;
  RefPointer<TrackBar> bar(static_cast<TrackBar*>(ui.CreateControl("TrackBar")));
  TiXmlDocument unknown;
  unknown.Parse(R"(<TrackBar><InnerControl><Label/></InnerControl></TrackBar>)");
  TiXmlElement empty("TrackBar");
  TiXmlElement inner("InnerControl");
  inner.InsertEndChild(TiXmlElement(""));
  empty.InsertEndChild(inner);
  struct Case {
    const TiXmlElement* element;
    std::string text;
  } const cases[] = {
      {unknown.RootElement(), "an InnerControl child TrackBar does not know"},
      {&empty, "an InnerControl child of TrackBar without a type"},
  };
  for (const Case& c : cases) {
    try {
      bar->LoadXML(c.element);
      ADD_FAILURE() << "no throw for " << c.text;
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
  }
}

}  // namespace
