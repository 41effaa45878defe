// The control base: the placement rule and the layout passes, the logic
// tree beside the visual one, position queries, the event methods, enable,
// the id registry, styles, and lifetimes through handlers that drop
// controls while they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetControlManager.h"
#include "GlimmetMenu.h"
#include "GlimmetStackPanel.h"
#include "GlimmetProgressBar.h"
#include "GlimmetRenderer.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptInternal.h"
#include "ScriptValue.h"
#include "TestControl.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using EngineTest::TestControl;
using Glimmet::ControlLayout;
using Glimmet::UIControl;
using Glimmet::UIControlEventArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::Visual;

class UIControlTest : public ::testing::Test {
 protected:
  void SetUp() override { TestControl::Register(*Glimmet::UIControlManager::Instance()); }

  static RefPointer<TestControl> Make(const std::string& name, float width = 10.0f, float height = 10.0f) {
    return RefPointer<TestControl>(TestControl::Make(name, width, height));
  }
  static std::string VisualNames(const Visual& parent) {
    std::string names;
    for (int i = 0; i < parent.GetVisualChildrenCount(); ++i)
      names += (i ? " " : "") + parent.GetVisualChild(i)->GetName();
    return names;
  }
  static std::string LogicNames(const UIControl& parent) {
    std::string names;
    for (int i = 0; i < parent.GetLogicChildrenCount(); ++i)
      names += (i ? " " : "") + parent.GetLogicChild(i)->GetName();
    return names;
  }
  // Runs `check(typeName, k)` for the k-th visual below a control of every
  // class in turn (the check makes the control and lets it go), and expects
  // the live count back after each. How many checks ran.
  template <class Check>
  int ForEveryVisualBelowAControl(const Check& check);

  Glimmet::UISystem ui;
};

// Records the events it is given, by name, with the control they ran on.
struct Recorder {
  void OnEvent(UIEventArgs* args) {
    auto* control = dynamic_cast<UIControlEventArgs*>(args);
    calls.push_back(control && control->m_pControl ? control->m_pControl->GetName() : "?");
  }
  std::vector<std::string> calls;
};

const Glimmet::UIEvent& Event(const char* name) { return *Glimmet::UIEventCatalogue::Find(name); }

// Every visual below `top`, depth first: its parts, their parts, children.
std::vector<Visual*> VisualsBelow(const Visual& top) {
  std::vector<Visual*> all;
  std::vector<const Visual*> pending{&top};
  while (!pending.empty()) {
    const Visual* from = pending.back();
    pending.pop_back();
    for (int k = 0; k < from->GetVisualChildrenCount(); ++k) {
      all.push_back(from->GetVisualChild(k));
      pending.push_back(all.back());
    }
  }
  return all;
}

// --- the placement rule -----------------------------------------------------------------

TEST(ComputeLayoutRect, PlacesByAlignmentMarginAndRoom) {
  struct Case {
    const char* what;
    int horizontal, vertical;
    Rect margin, available;
    float width, height;
    Vector2 position;
    Size size;
  };
  const int H_LEFT = ControlLayout::H_LEFT, H_RIGHT = ControlLayout::H_RIGHT, H_CENTER = ControlLayout::H_CENTER,
            H_STRETCH = ControlLayout::H_STRETCH, V_TOP = ControlLayout::V_TOP,
            V_BOTTOM = ControlLayout::V_BOTTOM, V_CENTER = ControlLayout::V_CENTER,
            V_STRETCH = ControlLayout::V_STRETCH;
  const Rect none;
  const Case cases[] = {
      {"left, top", H_LEFT, V_TOP, Rect(3, 4, 9, 9), Rect(0, 0, 100, 50), 15, 10, {3, 4}, {15, 10}},
      {"centre: 42.5 away from zero", H_CENTER, V_TOP, none, Rect(0, 0, 100, 50), 15, 10, {43, 0}, {15, 10}},
      {"centre: -2.5 away from zero", H_CENTER, V_TOP, none, Rect(0, 0, 10, 50), 15, 10, {-3, 0}, {15, 10}},
      {"centre: a left margin moves left", H_CENTER, V_TOP, Rect(10, 0, 0, 0), Rect(0, 0, 100, 50), 15, 10,
       {33, 0}, {15, 10}},
      {"right", H_RIGHT, V_TOP, Rect(0, 0, 5, 0), Rect(0, 0, 100, 50), 20, 10, {75, 0}, {20, 10}},
      {"stretch ignores the width", H_STRETCH, V_TOP, Rect(10, 0, 20, 0), Rect(0, 0, 100, 50), 999, 10, {10, 0},
       {70, 10}},
      {"stretch past the room", H_STRETCH, V_STRETCH, Rect(60, 30, 60, 30), Rect(0, 0, 100, 50), 1, 1,
       {60, 30}, {-20, -10}},
      {"bottom", H_LEFT, V_BOTTOM, Rect(0, 0, 0, 5), Rect(0, 0, 100, 50), 10, 20, {0, 25}, {10, 20}},
      {"vertical centre with margins", H_LEFT, V_CENTER, Rect(0, 2, 0, 7), Rect(0, 0, 100, 50), 10, 15,
       {0, 23}, {10, 15}},
      {"the available corner is added", H_RIGHT, V_STRETCH, Rect(0, 1, 0, 1), Rect(5, 6, 25, 16), 4, 99,
       {21, 7}, {4, 8}},
      {"no value keeps the presets", 0, 0, Rect(3, 3, 3, 3), Rect(0, 0, 100, 50), 15, 10, {0, 0}, {0, 0}},
      {"a sum keeps the presets", H_LEFT | H_CENTER, V_TOP | V_BOTTOM, Rect(3, 3, 3, 3), Rect(0, 0, 100, 50), 15,
       10, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Vector2 position;
    Size size;
    Glimmet::ComputeLayoutRect(c.margin, c.horizontal, c.vertical, c.available, c.width, c.height, position, size);
    EXPECT_EQ(position, c.position) << c.what;
    EXPECT_EQ(size, c.size) << c.what;
  }
}

// --- layout through the tree ------------------------------------------------------------------

TEST_F(UIControlTest, UpdatePlacesTheTreeAndRaisesLayoutOnTheParent) {
  auto root = Make("root", 200, 100), child = Make("child", 20, 10);
  root->AddChildDefault(child.Get());
  child->SetPropertyValue("HLayout", "Center");
  child->SetPropertyValue("VLayout", "Stretch");
  child->SetPropertyValue("Margin", "L:0 T:5 R:0 B:15");
  Recorder recorder;
  root->SubscribeEvent(Event("UIControl::LayoutEvent"), {UIEventHandler(&recorder, &Recorder::OnEvent)});
  child->SubscribeEvent(Event("UIControl::RenderSizeChangedEvent"), {UIEventHandler(&recorder, &Recorder::OnEvent)});

  root->Update(0.0f);
  // A root gets its Size at (0, 0); the child is placed in it.
  EXPECT_EQ(root->GetRenderSize(), Size(200, 100));
  EXPECT_EQ(child->GetLayoutPoint(), Vector2(90, 5));
  EXPECT_EQ(child->GetRenderSize(), Size(20, 80));
  EXPECT_EQ(child->GetAbsTransform().GetTranslate(), Vector2(90, 5));
  EXPECT_FALSE(child->HasFlag(UIControl::FLAG_NEEDS_LAYOUT));
  EXPECT_FALSE(root->HasFlag(UIControl::FLAG_CHILDREN_CHANGED));
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"child", "root"}));

  // Nothing changed: nothing is raised.
  recorder.calls.clear();
  root->Update(0.0f);
  child->SetRenderSize(child->GetRenderSize());
  EXPECT_TRUE(recorder.calls.empty());

  // ForceLayout places at once what the next update would.
  root->SetSize(100, 100);
  root->ForceLayout();
  EXPECT_EQ(child->GetLayoutPoint(), Vector2(40, 5));

  // A hidden child that needs no layout keeps its place while its parent
  // arranges; ArrangeChild places it anyway.
  child->SetVisibility(Glimmet::Visibility::Hidden);
  root->Update(0.0f);
  root->SetSize(60, 100);
  root->Update(0.0f);
  EXPECT_EQ(child->GetLayoutPoint(), Vector2(40, 5));
  root->ArrangeChild(child.Get());
  EXPECT_EQ(child->GetLayoutPoint(), Vector2(20, 5));
}

