// Picking with pick reaches against the plain walk of every child: random
// trees of every control class on a real desktop, laid out or left with
// their changes pending, changed in each way that moves what a pick finds
// (place, size, transform, clip, Pick, visibility, order, parents, scroll
// offsets, the modal stack), and probed at random points and on the edges
// of every control. Both must answer the same visual every time, with few
// children on a parent and with so many that picks go through the grid of
// their reaches, many of them changed at once or one by one.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::Desktop;
using Glimmet::UIControl;
using Glimmet::Visibility;
using Glimmet::Visual;

// Every class the factories make but the desktop.
const char* const kClasses[] = {
    "TextElement", "MemoryAddressData", "ScriptAddressData", "ImageElement", "CombinedElement", "Label", "Button",
    "CoolingButton", "ScaleButton", "MenuItem", "CheckBox", "TextBox", "ProgressBar", "EffectProgressBar",
    "CapabilityTable", "ComboBox", "HScrollText", "ItemCell", "ListView", "MapControl", "RadarMapControl",
    "RadioButton", "ScrollLottery", "TabControl", "TouchScrollPanel", "TrackBar", "TreeView", "TreeViewItem",
    "ScrollBar", "Container", "RichTextBox", "Panel", "IconGrid", "ScrollablePanel", "StackPanel", "WrapPanel",
    "Tooltip", "MenuBase", "TabPage", "NormalTooltip", "NormalTooltipContainer", "SimpleTooltip", "PopupMenu", "Menu",
    "HScrollBar", "VScrollBar", "ArmatureUI", "BrushElement", "ScrolledContainer", "SpriteUI", "TabElement",
    "TouchTail", "UserControl"};

// Turns reaches off for one pick, whatever happens in it.
class PlainWalk {
 public:
  PlainWalk() { Visual::SetUsePickReach(false); }
  ~PlainWalk() { Visual::SetUsePickReach(true); }
  PlainWalk(const PlainWalk&) = delete;
  PlainWalk& operator=(const PlainWalk&) = delete;
};

std::string Describe(const Visual* visual) {
  if (!visual) return "none";
  std::ostringstream out;
  out << visual->GetClassType()->GetTypeName() << " '" << visual->GetName() << "' @" << visual;
  return out.str();
}

