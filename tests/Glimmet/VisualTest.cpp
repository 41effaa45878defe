// The visual tree: child order by group and z-order, the dirty-flag update
// pass, the render pass, picking, transforms, setters and their follow-up
// steps, cloning, storyboards, and lifetimes through handlers that change
// the tree under the walks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "GlimmetControlManager.h"
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUISystem.h"
#include "QuadVisual.h"
#include "TestSupport.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using EngineTest::QuadVisual;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;
using Glimmet::UIPropertySet;
using Glimmet::UIProperty;
using Glimmet::Visual;

// Fixture for the tree tests. The UISystem is a member, so it exists before SetUp asks for the
// control manager and outlives the visuals a test body holds. QuadVisual logs its updates and
// draws by name in two static lists. These are shared by the tests of a run, so SetUp empties
// them, and a test that wants a single pass's visits clears them again just before it.
class VisualTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuadVisual::Register(*Glimmet::UIControlManager::Instance());
    QuadVisual::ms_Updated.clear();
    QuadVisual::ms_Drawn.clear();
  }

  // The returned pointer holds a count, so the visual outlives its removal from a parent. Tests
  // that need the parent to be the sole holder call QuadVisual::Make directly instead. The z-order
  // is set before there is a parent, so the first AddChild already sorts by it.
  static RefPointer<QuadVisual> Make(const std::string& name, int zOrder = 0, float size = 10.0f) {
    RefPointer<QuadVisual> v(QuadVisual::Make(name, size, size));
    v->SetZOrder(zOrder);
    return v;
  }
  // The children's names in drawing order.
  static std::string Names(const Visual& parent) {
    std::string names;
    for (int i = 0; i < parent.GetVisualChildrenCount(); ++i)
      names += (i ? " " : "") + parent.GetVisualChild(i)->GetName();
    return names;
  }
  // The separator depends on the text so far, not on the position, so a leading empty name leaves
  // no trace: {"", "a"} gives "a". Tests that expect no calls therefore check the list itself.
  static std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
  }

  Glimmet::UISystem ui;
};

TEST_F(VisualTest, ChildrenKeepTheirGroupsByZOrderWithTheInsertionHistoryAmongEquals) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b"), c = Make("c"), d = Make("d");
  root->AddChild(a.Get(), true);
  root->AddChild(b.Get(), true);  // front: after its equals
  root->AddChild(c.Get(), false);  // back: before them
  EXPECT_EQ(Names(*root), "c a b");

  // The group counts before the z-order: top has -5 but is always on top, so it ends up behind
  // high with its 100.
  auto top = Make("top", -5), high = Make("high", 100);
  top->SetAlwaysOnTop(true);
  root->AddChildDefault(top.Get());
  root->AddChildDefault(high.Get());
  EXPECT_EQ(Names(*root), "c a b high top");
  // Back in the normal group, at the front of its equals (z-order -5 here).
  d->SetZOrder(-5);
  root->AddChildDefault(d.Get());
  // Unlike a z-order change, leaving the group reorders at once, without an Update. Top joins d at
  // -5 and lands after it, ahead of the zeros.
  top->SetAlwaysOnTop(false);
  EXPECT_EQ(Names(*root), "d top c a b high");

  // BringToBack and BringToFront among equals.
  a->BringToBack();
  // Only the run of equal z-orders is rearranged: a passes c but stays behind d and top at -5. In
  // the same way BringToFront below stops before high at 100.
  EXPECT_EQ(Names(*root), "d top a c b high");
  a->BringToFront();
  EXPECT_EQ(Names(*root), "d top c b a high");
}

TEST_F(VisualTest, AZOrderChangeShowsAfterTheParentsNextUpdate) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b");
  root->AddChildDefault(a.Get());
  root->AddChildDefault(b.Get());
  // Settles the flags left by building the tree, so that those checked below come from SetZOrder
  // alone.
  root->Update(0.0f);
  a->SetZOrder(3);
  EXPECT_EQ(Names(*root), "a b");
  // The change marks the parent's child order and not its general update flag. Sorting waits for
  // the parent's next Update, so a walk over the children is not reordered under the caller.
  EXPECT_FALSE(root->HasFlag(Visual::FLAG_NEEDS_UPDATE));
  EXPECT_TRUE(root->HasFlag(Visual::FLAG_CHILD_ORDER_DIRTY));
  root->Update(0.0f);
  EXPECT_EQ(Names(*root), "b a");
  EXPECT_FALSE(root->HasFlag(Visual::FLAG_CHILD_ORDER_DIRTY));

  // Without a parent the value is only stored.
  auto alone = Make("alone");
  alone->SetZOrder(9);
  EXPECT_EQ(alone->GetZOrder(), 9);
}

