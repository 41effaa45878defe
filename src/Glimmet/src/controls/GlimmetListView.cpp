/*
 * Shows one page at a time out of its logic children and slides between them as in a ring. Three
 * holder panels lie side by side with the current page in the middle; a drag or a queue of steps
 * moves them, Update advances the steps, and Rotate reuses the holders after each one. The active
 * index is the page reported to callers, the displayed index the page a running turn has reached,
 * and the two are brought together when the turn ends. That change is reported later through a
 * deferred callback, which raises the page event and then moves the indicator's check mark.
 */
#include "GlimmetListView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "CorvaneMath.h"
#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ListView);

UIDeclaration ListView::ms_Declaration{"ListView"};
UIEventHandle ListView::PageChangeEvent{ms_Declaration, "ListView::PageChangeEvent"};
decltype(ListViewProperty::SelectedPageBrush) ListViewProperty::SelectedPageBrush{
    ListView::ms_Declaration, "SelectedPageBrush"};
decltype(ListViewProperty::UnSelectedPageBrush) ListViewProperty::UnSelectedPageBrush{
    ListView::ms_Declaration, "UnSelectedPageBrush"};
decltype(ListViewProperty::ShowPageBrush) ListViewProperty::ShowPageBrush{ListView::ms_Declaration, "ShowPageBrush"};
decltype(ListViewProperty::PageBrushSize) ListViewProperty::PageBrushSize{ListView::ms_Declaration, "PageBrushSize"};
decltype(ListViewProperty::PageBrushMargin) ListViewProperty::PageBrushMargin{
    ListView::ms_Declaration, "PageBrushMargin"};
// Scripts take the indicator row's layout as the layout enumerations
// (PageBrushHorizontal, PageBrushVertical), which RegisterListView writes.
decltype(ListViewProperty::PageBrushHorizontalLayout) ListViewProperty::PageBrushHorizontalLayout{
    ListView::ms_Declaration, "PageBrushHLayout", kNotScripted};
decltype(ListViewProperty::PageBrushVerticalLayout) ListViewProperty::PageBrushVerticalLayout{
    ListView::ms_Declaration, "PageBrushVLayout", kNotScripted};
decltype(ListViewProperty::ScrollPageTime) ListViewProperty::ScrollPageTime{ListView::ms_Declaration, "ScrollPageTime"};
decltype(ListViewProperty::ActivePageIndex) ListViewProperty::ActivePageIndex{
    ListView::ms_Declaration, "ActivePageIndex"};

namespace {

// While the deferred page change runs, the queue's entry and the running
// pass's hold are the view's only holders once everyone else let go of it.
constexpr int32_t kHeldOnlyByTheQueue = 2;

bool IsFinite(float v) { return std::isfinite(v); }

}  // namespace

// --- life ------------------------------------------------------------------------------------------------------

ListView::ListView() {
  Flags() |= FLAG_SHOW_PAGE_BRUSH;
  m_Scroller = MakeInnerPart<ScrolledContainer>(this, "ScrolledContainer");
  // The view goes on without a part that could not be made. Without a scroller there are no
  // holders either: page indexes are still kept, but ShowPage has nowhere to put a page.
  if (m_Scroller) {
    m_Scroller->SetHorizontal(ControlLayout::H_STRETCH);
    m_Scroller->SetVertical(ControlLayout::V_STRETCH);
    m_Scroller->SetPick(false);
    InsertChildAt(this, m_Scroller.Get(), true);
    for (RefPointer<Panel>& holder : m_Holders) {
      holder = MakeInnerPart<Panel>(this, "Panel");
      if (!holder) continue;
      holder->SetHorizontal(ControlLayout::H_STRETCH);
      holder->SetVertical(ControlLayout::V_STRETCH);
      InsertChildAt(m_Scroller.Get(), holder.Get(), true);
    }
  }
  m_Indicators = MakeInnerPart<StackPanel>(this, "StackPanel");
  if (m_Indicators) {
    m_Indicators->SetHorizontal(m_PageBrushHorizontal);
    m_Indicators->SetVertical(m_PageBrushVertical);
    m_Indicators->SetAutoSize(true);
    m_Indicators->SetAlignment(Alignment::Center);
    m_Indicators->SetOrientation(Orientation::Horizontal);
    m_Indicators->SetPick(false);
    InsertChildAt(this, m_Indicators.Get(), true);
  }
}

ListView::~ListView() {
  RemoveAllChildren();
  // A part that meanwhile hangs under another parent is left there; only one still directly in
  // this view is taken out.
  for (UIControl* part : {static_cast<UIControl*>(m_Scroller.Get()), static_cast<UIControl*>(m_Indicators.Get())})
    if (part && part->GetVisualParent() == this) RemoveChildAt(this, part);
}

