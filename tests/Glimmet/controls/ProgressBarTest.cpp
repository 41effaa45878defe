// ProgressBar and EffectProgressBar: clamping and stepping over the whole
// int range, a value from a layout announced once loading ends, the text,
// the trail's fall in frames of any length, Clear, and handlers that drop
// the bar.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <climits>
#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetProgressBar.h"
#include "GlimmetUISystem.h"


namespace {

using Corvane::RefPointer;
using Glimmet::EffectProgressBar;
using Glimmet::ProgressBar;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIProgressBarValueChangedEventArgs;
using Events = std::vector<std::string>;

struct ValueLog {
  Events seen;
  void OnChanged(UIEventArgs* args) {
    auto* changed = static_cast<UIProgressBarValueChangedEventArgs*>(args);
    seen.push_back(std::to_string(changed->m_OldValue) + ">" + std::to_string(changed->m_NewValue));
  }
  void OnLoaded(UIEventArgs*) { seen.push_back("loaded"); }
};

template <class Bar>
RefPointer<Bar> Make(Glimmet::UISystem& ui, const char* type, ValueLog& log) {
  RefPointer<Bar> bar(static_cast<Bar*>(ui.CreateControl(type)));
  bar->SubscribeEvent(ProgressBar::ValueChangedEvent, {UIEventHandler(&log, &ValueLog::OnChanged)});
  return bar;
}

TEST(ProgressBarValue, ClampedAndSteppedOverTheWholeIntRange) {
  Glimmet::UISystem ui;
  ValueLog log;
  RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, "ProgressBar", log);
  EXPECT_EQ(bar->GetMaxValue(), INT_MAX);
  EXPECT_TRUE(bar->GetShowText());
  struct Step {
    const char* what;
    void (*act)(ProgressBar&);
    int value;
    float ratio;
  } const steps[] = {
      {"max 100, value 150", [](ProgressBar& b) { b.SetMaxValue(100); b.SetCurValue(150); }, 100, 1.0f},
      {"retreat", [](ProgressBar& b) { b.RetreatStep(); }, 95, 0.95f},
      {"below the minimum", [](ProgressBar& b) { b.SetCurValue(-7); }, 0, 0.0f},
      {"a higher minimum takes the value along", [](ProgressBar& b) { b.SetMinValue(50); }, 50, 0.0f},
      {"a range of no length", [](ProgressBar& b) { b.SetMaxValue(50); b.SetCurValue(50); }, 50, 1.0f},
      {"the minimum wins", [](ProgressBar& b) { b.SetMaxValue(10); b.SetCurValue(30); }, 50, 1.0f},
      {"the whole range", [](ProgressBar& b) { b.SetMinValue(INT_MIN); b.SetMaxValue(INT_MAX); b.SetCurValue(0); }, 0,
       0.5f},
      {"a step at the top", [](ProgressBar& b) { b.SetCurValue(INT_MAX - 2); b.PerformStep(); }, INT_MAX, 1.0f},
      {"a step of the whole range", [](ProgressBar& b) { b.SetStepValue(INT_MIN); b.PerformStep(); }, -1, 0.5f},
      {"and back below the bottom", [](ProgressBar& b) { b.PerformStep(); }, INT_MIN, 0.0f},
      {"a retreat of the whole range", [](ProgressBar& b) { b.RetreatStep(); }, 0, 0.5f},
  };
  for (const Step& step : steps) {
    step.act(*bar);
    EXPECT_EQ(bar->GetCurValue(), step.value) << step.what;
    EXPECT_NEAR(bar->GetRatio(), step.ratio, 1e-6) << step.what;
  }
  // The whole range comes by a lower minimum first: the value meets the
  // maximum of 10 on its way.
  EXPECT_EQ(log.seen, (Events{"0>100", "100>95", "95>0", "0>50", "50>10", "10>0", "0>2147483645",
                              "2147483645>2147483647", "2147483647>-1", "-1>-2147483648", "-2147483648>0"}));
  EXPECT_EQ(bar->GetText(), "0/2147483647");
  bar->SetShowText(false);
  EXPECT_EQ(bar->GetText(), "");
}

