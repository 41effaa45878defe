// A tree through the real desktop: three top items, A with two children and
// a grandchild, each caption a 60 x 20 brush element, the tree at (100, 100)
// on a 1024 x 768 desktop with the desktop's click clock under the test's
// hand. Presses, Ctrl+presses and double clicks on all three levels, step by
// step against the selection, the events and the layout they leave; then the
// removals, the script-facing operations, bars, wheel, inner parts and
// handlers that remove items or destroy the tree while it tells them.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "GlimmetCheckBox.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTreeView.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;
using Glimmet::Mouse;
using Glimmet::TreeView;
using Glimmet::TreeViewItem;
using Glimmet::UIControl;
using Glimmet::UIControlEventArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UITreeViewSelectedChangeEventArgs;

struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

// The left control key as the desktop knows it.
constexpr uint32_t kLeftControl = 29;

std::string NameOf(const UIControl* control) { return control ? control->GetName() : "-"; }

// Every item's flips ("A+", "A-") and the tree's changes ("[old>new]") in
// the order they came.
// A press raises the item's event too, routed from the item up through its
// ancestor items before anything changed: the log keeps the flips only.
struct EventLog {
  std::vector<std::string> seen;
  std::map<const UIControl*, bool> state;
  void OnItem(UIEventArgs* args) {
    auto* item = static_cast<TreeViewItem*>(static_cast<UIControlEventArgs*>(args)->m_pControl);
    bool& was = state[item];
    if (was == item->GetSelected()) return;
    was = item->GetSelected();
    seen.push_back(NameOf(item) + (was ? "+" : "-"));
  }
  void OnTree(UIEventArgs* args) {
    auto* change = static_cast<UITreeViewSelectedChangeEventArgs*>(args);
    seen.push_back("[" + NameOf(change->m_pOldItem) + ">" + NameOf(change->m_pNewItem) + "]");
  }
  std::string Take() {
    std::string all;
    for (const std::string& s : seen) all += (all.empty() ? "" : " ") + s;
    seen.clear();
    return all;
  }
};

