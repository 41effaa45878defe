#include "GlimmetVisual.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "CorvaneConverter.h"
#include "CorvaneException.h"
#include "CorvaneHotPath.h"
#include "CorvaneNeverDestroyed.h"
#include "CorvaneWarning.h"
#include "GlimmetConverter.h"
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"
#include "XmlWarnings.h"

namespace Glimmet {

using Corvane::RefPointer;
using Corvane::Transform2;
using Corvane::Vector2;

CORVANE_IMPLEMENT_CLASS_TYPE(Visual, "Visual", nullptr);

// --- the declaration: Visual's catalogue rows and events ---------------------------------------

UIDeclaration Visual::ms_Declaration{"Visual"};
UIEventHandle Visual::LoadedEvent{ms_Declaration, "Visual::LoadedEvent"};
UIEventHandle Visual::MovedEvent{ms_Declaration, "Visual::MovedEvent"};

decltype(UIVisualProperty::Name) UIVisualProperty::Name{Visual::ms_Declaration, "Name"};
decltype(UIVisualProperty::Visibility) UIVisualProperty::Visibility{Visual::ms_Declaration, "Visibility"};
decltype(UIVisualProperty::AlwaysOnTop) UIVisualProperty::AlwaysOnTop{Visual::ms_Declaration, "AlwaysOnTop"};
decltype(UIVisualProperty::Pick) UIVisualProperty::Pick{Visual::ms_Declaration, "Pick"};
decltype(UIVisualProperty::AlphaHit) UIVisualProperty::AlphaHit{Visual::ms_Declaration, "AlphaHit"};
decltype(UIVisualProperty::Opacity) UIVisualProperty::Opacity{Visual::ms_Declaration, "Opacity"};
decltype(UIVisualProperty::VertexColor) UIVisualProperty::VertexColor{Visual::ms_Declaration, "VertexColor"};
decltype(UIVisualProperty::Translate) UIVisualProperty::Translate{Visual::ms_Declaration, "Translate"};
decltype(UIVisualProperty::Scale) UIVisualProperty::Scale{Visual::ms_Declaration, "Scale"};
decltype(UIVisualProperty::Skew) UIVisualProperty::Skew{Visual::ms_Declaration, "Skew"};
decltype(UIVisualProperty::TransformPoint) UIVisualProperty::TransformPoint{Visual::ms_Declaration, "TransformPoint"};
decltype(UIVisualProperty::Size) UIVisualProperty::Size{Visual::ms_Declaration, "Size"};
decltype(UIVisualProperty::ZOrder) UIVisualProperty::ZOrder{Visual::ms_Declaration, "ZOrder"};
decltype(UIVisualProperty::ShaderType) UIVisualProperty::ShaderType{Visual::ms_Declaration, "ShaderType"};
decltype(UIVisualProperty::Storyboard) UIVisualProperty::Storyboard{Visual::ms_Declaration, "Storyboard"};
decltype(UIVisualProperty::Tag) UIVisualProperty::Tag{Visual::ms_Declaration, "Tag"};
decltype(UIVisualProperty::TagExt) UIVisualProperty::TagExt{Visual::ms_Declaration, "TagExt"};

namespace {

const char* const kPropertysElement = "Propertys";
const char* const kPropertyElement = "Property";
const char* const kEventsElement = "Events";
const char* const kEventElement = "Event";
const char* const kInnerControlElement = "InnerControl";
const char* const kNameAttribute = "Name";
const char* const kSubscriberAttribute = "Subscriber";
// Both subscriber loaders report with these two texts.
const char* const kNameMissing = "an Event without Name";
const char* const kSubscriberMissing = "an Event without Subscriber";
const char* const kTreeTooDeep = "the control tree would be deeper than ";


// Opacities at or below this draw nothing.
constexpr float kVisibleOpacity = 0.000001f;

// The visuals an update pass visits below one visual, each held for the
// pass: an update may change the children or release one (a handler, a
// layout). Most passes visit one child: the first few are kept inline.
class HeldChildren {
 public:
  void Add(Visual* visual) {
    if (m_Count < kInline) m_Inline[m_Count++] = visual;
    else m_More.emplace_back(visual);
  }
  template <typename F>
  void ForEach(F f) const {
    for (size_t i = 0; i < m_Count; ++i) f(m_Inline[i].Get());
    for (const RefPointer<Visual>& held : m_More) f(held.Get());
  }

 private:
  static constexpr size_t kInline = 4;
  RefPointer<Visual> m_Inline[kInline];
  size_t m_Count = 0;
  std::vector<RefPointer<Visual>> m_More;
};

// The "Property" or "Event" children of a subscriber element: Name and
// Subscriber required, subscribed in document order; the ones before a
// failing child stay subscribed.
template <typename Subscribe>
void LoadSubscribers(const TiXmlElement* element, const char* childName, Subscribe subscribe) {
  if (!element) return;
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), childName) != 0) continue;
    const char* name = child->Attribute(kNameAttribute);
    const char* subscriber = child->Attribute(kSubscriberAttribute);
    if (!name) CORVANE_THROW(kNameMissing);
    if (!subscriber) CORVANE_THROW(kSubscriberMissing);
    // A name of no event or property is named where it stands.
    const TiXmlAttribute* at = child->FirstAttribute();
    while (at && at->NameTStr() != kNameAttribute) at = at->Next();
    const XmlWarningPlace place(at);
    subscribe(name, subscriber);
  }
}

bool IsSingular(const Transform2& t) {
  const float determinant = t.a * t.d - t.b * t.c;
  return determinant == 0.0f || !std::isfinite(determinant);
}

// The slack of a pick reach's box about its edges, by the size of the
// numbers in it: far wider than the rounding of a point's way back into
// local units (one subtraction per level), far narrower than anything
// drawn.
constexpr float kPickReachSlack = 1.0f / 4096.0f;

}  // namespace

VisualDataEx::VisualDataEx() = default;
VisualDataEx::~VisualDataEx() = default;

// --- life ---------------------------------------------------------------------------

