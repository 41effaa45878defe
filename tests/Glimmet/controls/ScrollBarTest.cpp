// The scroll bars: the bar's length and place along the track, the value's
// clamp and its one event per change, paging, stepping and dragging
// through the real desktop, the "InnerControl" element, cloning, and
// handlers that destroy the bar while it raises. A 20 x 100 VScrollBar
// lies at (100, 100) on a 1024 x 768 desktop: its track runs from y 120 to
// 180.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <limits>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollBar.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::Button;
using Glimmet::HScrollBar;
using Glimmet::Mouse;
using Glimmet::ScrollBar;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIScrollBarEventArgs;
using Glimmet::UISystem;
using Glimmet::VScrollBar;

struct Scrolls {
  std::vector<std::pair<float, float>> seen;
  void OnEvent(UIEventArgs* args) {
    auto* scrolled = static_cast<UIScrollBarEventArgs*>(args);
    seen.emplace_back(scrolled->m_OldValue, scrolled->m_NewValue);
  }
};

class VScrollBarInput : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Bar = static_cast<VScrollBar*>(m_UI.CreateControl("VScrollBar"));
    m_Bar->SetMargin(Rect(100, 100, 0, 0));
    m_Desktop->AddChild(m_Bar, true);
    m_Desktop->Update(0.0f);
    m_Bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(&m_Scrolls, &Scrolls::OnEvent)});
  }
  void Click(float x, float y) {
    m_Desktop->HandleMouseMove(x, y);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
    m_Desktop->Update(0.0f);
  }
  float BarTop() const { return m_Bar->GetInnerBar()->GetTranslate().y; }
  float BarLength() const { return m_Bar->GetInnerBar()->GetRenderSize().height; }

  UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  VScrollBar* m_Bar = nullptr;
  Scrolls m_Scrolls;
};

TEST_F(VScrollBarInput, ANewBarFillsItsTrackBetweenTheButtons) {
  EXPECT_EQ(m_Bar->GetRenderSize(), Size(20, 100));
  EXPECT_EQ(m_Bar->GetInnerUpButton()->GetLayoutPoint(), Vector2(0, 0));
  EXPECT_EQ(m_Bar->GetInnerUpButton()->GetRenderSize(), Size(20, 20));
  EXPECT_EQ(m_Bar->GetInnerDownButton()->GetLayoutPoint(), Vector2(0, 80));
  EXPECT_EQ(BarLength(), 60.0f);
  EXPECT_EQ(BarTop(), 20.0f);
  EXPECT_EQ(m_Bar->GetInnerBar()->GetRenderSize().width, 20.0f);
  EXPECT_EQ(m_Bar->GetLogicChildrenCount(), 0) << "the parts are no logic children";
  RefPointer<HScrollBar> across(static_cast<HScrollBar*>(m_UI.CreateControl("HScrollBar")));
  EXPECT_EQ(across->GetSize(), Size(100, 20));
}

TEST_F(VScrollBarInput, TheBarsLengthAndPlaceFollowTheRange) {
  struct Case {
    float maximum, minimum, large, value;
    float length, top;
  } const cases[] = {
      {10, 0, 2, 5, 12, 44},    // 20 + 0.5 x (80 - 20 - 12)
      {10, 0, 2, 0, 12, 20},
      {10, 0, 2, 10, 12, 68},
      {10, 0, 20, 5, 60, 20},   // a page past the range fills the track
      {20, 10, 30, 15, 60, 20}, // a page longer than the range is no longer than the track
      {4, 4, 2, 4, 10, 20},     // an empty range keeps the bar where it was, at its own Size
  };
  for (const Case& c : cases) {
    m_Bar->SetMaxMinimum(c.maximum, c.minimum);
    m_Bar->SetLargeChange(c.large);
    m_Bar->SetValue(c.value);
    m_Desktop->Update(0.0f);
    EXPECT_EQ(BarLength(), c.length) << c.maximum << " " << c.minimum << " " << c.large << " " << c.value;
    EXPECT_EQ(BarTop(), c.top) << c.maximum << " " << c.minimum << " " << c.large << " " << c.value;
  }
  // Minimum above Maximum: the value is the minimum, the bar stays inside
  // its track.
  m_Bar->SetMaxMinimum(10, 0);
  m_Bar->SetLargeChange(2);
  m_Bar->SetValue(10);
  m_Desktop->Update(0.0f);
  m_Bar->SetMaxMinimum(1, 5);
  m_Bar->SetValue(3);
  m_Desktop->Update(0.0f);
  EXPECT_EQ(m_Bar->GetValue(), 5.0f);
  EXPECT_GE(BarTop(), 20.0f);
  EXPECT_LE(BarTop() + BarLength(), 80.0f);
}