TEST_F(VisualTest, UpdateVisitsOnlyThePathOfWhatChanged) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b"), a1 = Make("a1"), a2 = Make("a2"), b1 = Make("b1");
  root->AddChildDefault(a.Get());
  root->AddChildDefault(b.Get());
  a->AddChildDefault(a1.Get());
  a->AddChildDefault(a2.Get());
  b->AddChildDefault(b1.Get());
  // The first pass reaches the whole tree, parents before children and siblings in drawing order.
  // It also leaves the tree clean for the narrower passes below.
  root->Update(0.0f);
  EXPECT_EQ(Joined(QuadVisual::ms_Updated), "root a a1 a2 b b1");

  QuadVisual::ms_Updated.clear();
  // A change deep down must mark its ancestors, or the walk from the root would never get to a2.
  // Its sibling a1 and the branch under b stay unvisited.
  a2->SetTranslate(4.0f, 0.0f);
  root->Update(0.0f);
  EXPECT_EQ(Joined(QuadVisual::ms_Updated), "root a a2");
  EXPECT_EQ(a2->GetAbsTranslate(), Vector2(4.0f, 0.0f));

  QuadVisual::ms_Updated.clear();
  // With nothing changed the root still logs itself, because Update is called on it directly; no
  // child is entered.
  root->Update(0.0f);
  EXPECT_EQ(Joined(QuadVisual::ms_Updated), "root");

  // A parent's move reaches every descendant's absolute transform.
  QuadVisual::ms_Updated.clear();
  a->SetTranslate(10.0f, 20.0f);
  root->Update(0.0f);
  EXPECT_EQ(Joined(QuadVisual::ms_Updated), "root a a1 a2");
  // a2 did not move itself: its own (4, 0) plus the parent's (10, 20) gives (14, 20).
  EXPECT_EQ(a2->GetAbsTranslate(), Vector2(14.0f, 20.0f));
}

TEST_F(VisualTest, ScaleAndRotationTurnAboutTheTransformPoint) {
  auto v = Make("v", 0, 10.0f);
  v->SetScale(2.0f, 2.0f);
  // The pivot (5, 5) stays where it was.
  EXPECT_EQ(v->GetTransform().TransformPoint(Vector2(5, 5)), Vector2(5, 5));
  // Each coordinate is scaled by its distance from the pivot: 5 + 2 * (0 - 5) = -5.
  EXPECT_EQ(v->GetTransform().TransformPoint(Vector2(0, 0)), Vector2(-5, -5));
  v->SetScale(1.0f, 1.0f);
  v->SetRotation(Corvane::Degree(90.0f));
  // The point lies (5, 0) from the pivot; a quarter turn makes that (0, 5), hence (5, 10). The
  // comparison is approximate because the sine and cosine of 90 degrees are not exact in floats.
  const Vector2 turned = v->GetTransform().TransformPoint(Vector2(10, 5));
  EXPECT_NEAR(turned.x, 5.0f, 1e-5f);
  EXPECT_NEAR(turned.y, 10.0f, 1e-5f);
}