Visual::Visual() : UIEventSet(&m_Walks) {
  ms_LiveCount.fetch_add(1, std::memory_order_relaxed);
  m_VisualData.flags = FLAG_PICK | FLAG_TRANSFORM_DIRTY | FLAG_ABS_TRANSFORM_DIRTY | FLAG_REDRAW | FLAG_NEEDS_UPDATE;
}

Visual::~Visual() {
  ms_LiveCount.fetch_sub(1, std::memory_order_relaxed);
  // Ended whatever its counts (the engine may): the hold's count goes with it.
  if (m_ScriptHoldSlot) UnlistScriptHold();
  StopStoryboard();
  // First: a child released below may be a part of this visual's.
  DropKeepLinks();
  // Children that others still hold must not keep a link to this visual.
  ClearChildren();
}

void Visual::DeleteSelf() {
  if (m_Walks.depth > 0) {
    m_Walks.deleteAfterWalk = true;
    return;
  }
  DeleteNow();
}

void Visual::DeleteAfterWalk() {
  m_Walks.deleteAfterWalk = false;
  // Someone may have taken a reference again meanwhile.
  if (GetRefCount() == 0) DeleteNow();
}

void Visual::DeleteNow() {
  // The destruction is a walk that never ends: a count taken and given back
  // inside it (a KeepAlive of its own destructor, a hold on the way) leaves
  // its deletion to the walk, which this one already is.
  ++m_Walks.depth;
  const DestructionScope destroying;
  delete this;
}

// --- the scripts' hold -------------------------------------------------------------

// Never destroyed: a script's Terminate ends the process with std::exit,
// which runs the statics' destructors but never ends the interface, and
// the list is the one reference to a held visual no script reaches any
// more (the leak check would find it).
std::vector<Visual*>& Visual::ScriptHeld() {
  static Corvane::NeverDestroyed<std::vector<Visual*>> held;
  return held.Get();
}

size_t Visual::GetScriptHoldCount() { return ScriptHeld().size(); }

Visual* Visual::HoldForScripts(Visual* visual) {
  if (!visual || visual->m_ScriptHoldSlot) return visual;
  // Placed already (a clone its maker put somewhere): the parent owns it.
  if (visual->m_VisualDataEx.parent) return visual;
  std::vector<Visual*>& held = ScriptHeld();
  held.push_back(visual);
  visual->m_ScriptHoldSlot = uint32_t(held.size());
  visual->IncRefCountOnOneThread();
  ++ms_ScriptHoldsMade;
  return visual;
}

void Visual::UnlistScriptHold() {
  const size_t at = m_ScriptHoldSlot - 1;
  std::vector<Visual*>& held = ScriptHeld();
  Visual* last = held.back();
  held[at] = last;
  last->m_ScriptHoldSlot = uint32_t(at + 1);
  held.pop_back();
  m_ScriptHoldSlot = 0;
}

void Visual::ReleaseScriptHold() {
  if (!m_ScriptHoldSlot) return;
  UnlistScriptHold();
  DecRefCountOnOneThread();
}

void Visual::SweepScriptHolds() {
  // Taken out first, released after: a release may delete visuals, whose
  // destructors take theirs out of the list.
  std::vector<Visual*> ended;
  std::vector<Visual*>& held = ScriptHeld();
  for (size_t i = 0; i < held.size();) {
    Visual* visual = held[i];
    if (!visual->m_VisualDataEx.parent && visual->IsReferenced()) {
      ++i;
      continue;
    }
    visual->UnlistScriptHold();
    ended.push_back(visual);
  }
  for (Visual* visual : ended) visual->DecRefCountOnOneThread();
}

void Visual::ReleaseAllScriptHolds() {
  std::vector<Visual*> ended;
  ended.swap(ScriptHeld());
  for (Visual* visual : ended) visual->m_ScriptHoldSlot = 0;
  for (Visual* visual : ended) visual->DecRefCountOnOneThread();
  ms_ScriptHoldsMade = 0;
}

void Visual::StopStoryboard() {
  RefPointer<StoryboardInstance> instance = std::move(m_VisualDataEx.storyboardInstance);
  if (!instance) return;
  instance->SetTarget(nullptr, nullptr);
  if (StoryboardInstanceManager* manager = StoryboardInstanceManager::Instance()) manager->RemoveInstance(instance.Get());
}

// --- the update pass --------------------------------------------------------------------

void Visual::Update(float dt) {
  const KeepAlive alive(*this);
  SetFlag(FLAG_NEEDS_UPDATE, false);
  // Both rebuild only what their flags mark: most updates find nothing to do.
  RefreshTransform();
  UpdateAbsTransform();
  if (HasFlag(FLAG_CHILD_ORDER_DIRTY)) {
    SortChildren();
    SetFlag(FLAG_CHILD_ORDER_DIRTY, false);
  }
  if (m_VisualDataEx.children.empty()) return;
  HeldChildren dirty;
  for (const RefPointer<Visual>& child : m_VisualDataEx.children)
    if (child->HasFlag(FLAG_NEEDS_UPDATE)) dirty.Add(child.Get());
  dirty.ForEach([this, dt](Visual* child) {
    // A child that an earlier sibling's update took away is not visited.
    if (child->m_VisualDataEx.parent == this && child->HasFlag(FLAG_NEEDS_UPDATE)) child->Update(dt);
  });
}

CORVANE_HOT_PATH
void Visual::MarkUpdateUpward() {
  for (Visual* v = this; v && !v->HasFlag(FLAG_NEEDS_UPDATE); v = v->m_VisualDataEx.parent)
    v->m_VisualData.flags |= FLAG_NEEDS_UPDATE;
}

CORVANE_HOT_PATH
void Visual::MarkTransformDirty() {
  MarkPickReachStale();
  Flags() |= FLAG_TRANSFORM_DIRTY | FLAG_ABS_TRANSFORM_DIRTY;
  InvalidateUpdate(this);
  for (const RefPointer<Visual>& child : m_VisualDataEx.children) child->InvalidateAbsTransform();
}