TEST_F(VScrollBarInput, SetValueClampsAndRaisesOncePerChange) {
  m_Bar->SetMaxMinimum(10, 0);
  m_Bar->SetValue(15);
  m_Bar->SetValue(15);
  m_Bar->SetValue(10);
  m_Bar->SetValue(-3);
  m_Bar->SetValue(std::numeric_limits<float>::quiet_NaN());
  m_Bar->SetMaximum(std::numeric_limits<float>::infinity());
  EXPECT_EQ(m_Scrolls.seen, (std::vector<std::pair<float, float>>{{0, 10}, {10, 0}}));
  EXPECT_EQ(m_Bar->GetMaximum(), 10.0f);
}

// A range that no longer holds the value (a list that got shorter) brings
// it to the nearer end with the usual event, and the bar back into its
// track; both ends set together move it once.
TEST_F(VScrollBarInput, ANewRangeBringsTheValueInsideIt) {
  using Seen = std::vector<std::pair<float, float>>;
  const struct {
    const char* what;
    void (*change)(ScrollBar&);
    float value;
    Seen seen;
  } cases[] = {
      {"a lower Maximum", [](ScrollBar& b) { b.SetMaximum(50); }, 50, {{80, 50}}},
      {"a higher Minimum", [](ScrollBar& b) { b.SetMinimum(90); }, 90, {{80, 90}}},
      {"a range still holding it", [](ScrollBar& b) { b.SetMaximum(80); }, 80, {}},
      {"both ends at once", [](ScrollBar& b) { b.SetMaxMinimum(-10, -40); }, -10, {{80, -10}}},
      {"Minimum above Maximum", [](ScrollBar& b) { b.SetMaxMinimum(10, 20); }, 20, {{80, 20}}},
      {"a step size only", [](ScrollBar& b) { b.SetLargeChange(200); }, 80, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    m_Bar->SetMaxMinimum(100, 0);
    m_Bar->SetLargeChange(10);
    m_Bar->SetValue(80);
    m_Scrolls.seen.clear();
    c.change(*m_Bar);
    m_Desktop->Update(0.0f);
    EXPECT_EQ(m_Bar->GetValue(), c.value);
    EXPECT_EQ(m_Scrolls.seen, c.seen);
    EXPECT_GE(BarTop(), 20.0f);
    EXPECT_LE(BarTop() + BarLength(), 80.0f);
  }
}

TEST_F(VScrollBarInput, TheButtonsStepAndTheTrackPagesTowardsTheCursor) {
  m_Bar->SetMaxMinimum(1, 0);
  m_Bar->SetLargeChange(0.25f);
  m_Bar->SetValue(0.95f);
  m_Desktop->Update(0.0f);
  m_Scrolls.seen.clear();
  Click(110, 190);  // down button
  EXPECT_EQ(m_Bar->GetValue(), 1.0f);
  Click(110, 190);
  EXPECT_EQ(m_Scrolls.seen.size(), 1u) << "a step past Maximum raises nothing";
  Click(110, 110);  // up button
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 0.9f);

  // Bar 15 long; at 0.5 its top is at 20 + 0.5 x 45.
  m_Bar->SetValue(0.5f);
  m_Desktop->Update(0.0f);
  ASSERT_EQ(BarTop(), 42.5f);
  Click(110, 100 + 42.5f - 1);  // just above the bar
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 0.25f);
  ASSERT_EQ(BarTop(), 31.25f);
  Click(110, 100 + 31.25f + 1);  // on the bar: no paging
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 0.25f);
  Click(110, 100 + 31.25f + 15 + 1);  // below it
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 0.5f);
}

TEST_F(VScrollBarInput, DraggingTheBarSetsTheValueAlongTheTrack) {
  m_Bar->SetMaxMinimum(10, 0);
  m_Bar->SetLargeChange(2);
  m_Desktop->Update(0.0f);
  m_Desktop->HandleMouseMove(110, 125);  // on the bar, 5 below its top
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseMove(110, 149);  // 24 down: half the free track
  EXPECT_EQ(BarTop(), 44.0f);
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 5.0f);
  m_Desktop->HandleMouseMove(110, 400);  // past the end: held at it
  EXPECT_EQ(BarTop(), 68.0f);
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 10.0f);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  m_Desktop->HandleMouseMove(110, 130);
  EXPECT_FLOAT_EQ(m_Bar->GetValue(), 10.0f) << "a move after the release drags nothing";
}