class PickReaches : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop = RefPointer<Desktop>(static_cast<Desktop*>(ui.CreateControl("Desktop")));
    desktop->SetSize(1024.0f, 768.0f);
    ui.SetActiveDesktop(desktop.Get());
  }
  void TearDown() override {
    Visual::SetUsePickReach(true);
    ui.SetActiveDesktop(nullptr);
    made.clear();
    desktop.Reset();
  }

  float Real(float low, float high) { return std::uniform_real_distribution<float>(low, high)(rng); }
  int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng); }

  // A coordinate: mostly whole units, sometimes a fraction.
  float Coordinate(float low, float high) {
    const float v = Real(low, high);
    return Chance(0.7) ? std::round(v) : v;
  }

  // The desktop and every visual below it, inner parts included.
  std::vector<Visual*> Visuals() const {
    std::vector<Visual*> all{desktop.Get()};
    for (size_t i = 0; i < all.size(); ++i)
      for (int k = 0; k < all[i]->GetVisualChildrenCount(); ++k) all.push_back(all[i]->GetVisualChild(k));
    return all;
  }

  // A parent of the crowd (visuals that gather many children) when there
  // is one and `chance` says so, else any visual of the tree.
  Visual* Parent(const std::vector<Visual*>& all, double chance) {
    if (!crowd.empty() && Chance(chance)) return crowd[size_t(Int(0, int(crowd.size()) - 1))];
    return all[size_t(Int(0, int(all.size()) - 1))];
  }

  // Controls of random classes under random visuals of the tree, mostly
  // under the crowd when there is one.
  void Build(int count) {
    for (int i = 0; i < count; ++i) {
      const char* type = kClasses[size_t(Int(0, int(std::size(kClasses)) - 1))];
      RefPointer<UIControl> control(ui.CreateControl(type));
      if (!control) continue;
      control->SetName(std::string(type) + "#" + std::to_string(i));
      control->SetSize(Coordinate(0.0f, 400.0f), Coordinate(0.0f, 300.0f));
      control->SetMargin(Rect(Coordinate(-40.0f, 900.0f), Coordinate(-40.0f, 700.0f), Coordinate(0.0f, 40.0f),
                              Coordinate(0.0f, 40.0f)));
      // Tooltips start hidden: most shapes should be there to be hit.
      control->SetVisibility(Chance(0.85) ? Visibility::Visible : Visibility::Hidden);
      const std::vector<Visual*> all = Visuals();
      Visual* parent = !crowd.empty() ? Parent(all, 0.9)
                       : Chance(0.5)   ? desktop.Get()
                                       : all[size_t(Int(0, int(all.size()) - 1))];
      parent->AddChild(control.Get(), Chance(0.8));
      made.push_back(control);
    }
  }

  UIControl* Made() { return made[size_t(Int(0, int(made.size()) - 1))].Get(); }

  // One change of a random visual of the tree.
  void Change() {
    const std::vector<Visual*> all = Visuals();
    Visual* v = all[size_t(Int(1, int(all.size()) - 1))];
    const RefPointer<Visual> held(v);
    UIControl* c = UIControl::CastIfKindOf(v);
    switch (Int(0, 15)) {
      case 0: v->SetTranslate(Coordinate(-100.0f, 100.0f), Coordinate(-100.0f, 100.0f)); break;
      case 1: if (c) c->SetMargin(Rect(Coordinate(-40.0f, 900.0f), Coordinate(-40.0f, 700.0f), 0.0f, 0.0f)); break;
      case 2: v->SetSize(Coordinate(-10.0f, 400.0f), Coordinate(-10.0f, 300.0f)); break;
      case 3: {
        const float scales[] = {1.0f, 0.0f, 0.5f, 2.0f, -1.0f};
        v->SetScale(scales[Int(0, 4)], scales[Int(0, 4)]);
        break;
      }
      case 4: v->SetRotation(Corvane::Degree(Chance(0.5) ? 0.0f : Real(-90.0f, 90.0f))); break;
      case 5: if (c) c->SetClip(!c->GetClip()); break;
      case 6: v->SetPick(!v->GetPick()); break;
      case 7: v->SetVisibility(Chance(0.7) ? Visibility::Visible : Visibility::Hidden); break;
      case 8: v->SetZOrder(Int(-2, 2)); break;
      case 9: (Chance(0.5) ? v->BringToFront() : v->BringToBack()); break;
      case 10: v->SetAlwaysOnTop(!v->GetAlwaysOnTop()); break;
      // Only the controls made here change their parents: inner parts stay.
      case 11: {
        Parent(all, 0.5)->AddChild(Made(), Chance(0.5));
        break;
      }
      case 12: {
        UIControl* control = Made();
        if (Visual* parent = control->GetVisualParent()) parent->RemoveChild(control);
        break;
      }
      case 13:
        if (auto* scrolled = dynamic_cast<Glimmet::ScrolledContainer*>(v))
          scrolled->SetContentOffsetPT(Vector2(Coordinate(-50.0f, 200.0f), Coordinate(-50.0f, 200.0f)));
        break;
      case 14:
        if (c) {
          c->SetHorizontal(1 << Int(0, 3));
          c->SetVertical(16 << Int(0, 3));
        }
        break;
      case 15:
        if (Chance(0.5)) desktop->DoModal(Made());
        else desktop->UndoModal();
        break;
    }
  }

  // A change of the child lists alone, mostly the crowd's: a control
  // taken out, put in front of its equals or behind them, or moved among
  // its siblings.
  void ChangeList() {
    const std::vector<Visual*> all = Visuals();
    UIControl* control = Made();
    switch (Int(0, 2)) {
      case 0: if (Visual* parent = control->GetVisualParent()) parent->RemoveChild(control); break;
      case 1: Parent(all, 0.8)->AddChild(control, Chance(0.5)); break;
      case 2: (Chance(0.5) ? control->BringToFront() : control->BringToBack()); break;
    }
  }

  // Points over the desktop and just around.
  std::vector<Vector2> RandomPoints(int count) {
    std::vector<Vector2> points;
    for (int i = 0; i < count; ++i) points.emplace_back(Real(-60.0f, 1100.0f), Real(-60.0f, 830.0f));
    return points;
  }

  // The corners of some controls on the screen and the floats beside
  // them (finding them brings transforms up to date).
  std::vector<Vector2> Corners(int controls) {
    std::vector<Vector2> points;
    const std::vector<Visual*> all = Visuals();
    for (int i = 0; i < controls; ++i) {
      UIControl* c = UIControl::CastIfKindOf(all[size_t(Int(0, int(all.size()) - 1))]);
      if (!c) continue;
      const Corvane::Transform2 t = c->GetAbsTransform();
      const float w = c->GetRenderSize().width, h = c->GetRenderSize().height;
      for (const Vector2& corner : {Vector2(0.0f, 0.0f), Vector2(w, 0.0f), Vector2(0.0f, h), Vector2(w, h)}) {
        const Vector2 p = t.TransformPoint(corner);
        for (const float dx : {-1.0f, 0.0f, 1.0f})
          for (const float dy : {-1.0f, 0.0f, 1.0f})
            points.emplace_back(std::nextafter(p.x, p.x + dx * 1e9f), std::nextafter(p.y, p.y + dy * 1e9f));
      }
    }
    return points;
  }

  // Random points while changes are pending, then the corners.
  void ExpectSamePicksAround(int count, const std::string& where) {
    ExpectSamePicks(RandomPoints(count), where);
    ExpectSamePicks(Corners(count / 4), where + " (corners)");
  }

  // The pick with reaches first (while changes are pending), then the
  // plain walk: the same visual at every point.
  void ExpectSamePicks(const std::vector<Vector2>& points, const std::string& where) {
    for (const Vector2& p : points) {
      Visual* reached = desktop->PickTopControl(p);
      Visual* walked = nullptr;
      {
        const PlainWalk plain;
        walked = desktop->PickTopControl(p);
      }
      ASSERT_EQ(reached, walked) << where << " at (" << p.x << ", " << p.y << "): with reaches "
                                 << Describe(reached) << ", walked " << Describe(walked);
    }
  }

  // Rounds of changes, each followed by picks of both kinds; sometimes
  // many changes at once (more children moved than a grid keeps loose).
  void ChangeAndCompare(const std::string& start, int rounds, int manyChanges, bool listsOnly = false) {
    for (int round = 0; round < rounds; ++round) {
      const int changes = Chance(0.15) ? Int(manyChanges / 2, manyChanges) : Int(1, 3);
      for (int i = 0; i < changes; ++i) listsOnly ? ChangeList() : Change();
      if (Chance(0.5)) desktop->Update(0.0f);
      ExpectSamePicksAround(40, start + " round " + std::to_string(round));
      if (HasFatalFailure()) return;
    }
  }

  void Reset() {
    crowd.clear();
    made.clear();
    desktop->ClearAllModal();
    desktop->RemoveAllChildren();
  }

  Glimmet::UISystem ui;
  RefPointer<Desktop> desktop;
  std::vector<RefPointer<UIControl>> made;
  std::vector<Visual*> crowd;
  std::mt19937 rng;
};