CORVANE_HOT_PATH
void Visual::MarkAbsTransformDirty() {
  Flags() |= FLAG_PARENT_TRANSFORM_DIRTY;
  InvalidateUpdate(this);
  for (const RefPointer<Visual>& child : m_VisualDataEx.children) child->InvalidateAbsTransform();
}

void Visual::InvalidateTransformCarryingChildren() {
  if (HasFlag(FLAG_TRANSFORM_DIRTY)) return;
  MarkPickReachStale();
  Flags() |= FLAG_TRANSFORM_DIRTY | FLAG_ABS_TRANSFORM_DIRTY;
  InvalidateUpdate(this);
  for (const RefPointer<Visual>& child : m_VisualDataEx.children)
    if (!child->HasFlag(FLAG_PARENT_TRANSFORM_DIRTY)) child->MarkCarriedAlong();
}

void Visual::MarkCarriedAlong() {
  Flags() |= FLAG_PARENT_TRANSFORM_DIRTY;
  for (const RefPointer<Visual>& child : m_VisualDataEx.children)
    if (!child->HasFlag(FLAG_PARENT_TRANSFORM_DIRTY)) child->MarkCarriedAlong();
}

CORVANE_HOT_PATH
void Visual::RebuildAbsTransform() {
  if (Visual* parent = m_VisualDataEx.parent) {
    parent->UpdateAbsTransform();
    RefreshTransform();
    m_VisualDataEx.absTransform = m_VisualDataEx.localTransform * parent->m_VisualDataEx.absTransform;
  } else {
    RefreshTransform();
    m_VisualDataEx.absTransform = m_VisualDataEx.localTransform;
  }
  Flags() &= ~(FLAG_ABS_TRANSFORM_DIRTY | FLAG_PARENT_TRANSFORM_DIRTY);
  Flags() |= FLAG_REDRAW;
}

void Visual::BuildLocalTransform(const Vector2& origin, const Corvane::Size& pivotSize) {
  if (!HasFlag(FLAG_TRANSFORM_DIRTY)) return;
  const VisualData& d = m_VisualData;
  const float kx = d.scale.x, ky = d.scale.y;
  Transform2& t = m_VisualDataEx.localTransform;
  if (d.skew.x == 0.0f && d.skew.y == 0.0f) {
    t.a = kx;
    t.b = 0.0f;
    t.c = 0.0f;
    t.d = ky;
  } else {
    const float sx = d.skew.x * Corvane::kDegreeToRadian;
    // A rotation is the same angle on both axes.
    const float sy = d.skew.x == d.skew.y ? sx : d.skew.y * Corvane::kDegreeToRadian;
    t.a = kx * std::cos(sy);
    t.b = kx * std::sin(sy);
    t.c = -ky * std::sin(sx);
    t.d = ky * std::cos(sx);
  }
  const Vector2 pivot(d.transformPoint.x * pivotSize.width, d.transformPoint.y * pivotSize.height);
  t.tx = origin.x + d.translate.x + pivot.x - (t.a * pivot.x + t.c * pivot.y);
  t.ty = origin.y + d.translate.y + pivot.y - (t.b * pivot.x + t.d * pivot.y);
  Flags() &= ~uint64_t(FLAG_TRANSFORM_DIRTY);
  Flags() |= FLAG_ABS_TRANSFORM_DIRTY;
}

Vector2 Visual::TransformPointThroughInverse(const Transform2& transform, const Vector2& point) {
  if (IsSingular(transform)) return Vector2(std::nanf(""), std::nanf(""));
  return transform.Inverse().TransformPoint(point);
}

// --- drawing and picking -------------------------------------------------------------------

void Visual::RenderClipped(float opacity, const Corvane::Rect* clip) {
  const float own = m_VisualData.opacity;
  if (m_VisualData.visibility != Visibility::Visible || !(own > kVisibleOpacity)) return;
  // As a control's walk: handlers run while children draw may destroy
  // this visual or change its children.
  const KeepAlive alive(*this);
  Draw(opacity, clip);
  const float childOpacity = own * opacity;
  const ChildList& children = m_VisualDataEx.children;
  for (size_t i = 0; i < children.size() && !IsReleasedDuringWalk(); ++i)
    children[i]->RenderClipped(childOpacity, clip);
}

void Visual::Draw(float, const Corvane::Rect*) { Flags() &= ~uint64_t(FLAG_REDRAW); }

void Visual::InvalidateRenderCache(bool recursive) {
  if (!recursive) return;
  for (const RefPointer<Visual>& child : m_VisualDataEx.children) child->InvalidateRenderCache(true);
}

CORVANE_HOT_PATH
Visual* Visual::GetVisualChildAtPositionRecursive(const Vector2& point) {
  RefreshTransform();
  // A collapsed transform (a scale of 0) covers nothing.
  if (IsSingular(m_VisualDataEx.localTransform)) return nullptr;
  const Vector2 local = TransformPointToLocal(m_VisualDataEx.localTransform, point);
  if (!HitTest(local)) return nullptr;
  if (Visual* found = PickAmongChildren(local)) return found;
  return GetPick() ? this : nullptr;
}

CORVANE_HOT_PATH
Visual* Visual::PickChildrenBelow(size_t end, const Vector2& point) {
  const ChildList& children = m_VisualDataEx.children;
  for (size_t i = end; i-- > 0;) {
    // A child's pick may have shortened the list.
    if (i >= children.size()) continue;
    Visual* child = children[i].Get();
    if (!child->IsVisible() || child->PickMisses(point)) continue;
    if (Visual* found = child->GetVisualChildAtPositionRecursive(point)) return found;
  }
  return nullptr;
}