// --- properties ------------------------------------------------------------------------------------------------

void ListView::SetSelectedPageBrush(const Brush* brush) {
  const KeepAlive alive(*this);
  if (!StoreHeldBrush(m_SelectedPageBrush, brush, ListViewProperty::SelectedPageBrush) || !m_Indicators) return;
  const RefPointer<StackPanel> row = m_Indicators;
  // The count is read again on each pass, so a row that shrinks under the loop is not overrun.
  for (int i = 0; i < row->GetLogicChildrenCount(); ++i)
    if (auto* box = dynamic_cast<CheckBox*>(row->GetLogicChild(i))) box->SetCheckedBrush(brush);
}

void ListView::SetUnSelectedPageBrush(const Brush* brush) {
  const KeepAlive alive(*this);
  if (!StoreHeldBrush(m_UnSelectedPageBrush, brush, ListViewProperty::UnSelectedPageBrush) || !m_Indicators) return;
  const RefPointer<StackPanel> row = m_Indicators;
  for (int i = 0; i < row->GetLogicChildrenCount(); ++i)
    if (auto* box = dynamic_cast<CheckBox*>(row->GetLogicChild(i))) box->SetUnCheckedBrush(brush);
}

void ListView::SetShowPageBrush(bool show) {
  if (show == GetShowPageBrush()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_SHOW_PAGE_BRUSH, show);
  NotifyPropertyObservers(ListViewProperty::ShowPageBrush);
  // Only the visibility changes. Boxes are still added, removed and checked while hidden, so the
  // row is up to date when it is shown again.
  if (m_Indicators) m_Indicators->SetVisibility(show ? Visibility::Visible : Visibility::Hidden);
}

void ListView::SetPageBrushSize(const Size& size) {
  // NaN compares unequal even to itself, so the equality test alone would store and announce such
  // a size on every call.
  if (!IsFinite(size.width) || !IsFinite(size.height) || size == m_PageBrushSize) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_PageBrushSize = size;
  NotifyPropertyObservers(ListViewProperty::PageBrushSize);
  if (!m_Indicators) return;
  const RefPointer<StackPanel> row = m_Indicators;
  for (int i = 0; i < row->GetLogicChildrenCount(); ++i)
    if (UIControl* box = row->GetLogicChild(i)) box->SetSizeValue(size);
}

void ListView::SetPageBrushMargin(const Rect& margin) {
  if (!IsFiniteRect(margin) || margin == m_PageBrushMargin) return;
  const KeepAlive alive(*this);
  // The indicators' handlers may free the view: it then keeps nothing.
  if (m_Indicators) m_Indicators->SetMargin(margin);
  if (IsReleasedDuringWalk()) return;
  m_PageBrushMargin = margin;
  NotifyPropertyObservers(ListViewProperty::PageBrushMargin);
}

void ListView::SetPageBrushHLayout(int layout) {
  if (layout == m_PageBrushHorizontal) return;
  const KeepAlive alive(*this);
  if (m_Indicators) m_Indicators->SetHorizontal(layout);
  if (IsReleasedDuringWalk()) return;
  m_PageBrushHorizontal = layout;
  NotifyPropertyObservers(ListViewProperty::PageBrushHorizontalLayout);
}

void ListView::SetPageBrushVLayout(int layout) {
  if (layout == m_PageBrushVertical) return;
  const KeepAlive alive(*this);
  if (m_Indicators) m_Indicators->SetVertical(layout);
  if (IsReleasedDuringWalk()) return;
  m_PageBrushVertical = layout;
  NotifyPropertyObservers(ListViewProperty::PageBrushVerticalLayout);
}

void ListView::SetScrollPageTime(float seconds) {
  // A time of 0 or less is accepted; Update ends such steps at once. Steps already queued keep the
  // durations worked out from the earlier time.
  if (!IsFinite(seconds) || seconds == m_ScrollPageTime) return;
  m_ScrollPageTime = seconds;
  NotifyPropertyObservers(ListViewProperty::ScrollPageTime);
}

// The clip is kept by the scroller, which contains the pages; the indicator row is its sibling,
// not its child. The view's own clip counts only when there is no scroller.
bool ListView::GetClip() const { return m_Scroller ? m_Scroller->GetClip() : UIControl::GetClip(); }

PickReach ListView::ComputePickReach() { return RectanglePickReach(Corvane::Vector2(0.0f, 0.0f), false); }

void ListView::SetClip(bool clip) {
  if (!m_Scroller) return UIControl::SetClip(clip);
  if (clip != m_Scroller->GetClip()) m_Scroller->SetClip(clip);
}