// A size or margin that is no number never enters layout: a setter refuses
// it as every setter of a number does, and a render size worked out from
// overflowing sizes is read as 0, so that telling it again raises nothing.
TEST_F(UIControlTest, NumbersThatAreNoneNeverEnterLayout) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto root = Make("root", 200, 100), child = Make("child", 20, 10);
  root->AddChildDefault(child.Get());
  for (const Size& size : {Size(nan, 5), Size(5, inf), Size(-inf, nan)}) {
    child->SetSizeValue(size);
    child->SetSize(size.width, size.height);
  }
  child->SetWidth(nan);
  child->SetMargin(Rect(0, nan, 0, 0));
  EXPECT_EQ(child->GetSize(), Size(20, 10));
  EXPECT_EQ(child->GetMargin(), Rect());
  Recorder recorder;
  child->SubscribeEvent(Event("UIControl::RenderSizeChangedEvent"), {UIEventHandler(&recorder, &Recorder::OnEvent)});
  child->SetRenderSize(Size(nan, 5));
  EXPECT_EQ(child->GetRenderSize(), Size(0, 5));
  child->SetRenderSize(Size(nan, 5));
  child->SetRenderWidth(nan);
  child->SetRenderHeight(5);
  EXPECT_EQ(recorder.calls.size(), 1u);
  child->SetRenderHeight(-inf);
  EXPECT_EQ(child->GetRenderSize(), Size(0, 0));
  EXPECT_EQ(recorder.calls.size(), 2u);
}

// A control whose own layout pass changes its size (a handler of its
// LayoutEvent, a panel sizing itself to its children) is placed again at
// the next update, not when something else happens to mark it.
TEST_F(UIControlTest, ALayoutAControlsOwnLayoutAsksForIsDoneAtTheNextUpdate) {
  auto root = Make("root", 200, 100), child = Make("child", 20, 10), grandchild = Make("grandchild");
  root->AddChildDefault(child.Get());
  child->AddChildDefault(grandchild.Get());
  struct Grower {
    UIControl* control;
    int layouts = 0;
    void OnLayout(UIEventArgs*) {
      if (layouts++ == 0) control->SetSizeValue(Size(40, 30));
    }
  } grower{child.Get()};
  child->SubscribeEvent(Event("UIControl::LayoutEvent"), {UIEventHandler(&grower, &Grower::OnLayout)});
  root->Update(0.0f);
  ASSERT_EQ(grower.layouts, 1);
  EXPECT_EQ(child->GetRenderSize(), Size(20, 10));
  root->Update(0.0f);
  EXPECT_EQ(child->GetRenderSize(), Size(40, 30));
  // Done, it asks for nothing more.
  root->Update(0.0f);
  EXPECT_FALSE(root->HasFlag(Visual::FLAG_NEEDS_UPDATE));
}

TEST_F(UIControlTest, TransformTurnsAboutThePivotOfTheRenderSize) {
  auto control = Make("c", 100, 50);
  control->SetRotation(Corvane::Degree(30.0f));
  control->SetTranslate(7.0f, 0.0f);
  control->Update(0.0f);
  const Corvane::Transform2& t = control->GetTransform();
  // The pivot (50, 25) stays, moved by the translate; (100, 25) turns about it.
  const Vector2 pivot = t.TransformPoint(Vector2(50, 25));
  EXPECT_NEAR(pivot.x, 57.0f, 1e-4f);
  EXPECT_NEAR(pivot.y, 25.0f, 1e-4f);
  const Vector2 edge = t.TransformPoint(Vector2(100, 25));
  EXPECT_NEAR(edge.x, 57.0f + 50.0f * std::cos(0.5235988f), 1e-3f);
  EXPECT_NEAR(edge.y, 25.0f + 50.0f * std::sin(0.5235988f), 1e-3f);
}

TEST_F(UIControlTest, BoundingRectanglesSpanTheTransformedCornersOfVisibleChildren) {
  auto root = Make("root", 100, 100), a = Make("a", 20, 10), b = Make("b", 0, 0), hidden = Make("hidden", 90, 90);
  a->SetScale(-1.0f, 1.0f);  // mirrored about its centre: the same box
  b->SetTranslate(50, 60);
  hidden->SetVisibility(Glimmet::Visibility::Collapsed);
  root->AddChildDefault(hidden.Get());
  root->AddChildDefault(b.Get());
  root->Update(0.0f);
  // A lone child of zero size gives its own, degenerate rectangle.
  EXPECT_EQ(UIControl::GetChildrenBoundingRect(root.Get()), Rect(50, 60, 50, 60));
  // An empty rectangle gives way to the next child's, then rectangles join.
  auto c = Make("c", 10, 10);
  c->SetTranslate(50, 60);
  root->AddChildDefault(a.Get());
  root->AddChildDefault(c.Get());
  root->Update(0.0f);
  EXPECT_EQ(UIControl::GetBoundingRect(a.Get()), Rect(0, 0, 20, 10));
  EXPECT_EQ(UIControl::GetChildrenBoundingRect(root.Get()), Rect(0, 0, 60, 70));
}

// --- the trees --------------------------------------------------------------------------------

TEST_F(UIControlTest, BothTreesKeepOneOrderByGroupAndZOrder) {
  auto p = Make("p"), a = Make("a"), b = Make("b"), top = Make("top"), high = Make("high");
  p->AddChild(a.Get(), true);
  p->AddChild(b.Get(), true);
  EXPECT_EQ(LogicNames(*p), "a b");
  a->BringToFront();
  EXPECT_EQ(LogicNames(*p), "b a");
  EXPECT_EQ(VisualNames(*p), "b a");
  a->BringToBack();
  EXPECT_EQ(LogicNames(*p), "a b");
  EXPECT_EQ(VisualNames(*p), "a b");

  top->SetZOrder(-5);
  high->SetZOrder(100);
  p->AddChild(top.Get(), true);
  top->SetAlwaysOnTop(true);
  p->AddChild(high.Get(), false);
  EXPECT_EQ(LogicNames(*p), "a b high top");
  EXPECT_EQ(VisualNames(*p), "a b high top");
  EXPECT_EQ(top->GetLogicParent(), p.Get());
  EXPECT_EQ(p->GetLogicChildIndex(top.Get()), 3);
  EXPECT_EQ(p->GetLogicChildIndex(nullptr), -1);
  EXPECT_EQ(p->GetLogicChild(-1), nullptr);
  EXPECT_EQ(p->GetLogicChild(4), nullptr);
}

