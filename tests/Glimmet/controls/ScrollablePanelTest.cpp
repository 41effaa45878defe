// The scrolled panel and its container: the arranges of the checked-in table
// (data/scroll_layouts.xml) with the first and last views the bars give, the
// wheel and a dragged bar through the real desktop, a child moved by a
// script, Clip and Pick reaching the container, its shifted hit test, the
// inner bars in layout files, clones and saves, and handlers that destroy
// the panel while it scrolls.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "CorvaneException.h"
#include "GlimmetDesktop.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::HScrollBar;
using Glimmet::Mouse;
using Glimmet::ScrollablePanel;
using Glimmet::ScrollBar;
using Glimmet::ScrolledContainer;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UISystem;
using Glimmet::VScrollBar;

std::string Placement(const UIControl& c) {
  if (!c.IsVisible()) return "-";
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g", c.GetLayoutPoint().x, c.GetLayoutPoint().y, c.GetRenderSize().width,
                c.GetRenderSize().height);
  return text;
}

std::string Range(const ScrollBar& bar) {
  char text[96];
  std::snprintf(text, sizeof text, "%g %g %g %g", bar.GetMinimum(), bar.GetMaximum(), bar.GetLargeChange(),
                bar.GetSmallChange());
  return text;
}

std::string Offset(const ScrollablePanel& panel) {
  const Vector2& o = panel.GetInnerScrolledContainter()->GetContentOffsetPT();
  char text[64];
  std::snprintf(text, sizeof text, "%g %g", o.x, o.y);
  return text;
}

// Every shown bar at its Minimum (or Maximum).
void ScrollToEnds(ScrollablePanel& panel, bool end) {
  for (ScrollBar* bar : {static_cast<ScrollBar*>(panel.GetInnerVScrollBar()),
                         static_cast<ScrollBar*>(panel.GetInnerHScrollBar())})
    if (bar->IsVisible()) bar->SetValue(end ? bar->GetMaximum() : bar->GetMinimum());
}

TEST(ScrollableLayoutTable, EveryCaseArrangesAndScrollsAsCheckedIn) {
  TiXmlDocument document;
  ASSERT_TRUE(document.LoadFile(std::string(ENGINE_TEST_DATA_DIR) + "/scroll_layouts.xml"));
  UISystem ui;
  int cases = 0;
  for (const TiXmlElement* c = document.RootElement()->FirstChildElement("Case"); c;
       c = c->NextSiblingElement("Case")) {
    ++cases;
    const std::string name = c->Attribute("Name");
    RefPointer<UIControl> root(ui.CreateControl("Panel"));
    root->SetSize(1000, 1000);
    auto* panel = static_cast<ScrollablePanel*>(ui.CreateControl("ScrollablePanel"));
    root->AddChild(panel, true);
    panel->LoadXML(c->FirstChildElement());
    for (int frame = 0; frame < 4; ++frame) root->Update(0.0f);

    EXPECT_EQ(Placement(*panel->GetInnerVScrollBar()), c->Attribute("VBar")) << name;
    EXPECT_EQ(Placement(*panel->GetInnerHScrollBar()), c->Attribute("HBar")) << name;
    EXPECT_EQ(Placement(*panel->GetInnerScrolledContainter()), c->Attribute("Container")) << name;
    if (const char* range = c->Attribute("VRange")) {
      EXPECT_EQ(Range(*panel->GetInnerVScrollBar()), range) << name;
    }
    if (const char* range = c->Attribute("HRange")) {
      EXPECT_EQ(Range(*panel->GetInnerHScrollBar()), range) << name;
    }
    ScrollToEnds(*panel, false);
    EXPECT_EQ(Offset(*panel), c->Attribute("Start")) << name;
    ScrollToEnds(*panel, true);
    EXPECT_EQ(Offset(*panel), c->Attribute("End")) << name;
    // The children stay the panel's, drawn in the container.
    ASSERT_EQ(panel->GetLogicChildrenCount(), 1) << name;
    EXPECT_EQ(panel->GetLogicChild(0)->GetVisualParent(), panel->GetInnerScrolledContainter()) << name;
  }
  EXPECT_GT(cases, 0);
}