TEST_F(PickReaches, FindWhatThePlainWalkFindsThroughEveryKindOfChange) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    rng.seed(seed);
    Reset();
    Build(40);
    const std::string start = "seed " + std::to_string(seed);
    ExpectSamePicksAround(200, start + " before the first layout");
    desktop->Update(0.0f);
    ExpectSamePicksAround(200, start + " laid out");
    ChangeAndCompare(start, 60, 3);
    if (HasFatalFailure()) return;
  }
}

// The desktop and a panel on it with several times the children that make
// a pick keep a grid of their reaches, a few of them children of their own.
TEST_F(PickReaches, FindWhatThePlainWalkFindsAmongManyChildren) {
  const int many = int(Visual::kPickGridMinChildren);
  for (unsigned seed = 1; seed <= 8; ++seed) {
    rng.seed(seed);
    Reset();
    RefPointer<UIControl> panel(ui.CreateControl("Panel"));
    panel->SetName("crowded panel");
    panel->SetSize(Coordinate(300.0f, 900.0f), Coordinate(200.0f, 700.0f));
    desktop->AddChild(panel.Get(), true);
    made.push_back(panel);
    crowd = {desktop.Get(), panel.Get()};
    Build(5 * many);
    const std::string start = "crowded seed " + std::to_string(seed);
    ExpectSamePicksAround(200, start + " before the first layout");
    desktop->Update(0.0f);
    ExpectSamePicksAround(200, start + " laid out");
    ChangeAndCompare(start, 80, many);
    if (HasFatalFailure()) return;
    // The desktop's own children are picked again.
    desktop->ClearAllModal();
    ChangeAndCompare(start + " lists", 40, many, true);
    if (HasFatalFailure()) return;
  }
}