// Bringing a child to the front leaves both lists as taking it out and
// adding it again in front of its equals does (the old way of it), also
// where it stands in front already and in lists that z-order changes have
// left out of order (the visual list sorted by an update, the logic list
// not).
TEST_F(UIControlTest, BringingToTheFrontOrdersAsTakingOutAndAddingAgain) {
  std::mt19937 rng(7);
  auto pick = [&rng](int high) { return std::uniform_int_distribution<int>(0, high)(rng); };
  for (int round = 0; round < 300; ++round) {
    auto p = Make("p"), q = Make("q");
    std::vector<RefPointer<TestControl>> ps, qs;
    const int count = 1 + pick(6);
    for (int i = 0; i < count; ++i) {
      const std::string name(1, char('a' + i));
      ps.push_back(Make(name));
      qs.push_back(Make(name));
      const int z = pick(3) - 1;
      const bool onTop = pick(3) == 0;
      for (auto* c : {ps.back().Get(), qs.back().Get()}) {
        c->SetZOrder(z);
        c->SetAlwaysOnTop(onTop);
      }
      p->AddChild(ps.back().Get(), pick(1) == 0);
      q->AddChild(qs.back().Get(), pick(1) == 0);
    }
    q->RemoveAllChildren();
    for (int i = 0; i < p->GetLogicChildrenCount(); ++i)
      q->AddChild(qs[size_t(p->GetLogicChild(i)->GetName()[0] - 'a')].Get(), true);
    // Z-orders and groups changed after the adds, z-orders sorted into the
    // visual lists or not.
    const int changed = pick(count - 1);
    ps[size_t(changed)]->SetZOrder(pick(4) - 2);
    qs[size_t(changed)]->SetZOrder(ps[size_t(changed)]->GetZOrder());
    if (pick(2) == 0) {
      const int regrouped = pick(count - 1);
      ps[size_t(regrouped)]->SetAlwaysOnTop(!ps[size_t(regrouped)]->GetAlwaysOnTop());
      qs[size_t(regrouped)]->SetAlwaysOnTop(ps[size_t(regrouped)]->GetAlwaysOnTop());
    }
    if (pick(1) == 0) {
      p->Update(0.0f);
      q->Update(0.0f);
    }
    ASSERT_EQ(LogicNames(*p), LogicNames(*q)) << "round " << round;
    ASSERT_EQ(VisualNames(*p), VisualNames(*q)) << "round " << round;
    const int moved = pick(count - 1);
    ps[size_t(moved)]->BringToFront();
    const RefPointer<TestControl> again = qs[size_t(moved)];
    q->RemoveChild(again.Get());
    q->AddChild(again.Get(), true);
    EXPECT_EQ(LogicNames(*p), LogicNames(*q)) << "round " << round << ", " << again->GetName() << " to the front";
    EXPECT_EQ(VisualNames(*p), VisualNames(*q)) << "round " << round << ", " << again->GetName() << " to the front";
  }
}

TEST_F(UIControlTest, AddingMovesAChildAndRefusesLoops) {
  auto p = Make("p"), q = Make("q"), a = Make("a"), grandchild = Make("g");
  p->AddChildDefault(a.Get());
  a->AddChildDefault(grandchild.Get());
  p->AddChildDefault(p.Get());
  p->AddChildDefault(nullptr);
  // An ancestor, near or far, would close a loop: refused.
  a->AddChildDefault(p.Get());
  grandchild->AddChildDefault(p.Get());
  EXPECT_EQ(p->GetVisualParent(), nullptr);
  EXPECT_EQ(p->GetLogicParent(), nullptr);
  EXPECT_EQ(LogicNames(*p), "a");

  q->AddChildDefault(a.Get());
  EXPECT_EQ(LogicNames(*p), "");
  EXPECT_EQ(VisualNames(*p), "");
  EXPECT_EQ(a->GetLogicParent(), q.Get());
  EXPECT_TRUE(q->IsLogicChild(a.Get()));
  EXPECT_TRUE(q->IsLogicChildRecursive(grandchild.Get()));
  EXPECT_EQ(q->GetLogicChildRecursive("g"), grandchild.Get());

  // An inner part (a visual child only) leaves its holder when added elsewhere.
  auto part = Make("part");
  Visual::InsertChildAt(q.Get(), part.Get(), true);
  p->AddChildDefault(part.Get());
  EXPECT_EQ(VisualNames(*q), "a");
  EXPECT_EQ(part->GetVisualParent(), p.Get());
  EXPECT_EQ(part->GetLogicParent(), p.Get());

  // Removing all children removes the logic ones: an inner part stays.
  auto inner = Make("inner");
  Visual::InsertChildAt(q.Get(), inner.Get(), true);
  q->RemoveAllChildren();
  EXPECT_EQ(VisualNames(*q), "inner");
  EXPECT_EQ(a->GetLogicParent(), nullptr);
}

TEST_F(UIControlTest, LookUpsPreferDirectChildren) {
  auto p = Make("p"), first = Make("first"), deep = Make("x"), direct = Make("x");
  first->AddChildDefault(deep.Get());
  p->AddChildDefault(first.Get());
  p->AddChildDefault(direct.Get());
  EXPECT_EQ(p->GetLogicChildRecursive("x"), direct.Get());
  EXPECT_EQ(p->GetLogicChildByName("first"), first.Get());
  EXPECT_EQ(p->GetLogicChildRecursive("none"), nullptr);
  p->RecursiveSetMuteChildren(true);
  EXPECT_TRUE(deep->IsEventMute());
}

template <class Check>
int UIControlTest::ForEveryVisualBelowAControl(const Check& check) {
  int tried = 0;
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames) {
    if (std::string(typeName) == "UserControl") continue;  // no template here
    const int32_t before = Visual::GetTotalCount();
    size_t count = 0;
    {
      const RefPointer<UIControl> sample(ui.CreateControl(typeName));
      count = VisualsBelow(*sample).size();
    }
    for (size_t k = 0; k < count; ++k) {
      SCOPED_TRACE(std::string(typeName) + ", visual " + std::to_string(k) + " below it");
      check(typeName, k);
      ++tried;
      EXPECT_EQ(Visual::GetTotalCount(), before);
    }
  }
  return tried;
}

// A part a control keeps (a scroll bar, a sub-menu's stack, a bar's
// button), taken out of the control by a script, does not take the
// control below it, nor below what lies in it: the control would hold
// itself through the part, and neither would ever be freed. Every visual
// below a control of every class, in turn.
TEST_F(UIControlTest, NoControlGoesBelowAPartItKeeps) {
  const int tried = ForEveryVisualBelowAControl([&](const char* typeName, size_t k) {
    const RefPointer<UIControl> control(ui.CreateControl(typeName));
    const RefPointer<Visual> part(VisualsBelow(*control).at(k));
    part->GetVisualParent()->RemoveChild(part.Get());
    // In the part, and in a visual of its own below it.
    const RefPointer<Visual> inside(ui.CreateControl("Panel"));
    part->AddChild(inside.Get(), true);
    part->AddChild(control.Get(), true);
    inside->AddChild(control.Get(), true);
    EXPECT_EQ(control->GetVisualParent(), nullptr);
  });
  EXPECT_GT(tried, 50);
}