class Tree : public testing::Test {
 protected:
  void SetUp() override {
    FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
    m_Desktop = RefPointer<Glimmet::Desktop>(static_cast<Glimmet::Desktop*>(m_UI.CreateControl("Desktop")));
    m_Desktop->SetSize(1024, 768);
    m_UI.SetActiveDesktop(m_Desktop.Get());
    m_Tree = static_cast<TreeView*>(m_UI.CreateControl("TreeView"));
    m_Tree->SetSize(300, 400);
    m_Tree->SetMargin(Rect(100, 100, 0, 0));
    m_Tree->SubscribeEvent(TreeView::SelectedChangEvent, {UIEventHandler(&m_Log, &EventLog::OnTree)});
    m_Desktop->AddChild(m_Tree, true);
    // A1 and its grandchild join A before A joins the tree.
    TreeViewItem* a = Item("A");
    TreeViewItem* a1 = Item("A1");
    a1->AddChild(Item("A1a"), true);
    a->AddChild(a1, true);
    a->AddChild(Item("A2"), true);
    m_Tree->AddChild(a, true);
    m_Tree->AddChild(Item("B"), true);
    m_Tree->AddChild(Item("C"), true);
    m_Tree->SetSpreadAll(true);
    Frames();
  }
  void TearDown() override { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

  TreeViewItem* Item(const std::string& name) {
    auto* item = static_cast<TreeViewItem*>(m_UI.CreateControl("TreeViewItem"));
    item->SetName(name);
    item->AddBrush(nullptr, 60, 20);
    item->SubscribeEvent(TreeViewItem::SelectedChangEvent, {UIEventHandler(&m_Log, &EventLog::OnItem)});
    m_Items[name] = RefPointer<TreeViewItem>(item);
    return item;
  }
  void Frames() {
    for (int i = 0; i < 8; ++i) m_Desktop->Update(0.0f);
  }
  // A press and release on the item's caption; a second second later the
  // next press starts a new click sequence.
  void Press(const std::string& name, bool ctrl = false) {
    const Vector2 at = m_Items.at(name)->GetInnerCombinedElement()->GetAbsTranslate();
    if (ctrl) m_Desktop->HandleKeyDown(kLeftControl, 0x11);
    m_Desktop->HandleMouseMove(at.x + 5, at.y + 5);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
    if (ctrl) m_Desktop->HandleKeyUp(kLeftControl, 0x11);
    FakeClock::now += 100;
  }
  void DoubleClick(const std::string& name) {
    Press(name);
    Press(name);
    FakeClock::now += 1000;
    Frames();
  }
  std::string Selection() const {
    std::string names;
    for (const auto& entry : m_Items)
      if (entry.second->GetSelected()) names += (names.empty() ? "" : ",") + entry.first;
    return names + " sel=" + NameOf(m_Tree->GetSelectedItem());
  }
  Vector2 At(const std::string& name) const {
    const Vector2 a = m_Items.at(name)->GetAbsTranslate();
    const Vector2 t = m_Tree->GetAbsTranslate();
    return Vector2(a.x - t.x, a.y - t.y);
  }

  Glimmet::UISystem m_UI;
  RefPointer<Glimmet::Desktop> m_Desktop;
  TreeView* m_Tree = nullptr;
  // Held: some tests drop items from the tree.
  std::map<std::string, RefPointer<TreeViewItem>> m_Items;
  EventLog m_Log;
};

// Rows of 20 with the expander (15 x 15) and 10 between it and the caption;
// child stacks at (25, 25) inside their item, 5 between stacked items.
TEST_F(Tree, ItemsLayOutByTheTreesSpacingAlsoWhenBuiltBeforeTheyJoinedIt) {
  const struct {
    const char* item;
    float x, y, w, h;
  } rows[] = {
      {"A", 0, 0, 135, 95},   {"A1", 25, 25, 110, 45}, {"A1a", 50, 50, 85, 20},
      {"A2", 25, 75, 85, 20}, {"B", 0, 100, 85, 20},   {"C", 0, 125, 85, 20},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.item);
    const TreeViewItem* item = m_Items.at(row.item).Get();
    EXPECT_EQ(item->GetOwnerTree(), m_Tree);
    EXPECT_EQ(At(row.item), Vector2(row.x, row.y));
    EXPECT_EQ(item->GetRenderSize(), Size(row.w, row.h));
    // The caption sits after the expander whether or not it shows.
    EXPECT_EQ(item->GetInnerCombinedElement()->GetLayoutPoint(), Vector2(25, 0));
    EXPECT_EQ(item->GetInnerCheckBox()->GetLayoutPoint(), Vector2(0, 2.5f));
  }
  EXPECT_EQ(m_Items["A"]->GetInnerCheckBox()->GetVisibility(), Glimmet::Visibility::Visible);
  EXPECT_EQ(m_Items["B"]->GetInnerCheckBox()->GetVisibility(), Glimmet::Visibility::Hidden);
  EXPECT_EQ(m_Tree->GetContentBounds(), Rect(0, 0, 135, 145));
  // It all fits: no bar.
  EXPECT_FALSE(m_Tree->GetInnerVScrollBar()->IsVisible());
  EXPECT_FALSE(m_Tree->GetInnerHScrollBar()->IsVisible());
}