class ScrollInput : public testing::Test {
 protected:
  void SetUp() override {
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Panel = static_cast<ScrollablePanel*>(m_UI.CreateControl("ScrollablePanel"));
    m_Panel->SetSize(200, 100);
    m_Panel->SetMargin(Rect(100, 100, 0, 0));
    m_Desktop->AddChild(m_Panel, true);
    for (float y : {0.0f, 100.0f, 200.0f}) {
      UIControl* stripe = m_UI.CreateControl("Panel");
      stripe->SetSize(150, 100);
      stripe->SetMargin(Rect(0, y, 0, 0));
      m_Panel->AddChild(stripe, true);
    }
    Frames();
  }
  void Frames() {
    for (int i = 0; i < 3; ++i) m_Desktop->Update(0.0f);
  }
  VScrollBar* Bar() const { return m_Panel->GetInnerVScrollBar(); }

  UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  ScrollablePanel* m_Panel = nullptr;
};

TEST_F(ScrollInput, AWheelNotchMovesTheContentSmallChangePixels) {
  ASSERT_TRUE(Bar()->IsVisible());
  // Value is a share of the range (0..300) of what the view cannot show
  // (200).
  Bar()->SetValue(150);
  EXPECT_EQ(Offset(*m_Panel), "0 100");
  int wheelEvents = 0;
  struct Count {
    int* n;
    void On(UIEventArgs*) { ++*n; }
  } count{&wheelEvents};
  m_Panel->SubscribeEvent(UIControl::MouseWheelEvent, {UIEventHandler(&count, &Count::On)});
  // Over a child: the wheel bubbles to the panel.
  m_Desktop->HandleMouseMove(150, 150);
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(Offset(*m_Panel), "0 120");
  EXPECT_EQ(Bar()->GetValue(), 180.0f);
  m_Desktop->HandleMouseWheelChanged(2.0f);
  EXPECT_EQ(Offset(*m_Panel), "0 80");
  // At the start it stays there.
  m_Desktop->HandleMouseWheelChanged(10.0f);
  EXPECT_EQ(Bar()->GetValue(), 0.0f);
  EXPECT_EQ(Offset(*m_Panel), "0 0");
  EXPECT_EQ(wheelEvents, 0);

  // With no bar shown the wheel only stops there.
  m_Panel->SetCanVScroll(false);
  Frames();
  EXPECT_FALSE(Bar()->IsVisible());
  EXPECT_TRUE(m_Desktop->HandleMouseWheelChanged(-1.0f));
  EXPECT_EQ(Offset(*m_Panel), "0 0");
}

TEST_F(ScrollInput, PressingTheTrackPagesAndTheContentFollows) {
  // The track below the bar: one LargeChange (the view's height) down.
  m_Desktop->HandleMouseMove(290, 170);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  EXPECT_EQ(Offset(*m_Panel), "0 100");
  EXPECT_EQ(Bar()->GetValue(), 150.0f);
}