// A lower maximum brings a value above it down, announced and written, on
// both bars (the trail of one with an effect falls from where it stood).
TEST(ProgressBarValue, ALowerMaximumBringsTheValueDown) {
  Glimmet::UISystem ui;
  ValueLog log;
  for (const char* type : {"ProgressBar", "EffectProgressBar"}) {
    SCOPED_TRACE(type);
    log.seen.clear();
    RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, type, log);
    bar->SetMaxValue(100);
    bar->SetCurValue(80);
    bar->SetMaxValue(50);
    EXPECT_EQ(bar->GetCurValue(), 50);
    EXPECT_EQ(bar->GetText(), "50/50");
    EXPECT_EQ(bar->GetPropertyValue("CurValue"), "50");
    bar->SetMaxValue(70);  // raised again: the value stays where it is
    EXPECT_EQ(log.seen, (Events{"0>80", "80>50"}));
    EXPECT_EQ(bar->GetText(), "50/70");
  }
}

TEST(ProgressBarValue, ALayoutsValueIsAnnouncedOnceLoadingEnds) {
  Glimmet::UISystem ui;
  ValueLog log;
  for (const char* type : {"ProgressBar", "EffectProgressBar"}) {
    log.seen.clear();
    RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, type, log);
    bar->SubscribeEvent(Glimmet::Visual::LoadedEvent, {UIEventHandler(&log, &ValueLog::OnLoaded)});
    TiXmlDocument doc;
    doc.Parse(R"(<ProgressBar CurValue="30" MaxValue="100" MinValue="10" EffectBrush="GlimmetSystem.Red"/>)");
    bar->LoadXML(doc.RootElement());
    // Progress bars raise no LoadedEvent.
    EXPECT_EQ(log.seen, (Events{"0>30"})) << type;
    EXPECT_EQ(bar->GetText(), "30/100") << type;
    EXPECT_EQ(bar->GetPropertyValue("CurValue"), "30") << type;
  }
  // A value the range holds no room for is clamped when loading ends.
  log.seen.clear();
  RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, "ProgressBar", log);
  TiXmlDocument doc;
  doc.Parse(R"(<ProgressBar CurValue="300" MaxValue="100" StepOrientation="Clockwise" ShowText="True"/>)");
  bar->LoadXML(doc.RootElement());
  EXPECT_EQ(log.seen, Events{"0>100"});
  EXPECT_EQ(bar->GetStepOrientation(), Glimmet::StepOrientation::Clockwise);
}

// The text changes when the value does, and only then: a value of 0 after
// the load changes nothing, so the layout's caption stays (shown or not);
// any other value writes its text over it. A clone keeps what its original
// shows.
TEST(ProgressBarValue, ALayoutsCaptionStaysUntilTheValueChanges) {
  Glimmet::UISystem ui;
  struct Case {
    const char* layout;
    const char* text;
    Events seen;
  } const cases[] = {
      {R"(<ProgressBar Text="HP"/>)", "HP", {}},
      {R"(<ProgressBar Text="HP" ShowText="false"/>)", "HP", {}},
      {R"(<ProgressBar Text="HP" CurValue="0" MaxValue="100"/>)", "HP", {}},
      {R"(<ProgressBar MaxValue="100"/>)", "", {}},
      {R"(<ProgressBar Text="MP" CurValue="5" MaxValue="10"/>)", "5/10", {"0>5"}},
      {R"(<ProgressBar Text="MP" CurValue="5" MaxValue="10" ShowText="false"/>)", "", {"0>5"}},
      {R"(<ProgressBar Text="MP" CurValue="-5" MinValue="-10"/>)", "-5/2147483647", {"0>-5"}},
      {R"(<EffectProgressBar Text="HP"/>)", "HP", {}},
  };
  for (const Case& c : cases) {
    ValueLog log;
    TiXmlDocument doc;
    doc.Parse(c.layout);
    RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, doc.RootElement()->Value(), log);
    bar->LoadXML(doc.RootElement());
    EXPECT_EQ(bar->GetText(), c.text) << c.layout;
    EXPECT_EQ(log.seen, c.seen) << c.layout;
    const RefPointer<Glimmet::Visual> clone(bar->Clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(static_cast<ProgressBar*>(clone.Get())->GetText(), c.text) << c.layout;
  }
  // Once loaded, a bar at 0 writes its text at its first change.
  ValueLog log;
  TiXmlDocument doc;
  doc.Parse(R"(<ProgressBar Text="HP" MaxValue="100"/>)");
  RefPointer<ProgressBar> bar = Make<ProgressBar>(ui, "ProgressBar", log);
  bar->LoadXML(doc.RootElement());
  bar->PerformStep();
  EXPECT_EQ(bar->GetText(), "5/100");
}