// A tree built in one go lays out in its first frame, and a frame with
// nothing new arranges nothing: items resized by their own layout ask their
// owner, which arranges its stack once after them, not once per item.
TEST_F(Tree, ANewTreeLaysOutInOneFrameAndThenRestsArrangingEachStackOnce) {
  TreeView* tree = static_cast<TreeView*>(m_UI.CreateControl("TreeView"));
  tree->SetSize(300, 400);
  m_Desktop->AddChild(tree, true);
  std::vector<RefPointer<TreeViewItem>> items;
  for (int i = 0; i < 40; ++i) {
    items.emplace_back(static_cast<TreeViewItem*>(m_UI.CreateControl("TreeViewItem")));
    items.back()->AddBrush(nullptr, 60, 20);
    // Every fifth item holds the next four.
    if (i % 5 == 0) tree->AddChild(items.back().Get(), true);
    else items[size_t(i - i % 5)]->AddChild(items.back().Get(), true);
  }
  tree->SetSpreadAll(true);
  struct Counter {
    int layouts = 0;
    void OnLayout(UIEventArgs*) { ++layouts; }
  } stack, branch;
  tree->GetInnerStackPanel()->SubscribeEvent(UIControl::LayoutEvent, {UIEventHandler(&stack, &Counter::OnLayout)});
  items[0]->GetInnerStackPanel()->SubscribeEvent(UIControl::LayoutEvent,
                                                 {UIEventHandler(&branch, &Counter::OnLayout)});
  m_Desktop->Update(0.0f);
  // Top items 20 high with 4 children of 20 each below: 25 + 4 x 25 - 5 = 120
  // for each branch, 5 between branches.
  for (int branchIndex = 0; branchIndex < 8; ++branchIndex) {
    const TreeViewItem& top = *items[size_t(5 * branchIndex)];
    EXPECT_EQ(top.GetLayoutPoint(), Vector2(0, 125.0f * float(branchIndex))) << branchIndex;
    EXPECT_EQ(top.GetRenderSize(), Size(110, 120)) << branchIndex;
    EXPECT_EQ(items[size_t(5 * branchIndex + 4)]->GetLayoutPoint(), Vector2(0, 75)) << branchIndex;
  }
  EXPECT_LE(stack.layouts, 2);
  EXPECT_LE(branch.layouts, 2);
  // The next frame places the stacks at the sizes they took (once each);
  // after that, frames arrange nothing.
  stack.layouts = branch.layouts = 0;
  m_Desktop->Update(0.0f);
  EXPECT_LE(stack.layouts, 1);
  EXPECT_LE(branch.layouts, 1);
  stack.layouts = branch.layouts = 0;
  for (int i = 0; i < 3; ++i) m_Desktop->Update(0.0f);
  EXPECT_EQ(stack.layouts, 0);
  EXPECT_EQ(branch.layouts, 0);
}

TEST_F(Tree, PressesCtrlPressesAndDoubleClicksOnThreeLevels) {
  const struct {
    const char* action;  // "press", "ctrl", "double" or "multi"/"single" to switch
    const char* item;
    const char* selection;
    const char* events;
  } steps[] = {
      {"press", "A1a", "A1a sel=A1a", "A1a+ [->A1a]"},
      {"press", "B", "B sel=B", "A1a- B+ [A1a>B]"},
      // The selected item pressed again flips off and on.
      {"press", "B", "B sel=B", "B- B+ [B>B]"},
      // Ctrl means nothing to a single selection.
      {"ctrl", "A1", "A1 sel=A1", "B- A1+ [B>A1]"},
      {"multi", "", "A1 sel=A1", ""},
      {"ctrl", "A2", "A1,A2 sel=A1", "A2+ [->A2]"},
      {"ctrl", "A1a", "A1,A1a,A2 sel=A1", "A1a+ [->A1a]"},
      {"ctrl", "A1", "A1a,A2 sel=A1", "A1- [->A1]"},
      // A plain press leaves the pressed item alone selected.
      {"press", "C", "C sel=C", "A2- A1a- C+ [->C]"},
      {"single", "", "C sel=C", ""},
      // The first press of a double click selects; the double click then
      // folds A (its children stop showing and the rows below move up).
      {"double", "A", "A sel=A", "C- A+ [C>A] A- A+ [A>A]"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.action) + " " + step.item);
    const std::string action = step.action;
    if (action == "press") Press(step.item);
    if (action == "ctrl") Press(step.item, true);
    if (action == "double") DoubleClick(step.item);
    if (action == "multi" || action == "single") m_Tree->SetMultiSelect(action == "multi");
    EXPECT_EQ(Selection(), step.selection);
    EXPECT_EQ(m_Log.Take(), step.events);
  }
  EXPECT_FALSE(m_Items["A"]->GetSpread());
  EXPECT_FALSE(m_Items["A"]->GetInnerStackPanel()->IsVisible());
  EXPECT_EQ(m_Items["A"]->GetRenderSize(), Size(85, 20));
  EXPECT_EQ(At("B"), Vector2(0, 25));
  // Spread again by a double click on the selected A.
  DoubleClick("A");
  EXPECT_TRUE(m_Items["A"]->GetSpread());
  EXPECT_EQ(At("B"), Vector2(0, 100));
}