// A placement that is no number is refused as a size is: a control turned
// by NaN degrees or scaled by an infinity would have NaN corners, and its
// clip box, pick reach and children with it.
TEST_F(VisualTest, PlacementsThatAreNoNumberAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  auto v = Make("v", 0, 10.0f);
  // The starting values differ from the defaults and from the finite arguments used below. A
  // setter that fell back to a default, or took just the good half of a pair, would show.
  v->SetTranslate(3.0f, 4.0f);
  v->SetScale(2.0f, 2.0f);
  v->SetSkew(Corvane::Degree(30.0f), Corvane::Degree(40.0f));
  v->SetTransformPoint(0.25f, 0.75f);
  const struct {
    const char* what;
    void (*set)(Visual&, float);
  } setters[] = {
      {"SetTranslate", [](Visual& c, float x) { c.SetTranslate(x, 1.0f); }},
      {"SetTranslateY", [](Visual& c, float y) { c.SetTranslateY(y); }},
      {"SetScale", [](Visual& c, float y) { c.SetScale(1.0f, y); }},
      {"SetScaleX", [](Visual& c, float x) { c.SetScaleX(x); }},
      {"SetRotation", [](Visual& c, float a) { c.SetRotation(Corvane::Degree(a)); }},
      {"SetRotationRadian", [](Visual& c, float a) { c.SetRotationRadian(Corvane::Radian(a)); }},
      {"SetSkew", [](Visual& c, float a) { c.SetSkew(Corvane::Degree(0.0f), Corvane::Degree(a)); }},
      {"SetTransformPoint", [](Visual& c, float x) { c.SetTransformPoint(x, 0.0f); }},
  };
  // After every call all four values are compared, whichever setter ran. Rotation has no value of
  // its own here: it is kept in the skew, so the skew check covers both rotation setters. The
  // visual is not reset between calls, so a value once let through would go on failing in later
  // rounds.
  const auto refused = [&](const char* what, void (*set)(Visual&, float), float value) {
    set(*v, value);
    EXPECT_EQ(v->GetTranslate(), Vector2(3.0f, 4.0f)) << what << " " << value;
    EXPECT_EQ(v->GetScale(), Vector2(2.0f, 2.0f)) << what << " " << value;
    EXPECT_EQ(v->GetSkew(), Vector2(30.0f, 40.0f)) << what << " " << value;
    EXPECT_EQ(v->GetTransformPoint(), Vector2(0.25f, 0.75f)) << what << " " << value;
  };
  for (const auto& setter : setters)
    for (float value : {nan, inf, -inf}) refused(setter.what, setter.set, value);
  // Finite in radians, past the float range in degrees.
  refused("SetRotationRadian", [](Visual& c, float a) { c.SetRotationRadian(Corvane::Radian(a)); }, 1e38f);
  // The last call above passed 1e38 radians, which is about 5.7e39 degrees and beyond a float's
  // 3.4e38. The check on the argument alone would miss that, so the converted value has to be
  // finite too.
  EXPECT_TRUE(std::isfinite(v->GetTransform().TransformPoint(Vector2(10, 10)).x));
}

TEST_F(VisualTest, RenderDrawsVisibleVisualsInOrderAndSkipsHiddenSubtrees) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b"), c = Make("c"), a1 = Make("a1"), b1 = Make("b1");
  root->AddChildDefault(a.Get());
  root->AddChildDefault(b.Get());
  root->AddChildDefault(c.Get());
  a->AddChildDefault(a1.Get());
  b->AddChildDefault(b1.Get());
  // b1 is visible itself but goes undrawn with its hidden parent. c is Visible with an opacity
  // above zero, yet 0.0000005 is small enough to be skipped.
  b->SetVisibility(Glimmet::Visibility::Hidden);
  c->SetOpacity(0.0000005f);
  root->Render(1.0f);
  EXPECT_EQ(Joined(QuadVisual::ms_Drawn), "root a a1");
  EXPECT_FALSE(a1->HasFlag(Visual::FLAG_REDRAW));

  // Opacity is kept within 0..1.
  c->SetOpacity(1.7f);
  EXPECT_EQ(c->GetOpacity(), 1.0f);
  c->SetOpacity(-2.0f);
  EXPECT_EQ(c->GetOpacity(), 0.0f);
}