CORVANE_HOT_PATH
Visual* Visual::PickAmongListedChildren(const Vector2& point) {
  const ChildList& children = m_VisualDataEx.children;
  const size_t count = children.size();
  // A point that is not a number lies outside no reach: every child is
  // asked.
  if (count < kPickGridMinChildren || !ms_UsePickReach || std::isnan(point.x) || std::isnan(point.y))
    return PickChildrenBelow(count, point);
  if (!m_VisualDataEx.pickGrid) m_VisualDataEx.pickGrid = std::make_unique<PickGrid>();
  PickGrid& grid = *m_VisualDataEx.pickGrid;
  switch (grid.GetState()) {
    case PickGrid::State::Off: grid.Warm(count); return PickChildrenBelow(count, point);
    case PickGrid::State::Declined: return PickChildrenBelow(count, point);
    case PickGrid::State::Warm:
      if (!BuildPickGrid(grid)) return PickChildrenBelow(count, point);
      break;
    case PickGrid::State::Built: break;
  }
  // The cell's children and the loose ones, merged from the top of the
  // z-order down. Every other child is not stale and its reach is the one
  // the grid was made from, which the point lies outside of: the plain
  // walk would pass it over too. Positions are read afresh at each step,
  // and a step that changed the grid (a child's pick that moved a child or
  // changed the list) hands the rest of the walk to the plain one.
  const uint32_t generation = grid.GetGeneration();
  uint32_t at = 0, end = 0;
  grid.CellOf(point, at, end);
  size_t loose = 0;
  for (;;) {
    const std::vector<uint32_t>& looseList = grid.Loose();
    const bool inCell = at < end, inLoose = loose < looseList.size();
    if (!inCell && !inLoose) return nullptr;
    size_t i;
    if (inCell && (!inLoose || grid.Entry(at) >= looseList[loose])) {
      i = grid.Entry(at++);
      if (inLoose && looseList[loose] == i) ++loose;
    } else {
      i = looseList[loose++];
    }
    if (i < children.size()) {
      Visual* child = children[i].Get();
      if (child->IsVisible() && !child->PickMisses(point))
        if (Visual* found = child->GetVisualChildAtPositionRecursive(point)) return found;
    }
    if (grid.GetGeneration() != generation) return PickChildrenBelow(i, point);
  }
}

bool Visual::BuildPickGrid(PickGrid& grid) {
  const uint32_t generation = grid.GetGeneration();
  const ChildList& children = m_VisualDataEx.children;
  for (const RefPointer<Visual>& child : children)
    if (child->m_VisualDataEx.pickReach.state == PickReach::Stale) child->RefreshPickReach();
  // Working a reach out changed nothing so far; if it did, the next pick
  // tries again.
  if (grid.GetGeneration() != generation || grid.GetState() != PickGrid::State::Warm) return false;
  std::vector<PickReach>& reaches = grid.Reaches();
  reaches.resize(children.size());
  for (size_t i = 0; i < children.size(); ++i) {
    VisualDataEx& child = children[i]->m_VisualDataEx;
    child.pickSlot = uint32_t(i);
    // A child listed here but linked to another parent tells that parent of
    // its changes, not this one: it stays a candidate everywhere.
    reaches[i] = child.parent == this ? child.pickReach : PickReach::Make(PickReach::Anywhere);
  }
  grid.Build();
  return grid.GetState() == PickGrid::State::Built;
}

void Visual::PickChildMoved(Visual& child) {
  PickGrid& grid = *m_VisualDataEx.pickGrid;
  const uint32_t slot = child.m_VisualDataEx.pickSlot;
  const ChildList& children = m_VisualDataEx.children;
  if (grid.GetState() == PickGrid::State::Built && !(slot < children.size() && children[slot].Get() == &child)) {
    grid.Drop();
    return;
  }
  grid.Mark(slot);
}

void Visual::DropPickGrid() {
  if (m_VisualDataEx.pickGrid) m_VisualDataEx.pickGrid->Drop();
}

// --- pick reach ---------------------------------------------------------------------------

const PickReach& Visual::RefreshPickReach() {
  PickReach reach = ComputePickReach();
  // A box of numbers that are not finite is no bound.
  if (reach.state == PickReach::Bounded &&
      !(std::isfinite(reach.box.left) && std::isfinite(reach.box.top) && std::isfinite(reach.box.right) &&
        std::isfinite(reach.box.bottom)))
    reach.state = PickReach::Anywhere;
  m_VisualDataEx.pickReach = reach;
  return m_VisualDataEx.pickReach;
}

PickReach Visual::ComputePickReach() { return PickReach::Make(PickReach::Anywhere); }

PickReach Visual::ChildrenPickReach() {
  PickReach reach = PickReach::Make(PickReach::Nowhere);
  for (const RefPointer<Visual>& child : m_VisualDataEx.children) {
    Visual& c = *child;
    reach.Join(c.m_VisualDataEx.pickReach.state == PickReach::Stale ? c.RefreshPickReach() : c.m_VisualDataEx.pickReach);
  }
  return reach;
}

PickReach Visual::PlacePickReach(const PickReach& local) {
  if (local.state != PickReach::Bounded) return local;
  RefreshTransform();
  const Transform2& t = m_VisualDataEx.localTransform;
  // The way back is then one subtraction per axis (TransformPointToLocal),
  // which keeps the order of points: a point outside the box stays
  // outside the local one.
  if (!(t.a == 1.0f && t.b == 0.0f && t.c == 0.0f && t.d == 1.0f) || !std::isfinite(t.tx) || !std::isfinite(t.ty))
    return PickReach::Make(PickReach::Anywhere);
  const Corvane::Rect& b = local.box;
  const float slack = kPickReachSlack * (1.0f + std::max({std::fabs(b.left), std::fabs(b.right), std::fabs(b.top),
                                                          std::fabs(b.bottom), std::fabs(t.tx), std::fabs(t.ty)}));
  return PickReach::Box(Corvane::Rect(t.tx + b.left - slack, t.ty + b.top - slack, t.tx + b.right + slack,
                                      t.ty + b.bottom + slack));
}

// --- the tree -----------------------------------------------------------------------------

bool Visual::InsertChildAt(Visual* parent, Visual* child, bool front) {
  if (!parent || !child || child->IsTopLevel() || WouldCloseLoop(parent, child)) return false;
  ChildList& list = parent->m_VisualDataEx.children;
  if (list.capacity() == 0) list.reserve(kFirstChildSlots);
  const size_t at = OrderedInsertionPoint(list, child, front);
  list.insert(list.begin() + ptrdiff_t(at), RefPointer<Visual>(child));
  parent->DropPickGrid();
  // A child still listed by its old parent no longer tells that parent's
  // grid of its changes.
  if (Visual* old = child->m_VisualDataEx.parent; old && old != parent) old->DropPickGrid();
  child->m_VisualDataEx.parent = parent;
  parent->MarkPickReachStale();
  child->InvalidateAbsTransform();
  InvalidateUpdate(parent);
  // Placed: the parent owns it now, not the scripts.
  if (child->m_ScriptHoldSlot) child->ReleaseScriptHold();
  return true;
}