class EffectTrail : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Bar = Make<EffectProgressBar>(m_UI, "EffectProgressBar", m_Log);
    m_Desktop->AddChild(m_Bar.Get(), true);
    m_Bar->SetMaxValue(100);
    m_Bar->SetPropertyValue("EffectBrush", "GlimmetSystem.Red");
    m_Bar->SetCurValue(80);
    m_Desktop->Update(0.0f);
  }
  // `frames` updates of `dt`.
  void Run(int frames, float dt = 0.01f) {
    for (int i = 0; i < frames; ++i) m_Desktop->Update(dt);
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  RefPointer<EffectProgressBar> m_Bar;
  ValueLog m_Log;
};

TEST_F(EffectTrail, FallsAtItsSpeedCarryingFractionsOfAUnit) {
  EXPECT_EQ(m_Bar->GetEffectValue(), 80);  // it rose with the value
  m_Bar->SetCurValue(50);
  EXPECT_EQ(m_Bar->GetEffectValue(), 80);
  Run(10);  // 0.5 of a unit a frame
  EXPECT_EQ(m_Bar->GetEffectValue(), 75);
  Run(50);
  EXPECT_EQ(m_Bar->GetEffectValue(), 50);
  // At 60 frames a second, under a unit a frame.
  m_Bar->SetCurValue(100);
  m_Bar->SetCurValue(0);
  Run(60, 1.0f / 60.0f);
  EXPECT_NEAR(m_Bar->GetEffectValue(), 50, 1);
  // A long frame ends it; a frame of no time or a negative one moves
  // nothing.
  Run(1, -1.0f);
  Run(1, 0.0f);
  EXPECT_NEAR(m_Bar->GetEffectValue(), 50, 1);
  Run(1, 5.0f);
  EXPECT_EQ(m_Bar->GetEffectValue(), 0);
}

TEST_F(EffectTrail, NoSpeedNoBrushOrClearLeavesNoTrail) {
  m_Bar->SetEffectSpeed(0);
  m_Bar->SetCurValue(30);
  EXPECT_EQ(m_Bar->GetEffectValue(), 80);
  Run(1);
  EXPECT_EQ(m_Bar->GetEffectValue(), 30);
  m_Bar->SetEffectSpeed(-5);
  m_Bar->SetCurValue(90);
  m_Bar->SetCurValue(20);
  Run(1);
  EXPECT_EQ(m_Bar->GetEffectValue(), 20);

  m_Bar->SetEffectBrush(nullptr);
  m_Bar->SetEffectSpeed(50);
  m_Bar->SetCurValue(90);
  m_Bar->SetCurValue(10);
  EXPECT_EQ(m_Bar->GetEffectValue(), 10);

  m_Log.seen.clear();
  m_Bar->SetMinValue(5);
  m_Bar->Clear();
  EXPECT_EQ(m_Bar->GetCurValue(), 5);
  EXPECT_EQ(m_Bar->GetEffectValue(), 5);
  EXPECT_EQ(m_Log.seen, Events());
}

TEST_F(EffectTrail, AHandlerMayDropTheBarItIsTold) {
  struct Dropper {
    Glimmet::Desktop* desktop;
    RefPointer<EffectProgressBar>* bar;
    void OnChanged(UIEventArgs*) {
      desktop->RemoveChild(bar->Get());
      bar->Reset();
    }
  } dropper{m_Desktop.Get(), &m_Bar};
  EffectProgressBar* bar = m_Bar.Get();
  m_Bar->SubscribeEvent(ProgressBar::ValueChangedEvent, {UIEventHandler(&dropper, &Dropper::OnChanged)});
  bar->SetCurValue(20);
  EXPECT_FALSE(m_Bar);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

}  // namespace