TEST_F(VisualTest, PickingFindsTheTopMostPickableVisual) {
  auto root = Make("root", 0, 100.0f);
  auto under = Make("under", 0, 50.0f), over = Make("over", 0, 50.0f), outside = Make("outside", 0, 50.0f);
  // Over now covers 25 to 75 on both axes, and under covers 0 to 50. At (30, 30) they overlap and
  // the later child wins, at (10, 10) there is just under, and (90, 90) falls through to the root.
  over->SetTranslate(25.0f, 25.0f);
  outside->SetTranslate(200.0f, 0.0f);
  root->AddChildDefault(under.Get());
  root->AddChildDefault(over.Get());
  root->AddChildDefault(outside.Get());
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(30, 30)), over.Get());
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(10, 10)), under.Get());
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(90, 90)), root.Get());
  // A control finds children drawn outside it, unless it clips them.
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(210, 10)), outside.Get());
  root->SetClip(true);
  // The point is outside the root's own 100 by 100, so with clipping on neither the child nor the
  // root answers.
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(210, 10)), nullptr);
  root->SetClip(false);

  over->SetVisibility(Glimmet::Visibility::Collapsed);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(30, 30)), under.Get());
  // Turning picking off takes out the root alone; its children are still found, as the next two
  // checks show.
  root->SetPick(false);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(90, 90)), nullptr);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(10, 10)), under.Get());

  // A collapsed transform covers nothing, and nothing divides by zero.
  under->SetScale(0.0f, 1.0f);
  EXPECT_EQ(root->GetVisualChildAtPositionRecursive(Vector2(10, 10)), nullptr);
  // A scale of 0 on one axis has no inverse. The conversion answers NaN, which compares false with
  // any bound, so a caller must not expect a usable point.
  EXPECT_TRUE(std::isnan(Visual::TransformPointToLocal(under->GetTransform(), Vector2(1, 1)).x));
}

TEST_F(VisualTest, TreeQueries) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b"), x1 = Make("x"), x2 = Make("x");
  root->AddChildDefault(a.Get());
  root->AddChildDefault(b.Get());
  a->AddChildDefault(x1.Get());
  b->AddChildDefault(x2.Get());
  EXPECT_EQ(root->GetVisualChildRecursive("x"), x1.Get());
  b->SetName("x");
  // A direct child before a grandchild found earlier in tree order.
  EXPECT_EQ(root->GetVisualChildRecursive("x"), b.Get());
  EXPECT_EQ(root->GetVisualChildByName("a"), a.Get());
  // An index outside 0 to 1 gives null here rather than an error, and a visual that is not a
  // direct child has the index -1, even when it is a grandchild like x1.
  EXPECT_EQ(root->GetVisualChild(-1), nullptr);
  EXPECT_EQ(root->GetVisualChild(2), nullptr);
  EXPECT_EQ(root->GetVisualChildIndex(nullptr), -1);
  EXPECT_EQ(root->GetVisualChildIndex(x1.Get()), -1);
  EXPECT_EQ(root->GetVisualChildIndex(b.Get()), 1);
  EXPECT_TRUE(root->IsVisualChildRecursive(x1.Get()));
  EXPECT_FALSE(root->IsVisualChild(x1.Get()));
  EXPECT_TRUE(x1->IsKindOf("UIControl"));
  EXPECT_TRUE(x1->IsKindOf("Visual"));
  EXPECT_FALSE(x1->IsKindOf("Button"));
  // The count is that of Visual's own properties, so a property added to Visual changes this
  // number.
  EXPECT_EQ(x1->GetPropertyTable()->Size(), 17u);
}

TEST_F(VisualTest, AddChildRefusesLoopsAndMovesChildrenBetweenParents) {
  auto root = Make("root");
  auto a = Make("a"), b = Make("b");
  root->AddChildDefault(a.Get());
  a->AddChildDefault(b.Get());
  // These three calls are ignored without an error, unlike a tree that gets too deep. Accepting
  // the first would close a ring of root, a and b, which no walk over the tree could leave.
  b->AddChildDefault(root.Get());  // an ancestor
  b->AddChildDefault(b.Get());
  b->AddChildDefault(nullptr);
  EXPECT_EQ(root->GetVisualParent(), nullptr);
  EXPECT_EQ(b->GetVisualChildrenCount(), 0);

  // Adding a visual that already has a parent moves it: it leaves a's children and joins the
  // root's.
  root->AddChildDefault(b.Get());
  EXPECT_EQ(b->GetVisualParent(), root.Get());
  EXPECT_EQ(Names(*root), "a b");
  EXPECT_EQ(a->GetVisualChildrenCount(), 0);

  // Removing another parent's child leaves its link alone.
  a->RemoveChild(b.Get());
  EXPECT_EQ(b->GetVisualParent(), root.Get());
}