void Visual::RemoveChildAt(Visual* parent, Visual* child) {
  if (!parent || !child) return;
  parent->DropPickGrid();
  parent->MarkPickReachStale();
  // A visual that belongs to another parent keeps its link.
  if (child->m_VisualDataEx.parent == parent) child->m_VisualDataEx.parent = nullptr;
  ChildList& list = parent->m_VisualDataEx.children;
  auto found = std::find(list.begin(), list.end(), child);
  if (found == list.end()) return;
  // Out of the list before the reference goes: the release may delete it.
  const RefPointer<Visual> released = Corvane::TakeOutOf(list, size_t(found - list.begin()));
}

CORVANE_HOT_PATH
void Visual::ReverseChildOrder(Visual* parent) {
  if (!parent) return;
  std::reverse(parent->m_VisualDataEx.children.begin(), parent->m_VisualDataEx.children.end());
  // Its pick grid lists the children by their places in the list.
  parent->DropPickGrid();
}

void Visual::ClearChildren() {
  DropPickGrid();
  MarkPickReachStale();
  ChildList released;
  released.swap(m_VisualDataEx.children);
  for (const RefPointer<Visual>& child : released)
    if (child->m_VisualDataEx.parent == this) child->m_VisualDataEx.parent = nullptr;
}

void Visual::SortChildren() {
  DropPickGrid();
  ChildList& list = m_VisualDataEx.children;
  ChildList normal, onTop;
  normal.reserve(list.size());
  for (RefPointer<Visual>& child : list) (child->GetAlwaysOnTop() ? onTop : normal).push_back(std::move(child));
  auto byZOrder = [](const RefPointer<Visual>& a, const RefPointer<Visual>& b) {
    return a->m_VisualData.zOrder < b->m_VisualData.zOrder;
  };
  std::stable_sort(normal.begin(), normal.end(), byZOrder);
  std::stable_sort(onTop.begin(), onTop.end(), byZOrder);
  for (RefPointer<Visual>& child : onTop) normal.push_back(std::move(child));
  list.swap(normal);
}

CORVANE_HOT_PATH
int Visual::TreeDepth() const {
  int depth = 1;
  for (const Visual* v = m_VisualDataEx.parent; v; v = v->m_VisualDataEx.parent) ++depth;
  return depth;
}

int Visual::SubtreeHeight() const {
  if (m_VisualDataEx.children.empty()) return 1;
  // Without recursion: the subtree may be the deep one. The list is kept
  // from call to call (nothing runs in between that could call again):
  // every add of a row to a tooltip asks.
  static thread_local std::vector<std::pair<const Visual*, int>> pending;
  pending.clear();
  pending.emplace_back(this, 1);
  int height = 1;
  while (!pending.empty()) {
    const auto [visual, depth] = pending.back();
    pending.pop_back();
    height = std::max(height, depth);
    for (const RefPointer<Visual>& child : visual->m_VisualDataEx.children) pending.emplace_back(child.Get(), depth + 1);
  }
  return height;
}

bool Visual::MayAdopt(const Visual* child) const {
  const Visual* home = child && !child->IsTopLevel() ? ChildHome(child) : nullptr;
  // An ancestor as child, or one that counts an ancestor, would close a
  // loop.
  if (!home || WouldCloseLoopUnder(home, this, child)) return false;
  if (home->TreeDepth() + child->SubtreeHeight() > kMaxTreeDepth)
    CORVANE_THROW(std::string(kTreeTooDeep) + Corvane::Converter::Int2String(kMaxTreeDepth) + " levels");
  return true;
}

bool Visual::MayStillAdopt(Visual* child, const Visual* from) {
  const Visual* parent = child->m_VisualDataEx.parent;
  if (child->GetLogicHolder() || (parent && parent != from)) return false;
  bool may = false;
  try {
    may = !IsReleasedDuringWalk() && MayAdopt(child);
  } catch (...) {
    HoldForScripts(child);
    throw;
  }
  // Refused, a child its old parent let go would go with the walks that
  // keep it now (nothing for one still in `from`).
  if (!may) HoldForScripts(child);
  return may;
}

void Visual::AddChild(Visual* child, bool front) {
  if (!MayAdopt(child)) return;
  // Its old parent's count may be its last: the walk scope keeps it
  // through the move without a count of its own, so that a child nothing
  // holds yet is not freed when an insertion refuses it.
  const KeepAlive keepChild(*child);
  // The old parent's handlers and those of the parts InsertChild sets may
  // free this visual.
  const KeepAlive alive(*this);
  // A handler that fails on the way leaves the move whole; its failure
  // goes on at the end.
  const Script::FailureHold failures;
  if (Visual* old = child->m_VisualDataEx.parent) {
    const KeepAlive keepOld(*old);
    old->RemoveChild(child);
    if (!MayStillAdopt(child, old)) return;
    // A part its old parent keeps in its drawing list with no logic link
    // (a scroll bar, a tooltip's content): the move takes it from there.
    if (child->m_VisualDataEx.parent == old) RemoveChildAt(old, child);
  }
  InsertChild(child, front);
}

void Visual::RemoveChild(Visual* child) {
  if (!child || child == this) return;
  DetachChild(child);
}

void Visual::RemoveAllChildren() {
  const ChildList children = m_VisualDataEx.children;
  for (const RefPointer<Visual>& child : children) RemoveChild(child.Get());
}

bool Visual::BringToFront() {
  MoveAmongEquals(true);
  return true;
}

bool Visual::BringToBack() {
  MoveAmongEquals(false);
  return true;
}