// A child list turned end to end: the grid, which lists children by their
// places, is not asked again. A row of panels side by side, each found at
// its centre before and after.
TEST_F(PickReaches, FindEachChildAfterTheListIsTurnedEndToEnd) {
  const int count = 2 * int(Visual::kPickGridMinChildren);
  std::vector<Vector2> centres;
  for (int i = 0; i < count; ++i) {
    RefPointer<UIControl> control(ui.CreateControl("Panel"));
    control->SetName("slot " + std::to_string(i));
    control->SetSize(10.0f, 40.0f);
    control->SetMargin(Rect(float(i) * 12.0f, 0.0f, 0.0f, 0.0f));
    desktop->AddChild(control.Get(), true);
    made.push_back(control);
    centres.push_back(Vector2(float(i) * 12.0f + 5.0f, 20.0f));
  }
  desktop->Update(0.0f);
  // Twice: the second pick makes the grid.
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(desktop->GetVisualChildAtPositionRecursive(centres[size_t(i)]), made[size_t(i)].Get());
  Visual::ReverseChildOrder(desktop.Get());
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(desktop->GetVisualChildAtPositionRecursive(centres[size_t(i)]), made[size_t(i)].Get()) << "slot " << i;
}

// The hovering case: a grid of controls and the default tooltip, shown
// and moved beside each control entered; turned pickable, it is found.
// Few controls, and enough that the desktop keeps a grid of them which
// the tooltip moves through.
TEST_F(PickReaches, FollowTheTooltipAsItMovesAndIsPickedOrNot) {
  desktop->SetIsShowTooltip(true);
  for (const int count : {30, 3 * int(Visual::kPickGridMinChildren)}) {
    Reset();
    desktop->GetDefaultToolTip()->SetPick(false);
    std::vector<Vector2> centres;
    for (int i = 0; i < count; ++i) {
      RefPointer<UIControl> control(ui.CreateControl("Panel"));
      control->SetSize(80.0f, 40.0f);
      const Vector2 at(float(i % 10) * 100.0f, float(i / 10) * 70.0f);
      control->SetMargin(Rect(at.x, at.y, 0.0f, 0.0f));
      control->SetToolTipText("slot " + std::to_string(i));
      desktop->AddChild(control.Get(), true);
      made.push_back(control);
      centres.push_back(at + Vector2(40.0f, 20.0f));
    }
    desktop->Update(0.0f);
    for (int pass = 0; pass < 2; ++pass) {
      for (const Vector2& at : centres) {
        desktop->HandleMouseMove(at.x, at.y);
        ExpectSamePicksAround(40, std::to_string(count) + " controls, pass " + std::to_string(pass));
        if (HasFatalFailure()) return;
      }
      desktop->GetDefaultToolTip()->SetPick(true);
    }
  }
}

}  // namespace