// The same one level up and further: the panels that hold the control, and
// the desktop they are on, put under a part a script took out of it, would
// hold themselves through the control, however deep the part (a part of a
// part, both taken out: a combo box's list's scroll bar). An add the
// control refuses changes nothing: the part it turns away stays where it
// was. Every visual below a control of every class, in turn.
TEST_F(UIControlTest, NoAncestorGoesBelowAPartKeptBelowIt) {
  int deep = 0;
  const int tried = ForEveryVisualBelowAControl([&](const char* typeName, size_t k) {
    const RefPointer<UIControl> stage(ui.CreateControl("Panel")), desktop(ui.CreateControl("Desktop")),
        top(ui.CreateControl("Panel")), outer(ui.CreateControl("Panel")), holder(ui.CreateControl("Panel")),
        control(ui.CreateControl(typeName));
    desktop->AddChild(top.Get(), true);
    top->AddChild(outer.Get(), true);
    outer->AddChild(holder.Get(), true);
    holder->AddChild(control.Get(), true);
    const RefPointer<Visual> part(VisualsBelow(*control).at(k));
    // The visual the part lies in goes out first when it is not the
    // control: the part's keeper is then out of the control too.
    if (Visual* in = part->GetVisualParent(); in != control.Get()) {
      stage->AddChild(in, true);
      deep += in->GetVisualParent() == stage.Get();
    }
    stage->AddChild(part.Get(), true);
    ASSERT_EQ(part->GetVisualParent(), stage.Get());
    for (const RefPointer<UIControl>& above : {desktop, top, outer, holder}) part->AddChild(above.Get(), true);
    EXPECT_EQ(desktop->GetVisualParent(), nullptr);
    EXPECT_EQ(top->GetVisualParent(), desktop.Get());
    EXPECT_EQ(outer->GetVisualParent(), top.Get());
    EXPECT_EQ(holder->GetVisualParent(), outer.Get());
    EXPECT_EQ(control->GetVisualParent(), holder.Get());
    // Taken (as an item, a row, a page: in the logic list at least),
    // or left where it was.
    control->AddChild(part.Get(), true);
    const UIControl* taken = UIControl::CastIfKindOf(part.Get());
    EXPECT_TRUE(part->GetVisualParent() == stage.Get() || control->IsVisualChildRecursive(part.Get()) ||
                (taken && control->IsLogicChildRecursive(taken)));
  });
  EXPECT_GT(tried, 50);
  EXPECT_GT(deep, 10);
}

// A class turns some children away (a tab control takes pages only, a
// combo box controls only): the add is refused before anything moves, so
// the child stays with its parent. A desktop is no child of anything.
TEST_F(UIControlTest, AnAddRefusedLeavesTheChildWhereItWas) {
  const RefPointer<UIControl> stage(ui.CreateControl("Panel"));
  const struct {
    const char* parent;
    const char* child;
  } cases[] = {{"TabControl", "Panel"},     {"RichTextBox", "Label"},  {"NormalTooltipContainer", "Button"},
               {"Panel", "Desktop"},         {"TabControl", "Desktop"}, {"ComboBox", "Desktop"},
               {"ScrollablePanel", "Desktop"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.child) + " into " + c.parent);
    const RefPointer<UIControl> parent(ui.CreateControl(c.parent)), child(ui.CreateControl(c.child));
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    const bool topLevel = std::string(c.child) == "Desktop";
    if (!topLevel) stage->AddChild(child.Get(), true);
    parent->AddChild(child.Get(), true);
    EXPECT_EQ(child->GetVisualParent(), topLevel ? nullptr : stage.Get());
    EXPECT_EQ(child->GetLogicParent(), topLevel ? nullptr : stage.Get());
    EXPECT_EQ(parent->GetLogicChildrenCount(), 0);
  }
}

// A list view's page not on show has no visual parent: the view holds it
// in its logic list alone. Neither the view nor the panel that holds it is
// taken below that page, below a control inside it, or into the sub-menu
// of a menu item inside it (the random-call game's way round: the item's
// stack, in place, leads up to the page and no further but through the
// view's logic list).
TEST_F(UIControlTest, APageOffShowLeadsBackToItsListView) {
  const int32_t before = Visual::GetTotalCount();
  {
    const RefPointer<UIControl> outer(ui.CreateControl("Panel")), view(ui.CreateControl("ListView"));
    outer->AddChild(view.Get(), true);
    const RefPointer<UIControl> first(ui.CreateControl("Panel")), second(ui.CreateControl("Label")),
        inside(ui.CreateControl("Panel")), item(ui.CreateControl("MenuItem"));
    view->AddChild(first.Get(), true);
    view->AddChild(second.Get(), true);
    second->AddChild(inside.Get(), true);
    second->AddChild(item.Get(), true);
    ASSERT_EQ(second->GetLogicParent(), view.Get());
    ASSERT_EQ(second->GetVisualParent(), nullptr);
    Visual* stack = static_cast<Glimmet::MenuItem*>(item.Get())->GetInnerStackPanel();
    for (Visual* into : {static_cast<Visual*>(second.Get()), static_cast<Visual*>(inside.Get()), stack}) {
      into->AddChild(outer.Get(), true);
      into->AddChild(view.Get(), true);
      item->AddChild(view.Get(), true);
      EXPECT_EQ(outer->GetVisualParent(), nullptr);
      EXPECT_EQ(view->GetVisualParent(), outer.Get());
    }
  }
  EXPECT_EQ(Visual::GetTotalCount(), before);
}

// --- position queries ---------------------------------------------------------------------------

TEST_F(UIControlTest, PositionQueriesHonourEdgesClipPickAndCollapsedTransforms) {
  auto root = Make("root", 100, 100), child = Make("child", 50, 50);
  child->SetTranslate(80, 0);
  root->AddChildDefault(child.Get());
  root->Update(0.0f);
  // Half-open: the right and bottom edges are outside.
  EXPECT_TRUE(root->HitTest(Vector2(99.5f, 0)));
  EXPECT_FALSE(root->HitTest(Vector2(100, 0)));
  EXPECT_FALSE(root->HitTest(Vector2(0, 100)));
  // Without clipping a child is found outside its parent; with it, not.
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(110, 10)), child.Get());
  root->SetClip(true);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(110, 10)), nullptr);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(90, 10)), child.Get());
  // Pick off: only the logic query answers the control itself.
  child->SetPick(false);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(90, 10)), root.Get());
  EXPECT_EQ(root->GetLogicChildAtPositionRecursive(Vector2(90, 10)), child.Get());
  // A scale of 0 covers nothing and divides by nothing.
  child->SetScale(0.0f, 1.0f);
  EXPECT_EQ(root->GetLogicChildAtPositionRecursive(Vector2(90, 10)), root.Get());
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(90, 10)), root.Get());
}

// A visual that is no control: what a route skips.
class PlainVisual : public Visual {
 public:
  bool HitTest(const Vector2&) override { return true; }
  void UpdateTransform() override { BuildLocalTransform(Vector2(), GetSize()); }
};

// Routes and picks tell a control from a plain visual by a mark the control
// keeps, not by walking its class chain: the cast must answer as the chain
// does for every control type, and not at all for a visual that is no
// control.
TEST_F(UIControlTest, EveryControlTypeCastsToAControlAsItsClassChainSays) {
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames) {
    const RefPointer<Visual> control(ui.CreateControl(typeName));
    ASSERT_NE(control, nullptr) << typeName;
    EXPECT_TRUE(control->GetClassType()->IsKindOf(UIControl::GetStaticClassType())) << typeName;
    EXPECT_EQ(UIControl::CastIfKindOf(control.Get()), control.Get()) << typeName;
  }
  const RefPointer<Visual> plain(new PlainVisual);
  EXPECT_EQ(UIControl::CastIfKindOf(plain.Get()), nullptr);
  EXPECT_EQ(UIControl::CastIfKindOf(static_cast<Visual*>(nullptr)), nullptr);
}