void Visual::MoveAmongEquals(bool front) {
  Visual* parent = m_VisualDataEx.parent;
  // Nothing while the visual is being made or destroyed.
  if (!parent || GetRefCount() == 0) return;
  // Through the move its parent's count goes and comes back.
  const KeepAlive alive(*this);
  RemoveChildAt(parent, this);
  InsertChildAt(parent, this, front);
}

bool Visual::WouldCloseLoopUnder(const Visual* parent, const Visual* other, const Visual* child) {
  if (!child || (!parent && !other)) return false;
  const uint64_t walk = ++ms_LoopWalks;
  // Most walks are one line of parents: the list stays empty. Nothing the
  // walk calls checks a loop in turn, so one list serves every walk.
  static thread_local std::vector<const Visual*> pending;
  pending.clear();
  if (other) pending.push_back(other);
  const Visual* v = parent;
  for (;;) {
    for (; v && v->m_VisualDataEx.loopWalk != walk; v = v->m_VisualDataEx.parent) {
      v->m_VisualDataEx.loopWalk = walk;
      if (v == child || child->Keeps(v)) return true;
      if (const Visual* logic = v->GetLogicHolder(); logic && logic != v->m_VisualDataEx.parent)
        pending.push_back(logic);
      if (const KeepLinks* links = v->m_VisualDataEx.keepLinks.get())
        for (const Visual* keeper : links->keepers)
          if (keeper->m_VisualDataEx.loopWalk != walk && keeper->Keeps(v)) pending.push_back(keeper);
    }
    if (pending.empty()) return false;
    v = pending.back();
    pending.pop_back();
  }
}

void Visual::NoteKept(Visual* part) {
  if (!part || part == this) return;
  std::unique_ptr<KeepLinks>& mine = m_VisualDataEx.keepLinks;
  if (mine && std::find(mine->kept.begin(), mine->kept.end(), part) != mine->kept.end()) return;
  if (!mine) mine = std::make_unique<KeepLinks>();
  std::unique_ptr<KeepLinks>& theirs = part->m_VisualDataEx.keepLinks;
  if (!theirs) theirs = std::make_unique<KeepLinks>();
  mine->kept.push_back(part);
  theirs->keepers.push_back(this);
}

void Visual::DropKeepLinks() {
  const std::unique_ptr<KeepLinks> links = std::move(m_VisualDataEx.keepLinks);
  if (!links) return;
  auto forget = [this](std::vector<Visual*>& list) { list.erase(std::remove(list.begin(), list.end(), this), list.end()); };
  for (Visual* part : links->kept) forget(part->m_VisualDataEx.keepLinks->keepers);
  for (Visual* keeper : links->keepers) forget(keeper->m_VisualDataEx.keepLinks->kept);
}

bool Visual::IsVisualChildRecursive(const Visual* visual) const {
  for (const Visual* v = visual ? visual->m_VisualDataEx.parent : nullptr; v; v = v->m_VisualDataEx.parent)
    if (v == this) return true;
  return false;
}

Visual* Visual::GetVisualChild(int index) const {
  const ChildList& children = m_VisualDataEx.children;
  if (index < 0 || size_t(index) >= children.size()) return nullptr;
  return children[size_t(index)].Get();
}

Visual* Visual::GetVisualChildByName(const std::string& name) const {
  for (const RefPointer<Visual>& child : m_VisualDataEx.children)
    if (child->m_VisualData.name == name) return child.Get();
  return nullptr;
}

Visual* Visual::GetVisualChildRecursive(const std::string& name) const {
  if (Visual* found = GetVisualChildByName(name)) return found;
  for (const RefPointer<Visual>& child : m_VisualDataEx.children)
    if (Visual* found = child->GetVisualChildRecursive(name)) return found;
  return nullptr;
}

int Visual::GetVisualChildIndex(const Visual* visual) const {
  if (!visual) return -1;
  const ChildList& children = m_VisualDataEx.children;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i].Get() == visual) return int(i);
  return -1;
}

// --- class records and tables -----------------------------------------------------------------

bool Visual::IsKindOf(const std::string& typeName) const {
  for (const Corvane::ClassType* type = GetClassType(); type; type = type->GetParent())
    if (typeName == type->GetTypeName()) return true;
  return false;
}

void Visual::AttachClassTables() {
  SetPropertyTable(UIClassRegistry::GetPropertyTable(GetClassType()));
  SetEventTable(UIClassRegistry::GetEventTable(GetClassType()));
}

void Visual::RegisterProperties(UIPropertyTable* table) {
  if (table) UIClassRegistry::RegisterProperties(GetStaticClassType()->GetTypeName(), table);
}

// --- properties -----------------------------------------------------------------------------

void Visual::SetName(const std::string& name) {
  StoreProperty(m_VisualData.name, name, UIVisualProperty::Name);
}

void Visual::SetVisibility(Visibility::TYPE visibility) {
  StoreProperty(m_VisualData.visibility, visibility, UIVisualProperty::Visibility);
}

void Visual::SetAlwaysOnTop(bool alwaysOnTop) {
  if (alwaysOnTop == GetAlwaysOnTop()) return;
  SetFlag(FLAG_ALWAYS_ON_TOP, alwaysOnTop);
  BringToFront();
}

void Visual::SetPick(bool pick) {
  if (pick == GetPick()) return;
  SetFlag(FLAG_PICK, pick);
  MarkPickReachStale();
  NotifyPropertyObservers(UIVisualProperty::Pick);
}

void Visual::SetAlphaHit(bool alphaHit) { SetFlag(FLAG_ALPHA_HIT, alphaHit); }

CORVANE_HOT_PATH
void Visual::SetOpacity(float opacity) {
  opacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
  // Not-a-number never equals: it counts as a change.
  if (opacity == m_VisualData.opacity) return;
  m_VisualData.opacity = opacity;
  NotifyPropertyObservers(UIVisualProperty::Opacity);
}

void Visual::SetVertexQuadColor(const Corvane::QuadColor& color) {
  if (color == m_VisualData.vertexColor) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_VisualData.vertexColor = color;
  NotifyPropertyObservers(UIVisualProperty::VertexColor);
  MarkRenderLayersDirty();
}