// An open item's box reaches over its children's rows and out to its
// widest child, but only its own row is the item's: a press or a double
// click beside a caption, anywhere in that box, lands where a press beside
// a row without children lands, on a part of the tree that is no row. It
// selects nothing, folds nothing and leaves the keys there. (A's row is 85
// wide and 20 high; A2's caption ends at x 110 while A's box reaches 135.)
TEST_F(Tree, APressOrDoubleClickBesideACaptionSelectsAndFoldsNoRowAroundIt) {
  const struct {
    const char* where;
    float x, y;  // in the tree
    int clicks;
    const char* selection;
    const char* greyed = nullptr;
  } cases[] = {
      {"right of A2's caption, inside A's box", 120, 85, 1, " sel=-"},
      {"the same, double-clicked", 120, 85, 2, " sel=-"},
      {"right of A's own caption", 100, 10, 2, " sel=-"},
      {"right of A2's caption, in the line space under it", 120, 97, 2, " sel=-"},
      {"in A1's indent, beside A1a", 35, 55, 2, " sel=-"},
      // A greyed row takes no press; the rows around it, whose bare part it
      // is not, take none either.
      {"on A2's caption, A2 greyed", 55, 80, 2, " sel=-", "A2"},
      // Its own row, between the expander and the caption: the row itself.
      {"between A's expander and its caption", 20, 10, 1, "A sel=A"},
  };
  // Where a press beside the caption of B, a row with no children, leaves
  // the keys: a part of the tree that is no row.
  const Vector2 tree = m_Tree->GetAbsTranslate();
  m_Desktop->HandleMouseMove(tree.x + 100, tree.y + 110);
  m_Desktop->HandleMouseDown(Mouse::LeftButton);
  m_Desktop->HandleMouseUp(Mouse::LeftButton);
  FakeClock::now += 1000;
  const UIControl* besideARow = m_Desktop->GetKeyFocusControl();
  ASSERT_NE(besideARow, nullptr);
  ASSERT_EQ(dynamic_cast<const TreeViewItem*>(besideARow), nullptr);
  ASSERT_EQ(NameOf(m_Tree->GetSelectedItem()), "-");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    m_Tree->CancelSelectedItem();
    m_Tree->SetSpreadAll(true);
    Frames();
    m_Log.Take();
    for (const auto& item : m_Items) item.second->SetEnable(!c.greyed || item.first != c.greyed, true);
    m_Desktop->HandleMouseMove(tree.x + c.x, tree.y + c.y);
    for (int i = 0; i < c.clicks; ++i) {
      m_Desktop->HandleMouseDown(Mouse::LeftButton);
      m_Desktop->HandleMouseUp(Mouse::LeftButton);
      FakeClock::now += 100;
    }
    FakeClock::now += 1000;
    Frames();
    EXPECT_EQ(Selection(), c.selection);
    for (const char* open : {"A", "A1"}) EXPECT_TRUE(m_Items[open]->GetSpread()) << open;
    if (std::string(c.selection) == " sel=-") {
      EXPECT_EQ(m_Log.Take(), "");
    }
    if (std::string(c.selection) == " sel=-" && !c.greyed) {
      EXPECT_EQ(m_Desktop->GetKeyFocusControl(), besideARow);
    }
  }
}