// A step moves the content its length in pixels however far the content
// overflows the view: a notch and a press on the down button SmallChange
// (20), a press on the track below the bar LargeChange (the view's 100),
// each no further than the content's end. The bar's Value keeps its
// meaning: its share of the range is the share of the overflow shown.
TEST(ScrollSteps, EachStepMovesTheContentItsLengthWhateverTheOverflow) {
  const struct {
    float content;
    float notch, button, track;
  } cases[] = {
      {110, 10, 10, 10}, {120, 20, 20, 20}, {300, 20, 20, 100}, {2000, 20, 20, 100},
  };
  // Where each input lands: the panel, the down button, the track below
  // the bar (which starts at the track's top and is at most 55 long).
  const struct {
    const char* what;
    float x, y;
    bool wheel;
  } inputs[] = {{"a notch", 150, 150, true}, {"the down button", 290, 190, false}, {"the track", 290, 179, false}};
  for (const auto& c : cases) {
    for (size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::to_string(int(c.content)) + ", " + inputs[i].what);
      UISystem ui;
      RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
      desktop->SetSize(1024, 768);
      ui.SetActiveDesktop(desktop.Get());
      auto* panel = static_cast<ScrollablePanel*>(ui.CreateControl("ScrollablePanel"));
      panel->SetSize(200, 100);
      panel->SetMargin(Rect(100, 100, 0, 0));
      panel->SetCanHScroll(false);
      desktop->AddChild(panel, true);
      UIControl* content = ui.CreateControl("Panel");
      content->SetSize(150, c.content);
      panel->AddChild(content, true);
      for (int frame = 0; frame < 3; ++frame) desktop->Update(0.0f);
      ScrollBar* bar = panel->GetInnerVScrollBar();
      ASSERT_TRUE(bar->IsVisible());
      desktop->HandleMouseMove(inputs[i].x, inputs[i].y);
      if (inputs[i].wheel) {
        desktop->HandleMouseWheelChanged(-1.0f);
      } else {
        desktop->HandleMouseDown(Mouse::LeftButton);
        desktop->HandleMouseUp(Mouse::LeftButton);
      }
      const float moved = panel->GetInnerScrolledContainter()->GetContentOffsetPT().y;
      EXPECT_FLOAT_EQ(moved, i == 0 ? c.notch : i == 1 ? c.button : c.track);
      const float share = (bar->GetValue() - bar->GetMinimum()) / (bar->GetMaximum() - bar->GetMinimum());
      EXPECT_FLOAT_EQ(moved, share * (c.content - 100.0f));
    }
  }
}

TEST_F(ScrollInput, AChildMovedByAScriptMakesTheRangeFollowAtTheNextUpdate) {
  UIControl* last = m_Panel->GetLogicChild(2);
  last->SetTranslate(0, 100);
  EXPECT_EQ(Bar()->GetMaximum(), 300.0f);
  Frames();
  EXPECT_EQ(Bar()->GetMaximum(), 400.0f);
  EXPECT_EQ(m_Panel->GetContentBounds().bottom, 400.0f);
  // Once it left the panel, its moves are nothing to the panel.
  RefPointer<UIControl> kept(last);
  m_Panel->RemoveChild(last);
  Frames();
  EXPECT_EQ(Bar()->GetMaximum(), 200.0f);
  last->SetTranslate(0, 900);
  Frames();
  EXPECT_EQ(Bar()->GetMaximum(), 200.0f);
}

TEST_F(ScrollInput, TheContainerPicksTheShiftedPointWithinItsViewport) {
  // A view 180 x 80 at the panel's corner; offset 150 / 300 x (300 - 80).
  m_Panel->SetClipBorder(Rect(0, 0, 0, 20));
  m_Panel->SetClip(true);
  Frames();
  Bar()->SetValue(150);
  ASSERT_EQ(Offset(*m_Panel), "0 110");
  // 50 into the view is content 160: the second stripe. 90 into the panel
  // lies below the view: the content there (the third stripe) is not
  // found, only the panel.
  EXPECT_EQ(m_Desktop->GetVisualChildAtPositionRecursive(Vector2(150, 150)), m_Panel->GetLogicChild(1));
  EXPECT_EQ(m_Desktop->GetVisualChildAtPositionRecursive(Vector2(150, 190)), m_Panel);
  ScrolledContainer* container = m_Panel->GetInnerScrolledContainter();
  EXPECT_TRUE(container->HitTest(Vector2(0, 110)));
  EXPECT_TRUE(container->HitTest(Vector2(179, 189)));
  EXPECT_FALSE(container->HitTest(Vector2(10, 109)));
  EXPECT_FALSE(container->HitTest(Vector2(10, 190)));
  EXPECT_FALSE(container->HitTest(Vector2(180, 150)));
}