void ListView::SetPick(bool pick) {
  // The parts' Pick handlers may free the view or turn its pages (the
  // holders change places): it stops with a view that went, and tells the
  // parts it held when it began.
  const KeepAlive alive(*this);
  // A part's handler that fails leaves the setter's own step done; its
  // failure goes on at the end.
  const Script::FailureHold failures;
  if (pick != GetPick()) {
    const RefPointer<UIControl> parts[] = {m_Scroller, m_Holders[0], m_Holders[1], m_Holders[2]};
    for (const RefPointer<UIControl>& part : parts) {
      if (part) part->SetPick(pick);
      if (IsReleasedDuringWalk()) return;
    }
  }
  // The view's own value changes last, so GetPick still gives the old one while the parts are
  // told. The indicator row is not among those parts and keeps its pick off.
  UIControl::SetPick(pick);
}

// --- pages -----------------------------------------------------------------------------------------------------

int ListView::Wrapped(int index) const {
  // Wraps a neighbour's index, not any distance: with four pages -1 gives 3 and 4 gives 0, but -2
  // gives 3 as well. Without pages the result is -1, which ShowPage takes as no page.
  const int count = GetPageCount();
  if (count <= 0) return -1;
  if (index < 0) return count - 1;
  if (index >= count) return 0;
  return index;
}

RefPointer<CheckBox> ListView::MakeIndicator() const {
  RefPointer<CheckBox> box = MakeInnerPart<CheckBox>(nullptr, "CheckBox");
  if (!box) return box;
  // Takes the view's present brushes and size, so a box made later matches those the setters have
  // already updated.
  box->SetCheckedBrush(m_SelectedPageBrush.Get());
  box->SetUnCheckedBrush(m_UnSelectedPageBrush.Get());
  box->SetSizeValue(m_PageBrushSize);
  box->SetPick(false);
  return box;
}

void ListView::CheckIndicator(int index, bool checked) {
  // An index of -1 means no active page, so callers may pass it on untested.
  if (index < 0 || !m_Indicators) return;
  if (auto* box = dynamic_cast<CheckBox*>(m_Indicators->GetLogicChild(index))) {
    // Held, so that a handler that takes the box out of the row does not free it in the middle of
    // the call.
    const RefPointer<CheckBox> held(box);
    box->SetChecked(checked);
  }
}