// A row's line is the row and the space the layout leaves below it, down to
// the next row: every pixel row from A's top to C's bottom, at a point
// within every row's width, is a row's, for a press, a double click, the
// pointer's hover and a logic pick alike. The space under an open row's own
// row is that row's, and the space after a branch its last row's (A1a's
// after A1's box, A2's after A's). Below C's bottom lies no row.
TEST_F(Tree, EveryPixelRowFromTheFirstRowToTheLastIsTheRowWhoseLineItLiesOn) {
  const struct {
    const char* row;
    float top;
  } lines[] = {{"A", 0}, {"A1", 25}, {"A1a", 50}, {"A2", 75}, {"B", 100}, {"C", 125}};
  const auto rowOf = [](UIControl* control) {
    while (control && !dynamic_cast<TreeViewItem*>(control)) control = UIControl::CastIfKindOf(control->GetVisualParent());
    return NameOf(control);
  };
  const Vector2 tree = m_Tree->GetAbsTranslate();
  for (int y = 0; y < 150; ++y) {
    SCOPED_TRACE(y);
    std::string expected = "-";
    for (const auto& line : lines)
      if (float(y) >= line.top) expected = line.row;
    if (y >= 145) expected = "-";
    m_Tree->CancelSelectedItem();
    m_Desktop->HandleMouseMove(tree.x + 60, tree.y + float(y) + 0.5f);
    EXPECT_EQ(rowOf(m_Desktop->GetHaveMouseControl()), expected);
    EXPECT_EQ(rowOf(m_Desktop->PickLogicControl(tree.x + 60, tree.y + float(y) + 0.5f)), expected);
    m_Desktop->HandleMouseDown(Mouse::LeftButton);
    m_Desktop->HandleMouseUp(Mouse::LeftButton);
    FakeClock::now += 1000;
    EXPECT_EQ(NameOf(m_Tree->GetSelectedItem()), expected);
  }
  // A double click in the space under A1's row folds A1, then one in the
  // space under A's row folds A.
  for (const float y : {47.0f, 22.0f}) {
    m_Desktop->HandleMouseMove(tree.x + 60, tree.y + y);
    for (int i = 0; i < 2; ++i) {
      m_Desktop->HandleMouseDown(Mouse::LeftButton);
      m_Desktop->HandleMouseUp(Mouse::LeftButton);
      FakeClock::now += 100;
    }
    FakeClock::now += 1000;
    Frames();
  }
  EXPECT_FALSE(m_Items["A"]->GetSpread());
  EXPECT_FALSE(m_Items["A1"]->GetSpread());
  EXPECT_EQ(At("B"), Vector2(0, 25));
}

TEST_F(Tree, RemovingTheSelectedTopItemSelectsItsNeighbourAndOthersKeepTheSelection) {
  m_Tree->SetSelectedItem(m_Items["B"].Get());
  m_Log.Take();
  // Another item leaves: nothing changes, nothing is told.
  m_Tree->RemoveChild(m_Items["A"].Get());
  EXPECT_EQ(m_Items["A"]->GetOwnerTree(), nullptr);
  EXPECT_EQ(m_Items["A1a"]->GetOwnerTree(), nullptr);
  EXPECT_EQ(NameOf(m_Tree->GetSelectedItem()), "B");
  EXPECT_EQ(m_Log.Take(), "");
  // The selected one: the next, then (for the last) the one before, then none.
  // Back at the end: B, C, A.
  m_Tree->AddChild(m_Items["A"].Get(), true);
  Frames();
  m_Tree->RemoveChild(m_Items["B"].Get());
  EXPECT_EQ(m_Log.Take(), "B- C+ [B>C]");
  m_Tree->SetSelectedItem(m_Items["A"].Get());
  m_Log.Take();
  m_Tree->RemoveChild(m_Items["A"].Get());
  EXPECT_EQ(m_Log.Take(), "A- C+ [A>C]");
  m_Tree->RemoveChild(m_Items["C"].Get());
  EXPECT_EQ(m_Log.Take(), "C- [C>-]");
  EXPECT_EQ(m_Tree->GetSelectedItem(), nullptr);
}