TEST_F(ScrollInput, ACanMovePanelIsDraggedByAPressOnItsContainer) {
  m_Panel->SetCanMove(true);
  while (m_Panel->GetLogicChildrenCount()) m_Panel->RemoveChild(m_Panel->GetLogicChild(0));
  Frames();
  m_Desktop->HandleMouseMove(150, 150);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  EXPECT_TRUE(m_Panel->GetInnerScrolledContainter()->IsMouseCapture());
  m_Desktop->HandleMouseMove(170, 140);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  EXPECT_EQ(m_Panel->GetTranslate(), Vector2(20, -10));
}

TEST(ScrollablePanelParts, ClipAndPickAreTheContainers) {
  UISystem ui;
  RefPointer<ScrollablePanel> panel(static_cast<ScrollablePanel*>(ui.CreateControl("ScrollablePanel")));
  ScrolledContainer* container = panel->GetInnerScrolledContainter();
  panel->SetPropertyValue("Clip", "true");
  EXPECT_TRUE(container->GetClip());
  EXPECT_EQ(panel->GetPropertyValue("Clip"), "true");
  container->SetClip(false);
  EXPECT_FALSE(panel->GetClip());
  panel->SetPick(false);
  EXPECT_FALSE(container->GetPick());
  EXPECT_FALSE(panel->GetPick());
  // The parts are no children of the panel's logic.
  EXPECT_EQ(panel->GetLogicChildrenCount(), 0);
  EXPECT_EQ(panel->GetVisualChildrenCount(), 3);
  // Values that are no number leave the inset as it was.
  panel->SetClipBorder(Rect(1, 2, 3, 4));
  panel->SetClipBorder(Rect(1, 2, 3, std::numeric_limits<float>::quiet_NaN()));
  EXPECT_EQ(panel->GetClipBorder(), Rect(1, 2, 3, 4));
  container->SetContentOffsetPT(Vector2(std::numeric_limits<float>::infinity(), 0));
  EXPECT_EQ(container->GetContentOffsetPT(), Vector2(0, 0));
}

TEST(ScrollablePanelParts, InnerBarsLoadFromTheirDefaultsSaveAndClone) {
  UISystem ui;
  RefPointer<ScrollablePanel> panel(static_cast<ScrollablePanel*>(ui.CreateControl("ScrollablePanel")));
  TiXmlDocument doc;
  doc.Parse(R"(<ScrollablePanel Size="W:200 H:100">
                 <InnerControl><!-- bars --><VScrollBar Size="W:12 H:100" HLayout="Right"/><HScrollBar Tag="7"/></InnerControl>
                 <Label Name="line"/>
               </ScrollablePanel>)");
  panel->LoadXML(doc.RootElement());
  VScrollBar* v = panel->GetInnerVScrollBar();
  HScrollBar* h = panel->GetInnerHScrollBar();
  EXPECT_EQ(v->GetWidth(), 12.0f);
  EXPECT_EQ(v->GetHorizontal(), Glimmet::ControlLayout::H_RIGHT);
  // What the element leaves out is the default, not the panel's placement.
  EXPECT_EQ(v->GetVertical(), Glimmet::ControlLayout::V_TOP);
  EXPECT_EQ(h->GetHorizontal(), Glimmet::ControlLayout::H_LEFT);
  EXPECT_EQ(h->GetTag(), 7);
  EXPECT_EQ(panel->GetLogicChildrenCount(), 1);

  TiXmlDocument saved;
  panel->SaveXML(&saved, true);
  const TiXmlElement* inner = saved.RootElement()->FirstChildElement("InnerControl");
  ASSERT_NE(inner, nullptr);
  ASSERT_NE(inner->FirstChildElement(), nullptr);
  EXPECT_STREQ(inner->FirstChildElement()->Value(), "VScrollBar");
  EXPECT_STREQ(inner->FirstChildElement()->NextSiblingElement()->Value(), "HScrollBar");
  EXPECT_EQ(inner->FirstChildElement("ScrolledContainer"), nullptr);
  EXPECT_NE(saved.RootElement()->FirstChildElement("Label"), nullptr);

  RefPointer<Glimmet::Visual> copy(panel->Clone());
  auto* clone = static_cast<ScrollablePanel*>(copy.Get());
  EXPECT_EQ(clone->GetInnerHScrollBar()->GetTag(), 7);
  EXPECT_EQ(clone->GetInnerVScrollBar()->GetWidth(), 12.0f);
  EXPECT_EQ(clone->GetLogicChildrenCount(), 1);
  EXPECT_EQ(clone->GetVisualChildrenCount(), 3);
  EXPECT_EQ(clone->GetLogicChild(0)->GetVisualParent(), clone->GetInnerScrolledContainter());
}