TEST_F(VisualTest, ChildrenLoseTheirParentLinkWhenTheParentGoes) {
  const int32_t before = Visual::GetTotalCount();
  RefPointer<QuadVisual> kept = Make("kept");
  {
    RefPointer<QuadVisual> parent = Make("parent");
    parent->AddChildDefault(kept.Get());
    // The parent holds the sole count of this one, so it must vanish with the parent, while kept
    // survives through the test's pointer. Kept, parent and owned make the 3 below; afterwards
    // kept alone remains.
    parent->AddChildDefault(QuadVisual::Make("owned"));
    EXPECT_EQ(Visual::GetTotalCount(), before + 3);
  }
  EXPECT_EQ(kept->GetVisualParent(), nullptr);
  EXPECT_EQ(Visual::GetTotalCount(), before + 1);

  RefPointer<QuadVisual> parent = Make("parent");
  parent->AddChildDefault(kept.Get());
  parent->AddChildDefault(QuadVisual::Make("owned"));
  parent->RemoveAllChildren();
  EXPECT_EQ(kept->GetVisualParent(), nullptr);
  EXPECT_EQ(Visual::GetTotalCount(), before + 2);
}

TEST_F(VisualTest, ATreeDeeperThanTheLimitIsRefused) {
  constexpr size_t kDepth = size_t(Visual::kMaxTreeDepth);
  std::vector<RefPointer<QuadVisual>> chain{Make("0")};
  // Stops one short of the limit, so the deepest visual is at level kDepth - 1.
  while (chain.size() < kDepth - 1) {
    chain.push_back(Make(std::to_string(chain.size())));
    chain[chain.size() - 2]->AddChildDefault(chain.back().Get());
  }
  // Two levels below the deepest visual would end one past the limit.
  auto extra = Make("extra");
  // The temporary pointer lasts until the end of the statement, by which time extra holds its own
  // count of below.
  extra->AddChildDefault(Make("below").Get());
  testing::internal::CaptureStderr();
  // Extra brings two levels, so under the last visual the tree would reach kDepth + 1 levels. The
  // refusal must leave extra without a parent, so that it can still be added elsewhere.
  const std::string error = EngineTest::ThrownDescription([&] { chain.back()->AddChildDefault(extra.Get()); });
  testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("the control tree would be deeper than"), std::string::npos) << error;
  EXPECT_EQ(extra->GetVisualParent(), nullptr);
  // This parent is at level kDepth - 2, so the two levels end exactly at the limit.
  chain[kDepth - 3]->AddChildDefault(extra.Get());
  EXPECT_EQ(extra->GetVisualParent(), chain[kDepth - 3].Get());

  chain.front()->Update(0.0f);
  chain.front()->Render(1.0f);
  // The chain has kDepth - 1 visuals, and extra and below make two more. They hang beside the
  // chain's last visual, so there are more visuals than levels.
  EXPECT_EQ(QuadVisual::ms_Drawn.size(), kDepth + 1);
}

// Counts the calls of the observers of one property.
struct Observer {
  std::vector<std::string> calls;
  void OnChange(UIPropertySet*, UIProperty* property) { calls.push_back(property->GetName()); }
  // Events go into the same list as property changes, so one joined text shows how the two kinds
  // interleave.
  void OnEvent(UIEventArgs*) { calls.push_back("MovedEvent"); }
};

// Left where it is put: a layout would mark the layers dirty as well.
class LayeredVisual : public QuadVisual {
 public:
  LayeredVisual() { SetFlag(FLAG_AUTO_LAYOUT, false); }
  // Replaces the base behaviour with a count, which tells a test whether a setter ran this step.
  void MarkRenderLayersDirty() override { ++marks; }
  void LockSize() { SetFlag(FLAG_SIZE_LOCK, true); }
  int marks = 0;
};