void ListView::InsertChild(Visual* child, bool front) {
  if (!child) return;
  UIControl* page = CastIfKindOf(child);
  // Only controls can be pages; anything else is drawn over the view.
  if (!page) {
    InsertChildAt(this, child, front);
    return;
  }
  const KeepAlive alive(*this);
  // The page joins the logic children first, because its place among them decides below whether
  // the active index has to move.
  AddLogicChild(page, this, front);
  const int at = GetLogicChildIndex(page);
  if (m_Indicators) {
    const RefPointer<StackPanel> row = m_Indicators;
    // The boxes are alike, so the new one need not go in at the page's place; only the check mark
    // must follow the active page.
    if (const RefPointer<CheckBox> box = MakeIndicator()) row->AddChild(box.Get(), true);
  }
  const int active = m_ActivePageIndex;
  if (active == -1) {
    // The first page becomes active without a page change event.
    m_ActivePageIndex = 0;
    if (!IsTurning()) m_DisplayedPageIndex = 0;
  } else if (at <= std::max(active, m_DisplayedPageIndex)) {
    // Inserted before the page active or on show: both move up with it.
    FollowPages([at](int index) { return index >= at ? index + 1 : index; });
  }
  // With page 2 active, a page inserted at 0 makes it page 3: box 2 is unchecked and box 3
  // checked. No holder is filled here; ArrangeChildren does that through ShowAround.
  MoveIndicator(active, m_ActivePageIndex);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

template <class Move>
void ListView::FollowPages(Move moved) {
  // `moved` maps a page's old place to its new one. The turn stops first because its steps were
  // counted in old places, and it ends on the active page, so the displayed index needs no mapping
  // of its own.
  StopTurn();
  if (m_ActivePageIndex >= 0) m_ActivePageIndex = moved(m_ActivePageIndex);
  m_DisplayedPageIndex = m_ActivePageIndex;
  // A load's index is a place in the file, which no move here changes.
  if (m_PendingPageIndex >= 0 && !IsLoading()) m_PendingPageIndex = moved(m_PendingPageIndex);
  // A change not yet reported must name the pages by their new places. An old page of -1 stands
  // for none and stays.
  if (m_ChangeQueued) {
    if (m_PageChange.m_pOldPage >= 0) m_PageChange.m_pOldPage = moved(m_PageChange.m_pOldPage);
    m_PageChange.m_pNewPage = m_ActivePageIndex;
  }
}

void ListView::OnLogicChildMoved(UIControl* child, int from) {
  const KeepAlive alive(*this);
  const int to = GetLogicChildIndex(child);
  const int active = m_ActivePageIndex;
  // The child has already moved when this runs. From 1 to 3: 1 becomes 3, 2 becomes 1, 3 becomes
  // 2, the rest stay. From 3 to 1: 3 becomes 1, 1 becomes 2, 2 becomes 3.
  FollowPages([from, to](int index) {
    if (index == from) return to;
    if (from < index && index <= to) return index - 1;
    if (to <= index && index < from) return index + 1;
    return index;
  });
  ShowAround(m_ActivePageIndex);
  MoveIndicator(active, m_ActivePageIndex);
}

void ListView::MoveIndicator(int from, int to) {
  if (from == to) return;
  CheckIndicator(from, false);
  CheckIndicator(to, true);
}

void ListView::DetachChild(Visual* child) {
  if (!child) return;
  UIControl* page = CastIfKindOf(child);
  // Children that are not this view's pages, such as its own parts or plain visuals drawn over it,
  // are left to the base class.
  if (!page || page->GetLogicParent() != this) return UIControl::DetachChild(child);
  const KeepAlive alive(*this);
  // Leaving the holder and the logic children may drop the last other counts, and the page is
  // still used in between.
  const RefPointer<UIControl> held(page);
  const int index = GetLogicChildIndex(page);
  const bool wasActive = index == m_ActivePageIndex;
  // A turn counts its way through the pages as they were: it ends where it
  // stands, no page change.
  StopTurn();
  if (GetPageCount() >= 2) {
    if (m_Indicators) m_Indicators->RemoveChild(m_Indicators->GetLogicChild(index));
    // With page 2 active, taking out page 0 keeps the same page active, now as 1; taking out page
    // 2 itself makes page 1 active.
    if (m_ActivePageIndex >= index) --m_ActivePageIndex;
  } else {
    m_ActivePageIndex = -1;
    if (m_Indicators) m_Indicators->RemoveAllChildren();
  }
  m_DisplayedPageIndex = m_ActivePageIndex;
  // A change still waiting in the queue then reports the page that is active now, not the place
  // counted before the removal.
  if (m_ChangeQueued) m_PageChange.m_pNewPage = m_ActivePageIndex;
  if (Visual* holder = page->GetVisualParent()) RemoveChildAt(holder, page);
  // Must come before ShowAround, which looks its pages up among the logic children and could
  // otherwise put this one back in a holder.
  RemoveLogicChild(page, this);
  // The page now active shows, with its neighbours; its indicator is
  // checked when the active page was the one that left (whose indicator
  // went with it).
  ShowAround(m_ActivePageIndex);
  if (wasActive) CheckIndicator(m_ActivePageIndex, true);
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

void ListView::RemoveAllChildren() {
  const KeepAlive alive(*this);
  StopTurn();
  // A copy, since each removal changes the list itself; it also holds the pages until the loop is
  // done.
  const LogicChildList pages = ControlDataEx().logicChildren;
  for (const RefPointer<UIControl>& page : pages) RemoveChild(page.Get());
  for (const RefPointer<Panel>& holder : m_Holders) EmptyHolder(holder.Get());
  if (m_Indicators) m_Indicators->RemoveAllChildren();
  m_ActivePageIndex = -1;
  m_DisplayedPageIndex = -1;
}

void ListView::EmptyHolder(Panel* holder) {
  if (holder && holder->GetVisualChildrenCount() > 0) holder->ClearChildren();
}

void ListView::ShowPage(int index, Panel* holder) {
  if (!holder) return;
  // A negative index means no page: the holder is only emptied.
  UIControl* page = index >= 0 ? GetLogicChild(index) : nullptr;
  // Already there alone: nothing moves.
  if (page && page->GetVisualParent() == holder && holder->GetVisualChildrenCount() == 1) return;
  EmptyHolder(holder);
  if (!page) return;
  const RefPointer<UIControl> held(page);
  // A page has one visual parent, so it leaves its former holder before it enters this one. With
  // two pages, the page not on show serves as both neighbours and is moved to whichever side needs
  // it.
  if (Visual* parent = page->GetVisualParent()) RemoveChildAt(parent, page);
  InsertChildAt(holder, page, true);
  // Placed in its holder now: the holder's size is the view's.
  holder->ArrangeChild(page);
}

void ListView::ShowAround(int index) {
  const int count = GetPageCount();
  for (const RefPointer<Panel>& holder : m_Holders) EmptyHolder(holder.Get());
  if (count == 0 || index < 0) return;
  ShowPage(index, m_Holders[CurrentHolder].Get());
  // With five pages and index 0 the next page is 1 and the previous one 4. With two pages the
  // other one can sit on one side only, here the next; drags and turns bring it across when
  // needed.
  if (count > 1) ShowPage(Wrapped(index + 1), m_Holders[NextHolder].Get());
  if (count > 2) ShowPage(Wrapped(index - 1), m_Holders[PreviousHolder].Get());
}

// --- turning ---------------------------------------------------------------------------------------------------

float ListView::FlingDistance(float v) {
  // Sums the six powers of v from 0 to 5 in closed form: v = 2 gives (1 - 64) / (1 - 2) = 63. At v
  // = 1 the formula would divide zero by zero, while the sum is 6.
  if (v == 1.0f) return 6.0f;
  return (1.0f - std::pow(v, 6.0f)) / (1.0f - v);
}

float ListView::CurrentX() const {
  const Panel* current = m_Holders[CurrentHolder].Get();
  return current ? current->GetTranslateX() : 0.0f;
}

void ListView::PlaceHolders(float x) {
  // The holders lie left to right, one view width apart, and `x` is the middle one's place: a
  // width of 300 and x = -100 give -400, -100 and 200.
  const float w = GetRenderSize().width;
  const float places[3] = {x - w, x, x + w};
  for (int i = 0; i < 3; ++i)
    if (Panel* holder = m_Holders[i].Get()) holder->SetTranslateX(places[i]);
}

void ListView::BeginTurn() {
  // Drops the steps of an earlier turn, so callers queue theirs only after this. Dragging and
  // turning exclude each other, hence the flags are swapped together.
  m_StepElapsed = 0.0f;
  m_Steps.clear();
  Flags() &= ~uint64_t(FLAG_DRAGGING);
  Flags() |= FLAG_TURNING;
  InvalidateUpdate(this);
}

void ListView::QueueStep(int direction, float duration, float targetX) {
  Step step;
  step.duration = duration;
  step.direction = direction;
  // Only the first step starts where the holders stand, perhaps in the middle of a movement. Later
  // ones start at 0, where Rotate leaves the new current holder.
  step.startX = m_Steps.empty() ? CurrentX() : 0.0f;
  step.targetX = targetX;
  m_Steps.push_back(step);
}

void ListView::StopTurn() {
  // Read before the flags are cleared: holders at rest are not placed again, so their Translate
  // handlers do not run for nothing.
  const bool moving = HasFlag(FLAG_DRAGGING | FLAG_TURNING);
  m_Steps.clear();
  m_StepElapsed = 0.0f;
  Flags() &= ~uint64_t(FLAG_DRAGGING | FLAG_TURNING);
  m_DisplayedPageIndex = m_ActivePageIndex;
  if (moving) PlaceHolders(0.0f);
}

void ListView::SetActivePageIndex(int index) {
  if (index == m_ActivePageIndex) return;
  // Pages may still be missing during a load, so the index is kept without a range check. OnLoaded
  // takes it up, and the check is made there.
  if (IsLoading()) {
    m_PendingPageIndex = index;
    return;
  }
  const int count = GetPageCount();
  if (index < 0 || index >= count) return;
  if (m_ActivePageIndex == -1 && !IsTurning()) {
    // No page shows: nothing to slide from.
    const KeepAlive alive(*this);
    StopTurn();
    m_DisplayedPageIndex = index;
    ShowAround(index);
    ChangeActivePageLater(index);
    return;
  }
  // A turn already running goes on from the page it shows.
  if (!IsTurning()) m_DisplayedPageIndex = m_ActivePageIndex;
  const int from = m_DisplayedPageIndex;
  BeginTurn();
  // Takes the shorter way round the ring. With five pages, 0 to 4 is 4 apart, more than half = 2,
  // so it becomes one step with direction -1; 1 to 3 takes two steps with direction 1. A tie does
  // not cross the ends.
  const int apart = std::abs(from - index);
  const int half = count / 2;
  int direction = 0;
  int steps = 0;
  if (apart <= half) {
    direction = index > from ? 1 : -1;
    steps = apart;
  } else {
    direction = index < from ? 1 : -1;
    steps = count - apart;
  }
  const float w = GetRenderSize().width;
  const float target = -float(direction) * w;
  const float halfTime = m_ScrollPageTime * 0.5f;
  for (int i = 0; i < steps; ++i) {
    // A whole page takes half of m_ScrollPageTime, and the first step only its remaining share.
    // With a width of 400 and a page time of 0.6, going from -100 to -400 takes 300 / 400 * 0.3 =
    // 0.225, each later step 0.3.
    const float start = i == 0 ? CurrentX() : 0.0f;
    QueueStep(direction, i == 0 ? std::fabs(start - target) / w * halfTime : halfTime, target);
  }
}

void ListView::SetActivePageIndexImmediate(int index) {
  if (index == m_ActivePageIndex || index < 0 || index >= GetPageCount()) return;
  const KeepAlive alive(*this);
  m_PageChange.m_bHandled = false;
  m_PageChange.m_pControl = this;
  m_PageChange.m_pOldPage = m_ActivePageIndex;
  m_PageChange.m_pNewPage = index;
  // Set before StopTurn, which copies the active index into the displayed one.
  m_ActivePageIndex = index;
  // A turn would end on the page it was heading for instead.
  StopTurn();
  ShowAround(index);
  DeliverPageChange();
}

void ListView::TurnPageBack() {
  if (HasFlag(FLAG_DRAGGING | FLAG_TURNING)) return;
  const int count = GetPageCount();
  if (count == 0) return;
  // Goes to the next higher index, and from the last page to the first. With a single page the
  // target is the active page and nothing happens.
  const int target = Wrapped(m_ActivePageIndex + 1);
  // With two pages SetActivePageIndex would pick the direction from the indexes and slide 1 to 0
  // the other way. So the step is queued here, after the other page has been brought to the side
  // it must enter from.
  if (count != 2) return SetActivePageIndex(target);
  ShowPage(target, m_Holders[NextHolder].Get());
  m_DisplayedPageIndex = m_ActivePageIndex;
  BeginTurn();
  const float w = GetRenderSize().width;
  QueueStep(1, std::fabs(CurrentX() + w) / w * m_ScrollPageTime * 0.5f, -w);
}

void ListView::TurnPageForward() {
  if (HasFlag(FLAG_DRAGGING | FLAG_TURNING)) return;
  const int count = GetPageCount();
  if (count == 0) return;
  // The mirror of TurnPageBack: the next lower index, entering through the previous holder while
  // the holders move right.
  const int target = Wrapped(m_ActivePageIndex - 1);
  if (count != 2) return SetActivePageIndex(target);
  ShowPage(target, m_Holders[PreviousHolder].Get());
  m_DisplayedPageIndex = m_ActivePageIndex;
  BeginTurn();
  const float w = GetRenderSize().width;
  QueueStep(-1, std::fabs(CurrentX() - w) / w * m_ScrollPageTime * 0.5f, w);
}

void ListView::SnapToPage() {
  const float w = GetRenderSize().width;
  const float half = w * 0.5f;
  const float x = CurrentX();
  const float dx = m_LastMoveX;
  using Corvane::Math;
  int direction = 0;
  float target = 0.0f;
  if (dx > 0.0f) {
    // Turns when the page is past half the width, or when the last move would carry it there. With
    // a width of 400, x = 120 and dx = 2.5 add about 162 and pass 200, so it turns; dx = 1 adds 6
    // and it slides back. If the last move went back left, it returns even from beyond the half.
    if (x > half || (Math::Sign(dx) == Math::Sign(x) && x + FlingDistance(std::fabs(dx)) > half)) {
      direction = -1;
      target = w;
    }
  } else if (x < -half || (Math::Sign(dx) == Math::Sign(x) && x - FlingDistance(std::fabs(dx)) < -half)) {
    direction = 1;
    target = -w;
  }
  m_Steps.clear();
  // The steps are cleared first so that this one starts from the dragged position. Direction 0
  // slides back to 0: Rotate then does nothing, the displayed page stays the active one, and
  // EndTurn reports no change.
  QueueStep(direction, std::fabs(x - target) / w * m_ScrollPageTime, target);
  m_StepElapsed = 0.0f;
  m_DisplayedPageIndex = m_ActivePageIndex;
  Flags() &= ~uint64_t(FLAG_DRAGGING);
  Flags() |= FLAG_TURNING;
  InvalidateUpdate(this);
}

void ListView::Rotate(int direction) {
  RefPointer<Panel>* h = m_Holders;
  const float w = GetRenderSize().width;
  // The holder left behind goes round to the far side and takes the next page to come: with five
  // pages, 0, 1, 2 become 1, 2, 3.
  if (direction > 0) {
    const RefPointer<Panel> former = h[PreviousHolder];
    h[PreviousHolder] = h[CurrentHolder];
    h[CurrentHolder] = h[NextHolder];
    h[NextHolder] = former;
    // After a step to -w the other two holders already stand at -w and 0, their new places, so
    // only the reused one has to move.
    if (former) former->SetTranslateX(w);
    m_DisplayedPageIndex = Wrapped(m_DisplayedPageIndex + 1);
    ShowPage(Wrapped(m_DisplayedPageIndex + 1), h[NextHolder].Get());
  } else if (direction < 0) {
    const RefPointer<Panel> former = h[NextHolder];
    h[NextHolder] = h[CurrentHolder];
    h[CurrentHolder] = h[PreviousHolder];
    h[PreviousHolder] = former;
    if (former) former->SetTranslateX(-w);
    m_DisplayedPageIndex = Wrapped(m_DisplayedPageIndex - 1);
    ShowPage(Wrapped(m_DisplayedPageIndex - 1), h[PreviousHolder].Get());
  }
}

void ListView::EndTurn() {
  Flags() &= ~uint64_t(FLAG_TURNING);
  if (m_DisplayedPageIndex != m_ActivePageIndex) ChangeActivePageLater(m_DisplayedPageIndex);
}

void ListView::ChangeActivePageLater(int index) {
  // Two changes before the next frame report one, from where the first
  // began.
  if (!m_ChangeQueued) m_PageChange.m_pOldPage = m_ActivePageIndex;
  m_PageChange.m_bHandled = false;
  m_PageChange.m_pControl = this;
  m_PageChange.m_pNewPage = index;
  // The index changes at once; only the event and the check marks wait for HandlePostedEvent.
  m_ActivePageIndex = index;
  if (m_ChangeQueued) return;
  m_ChangeQueued = true;
  QueueDeferredCallback(UISystem::Instance(), this);
}

void ListView::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  if (!IsTurning()) return;
  if (!m_Steps.empty()) {
    // Copied, because the entry is popped below and handlers may empty the whole queue while its
    // values are still needed.
    const Step step = m_Steps.front();
    m_StepElapsed += dt;
    // A step whose length is no positive number (a view without width, a
    // page time of 0 or less) ends at once instead of never.
    const bool timed = step.duration > 0.0f && IsFinite(step.duration);
    // With a duration of 0.3, an elapsed time of 0.075 gives f = 0.25, and a step from 0 to -400
    // then stands at -100. One step at most ends per update; time left over is not passed on to
    // the next.
    const float f = timed ? m_StepElapsed / step.duration : 1.0f;
    const bool finished = f >= 1.0f || !IsFinite(f);
    if (finished) {
      m_StepElapsed = 0.0f;
      m_Steps.pop_front();
    }
    // The holders' Translate handlers may free the view, or add or take out
    // a page, which stops the turn and empties the steps.
    PlaceHolders(finished ? step.targetX : (1.0f - f) * step.startX + f * step.targetX);
    if (IsReleasedDuringWalk()) return;
    // Asked again, since a handler may have stopped the turn and put the holders back to rest;
    // rotating them then would show a page nobody turned to.
    if (finished && IsTurning()) Rotate(step.direction);
  }
  if (m_Steps.empty()) EndTurn();
  if (IsTurning()) InvalidateUpdate(this);
}

// --- the page change -----------------------------------------------------------------------------------------------

void ListView::HandlePostedEvent() {
  // Cleared first, so a change made by a handler below is queued as a new one instead of being
  // taken for this one.
  m_ChangeQueued = false;
  if (GetRefCount() <= kHeldOnlyByTheQueue) return;
  const KeepAlive alive(*this);
  // If the turn already left the page there, ShowPage's early exit moves nothing.
  ShowPage(m_ActivePageIndex, m_Holders[CurrentHolder].Get());
  DeliverPageChange();
}

void ListView::DeliverPageChange() {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Copied: a handler may start another change, which refills the record.
  const UIListViewPageChangeEventArgs change = m_PageChange;
  RaiseEvent(PageChangeEvent, &m_PageChange);
  if (change.m_pOldPage != -1) CheckIndicator(change.m_pOldPage, false);
  if (change.m_pNewPage != -1) CheckIndicator(change.m_pNewPage, true);
}

void ListView::OnLoaded(UIVisualEventArgs& args) {
  const KeepAlive alive(*this);
  // Translated only now, when the children have been loaded and the written place can be matched
  // to a page.
  m_PendingPageIndex = m_WrittenPages.TakeIndex(*this, m_PendingPageIndex);
  TurnToPendingPage();
  UIControl::OnLoaded(args);
}

UIControl* ListView::LoadChildControlXML(const TiXmlElement* element, int index) {
  // Each child the base class loads passes through m_WrittenPages, which OnLoaded later asks for
  // the pending page's index.
  return m_WrittenPages.Note(*this, UIControl::LoadChildControlXML(element, index));
}

void ListView::CloneChildrenTo(Visual* to) {
  auto* clone = dynamic_cast<ListView*>(to);
  if (!clone) return UIControl::CloneChildrenTo(to);
  const KeepAlive keepTo(*clone);
  // The copied index is a place among this view's pages, as a load's is
  // in its file: the pages going in do not move it.
  const int copied = clone->m_PendingPageIndex;
  clone->m_WrittenPages.NoteClones(*this, *clone);
  // Pages added to the clone may pass through FollowPages, which shifts a pending index outside a
  // load; this puts it back.
  clone->m_PendingPageIndex = copied;
}

void ListView::FinishClone() {
  const KeepAlive alive(*this);
  UIControl::FinishClone();
  m_PendingPageIndex = m_WrittenPages.TakeIndex(*this, m_PendingPageIndex);
  TurnToPendingPage();
}

void ListView::TurnToPendingPage() {
  // The immediate setter is used because it does not put the index off during a load. It ignores
  // an index outside the pages.
  if (m_PendingPageIndex != m_ActivePageIndex) SetActivePageIndexImmediate(m_PendingPageIndex);
}

// --- input -----------------------------------------------------------------------------------------------------

void ListView::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDown(args);
  // Tested after the base class has handled the press, since its handlers may change the pick or
  // the pages. A running turn cannot be caught by a press, and one page alone cannot be dragged.
  if (!GetPick() || GetPageCount() < 2 || IsTurning() || args.m_MouseKey != Mouse::LeftButton) return;
  const Vector2 at = args.GetPosition(this);
  if (!IsFinite(at.x) || !IsFinite(at.y)) return;
  m_LastPointer = at;
  m_Steps.clear();
  Flags() |= FLAG_DRAGGING;
  Flags() &= ~uint64_t(FLAG_TURNING);
  // A press let go without a move then carries no speed over from an earlier drag.
  m_LastMoveX = 0.0f;
  args.m_bHandled = true;
}