// A selected item leaving the tree with its branch loses its mark, told on
// the item, and the tree tells its loss: put back together, a tree that
// selects one item shows one item selected.
TEST_F(Tree, ASelectedItemInsideARemovedBranchIsForgottenAndLosesItsMark) {
  m_Tree->SetSelectedItem(m_Items["A1a"].Get());
  m_Log.Take();
  m_Items["A"]->RemoveChild(m_Items["A1"].Get());
  EXPECT_EQ(m_Tree->GetSelectedItem(), nullptr);
  EXPECT_EQ(m_Items["A1a"]->GetOwnerTree(), nullptr);
  EXPECT_EQ(m_Log.Take(), "A1a- [A1a>-]");
  m_Tree->SetSelectedItem(m_Items["B"].Get());
  m_Items["A"]->AddChild(m_Items["A1"].Get(), true);
  EXPECT_EQ(Selection(), "B sel=B");
  // With MultiSelect too.
  m_Tree->SetMultiSelect(true);
  m_Tree->SetSelectedItem(m_Items["A2"].Get());
  m_Log.Take();
  m_Tree->RemoveChild(m_Items["A"].Get());
  EXPECT_EQ(m_Tree->GetSelectedItem(), nullptr);
  EXPECT_TRUE(m_Tree->GetSelectedItems().empty());
  EXPECT_EQ(m_Log.Take(), "A2- [A2>-]");
  m_Tree->SetMultiSelect(false);
  m_Tree->SetSelectedItem(m_Items["C"].Get());
  m_Tree->AddChild(m_Items["A"].Get(), true);
  EXPECT_EQ(Selection(), "C sel=C");
}

TEST_F(Tree, SelectionOperationsFromScriptsAndProperties) {
  // Only the tree's own items are taken.
  RefPointer<TreeViewItem> stranger(static_cast<TreeViewItem*>(m_UI.CreateControl("TreeViewItem")));
  m_Tree->SetSelectedItem(stranger.Get());
  stranger->SetSelected(true);
  EXPECT_EQ(m_Tree->GetSelectedItem(), nullptr);
  // "Selected" false selects nothing; true selects the item of a tree.
  m_Items["B"]->SetPropertyValue("Selected", "false");
  EXPECT_EQ(m_Log.Take(), "");
  m_Items["B"]->SetPropertyValue("Selected", "true");
  EXPECT_EQ(m_Log.Take(), "B+ [->B]");
  // Cancelling tells, also when nothing is selected.
  m_Tree->CancelSelectedItem();
  m_Tree->CancelSelectedItem();
  EXPECT_EQ(m_Log.Take(), "B- [B>-] [->-]");
  // MultiSelect: SetSelectedItem leaves one; turning it off with one listed
  // keeps it, with two clears them; cancelling leaves no SelectedItem.
  m_Tree->SetMultiSelect(true);
  m_Tree->SetSelectedItem(m_Items["C"].Get());
  m_Tree->SetMultiSelect(false);
  EXPECT_EQ(Selection(), "C sel=C");
  m_Tree->SetMultiSelect(true);
  Press("A", true);
  EXPECT_EQ(Selection(), "A,C sel=C");
  m_Tree->SetMultiSelect(false);
  EXPECT_EQ(Selection(), " sel=-");
  m_Tree->SetMultiSelect(true);
  m_Tree->SetSelectedItem(m_Items["A2"].Get());
  m_Tree->CancelSelectedItem();
  EXPECT_EQ(Selection(), " sel=-");
  // RemoveAllChildren cancels (told), then empties the tree.
  m_Tree->SetSelectedItem(m_Items["B"].Get());
  m_Log.Take();
  m_Tree->RemoveAllChildren();
  EXPECT_EQ(m_Log.Take(), "B- [B>-]");
  EXPECT_EQ(m_Tree->GetLogicChildrenCount(), 0);
  EXPECT_EQ(m_Items["A1"]->GetOwnerTree(), nullptr);
}