TEST_F(VisualTest, SettersNotifyOnChangeOnlyAndRunTheirStepsEvenMuted) {
  RefPointer<LayeredVisual> v(new LayeredVisual);
  // A visual made with new gets its class tables here, before properties and events are used.
  v->AttachClassTables();
  Observer observer;
  const Glimmet::UIPropertySet::ObserverList observers{
      Glimmet::UIPropertySet::Observer(&observer, &Observer::OnChange)};
  for (const char* name : {"Translate", "VertexColor", "ZOrder", "Name"})
    v->AddScriptPropertyObserver(name, observers);
  v->SubscribeEvent(*Glimmet::UIEventCatalogue::Find("Visual::MovedEvent"),
                    {UIEventHandler(&observer, &Observer::OnEvent)});

  // These are the values the visual already has, so no observer is called and no step runs.
  v->SetTranslate(0.0f, 0.0f);
  v->SetVertexColor(Corvane::Color(0xFFFFFFFFu));
  v->SetName("");
  EXPECT_TRUE(observer.calls.empty());
  EXPECT_EQ(v->marks, 0);

  v->Update(0.0f);
  v->SetTranslate(1.0f, 0.0f);
  v->SetZOrder(4);  // no observers
  // ZOrder is on the observed list as well, yet setting it to 4 adds no entry, because its setter
  // does not notify. For the move, the property's observers come before the event.
  EXPECT_EQ(Joined(observer.calls), "Translate MovedEvent");
  EXPECT_TRUE(v->HasFlag(Visual::FLAG_TRANSFORM_DIRTY));

  observer.calls.clear();
  v->Update(0.0f);
  v->SetPropertyMuteFlag(true);
  v->SetTranslate(2.0f, 0.0f);
  v->SetVertexColor(Corvane::Color(0xFF00FF00u));
  // Muting silences the property observers but not events, and the steps behind the setters still
  // run: the transform is dirty again and the render layers have been marked.
  EXPECT_EQ(Joined(observer.calls), "MovedEvent");
  EXPECT_EQ(v->marks, 1);
  EXPECT_TRUE(v->HasFlag(Visual::FLAG_TRANSFORM_DIRTY));
  EXPECT_EQ(v->GetTranslate(), Vector2(2.0f, 0.0f));

  v->LockSize();
  v->SetSize(50.0f, 50.0f);
  // The size lock makes SetSize leave the old size in place.
  EXPECT_EQ(v->GetSize(), Corvane::Size(10.0f, 10.0f));
}

// A handler that takes its visual out of its parent: the parent's
// reference was the last one.
struct Remover {
  // The cast holds for events that carry UIVisualEventArgs, as MovedEvent does, and the visual
  // must have a parent when the handler runs.
  void OnMoved(UIEventArgs* args) {
    Visual* v = static_cast<Glimmet::UIVisualEventArgs*>(args)->m_pVisual;
    v->GetVisualParent()->RemoveChild(v);
  }
};

TEST_F(VisualTest, AVisualReleasedByItsOwnHandlerLivesUntilTheSetterEnds) {
  auto root = Make("root");
  // A plain pointer on purpose: a counted one would keep the visual alive and RemoveChild would no
  // longer drop the last count.
  QuadVisual* doomed = QuadVisual::Make("doomed");
  root->AddChildDefault(doomed);
  Remover remover;
  doomed->SubscribeEvent(*Glimmet::UIEventCatalogue::Find("Visual::MovedEvent"),
                         {UIEventHandler(&remover, &Remover::OnMoved)});
  const int32_t before = Visual::GetTotalCount();
  // The move raises the event, whose handler drops the last count while the setter is still
  // running. The visual may go only once the setter has finished with it. Afterwards the pointer
  // dangles, so the checks use just the total and the root.
  doomed->SetTranslate(5.0f, 5.0f);
  EXPECT_EQ(Visual::GetTotalCount(), before - 1);
  EXPECT_EQ(root->GetVisualChildrenCount(), 0);
}

// A visual whose destructor does what controls' destructors do: it puts a
// part (a child someone else keeps too) back in its place, moves itself, and
// takes a count of itself and gives it back on the way.
class Dismantling : public QuadVisual {
 public:
  // The body runs before the base destructors, so the child is still attached. The pointer at the
  // end raises the count of an object already being destroyed and drops it again; if that release
  // deleted as usual, the destructor would be entered a second time and ms_Destroyed would pass 1.
  ~Dismantling() override {
    ++ms_Destroyed;
    if (Visual* part = GetVisualChild(0)) part->SetTranslate(0.0f, 0.0f);
    SetTranslate(0.0f, 0.0f);
    const RefPointer<Visual> passing(this);
  }
  static inline int ms_Destroyed = 0;
};