void ListView::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseMove(args);
  if (!IsDragging()) return;
  args.m_bHandled = true;
  const Vector2 at = args.GetPosition(this);
  if (!IsFinite(at.x) || !IsFinite(at.y)) return;
  const float dx = at.x - m_LastPointer.x;
  m_LastPointer = at;
  m_LastMoveX = dx;
  const float x = CurrentX();
  // As the drag crosses 0, the neighbour on the side being uncovered is put in place: from x = 5,
  // a move of -8 reaches -3 and needs the next page. This matters with two pages, where the other
  // one has to change sides.
  if (x >= 0.0f && x + dx < 0.0f) ShowPage(Wrapped(m_ActivePageIndex + 1), m_Holders[NextHolder].Get());
  else if (x <= 0.0f && x + dx > 0.0f) ShowPage(Wrapped(m_ActivePageIndex - 1), m_Holders[PreviousHolder].Get());
  PlaceHolders(x + dx);
  // Leaving the view sideways ends the drag like letting go of the button; leaving it above or
  // below does not.
  if (at.x < 0.0f || at.x > GetRenderSize().width) SnapToPage();
}

void ListView::OnMouseUp(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseUp(args);
  // Another button let go during the drag ends nothing.
  if (args.m_MouseKey != Mouse::LeftButton || !IsDragging()) return;
  args.m_bHandled = true;
  SnapToPage();
}