TEST_F(Tree, AnItemWithoutATreeLaysOutByTheDefaults) {
  RefPointer<TreeViewItem> lone(Item("lone"));
  lone->AddChild(Item("child"), true);
  lone->SetSpread(true);
  m_Desktop->AddChild(lone.Get(), true);
  Frames();
  EXPECT_EQ(lone->GetRenderSize(), Size(110, 45));
  EXPECT_EQ(m_Items["child"]->GetLayoutPoint(), Vector2(0, 0));
  EXPECT_EQ(m_Items["child"]->GetInnerCombinedElement()->GetLayoutPoint(), Vector2(25, 0));
  // Children hidden or collapsed hide the expander but keep its room.
  m_Items["child"]->SetVisibility(Glimmet::Visibility::Collapsed);
  Frames();
  EXPECT_EQ(lone->GetInnerCheckBox()->GetVisibility(), Glimmet::Visibility::Hidden);
  EXPECT_EQ(lone->GetInnerCombinedElement()->GetLayoutPoint(), Vector2(25, 0));
}

TEST_F(Tree, BarsShowOnlyOnOverflowAndTheWheelMovesTheVerticalOne) {
  m_Tree->SetSize(100, 100);
  Frames();
  auto* vbar = m_Tree->GetInnerVScrollBar();
  auto* hbar = m_Tree->GetInnerHScrollBar();
  EXPECT_TRUE(vbar->IsVisible());
  EXPECT_TRUE(hbar->IsVisible());
  EXPECT_EQ(vbar->GetMaximum(), 145.0f);
  EXPECT_EQ(vbar->GetSmallChange(), 20.0f);
  const float before = At("A").y;
  m_Desktop->HandleMouseMove(150, 150);
  m_Desktop->HandleMouseWheelChanged(-1.0f);
  // The wheel moved the items up SmallChange pixels: the bar's Value, a
  // share of the range (the content's 145), moved that much of the span.
  Frames();
  EXPECT_FLOAT_EQ(At("A").y, before - 20.0f);
  const float span = 145.0f - m_Tree->GetInnerScrolledContainer()->GetRenderSize().height;
  EXPECT_FLOAT_EQ(vbar->GetValue(), 20.0f * 145.0f / span);
  // No horizontal bar without CanHScroll, however wide.
  m_Tree->SetCanHScroll(false);
  Frames();
  EXPECT_FALSE(hbar->IsVisible());
  // Folded, it all fits again.
  m_Tree->SetSpreadAll(false);
  m_Tree->SetSize(300, 400);
  Frames();
  EXPECT_FALSE(vbar->IsVisible());
  EXPECT_EQ(At("A").y, 0.0f);
}

TEST_F(Tree, InnerPartsLoadByNameAndUnknownNamesThrow) {
  const struct {
    const char* xml;
    const char* error;
  } cases[] = {
      {"<TreeView><InnerControl><VScrollBar Size=\"W:12 H:10\"/><StackPanel Space=\"9\"/></InnerControl></TreeView>",
       nullptr},
      {"<TreeView><InnerControl><Panel/></InnerControl></TreeView>", "an InnerControl child TreeView does not know"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xml);
    RefPointer<TreeView> tree(static_cast<TreeView*>(m_UI.CreateControl("TreeView")));
    TiXmlDocument doc;
    doc.Parse(c.xml);
    if (!c.error) {
      tree->LoadXML(doc.RootElement());
      EXPECT_EQ(tree->GetInnerVScrollBar()->GetSize(), Size(12, 10));
      EXPECT_EQ(tree->GetInnerStackPanel()->GetSpace(), 9.0f);
      TiXmlElement saved("TreeView");
      tree->SaveInnerControlsXML(&saved);
      const TiXmlElement* inner = saved.FirstChildElement("InnerControl");
      ASSERT_NE(inner, nullptr);
      std::string names;
      for (const TiXmlElement* e = inner->FirstChildElement(); e; e = e->NextSiblingElement()) names += e->Value() + std::string(" ");
      EXPECT_EQ(names, "VScrollBar HScrollBar StackPanel ");
      continue;
    }
    testing::internal::CaptureStderr();
    try {
      tree->LoadXML(doc.RootElement());
      ADD_FAILURE() << "no throw";
    } catch (const Corvane::Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.error), std::string::npos);
  }
}