// The script properties of a class and of its bases, as the binding layer
// registered them.
std::vector<std::string> ScriptPropertiesOf(lua_State* L, const std::string& className) {
  std::vector<const Glimmet::Script::ClassRep*> pending;
  for (const auto& rep : Glimmet::Script::GetStateData(L)->classes)
    if (rep->name == className) pending.push_back(rep.get());
  std::vector<std::string> names;
  for (size_t i = 0; i < pending.size(); ++i) {
    names.insert(names.end(), pending[i]->attributes.begin(), pending[i]->attributes.end());
    for (const auto& base : pending[i]->bases)
      if (base.rep) pending.push_back(base.rep);
  }
  return names;
}

// A control nothing holds yet (just made, or handed to a script that keeps
// it outside any tree) must come through any of its setters alive: a step
// that holds and lets go of it, or of the owner of a part, would otherwise
// be its last owner. Every property of every class, by its catalogue text
// and by its script property, given values of every kind.
TEST_F(UIControlTest, AControlNothingHoldsOutlivesEveryPropertySet) {
  const char* const texts[] = {"7.5",       "-3",        "1e30",       "true",    "false",  "X:3 Y:4",
                               "W:30 H:40", "L:1 T:2 R:30 B:40", "0xff00ff00", "x", "Center", "Hidden",
                               "Vertical",  "Right2Left", "Stretch",   "Bottom"};
  lua_State* L = ui.GetLuaState();
  ASSERT_EQ(RunChunk(L, R"(
    -- Switches end on, and a second round sets every value again with
    -- them on (a scroll position counts only once scrolling is).
    values = {false, true, 7.5, -3, 0, 1e30, "x", "", Vector2(3, 4), Size(30, 40), Rect(1, 2, 30, 40),
              QuadColor(), Color(255, 0, 0, 255)}
    function SetEach(names)
      for round = 1, 2 do
        for _, name in ipairs(names) do
          for _, value in ipairs(values) do
            pcall(function() unheld[name] = value end)
            if not pcall(function() return unheld.Name end) then return name end
          end
        end
      end
      return ""
    end
  )"), "");
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames) {
    SCOPED_TRACE(typeName);
    const int live = Visual::GetTotalCount();
    UIControl* control = ui.CreateControl(typeName);
    ASSERT_NE(control, nullptr);
    {
      const Glimmet::WatchedPointer<UIControl> watched(control);
      for (const auto& entry : control->GetPropertyTable()->Entries()) {
        for (const char* text : texts) {
          try {
            entry.second->Set(control, text);
          } catch (const Corvane::Exception&) {
            // A refused text (a UID taken) is no matter here.
          }
          ASSERT_NE(watched.Get(), nullptr) << entry.first << " = " << text;
        }
      }
      Glimmet::Script::Push(L, control);
      lua_setglobal(L, "unheld");
      lua_getglobal(L, "SetEach");
      lua_newtable(L);
      int key = 0;
      for (const std::string& name : ScriptPropertiesOf(L, control->GetClassType()->GetTypeName())) {
        lua_pushstring(L, name.c_str());
        lua_rawseti(L, -2, ++key);
      }
      ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0) << lua_tostring(L, -1);
      EXPECT_STREQ(lua_tostring(L, -1), "") << "set last before it went";
      lua_pop(L, 1);
      ASSERT_NE(watched.Get(), nullptr);
      EXPECT_EQ(control->GetRefCount(), 0);
    }
    ASSERT_EQ(RunChunk(L, "unheld = nil collectgarbage('collect')"), "");
    { const RefPointer<UIControl> last(control); }
    EXPECT_EQ(Visual::GetTotalCount(), live);
  }
}

// Every visual below a control of every class, given to that control as a
// child: a class that puts its children into a part of its own takes no
// part (nor what holds one) into itself, and no visual ever becomes its
// own ancestor; the control then updates as usual.
TEST_F(UIControlTest, NoPartOfAControlBecomesItsOwnAncestor) {
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames) {
    SCOPED_TRACE(typeName);
    const RefPointer<UIControl> control(ui.CreateControl(typeName));
    ASSERT_NE(control, nullptr);
    std::vector<RefPointer<Visual>> below;
    std::vector<const Visual*> pending{control.Get()};
    while (!pending.empty()) {
      const Visual* from = pending.back();
      pending.pop_back();
      for (int k = 0; k < from->GetVisualChildrenCount(); ++k) {
        below.emplace_back(from->GetVisualChild(k));
        pending.push_back(below.back().Get());
      }
    }
    for (const RefPointer<Visual>& part : below) {
      control->AddChild(part.Get(), true);
      for (const RefPointer<Visual>& visual : below) {
        int steps = 0;
        for (const Visual* v = visual.Get(); v && steps <= Visual::kMaxTreeDepth; v = v->GetVisualParent()) ++steps;
        ASSERT_LE(steps, Visual::kMaxTreeDepth) << "a loop of parents after adding a " << part->GetClassType()->GetTypeName();
      }
    }
    control->SetSize(100, 100);
    control->Update(0.0f);
  }
}