template <typename T>
void Visual::StorePlacement(T& stored, const T& value, UIProperty& descriptor) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = value;
  NotifyPropertyObservers(descriptor);
  InvalidateTransform();
}

// The placement setters refuse a NaN or an infinity, as every setter of a
// number refuses it: the transforms, pick reaches and clip boxes are worked
// out from them.
CORVANE_HOT_PATH
void Visual::SetTranslateVector(const Vector2& translate) {
  if (translate == m_VisualData.translate || !translate.IsFinite()) return;
  const KeepAlive alive(*this);
  StorePlacement(m_VisualData.translate, translate, UIVisualProperty::Translate);
  UIVisualEventArgs args(this);
  OnMoved(args);
}

void Visual::SetScaleVector(const Vector2& scale) {
  if (scale != m_VisualData.scale && scale.IsFinite())
    StorePlacement(m_VisualData.scale, scale, UIVisualProperty::Scale);
}

void Visual::SetSkewVector(const Vector2& skew) {
  if (skew != m_VisualData.skew && skew.IsFinite()) StorePlacement(m_VisualData.skew, skew, UIVisualProperty::Skew);
}

void Visual::SetTransformPointVector(const Vector2& point) {
  if (point != m_VisualData.transformPoint && point.IsFinite())
    StorePlacement(m_VisualData.transformPoint, point, UIVisualProperty::TransformPoint);
}

void Visual::SetSizeValue(const Corvane::Size& size) {
  // A NaN or an infinity is refused, as every setter of a number refuses it:
  // no layout could place it.
  if (!HasFlag(FLAG_SIZE_LOCK) && size != m_VisualData.size && size.IsFinite())
    StorePlacement(m_VisualData.size, size, UIVisualProperty::Size);
}

void Visual::SetZOrder(int zOrder) {
  if (zOrder == m_VisualData.zOrder) return;
  m_VisualData.zOrder = zOrder;
  if (Visual* parent = m_VisualDataEx.parent) parent->Flags() |= FLAG_CHILD_ORDER_DIRTY;
}

void Visual::SetShaderType(int shaderType) {
  StoreProperty(m_VisualData.shaderType, shaderType, UIVisualProperty::ShaderType);
}

void Visual::SetTag(int tag) {
  StoreProperty(m_VisualData.tag, tag, UIVisualProperty::Tag);
}

void Visual::SetTagExt(int tagExt) {
  StoreProperty(m_VisualData.tagExt, tagExt, UIVisualProperty::TagExt);
}

Script::HeldResult<StoryboardInstance> Visual::SetStoryboard(const std::string& reference) {
  const KeepAlive alive(*this);
  StopStoryboard();
  m_VisualData.storyboard = reference;
  // Only a storyboard plays: a reference to a brush or an image starts
  // nothing, as one that names no resource.
  auto* storyboard = dynamic_cast<Storyboard*>(Converter::String2Resource(reference));
  if (!storyboard) {
    NotifyPropertyObservers(UIVisualProperty::Storyboard);
    return {};
  }
  if (!IsKindOf(storyboard->GetTargetType())) return {};
  const RefPointer<StoryboardInstance> instance(new StoryboardInstance(storyboard));
  // Watched before any handler runs: the first key frame's and the
  // Storyboard observers' may start another storyboard, which lets this
  // one go.
  Script::HeldResult<StoryboardInstance> result(instance.Get());
  m_VisualDataEx.storyboardInstance = instance;
  instance->SetTarget(this, this);
  instance->Play();
  // A handler of the first key frame may have set another storyboard (or
  // none) meanwhile, or freed the visual: only the instance still playing
  // on a visual that stands runs on.
  if (m_VisualDataEx.storyboardInstance != instance || IsReleasedDuringWalk()) return {};
  if (StoryboardInstanceManager* manager = StoryboardInstanceManager::Instance()) manager->AddInstance(instance.Get());
  NotifyPropertyObservers(UIVisualProperty::Storyboard);
  return result;
}

void Visual::OnLoaded(UIVisualEventArgs& args) { RaiseEvent(LoadedEvent, &args); }

CORVANE_HOT_PATH
void Visual::OnMoved(UIVisualEventArgs& args) { RaiseEvent(MovedEvent, &args); }

// --- cloning ------------------------------------------------------------------------------------

class Visual::LoadingScope {
 public:
  explicit LoadingScope(Visual& visual) : m_Visual(visual) { m_Visual.SetFlag(FLAG_LOADING, true); }
  ~LoadingScope() { m_Visual.SetFlag(FLAG_LOADING, false); }
  LoadingScope(const LoadingScope&) = delete;
  LoadingScope& operator=(const LoadingScope&) = delete;

 private:
  Visual& m_Visual;
};

Visual* Visual::Clone() {
  Visual* clone = MakeOfOwnClass(false);
  if (!clone) return nullptr;
  // The copy raises the clone's events (and this visual's children's), and
  // a handler may take and drop either: both are kept until the copy is
  // over, and a clone that a handler destroyed is not handed out.
  const KeepAlive alive(*this);
  return SurvivorOfMaking(clone, [&] {
    {
      // The values go in as a load's do, in name order: one that hangs on
      // a row set after it (a progress bar's CurValue on its MinValue) is
      // only stored, and takes effect in FinishClone.
      const LoadingScope loading(*clone);
      CopyPropertiesTo(this, clone);
      CopyExtrasTo(clone);
    }
    CloneChildrenTo(clone);
    clone->FinishClone();
  });
}

void Visual::CopyPropertiesTo(Visual* from, Visual* to) {
  if (!from || !to) return;
  const UIPropertyTable* table = from->GetPropertyTable();
  if (!table) return;
  // Each set runs the target's handlers, which may drop either.
  const KeepAlive keepFrom(*from), keepTo(*to);
  for (const auto& entry : table->Entries()) {
    const std::string text = entry.second->Get(from);
    if (!text.empty()) entry.second->Set(to, text);
  }
}