TEST_F(VScrollBarInput, AScrolledHandlerMayDestroyTheBar) {
  struct Destroyer {
    Glimmet::Desktop* desktop;
    ScrollBar* bar;
    int calls = 0;
    void OnEvent(UIEventArgs*) {
      ++calls;
      desktop->RemoveChild(bar);
    }
  } destroyer{m_Desktop.Get(), m_Bar};
  m_Bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(&destroyer, &Destroyer::OnEvent)});
  Click(110, 190);
  EXPECT_EQ(destroyer.calls, 1);
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

// The "InnerControl" element: the three parts by Name, what a refused
// element leaves, the saved element and a clone's parts.
TEST(ScrollBarInnerControl, LoadsThePartsByNameAndRefusesOthers) {
  UISystem ui;
  struct Case {
    const char* inner;
    const char* error;
  } const cases[] = {
      {"<Button Name=\"Thumb\"/>", "an InnerControl child ScrollBar does not know: Button Name='Thumb'"},
      {"<Button Name=\"UpButon\"/>",
       "an InnerControl child ScrollBar does not know: Button Name='UpButon' (did you mean 'UpButton'?)"},
      {"<Label Name=\"Bar\"/>", "an InnerControl child ScrollBar does not know: 'Label'"},
      {"<Button Size=\"W:5 H:5\"/>", "an InnerControl child of ScrollBar without Name"},
  };
  for (const Case& c : cases) {
    RefPointer<ScrollBar> bar(static_cast<ScrollBar*>(ui.CreateControl("VScrollBar")));
    TiXmlDocument document;
    const std::string text = std::string("<VScrollBar><InnerControl><!-- parts -->") +
                             "<Button Name=\"Bar\" Tag=\"7\"/>" + c.inner + "</InnerControl></VScrollBar>";
    document.Parse(text.c_str());
    try {
      bar->LoadXML(document.RootElement());
      ADD_FAILURE() << "no throw for " << c.inner;
    } catch (const Corvane::Exception& e) {
      EXPECT_EQ(e.GetDescription(), c.error) << c.inner;
    }
    EXPECT_EQ(bar->GetInnerBar()->GetTag(), 7) << "a part loaded before the fault keeps what it loaded";
  }
}

TEST(ScrollBarInnerControl, SavesThePartsInOrderAndAClonesPartsCopyThem) {
  UISystem ui;
  RefPointer<ScrollBar> bar(static_cast<ScrollBar*>(ui.CreateControl("HScrollBar")));
  bar->GetInnerUpButton()->SetTag(3);
  bar->GetInnerBar()->SetPropertyValue("NormalBrush", "GlimmetSystem.Red");
  bar->SetMaxMinimum(10, 0);
  TiXmlElement root("Root");
  bar->SaveXML(&root, true);
  const TiXmlElement* saved = root.FirstChildElement("HScrollBar");
  ASSERT_NE(saved, nullptr);
  EXPECT_STREQ(saved->Attribute("Maximum"), "10.00");
  const TiXmlElement* inner = saved->FirstChildElement("InnerControl");
  ASSERT_NE(inner, nullptr);
  std::vector<std::string> names;
  for (const TiXmlElement* part = inner->FirstChildElement(); part; part = part->NextSiblingElement())
    names.push_back(std::string(part->Value()) + " " + part->Attribute("Name"));
  EXPECT_EQ(names, (std::vector<std::string>{"Button UpButton", "Button DownButton", "Button Bar"}));

  RefPointer<ScrollBar> loaded(static_cast<ScrollBar*>(ui.CreateControl("HScrollBar")));
  loaded->LoadXML(saved);
  EXPECT_EQ(loaded->GetInnerUpButton()->GetTag(), 3);
  EXPECT_EQ(loaded->GetMaximum(), 10.0f);

  RefPointer<ScrollBar> clone(static_cast<ScrollBar*>(bar->Clone()));
  ASSERT_NE(clone.Get(), nullptr);
  EXPECT_EQ(clone->GetInnerUpButton()->GetTag(), 3);
  EXPECT_EQ(clone->GetInnerBar()->GetPropertyValue("NormalBrush"), "GlimmetSystem.Red");
  EXPECT_NE(clone->GetInnerBar(), bar->GetInnerBar());
}

// A script that keeps a part after the bar is gone presses it harmlessly.
TEST(ScrollBarParts, APartOutlivingItsBarCallsNothingOfIt) {
  UISystem ui;
  RefPointer<Button> kept;
  {
    RefPointer<ScrollBar> bar(static_cast<ScrollBar*>(ui.CreateControl("VScrollBar")));
    kept = RefPointer<Button>(bar->GetInnerDownButton());
  }
  EXPECT_EQ(kept->GetVisualParent(), nullptr);
  Glimmet::UIMouseButtonEventArgs press(kept.Get());
  kept->OnMouseDown(press);
  EXPECT_FALSE(press.m_bHandled);
}

}  // namespace