TEST_F(VisualTest, AVisualBeingDestroyedTellsNobodyAndIsDestroyedOnce) {
  RefPointer<Dismantling> doomed(new Dismantling);
  doomed->AttachClassTables();
  const RefPointer<QuadVisual> part = Make("part");
  doomed->AddChildDefault(part.Get());
  // Both are moved away from (0, 0) so that the destructor's moves are real changes. Otherwise the
  // setters would keep silent anyway and the test would prove nothing.
  doomed->SetTranslate(3.0f, 3.0f);
  part->SetTranslate(5.0f, 5.0f);
  // Handlers of both, on themselves and global, and observers of their
  // places.
  Observer observer;
  const Glimmet::UIPropertySet::ObserverList observers{
      Glimmet::UIPropertySet::Observer(&observer, &Observer::OnChange)};
  const Glimmet::UIEvent& moved = *Glimmet::UIEventCatalogue::Find("Visual::MovedEvent");
  for (Visual* v : {static_cast<Visual*>(doomed.Get()), static_cast<Visual*>(part.Get())}) {
    v->AddScriptPropertyObserver("Translate", observers);
    v->SubscribeEvent(moved, {UIEventHandler(&observer, &Observer::OnEvent)});
  }
  ui.SubscribeGlobalEvent(moved.GetName(), UIEventHandler(&observer, &Observer::OnEvent));

  Dismantling::ms_Destroyed = 0;
  const int32_t before = Visual::GetTotalCount();
  doomed.Reset();
  EXPECT_EQ(Dismantling::ms_Destroyed, 1);
  EXPECT_EQ(Visual::GetTotalCount(), before - 1);
  // Not even the part's observers hear of its move, although the part itself lives on: it was
  // moved while still a child of the dying visual.
  EXPECT_TRUE(observer.calls.empty()) << Joined(observer.calls);
  // The part was put back all the same; its next move is told as ever.
  EXPECT_EQ(part->GetTranslate(), Vector2(0.0f, 0.0f));
  EXPECT_EQ(part->GetVisualParent(), nullptr);
  part->SetTranslate(1.0f, 0.0f);
  // The property's observer, the part's own handler and the global one make three entries. The
  // last two log the same word, so their order is not tested.
  EXPECT_EQ(Joined(observer.calls), "Translate MovedEvent MovedEvent");
}

// Its update takes its next sibling away.
class SiblingRemover : public QuadVisual {
 public:
  // Expects to be child 0, with the sibling to remove at index 1. After one pass the third child
  // has moved to that index, so a second Update would remove it too.
  void Update(float dt) override {
    QuadVisual::Update(dt);
    if (Visual* parent = GetVisualParent()) parent->RemoveChild(parent->GetVisualChild(1));
  }
};

TEST_F(VisualTest, ChildrenChangedDuringUpdateAreWalkedSafely) {
  auto root = Make("root");
  RefPointer<SiblingRemover> first(new SiblingRemover);
  first->AttachClassTables();
  first->SetName("first");
  root->AddChildDefault(first.Get());
  // Held by the parent alone, so its removal destroys it while the root's walk is still under way.
  root->AddChildDefault(QuadVisual::Make("second"));
  root->AddChildDefault(QuadVisual::Make("third"));
  root->Update(0.0f);
  // The second went before its turn; the third stays.
  EXPECT_EQ(Joined(QuadVisual::ms_Updated), "root first third");
  EXPECT_EQ(Names(*root), "first third");
}