// Handlers of both events may remove the pressed item or destroy the tree.
TEST_F(Tree, HandlersMayRemoveItemsOrDestroyTheTree) {
  struct Remover {
    TreeView* tree;
    UIControl* victim;
    void On(UIEventArgs*) {
      if (!victim) return;
      UIControl* gone = victim;
      victim = nullptr;
      gone->GetLogicParent()->RemoveChild(gone);
    }
  };
  Remover remover{m_Tree, m_Items["B"].Get()};
  m_Items["B"]->SubscribeEvent(TreeViewItem::SelectedChangEvent, {UIEventHandler(&remover, &Remover::On)});
  Press("B");
  Frames();
  EXPECT_EQ(m_Items["B"]->GetOwnerTree(), nullptr);

  Remover destroyer{m_Tree, m_Tree};
  m_Tree->SubscribeEvent(TreeView::SelectedChangEvent, {UIEventHandler(&destroyer, &Remover::On)});
  Press("C");
  Frames();
  EXPECT_EQ(m_Desktop->GetLogicChildrenCount(), 0);
}

// A dying tree forgets its selection without a word: no handler of its own
// or of its items hears of it.
TEST_F(Tree, ADyingTreeTellsNothing) {
  m_Tree->SetMultiSelect(true);
  m_Tree->SetSelectedItem(m_Items["C"].Get());
  Press("A", true);
  m_Log.Take();
  m_Desktop->RemoveChild(m_Tree);
  m_Tree = nullptr;
  EXPECT_EQ(m_Log.Take(), "");
  for (const auto& entry : m_Items) {
    EXPECT_EQ(entry.second->GetOwnerTree(), nullptr) << entry.first;
    EXPECT_FALSE(entry.second->GetSelected()) << entry.first;
  }
}

}  // namespace

namespace {

std::string SavedText(Glimmet::Visual& tree) {
  TiXmlDocument document;
  tree.SaveXML(&document, true);
  TiXmlPrinter printer;
  document.Accept(&printer);
  return printer.CStr();
}

// A saved tree loads back to the selection and spread states it had and
// saves the same text again.
TEST(TreeFile, ASavedTreeLoadsBackToItsStateAndSavesTheSame) {
  Glimmet::UISystem ui;
  const char layout[] = R"(<TreeView MultiSelect="false" Indent="30">
    <InnerControl><StackPanel Space="7"/></InnerControl>
    <TreeViewItem Name="a" Spread="true"><TreeViewItem Name="a1" Selected="true"/></TreeViewItem>
    <TreeViewItem Name="b"/>
  </TreeView>)";
  TiXmlDocument doc;
  doc.Parse(layout);
  RefPointer<TreeView> first(static_cast<TreeView*>(ui.CreateControl("TreeView")));
  first->LoadXML(doc.RootElement());
  EXPECT_EQ(NameOf(first->GetSelectedItem()), "a1");
  const std::string saved = SavedText(*first);
  TiXmlDocument again;
  again.Parse(saved.c_str());
  RefPointer<TreeView> second(static_cast<TreeView*>(ui.CreateControl("TreeView")));
  second->LoadXML(again.RootElement());
  EXPECT_EQ(NameOf(second->GetSelectedItem()), "a1");
  EXPECT_EQ(second->GetInnerStackPanel()->GetSpace(), 7.0f);
  EXPECT_TRUE(static_cast<TreeViewItem*>(second->GetLogicChild(0))->GetSpread());
  EXPECT_EQ(SavedText(*second), saved);
}

}  // namespace