// A clone equals its original in every catalogue property, whatever the
// values hang on: a value inside a range that lies off the defaults (its
// name comes before the range's), a page index that needs the pages, a
// text of its own over the one a value wrote. Each class gets values of
// its own where it has some that depend on one another, every class a few
// of the base's.
TEST_F(UIControlTest, ACloneEqualsItsOriginalInEveryCatalogueProperty) {
  using Values = std::vector<std::pair<const char*, const char*>>;
  struct Run {
    std::string type;
    Values values;               // set in this order
    const char* pages = nullptr;  // three children of that type first
  };
  const Values range = {{"MinValue", "-10"}, {"MaxValue", "50"}, {"CurValue", "-5"}, {"StepValue", "3"}};
  const Values bar = {{"Minimum", "-10"}, {"Maximum", "50"}, {"Value", "-5"}, {"LargeChange", "7"},
                      {"SmallChange", "2"}};
  std::vector<Run> runs;
  // A user control's clone is a new one of its template (UserControlTest).
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames)
    if (std::string(typeName) != "UserControl") runs.push_back({typeName, {}});
  const Run own[] = {
      {"ProgressBar", range},
      {"EffectProgressBar", range},
      {"TrackBar", range},
      {"HScrollBar", bar},
      {"VScrollBar", bar},
      // A value above the defaults' range, inside the new one.
      {"TrackBar", {{"MaxValue", "500"}, {"CurValue", "300"}}},
      {"ProgressBar", {{"MaxValue", "2000000000"}, {"MinValue", "1000000000"}, {"CurValue", "1500000000"}}},
      {"ProgressBar", {{"MinValue", "-10"}, {"CurValue", "-5"}, {"Text", "custom"}}},
      // A value the range left outside it when it moved.
      {"ProgressBar", {{"CurValue", "5"}, {"MinValue", "10"}}},
      {"CheckBox", {{"Checked", "true"}}},
      // Not Selected: a radio button's selection is its group's, which the
      // clone joins.
      {"RadioButton", {{"GroupID", "3"}}},
      {"ItemCell", {{"Checked", "true"}, {"ItemNum", "4"}}},
      {"TreeViewItem", {{"Spread", "true"}}},
      {"RichTextBox", {{"LogicMaxLine", "5"}, {"VisualMaxLine", "3"}}},
      {"TextBox", {{"CanEdit", "false"}, {"MultiLineEdit", "true"}}},
      {"StackPanel", {{"Orientation", "Horizontal"}, {"AutoSize", "true"}}},
      {"ListView", {{"ActivePageIndex", "1"}}, "Panel"},
      {"TabControl", {{"ActivePageIndex", "1"}}, "TabPage"},
  };
  runs.insert(runs.end(), std::begin(own), std::end(own));
  const Values common = {{"Name", "original"}, {"Margin", "L:1 T:2 R:3 B:4"}, {"Opacity", "0.5"}, {"Tag", "9"}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.type + (run.values.empty() ? "" : std::string(" with ") + run.values[0].first));
    const auto make = [&](const Values& values) {
      const RefPointer<UIControl> control(ui.CreateControl(run.type));
      for (int i = 0; control && run.pages && i < 3; ++i) {
        UIControl* page = ui.CreateControl(run.pages);
        page->SetName("page" + std::to_string(i));
        control->AddChild(page, true);
      }
      for (const auto& value : values) control->SetPropertyValue(value.first, value.second);
      // A page turn ends.
      for (int i = 0; control && run.pages && i < 3; ++i) control->Update(1.0f);
      return control;
    };
    const RefPointer<UIControl> original = make(common), fresh = make({});
    ASSERT_NE(original, nullptr);
    for (const auto& value : run.values) original->SetPropertyValue(value.first, value.second);
    for (int i = 0; run.pages && i < 3; ++i) original->Update(1.0f);
    for (const auto& value : run.values)
      EXPECT_NE(original->GetPropertyValue(value.first), fresh->GetPropertyValue(value.first)) << value.first;
    const RefPointer<Visual> clone(original->Clone());
    ASSERT_NE(clone, nullptr);
    for (const auto& entry : original->GetPropertyTable()->Entries())
      EXPECT_EQ(clone->GetPropertyValue(entry.first), original->GetPropertyValue(entry.first)) << entry.first;
    // The trail, no row of the catalogue, stands at the value as the
    // original's does.
    if (const auto* trail = dynamic_cast<const Glimmet::EffectProgressBar*>(clone.Get())) {
      EXPECT_EQ(trail->GetEffectValue(), static_cast<Glimmet::EffectProgressBar*>(original.Get())->GetEffectValue());
    }
  }
}