TEST_F(VisualTest, CloneCopiesTheTreeAndItsPropertyTexts) {
  auto root = Make("root", 2, 40.0f);
  // Values other than the defaults, so that a clone made without copying the texts would be
  // noticed.
  root->SetOpacity(0.5f);
  root->SetVertexColor(Corvane::Color(0xFF102030u));
  auto child = Make("child");
  child->SetTranslate(3.0f, 4.0f);
  root->AddChildDefault(child.Get());
  child->AddChildDefault(QuadVisual::Make("grandchild"));

  RefPointer<Visual> clone(root->Clone());
  ASSERT_TRUE(clone);
  EXPECT_NE(clone.Get(), root.Get());
  for (const char* name : {"Name", "Opacity", "VertexColor", "ZOrder", "Size"})
    EXPECT_EQ(clone->GetPropertyValue(name), root->GetPropertyValue(name)) << name;
  ASSERT_EQ(clone->GetVisualChildrenCount(), 1);
  Visual* clonedChild = clone->GetVisualChild(0);
  EXPECT_EQ(clonedChild->GetTranslate(), Vector2(3.0f, 4.0f));
  ASSERT_EQ(clonedChild->GetVisualChildrenCount(), 1);
  EXPECT_EQ(clonedChild->GetVisualChild(0)->GetName(), "grandchild");
  // The copy must point to its new parent; a link carried over would lead back into the original
  // tree.
  EXPECT_EQ(clonedChild->GetVisualParent(), clone.Get());
}

// A resource that is no storyboard.
class Note : public Corvane::IResource {
 public:
  using IResource::IResource;
  // Loading succeeds, so when this resource starts nothing it is due to its kind and not to a
  // failed load.
  bool Load() override { return true; }
  void UnLoad() override {}
};

TEST_F(VisualTest, SetStoryboardStartsOnlyAStoryboardOfTheVisualsType) {
  Corvane::ResourceGroup* group = ui.GetResourceGroupManager()->CreateResourceGroup("Anims");
  auto* forButtons = new Glimmet::Storyboard("ForButtons");
  forButtons->SetTargetType("Button");
  auto* fade = new Glimmet::Storyboard("Fade");
  // The target type may name a base class: v is a QuadVisual and still accepts a storyboard for
  // Visual.
  fade->SetTargetType("Visual");
  fade->SetCycle(true);
  group->AddResource(forButtons);
  group->AddResource(fade);
  group->AddResource(new Note("Note"));
  Glimmet::StoryboardInstanceManager& running = *Glimmet::StoryboardInstanceManager::Instance();

  auto v = Make("v");
  Observer observer;
  v->AddScriptPropertyObserver("Storyboard", {UIPropertySet::Observer(&observer, &Observer::OnChange)});
  // The target type does not fit, so nothing starts and no observer is called, yet the property
  // keeps the new text.
  EXPECT_EQ(v->SetStoryboard("Anims.ForButtons").Get(), nullptr);
  EXPECT_EQ(v->GetStoryboard(), "Anims.ForButtons");
  EXPECT_TRUE(observer.calls.empty());

  Glimmet::StoryboardInstance* first = v->SetStoryboard("Anims.Fade").Get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_TRUE(first->GetCycle());
  EXPECT_EQ(first->GetTarget(), v.Get());
  EXPECT_TRUE(running.HasInstance(first));
  EXPECT_EQ(observer.calls.size(), 1u);

  // The same reference again: a new instance from the beginning.
  Glimmet::StoryboardInstance* second = v->SetStoryboard("Anims.Fade").Get();
  ASSERT_NE(second, nullptr);
  // A count of 1 shows that the first instance was taken out. Comparing the two pointers would
  // not, since a new instance may be given the address of a freed one.
  EXPECT_EQ(running.GetInstanceCount(), 1u);
  EXPECT_TRUE(running.HasInstance(second));

  // A resource of another kind starts nothing, like a missing one.
  EXPECT_EQ(v->SetStoryboard("Anims.Note").Get(), nullptr);
  // The running Fade was stopped even though nothing took its place.
  EXPECT_EQ(running.GetInstanceCount(), 0u);
  EXPECT_EQ(v->SetStoryboard("").Get(), nullptr);
  // Fade twice, Note and the empty text make four. The last two notify although they start
  // nothing; the storyboard for buttons did not.
  EXPECT_EQ(observer.calls.size(), 4u);

  // A visual that goes takes its instance out of the manager.
  v->SetStoryboard("Anims.Fade");
  v = nullptr;
  EXPECT_EQ(running.GetInstanceCount(), 0u);
}

}  // namespace