// --- layout ----------------------------------------------------------------------------------------------------

void ListView::ArrangeChild(UIControl*) { ArrangeChildren(); }

void ListView::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size& own = GetRenderSize();
  const Rect room(0.0f, 0.0f, own.width, own.height);
  // Held: parts told of their new size run their handlers.
  const RefPointer<ScrolledContainer> scroller = m_Scroller;
  const RefPointer<StackPanel> row = m_Indicators;
  if (scroller) PlaceIn(*scroller, room);
  if (row) PlaceIn(*row, room);
  // Holders in motion keep their place, so a new layout does not make them jump. At rest they are
  // placed again, because the side holders' distance follows the view's width.
  if (!HasFlag(FLAG_DRAGGING | FLAG_TURNING)) PlaceHolders(0.0f);
  // Mid-turn the holders show the page the turn has reached.
  ShowAround(IsTurning() ? m_DisplayedPageIndex : m_ActivePageIndex);
}

bool ListView::Keeps(const Visual* visual) const {
  if (!visual) return false;
  for (const RefPointer<Panel>& holder : m_Holders)
    if (IsOrKeeps(holder.Get(), visual)) return true;
  return IsOrKeeps(m_Scroller.Get(), visual) || IsOrKeeps(m_Indicators.Get(), visual);
}

}  // namespace Glimmet