// Every number row of every class (a size, a time, a margin, an angle, a
// count) refuses a text whose number is none, in any part: the value stays
// as it was, and SetPropertyValue names the text and the value that stays.
// A script's assignment of such a number to the row's attribute is refused
// and named the same way, at the script's line. A String row takes the
// same text as it is.
TEST_F(UIControlTest, EveryNumberRowOfEveryClassRefusesANumberThatIsNone) {
  const struct {
    const char* kind;
    const char* text;
    const char* script;  // a value of the kind as a script writes it (for an Int row, one beyond the int range)
    const char* given;   // in the script's warning
  } texts[] = {
      {"Int", "nan", "0/0", "nan"},
      {"Int", "inf", "-1/0", "-inf"},
      {"Int", "1e39", "3e12", "3000000000000"},
      {"Real", "inf", "1/0", "inf"},
      {"Real", "nan", "0/0", "nan"},
      {"Vector2", "X:0 Y:nan", "Vector2(0, 0/0)", "X:0.000000 Y:nan"},
      {"Size", "W:-inf H:1", "Size(-1/0, 1)", "W:-inf H:1.000000"},
      {"Rect", "L:0 T:0 R:nan B:0", "Rect(0, 0, 0/0, 0)", "L:0.000000 T:0.000000 R:nan B:0.000000"},
  };
  lua_State* L = ui.GetLuaState();
  std::set<std::string> refused, refusedToScripts;
  for (const char* type : Glimmet::UIControlManager::kControlTypeNames) {
    if (std::string(type) == "UserControl") continue;  // no rows of its own, and no template here
    const RefPointer<UIControl> control(ui.CreateControl(type));
    ASSERT_NE(control, nullptr) << type;
    Glimmet::Script::Push(L, control.Get());
    lua_setglobal(L, "o");
    for (const auto& entry : control->GetPropertyTable()->Entries()) {
      const auto* row = dynamic_cast<const Glimmet::BoundUIProperty*>(entry.second);
      const Glimmet::UIPropertyOps* ops = row ? row->GetOperations() : nullptr;
      if (!ops || !ops->set || !ops->kind) continue;
      for (const auto& text : texts) {
        if (std::string(ops->kind) != text.kind) continue;
        SCOPED_TRACE(std::string(type) + "." + entry.first + " = " + text.text);
        const std::string before = control->GetPropertyValue(entry.first);
        Corvane::Warnings::Forget();
        testing::internal::CaptureStderr();
        control->SetPropertyValue(entry.first, text.text);
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(control->GetPropertyValue(entry.first), before);
        EXPECT_NE(said.find(entry.first + "=\"" + text.text + "\" in " + type + " is not "), std::string::npos) << said;
        EXPECT_NE(said.find("; it stays " + before + "\n"), std::string::npos) << said;
        refused.insert(std::string(type) + "." + entry.first);
        const std::string kind = text.kind;
        const std::string form = kind == "Int" || kind == "Real" ? "number" : kind;
        testing::internal::CaptureStderr();
        const std::string set = ResultOf(L, "local name = '" + entry.first + "'\n"
                                            "__result = 'none'\n"
                                            "local function form(v) return type(v) == 'number' and 'number' or class_info(v).name end\n"
                                            "for _, a in ipairs(class_info(o).attributes) do\n"
                                            "  if a == name and form(o[a]) == '" + form + "' then\n"
                                            "    o[name] = " + text.script + " __result = 'set'\n"
                                            "  end\n"
                                            "end\n");
        said = testing::internal::GetCapturedStderr();
        if (set == "none") continue;  // the row's script member has another name or form (a Degree)
        EXPECT_EQ(set, "set");
        EXPECT_EQ(control->GetPropertyValue(entry.first), before);
        EXPECT_NE(said.find(":6: warning: " + entry.first + " " + text.given + " in " + type + " is not "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("; it stays " + before + "\n"), std::string::npos) << said;
        refusedToScripts.insert(std::string(type) + "." + entry.first);
      }
    }
    control->SetPropertyValue("Name", "nan");
    EXPECT_EQ(control->GetPropertyValue("Name"), "nan") << type;
  }
  for (const char* row : {"Button.Opacity", "Button.Size", "Button.Margin", "Tooltip.HoverTime", "Tooltip.DisplayTime",
                          "CapabilityTable.StartAngle", "ItemCell.IconMargin", "ProgressBar.CurValue"})
    EXPECT_TRUE(refused.count(row)) << row;
  for (const char* row : {"Button.Opacity", "Button.Margin", "Tooltip.HoverTime", "Tooltip.DisplayTime",
                          "ProgressBar.CurValue", "ProgressBar.MaxValue", "TrackBar.CurValue"})
    EXPECT_TRUE(refusedToScripts.count(row)) << row;
}

// A whole number a script gives a row of ints goes in as a cast would
// take it, cut toward zero, when an int holds it; one beyond (3e12, which a
// cast would wrap to 2112827392) is refused at the script's line.
TEST_F(UIControlTest, AWholeNumberRowTakesFromAScriptWhatItsTypeHolds) {
  lua_State* L = ui.GetLuaState();
  const RefPointer<UIControl> bar(ui.CreateControl("ProgressBar"));
  Glimmet::Script::Push(L, bar.Get());
  lua_setglobal(L, "bar");
  const struct {
    const char* given;
    const char* stored;
    bool warned;
  } cases[] = {{"250.7", "250", false}, {"-0.5", "0", false}, {"3000000000000", "0", true},
               {"2147483647", "2147483647", false}, {"2147483648", "2147483647", true}, {"-2147483649", "2147483647", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    Corvane::Warnings::Forget();
    testing::internal::CaptureStderr();
    EXPECT_EQ(ResultOf(L, std::string("bar.MaxValue = ") + c.given + " __result = 'set'"), "set");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bar->GetPropertyValue("MaxValue"), c.stored);
    EXPECT_EQ(said.find("MaxValue " + std::string(c.given) + " in ProgressBar is not a whole number") != std::string::npos,
              c.warned)
        << said;
  }
}

// --- events ----------------------------------------------------------------------------------------

TEST_F(UIControlTest, EventMethodsChangeStateThenRaiseUnlessMuted) {
  auto c = Make("c"), other = Make("other");
  Recorder own, global;
  for (const char* name : {"UIControl::GotKeyboardFocusEvent", "UIControl::LostKeyboardFocusEvent",
                           "UIControl::MouseEnterEvent", "UIControl::MouseDownEvent"})
    c->SubscribeEvent(Event(name), {UIEventHandler(&own, &Recorder::OnEvent)});
  ui.SubscribeGlobalEvent("UIControl::GotKeyboardFocusEvent", UIEventHandler(&global, &Recorder::OnEvent));

  UIControlEventArgs focus(c.Get());
  c->OnGotKeyboardFocus(focus);
  EXPECT_TRUE(c->IsKeyboardFocused());
  EXPECT_EQ(own.calls.size(), 1u);
  EXPECT_EQ(global.calls.size(), 1u);

  Glimmet::UIMouseEventArgs enter(c.Get());
  c->OnMouseEnter(enter);
  EXPECT_TRUE(enter.m_bHandled);
  EXPECT_TRUE(c->IsMouseOver());

  // Capture only for the left button pressed on this very control.
  Glimmet::UIMouseButtonEventArgs down(other.Get());
  c->OnMouseDown(down);
  EXPECT_FALSE(c->IsMouseCapture());
  down.m_pOriginalControl = c.Get();
  down.m_MouseKey = Glimmet::Mouse::RightButton;
  c->OnMouseDown(down);
  EXPECT_FALSE(c->IsMouseCapture());
  down.m_MouseKey = Glimmet::Mouse::LeftButton;
  c->OnMouseDown(down);
  EXPECT_TRUE(c->IsMouseCapture());
  c->OnMouseUp(down);
  EXPECT_FALSE(c->IsMouseCapture());
  EXPECT_EQ(own.calls.size(), 5u);

  // Muted: the state still changes, nobody hears of it.
  c->SetEventMuteFlag(true);
  c->OnLostKeyboardFocus(focus);
  Glimmet::UIMouseEventArgs leave(c.Get());
  c->OnMouseLeave(leave);
  EXPECT_FALSE(c->IsKeyboardFocused());
  EXPECT_FALSE(c->IsMouseOver());
  EXPECT_TRUE(leave.m_bHandled);
  EXPECT_EQ(own.calls.size(), 5u);
  EXPECT_EQ(global.calls.size(), 1u);
}

// A handler that takes its control out of the tree, then unsubscribes itself.
struct Dropper {
  void OnEvent(UIEventArgs* args) {
    auto* control = static_cast<UIControlEventArgs*>(args)->m_pControl;
    control->UnsubscribeEvent({UIEventHandler(this, &Dropper::OnEvent)}, Event("UIControl::LayoutEvent"));
    if (UIControl* parent = control->GetLogicParent()) parent->RemoveChild(control);
    ++calls;
  }
  int calls = 0;
};

TEST_F(UIControlTest, AHandlerMayDropItsControlWhileTheEventRuns) {
  auto parent = Make("parent", 100, 100);
  TestControl* child = TestControl::Make("child");
  parent->AddChildDefault(child);  // the parent holds the only reference
  Dropper dropper;
  Recorder after;
  child->SubscribeEvent(Event("UIControl::LayoutEvent"), {UIEventHandler(&dropper, &Dropper::OnEvent),
                                                         UIEventHandler(&after, &Recorder::OnEvent)});
  const int live = Visual::GetTotalCount();
  // Its new render size has the child arrange itself, which raises LayoutEvent.
  child->ForceLayout();
  child = nullptr;
  EXPECT_EQ(dropper.calls, 1);
  // The handler after the dropping one still ran, and the control went afterwards.
  EXPECT_EQ(after.calls, std::vector<std::string>{"child"});
  EXPECT_EQ(Visual::GetTotalCount(), live - 1);
  EXPECT_EQ(parent->GetLogicChildrenCount(), 0);
}

// --- enable, properties, the id registry -------------------------------------------------------------

TEST_F(UIControlTest, EnableSwitchesTheShaderAndReachesControlChildrenOnlyWhenItChanges) {
  auto p = Make("p"), c = Make("c");
  p->AddChildDefault(c.Get());
  p->SetEnable(false, true);
  EXPECT_FALSE(c->GetEnable());
  EXPECT_EQ(p->GetShaderType(), Glimmet::IRenderer::UI_GrayShader);
  EXPECT_EQ(c->GetShaderType(), Glimmet::IRenderer::UI_GrayShader);
  // Already disabled: the children are not visited.
  c->SetEnable(true, false);
  p->SetEnable(false, true);
  EXPECT_TRUE(c->GetEnable());
  // Enabling sets the normal shader whatever was set before; not recursive here.
  p->SetShaderType(3);
  p->SetEnable(true, false);
  EXPECT_EQ(p->GetShaderType(), Glimmet::IRenderer::UI_NormalShader);
  // Through the property only the exact "true" and "True" enable, and always recursively.
  p->SetPropertyValue("Enable", "TRUE");
  EXPECT_FALSE(p->GetEnable());
  EXPECT_FALSE(c->GetEnable());
  p->SetPropertyValue("Enable", "True");
  EXPECT_TRUE(c->GetEnable());
}

TEST_F(UIControlTest, PropertiesReadAndWriteTheirTextForms) {
  auto c = Make("c");
  EXPECT_EQ(c->GetPropertyValue("Margin"), "L:0.000000 T:0.000000 R:0.000000 B:0.000000");
  c->SetPropertyValue("Margin", "L:5 T:6");
  EXPECT_EQ(c->GetMargin(), Rect(5, 6, 0, 0));
  const Glimmet::UIProperty* margin = c->FindProperty("Margin");
  EXPECT_EQ(margin->Interpolation("L:0 T:0 R:0 B:0", "L:10 T:20 R:30 B:40", 0.5f),
            "L:5.000000 T:10.000000 R:15.000000 B:20.000000");
  EXPECT_EQ(c->FindProperty("Clip")->Interpolation("false", "true", 0.1f), "true");

  EXPECT_EQ(c->GetPropertyValue("HLayout"), "Left");
  c->SetPropertyValue("HLayout", "Stretch");
  c->SetPropertyValue("VLayout", "Bottom");
  EXPECT_EQ(c->GetHorizontal(), ControlLayout::H_STRETCH);
  EXPECT_EQ(c->GetVertical(), ControlLayout::V_BOTTOM);

  // Focus and capture belong to the input routing.
  c->SetPropertyValue("KeyboardFocused", "true");
  c->SetPropertyValue("MouseCaptured", "true");
  EXPECT_FALSE(c->IsKeyboardFocused());
  EXPECT_EQ(c->GetPropertyValue("MouseCaptured"), "false");

  for (const char* name : {"Clip", "Focusable", "AllowDrag", "AllowDrop"}) {
    c->SetPropertyValue(name, "1");
    EXPECT_EQ(c->GetPropertyValue(name), "false") << name;
    c->SetPropertyValue(name, "True");
    EXPECT_EQ(c->GetPropertyValue(name), "true") << name;
  }
  c->SetPropertyValue("Tooltip", "tip");
  EXPECT_EQ(c->GetToolTip(), "tip");
}

struct Counter {
  void OnChange(Glimmet::UIPropertySet*, Glimmet::UIProperty*) { ++count; }
  int count = 0;
};

TEST_F(UIControlTest, TooltipTextKeepsItsBytesAndMendsBadOnes) {
  auto c = Make("c");
  Counter counter;
  c->AddScriptPropertyObserver("TooltipText", {Glimmet::UIPropertySet::Observer(&counter, &Counter::OnChange)});
  const std::string text = "h\xC3\xA9llo \xF0\x9F\x98\x80";
  c->SetPropertyValue("TooltipText", text);
  c->SetToolTipText(text);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(c->GetPropertyValue("TooltipText"), text);
  EXPECT_EQ(c->GetWideToolTipText().size(), 8u);  // the emoji is a surrogate pair
  c->SetToolTipText("a\xFF" "b\xE2\x82");
  EXPECT_EQ(c->GetToolTipText(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(counter.count, 2);
}

TEST_F(UIControlTest, TheIdRegistryFollowsChangesRefusesDuplicatesAndForgetsTheDestroyed) {
  Glimmet::UIControlManager& manager = *Glimmet::UIControlManager::Instance();
  auto a = Make("a"), b = Make("b");
  a->SetPropertyValue("UID", "one");
  EXPECT_EQ(manager.FindControl("one"), a.Get());
  a->SetUID("two");
  EXPECT_EQ(manager.FindControl("one"), nullptr);
  EXPECT_EQ(manager.FindControl("two"), a.Get());
  try {
    b->SetUID("two");
    ADD_FAILURE() << "a duplicate id was taken";
  } catch (const Corvane::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("a control takes a UID another control has: two"), std::string::npos);
  }
  EXPECT_EQ(b->GetUID(), "");
  EXPECT_THROW(manager.ChangeControlUID("three", b.Get(), "two"), Corvane::Exception);

  // A clone takes every property but the id.
  a->SetMargin(Rect(1, 2, 3, 4));
  RefPointer<Visual> clone(a->Clone());
  auto* copy = UIControl::CastIfKindOf(clone.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetUID(), "");
  EXPECT_EQ(copy->GetMargin(), Rect(1, 2, 3, 4));
  EXPECT_EQ(manager.FindControl("two"), a.Get());

  a = nullptr;
  EXPECT_EQ(manager.FindControl("two"), nullptr);
}

// --- styles ---------------------------------------------------------------------------------------------

TEST_F(UIControlTest, SetStyleCancelsTheOldInstanceAndKeepsNoneWhenApplyingThrows) {
  // "bad" fits no test control and throws as it applies.
  for (const char* name : {"red", "blue", "green"})
    ASSERT_TRUE(ui.LoadStyleFromString(std::string("<Style Name='") + name + "' TargetType='UIControl'/>"));
  ASSERT_TRUE(ui.LoadStyleFromString("<Style Name='bad' TargetType='Desktop'/>"));
  Glimmet::StyleInstanceManager& styles = *ui.GetStyleInstanceManager();
  auto c = Make("c");
  c->SetPropertyValue("Style", "red");
  ASSERT_NE(c->GetStyleInstance(), nullptr);
  EXPECT_EQ(c->GetStyleInstance()->GetStyleName(), "red");
  c->SetStyle("blue");
  EXPECT_EQ(c->GetStyleInstance()->GetStyleName(), "blue");
  EXPECT_EQ(styles.GetInstanceCount(), 1u);
  EXPECT_THROW(c->SetStyle("bad"), Corvane::Exception);
  EXPECT_EQ(c->GetStyleInstance(), nullptr);
  EXPECT_EQ(c->GetStyle(), "blue");
  EXPECT_EQ(styles.GetInstanceCount(), 0u);

  c->SetStyle("green");
  EXPECT_EQ(styles.GetInstanceCount(), 1u);
  c = nullptr;
  EXPECT_EQ(styles.GetInstanceCount(), 0u);
}

// --- the bubbling raise --------------------------------------------------------------------------

TEST_F(UIControlTest, ARoutedRaiseBubblesUntilHandledAndAHandlerMayCutTheRoute) {
  // top > middle > bottom; each element's handler logs its name, and the
  // global handler logs "*" once per element reached.
  struct Step {
    std::vector<std::string>* log;
    std::string name;
    bool handle = false;
    bool detach = false;
    void OnEvent(UIEventArgs* args) {
      log->push_back(name);
      if (handle) args->m_bHandled = true;
      if (detach) {
        UIControl* self = static_cast<UIControlEventArgs*>(args)->m_pOriginalControl;
        self->GetVisualParent()->RemoveChild(self);
      }
    }
  };
  std::vector<std::string> log;
  const RefPointer<TestControl> top(TestControl::Make("top"));
  TestControl* middle = TestControl::Make("middle");
  TestControl* bottom = TestControl::Make("bottom");
  top->AddChild(middle, true);
  middle->AddChild(bottom, true);
  Step steps[] = {{&log, "bottom"}, {&log, "middle"}, {&log, "top"}, {&log, "*"}};
  const Glimmet::UIEvent& event = Event("UIControl::LayoutEvent");
  TestControl* elements[] = {bottom, middle, top.Get()};
  for (int i = 0; i < 3; ++i) elements[i]->SubscribeEvent(event, {Glimmet::UIEventHandler(&steps[i], &Step::OnEvent)});
  ui.SubscribeGlobalEvent(event.GetName(), Glimmet::UIEventHandler(&steps[3], &Step::OnEvent));

  UIControlEventArgs args(bottom);
  UIControl::RaiseRoutedEvent(bottom, event, &args);
  EXPECT_EQ(log, (std::vector<std::string>{"bottom", "*", "middle", "*", "top", "*"}));

  log.clear();
  steps[1].handle = true;  // the middle's handler ends it, the global handler still runs there
  UIControlEventArgs handled(bottom);
  UIControl::RaiseRoutedEvent(bottom, event, &handled);
  EXPECT_EQ(log, (std::vector<std::string>{"bottom", "*", "middle", "*"}));
  log.clear();
  UIControl::RaiseRoutedEvent(bottom, event, &handled);  // handled before the first step
  EXPECT_EQ(log, std::vector<std::string>());

  // The bottom's handler takes it out of the tree (its last hold): the
  // walk ends there, and the bottom goes when the walk lets it go.
  steps[1].handle = false;
  steps[0].detach = true;
  UIControlEventArgs cut(bottom);
  UIControl::RaiseRoutedEvent(bottom, event, &cut);
  EXPECT_EQ(log, (std::vector<std::string>{"bottom", "*"}));
  EXPECT_EQ(middle->GetVisualChildrenCount(), 0);
}

}  // namespace