void Visual::CloneChildrenTo(Visual* to) {
  if (!to) return;
  const ChildList children = m_VisualDataEx.children;
  for (const RefPointer<Visual>& child : children) to->AddChildDefault(child->Clone());
}

// --- XML ----------------------------------------------------------------------------------------

void Visual::LoadXML(const TiXmlElement* element) {
  const KeepAlive alive(*this);
  {
    const LoadingScope loading(*this);
    LoadPropertiesXML(element);
    LoadChildNodesXML(element);
  }
  UIVisualEventArgs args(this);
  OnLoaded(args);
}

void Visual::LoadPropertiesXML(const TiXmlElement* element) {
  const UIPropertyTable* table = GetPropertyTable();
  if (!element || !table) return;
  // An attribute no property of the class reads is skipped, and named.
  std::vector<const TiXmlAttribute*> attributes;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    if (table->Find(attribute->NameTStr())) {
      attributes.push_back(attribute);
      continue;
    }
    if (IsAttributeOfElement(attribute->NameTStr())) continue;
    const XmlWarningPlace place(attribute);
    Corvane::NameWarning warning("attribute", attribute->NameTStr(), std::string("in ") + GetTypeNameForMessages());
    if (!warning.IsDue()) continue;
    for (const auto& entry : table->Entries()) warning.Offer(entry.first);
    warning.Write();
  }
  // In the table's order (by name), whatever the file's: a property set
  // later sees the ones set before it.
  for (const auto& entry : table->Entries()) {
    const auto found = std::find_if(attributes.begin(), attributes.end(),
                                    [&entry](const TiXmlAttribute* a) { return a->NameTStr() == entry.first; });
    if (found == attributes.end()) continue;
    const TiXmlAttribute* attribute = *found;
    // What the value names (an image, a brush, a font) is placed here too.
    const XmlWarningPlace place(attribute);
    SetPropertyText(*entry.second, attribute->ValueStr());
  }
}

void Visual::LoadChildNodesXML(const TiXmlElement* element) {
  if (!element) return;
  int index = 1;
  // Comments, text and declarations are nothing of the layout.
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* value = child->Value();
    if (std::strcmp(value, kPropertysElement) == 0) LoadPropertySubscribersXML(child);
    else if (std::strcmp(value, kEventsElement) == 0) LoadEventSubscribersXML(child);
    else if (std::strcmp(value, kInnerControlElement) == 0) LoadInnerControlsXML(child);
    else if (LoadChildControlXML(child, index)) ++index;
  }
}

void Visual::LoadPropertySubscribersXML(const TiXmlElement* element) {
  LoadSubscribers(element, kPropertyElement, [this](const char* name, const char* subscriber) {
    SubscribeScriptedProperty(name, subscriber);
  });
}

void Visual::LoadEventSubscribersXML(const TiXmlElement* element) {
  LoadSubscribers(element, kEventElement, [this](const char* name, const char* subscriber) {
    SubscribeScriptedEvent(name, subscriber);
  });
}

void Visual::SaveXML(TiXmlNode* parent, bool withChildren) {
  if (!parent) return;
  const KeepAlive alive(*this);
  auto element = std::make_unique<TiXmlElement>(GetClassType()->GetTypeName());
  SavePropertiesXML(element.get());
  SaveInnerControlsXML(element.get());
  if (withChildren) SaveSubscribersAndChildrenXML(element.get());
  parent->LinkEndChild(element.release());
}

void Visual::SavePropertiesXML(TiXmlElement* element) {
  const UIPropertyTable* table = GetPropertyTable();
  if (!element || !table) return;
  RefPointer<Visual> reload;
  try {
    reload = MakeStartElement();
  } catch (const Corvane::Exception&) {
    // None to compare with: the catalogue's default texts decide.
  }
  for (const auto& entry : table->Entries()) {
    const UIProperty& property = *entry.second;
    if (!property.GetBrowsable()) continue;
    const std::string text = property.Get(this);
    if (reload) {
      // The load that reads this element starts from a new element and
      // sets the attributes in this order, each seeing those before it
      // (disabling a control greys its shader): written is what differs
      // from where that load stands when it comes to the property.
      if (property.Get(reload.Get()) == text) continue;
      try {
        property.Set(reload.Get(), text);
      } catch (const Corvane::Exception&) {
        // Refused on the stand-in (a UID this element holds): written all
        // the same.
      }
    } else {
      if (text.empty()) continue;
      if (const char* defaultText = property.GetDefaultValue(); defaultText && text == defaultText) continue;
    }
    element->SetAttribute(entry.first.c_str(), text.c_str());
  }
}

Visual* Visual::MakeStartElement() const {
  Visual* element = MakeOfOwnClass(true);
  if (element) MuteStandIn(*element);
  return element;
}

void Visual::MuteStandIn(Visual& element) {
  // Its inner parts too: setting a control's value sets theirs.
  element.SetEventMuteFlag(true);
  element.SetPropertyMuteFlag(true);
  for (const RefPointer<Visual>& child : element.m_VisualDataEx.children) MuteStandIn(*child);
}

void Visual::SaveSubscribersAndChildrenXML(TiXmlElement* element) {
  // Property subscribers read from a file are written back too, before the
  // event subscribers.
  SavePropertySubscribersXML(element);
  SaveEventSubscribersXML(element);
  // Over a held copy: reading a property may lay a control out, and its
  // handlers may change the children.
  const ChildList children = m_VisualDataEx.children;
  for (const RefPointer<Visual>& child : children) child->SaveXML(element, true);
}

void Visual::SavePropertySubscribersXML(TiXmlNode* node) {
  if (!node || !IsHaveScriptedProperty()) return;
  auto element = std::make_unique<TiXmlElement>(kPropertysElement);
  UIPropertySet::SaveSubscribers(element.get());
  node->LinkEndChild(element.release());
}

void Visual::SaveEventSubscribersXML(TiXmlNode* node) {
  if (!node || !IsHaveScriptedEvent()) return;
  auto element = std::make_unique<TiXmlElement>(kEventsElement);
  UIEventSet::SaveSubscribers(element.get());
  node->LinkEndChild(element.release());
}

}  // namespace Glimmet