// Each scrolled control and the tabs name their own inner parts: an element
// without a name or of another name prints and throws its class's text.
TEST(ScrolledInnerControls, BadElementsThrowTheirTexts) {
  UISystem ui;
  struct Case {
    const char* type;
    const char* stranger;
  } const cases[] = {
      {"ScrollablePanel", "ScrolledContainer"},
      {"TouchScrollPanel", "ScrolledContainer"},
      {"TabPage", "Label"},
      {"TabControl", "CheckBox"},
  };
  for (const Case& c : cases) {
    RefPointer<UIControl> control(ui.CreateControl(c.type));
    ASSERT_TRUE(control) << c.type;
    TiXmlElement unknown(c.type), unknownInner("InnerControl");
    unknownInner.InsertEndChild(TiXmlElement(c.stranger));
    unknown.InsertEndChild(unknownInner);
    TiXmlElement empty(c.type), emptyInner("InnerControl");
    emptyInner.InsertEndChild(TiXmlElement(""));
    empty.InsertEndChild(emptyInner);
    const std::pair<const TiXmlElement*, std::string> expected[] = {
        {&unknown, "an InnerControl child " + std::string(c.type) + " does not know"},
        {&empty, "an InnerControl child of " + std::string(c.type) + " without a type"},
    };
    for (const auto& [element, text] : expected) {
      testing::internal::CaptureStderr();
      try {
        control->LoadXML(element);
        ADD_FAILURE() << "no throw for " << text;
      } catch (const Corvane::Exception& e) {
        EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
      }
      EXPECT_NE(testing::internal::GetCapturedStderr().find(text), std::string::npos) << text;
    }
  }
}

// A ScrolledEvent handler that lets the panel go while the panel's own
// arrange shelves its bar: the arrange ends on a living panel, which goes
// afterwards (ASan shows any use after it).
TEST(ScrollablePanelLifetime, AScrolledHandlerMayDestroyThePanelMidArrange) {
  UISystem ui;
  RefPointer<UIControl> root(ui.CreateControl("Panel"));
  root->SetSize(500, 500);
  auto* panel = static_cast<ScrollablePanel*>(ui.CreateControl("ScrollablePanel"));
  panel->SetSize(100, 100);
  root->AddChild(panel, true);
  UIControl* tall = ui.CreateControl("Panel");
  tall->SetSize(50, 400);
  panel->AddChild(tall, true);
  for (int i = 0; i < 3; ++i) root->Update(0.0f);
  RefPointer<ScrollBar> bar(panel->GetInnerVScrollBar());
  ASSERT_TRUE(bar->IsVisible());
  bar->SetValue(50);
  struct Dropper {
    UIControl* root;
    UIControl* panel;
    void On(UIEventArgs*) {
      if (panel) root->RemoveChild(panel);
      panel = nullptr;
    }
  } dropper{root.Get(), panel};
  bar->SubscribeEvent(ScrollBar::ScrolledEvent, {UIEventHandler(&dropper, &Dropper::On)});
  tall->SetSize(50, 50);
  for (int i = 0; i < 3; ++i) root->Update(0.0f);
  EXPECT_EQ(dropper.panel, nullptr);
  EXPECT_EQ(root->GetLogicChildrenCount(), 0);
  // The bar a script kept outlives the panel and calls nothing of it.
  EXPECT_EQ(bar->GetVisualParent(), nullptr);
  bar->SetValue(0.5f);
  EXPECT_EQ(bar->GetValue(), 0.5f);
}

}  // namespace
