#include "GlimmetTouchScrollPanel.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>

#include "GlimmetButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TouchScrollPanel);

UIDeclaration TouchScrollPanel::ms_Declaration{"TouchScrollPanel"};
decltype(TouchScrollPanelProperty::CanVScroll) TouchScrollPanelProperty::CanVScroll{
    TouchScrollPanel::ms_Declaration, "CanVScroll"};
decltype(TouchScrollPanelProperty::CanHScroll) TouchScrollPanelProperty::CanHScroll{
    TouchScrollPanel::ms_Declaration, "CanHScroll"};
decltype(TouchScrollPanelProperty::Border) TouchScrollPanelProperty::Border{TouchScrollPanel::ms_Declaration, "Border"};

namespace {

float Clamp(float v, float low, float high) { return std::max(low, std::min(v, high)); }

// One axis of a drag with the pointer at `at`. An axis not dragging yet
// starts once the pointer is past the threshold, and that move scrolls
// nothing: the next one takes the way from the press. A dragging axis moves
// the content with the pointer within [low, high]. True when it moved.
bool DragAxis(bool& dragging, float at, float& last, float& offset, float& velocity, float low, float high) {
  if (!dragging) {
    dragging = std::fabs(at - last) > TouchScrollPanel::kDragThreshold;
    return false;
  }
  const float d = at - last;
  offset = Clamp(offset - d, low, high);
  velocity = d;
  last = at;
  return true;
}

// The share of the last move's speed a release keeps after the finger
// rested `still` seconds since that move, which came `pace` seconds after
// the move before it: all of it while the finger keeps its pace, none once
// it rested that much longer than kStillStopSeconds. A lift is seen only
// when the update after it comes, so it may have come at any time in the
// update before (`lastStep` long): that update's time goes to the finger,
// or a slow frame would eat a fling whose lift came just past it.
float SpeedKept(float still, float lastStep, float pace) {
  const float rest = still - lastStep - pace;
  return Clamp(1.0f - rest / TouchScrollPanel::kStillStopSeconds, 0.0f, 1.0f);
}

// One axis of a glide heading for `next`: held at or past its overscroll
// reach [low, high] for longer than the limit, it stops.
void StopPastReach(float next, float low, float high, float dt, float& timePast, float& velocity) {
  if (!(next <= low || next >= high)) return;
  timePast += dt;
  if (timePast > TouchScrollPanel::kOverscrollStopSeconds) velocity = 0.0f;
}

// One axis of the range: the content from `start` (at most 0) to `end` in a
// view `view` long. Content shorter than the view does not scroll (`fits`);
// otherwise the bar spans the range and its page shows the view's share.
// Returns the range's maximum.
float ArrangeAxis(ScrollBar* bar, float start, float end, float view, bool fits, float fitMaximum) {
  const float content = end - start;
  if (fits) {
    if (bar) bar->SetVisibility(Visibility::Hidden);
    return fitMaximum;
  }
  const float maximum = end - view;
  if (bar) {
    bar->SetVisibility(Visibility::Visible);
    bar->SetMaxMinimum(maximum, start);
    // An empty, unsized view has no page to show, not 0 / 0.
    bar->SetLargeChange(content > 0.0f ? view / content * std::min(maximum, view) : 0.0f);
  }
  return maximum;
}

}  // namespace

// --- life -------------------------------------------------------------------------------------------------

TouchScrollPanel::TouchScrollPanel() {
  Flags() |= FLAG_CAN_V_SCROLL;
  Flags() &= ~uint64_t(FLAG_CAN_H_SCROLL);
  m_Frame.Assemble(ScrollFrame::Bars::ShowOnly);
  if (ScrolledContainer* container = Container())
    container->SubscribeEvent(LayoutEvent, {UIEventHandler(this, &TouchScrollPanel::OnContentLayout)});
}

TouchScrollPanel::~TouchScrollPanel() {
  RemoveAllChildren();
  // A script may keep the container after the panel is gone: it must call
  // nothing of the panel any more.
  if (ScrolledContainer* container = Container())
    container->UnsubscribeEvent({UIEventHandler(this, &TouchScrollPanel::OnContentLayout)}, LayoutEvent);
  m_Frame.Dismantle();
}

// --- properties --------------------------------------------------------------------------------------------

void TouchScrollPanel::StoreFlag(uint64_t flag, bool on, UIProperty& row) {
  if (on == HasFlag(flag)) return;
  const KeepAlive alive(*this);
  SetFlag(flag, on);
  NotifyPropertyObservers(row);
}

void TouchScrollPanel::SetCanVScroll(bool can) { StoreFlag(FLAG_CAN_V_SCROLL, can, TouchScrollPanelProperty::CanVScroll); }

void TouchScrollPanel::SetCanHScroll(bool can) { StoreFlag(FLAG_CAN_H_SCROLL, can, TouchScrollPanelProperty::CanHScroll); }

void TouchScrollPanel::SetBorder(const Rect& border) {
  if (border == m_Border || !IsFiniteRect(border)) return;
  const KeepAlive alive(*this);
  m_Border = border;
  NotifyPropertyObservers(TouchScrollPanelProperty::Border);
}

bool TouchScrollPanel::GetClip() const { return m_Frame.GetClip(); }

PickReach TouchScrollPanel::ComputePickReach() { return RectanglePickReach(Corvane::Vector2(0.0f, 0.0f), false); }

void TouchScrollPanel::SetClip(bool clip) { m_Frame.SetClip(clip); }

void TouchScrollPanel::SetPick(bool pick) {
  // The container's Pick handlers may free the panel: it then stops.
  const KeepAlive alive(*this);
  // A part's handler that fails leaves the setter's own step done; its
  // failure goes on at the end.
  const Script::FailureHold failures;
  if (pick != GetPick()) m_Frame.PassOnPick(pick);
  if (IsReleasedDuringWalk()) return;
  UIControl::SetPick(pick);
}

// --- children ----------------------------------------------------------------------------------------------

void TouchScrollPanel::InsertChild(Visual* child, bool front) {
  if (!m_Frame.InsertChild(child, front)) UIControl::InsertChild(child, front);
}

const Visual* TouchScrollPanel::ChildHome(const Visual* child) const {
  if (const Visual* container = m_Frame.GetContainer()) return container;
  return UIControl::ChildHome(child);
}

void TouchScrollPanel::DetachChild(Visual* child) {
  if (!m_Frame.DetachChild(child)) UIControl::DetachChild(child);
}

// --- layout --------------------------------------------------------------------------------------------------

void TouchScrollPanel::ArrangeChild(UIControl*) { ArrangeChildren(); }

void TouchScrollPanel::ArrangeChildren() {
  const KeepAlive alive(*this);
  const Size& own = GetRenderSize();
  const Rect whole(0.0f, 0.0f, own.width, own.height);
  // Held: parts told of their new size run their handlers.
  const RefPointer<ScrollBar> vbar = VBar();
  const RefPointer<ScrollBar> hbar = HBar();
  const RefPointer<ScrolledContainer> container = Container();
  if (vbar) PlaceIn(*vbar, whole);
  if (hbar) PlaceIn(*hbar, whole);
  if (container) {
    const Rect& b = m_Border;
    PlaceIn(*container, Rect(b.left, b.top, own.width - b.right, own.height - b.bottom));
  }
}

void TouchScrollPanel::OnContentLayout(UIEventArgs* args) {
  args->m_bHandled = true;
  if (!Container()) return;
  ShowContentRange(GetChildrenBoundingRect(Container()));
}

void TouchScrollPanel::ShowContentRange(const Rect& bounds) {
  if (!Container()) return;
  const KeepAlive alive(*this);
  const RefPointer<ScrollBar> vbar = VBar();
  const RefPointer<ScrollBar> hbar = HBar();
  const Size& view = Container()->GetRenderSize();
  const float minX = std::min(bounds.left, 0.0f);
  const float minY = std::min(bounds.top, 0.0f);
  const float width = bounds.right - minX;
  const float height = bounds.bottom - minY;
  // Equality overflows on both axes; content that fits rests at 0
  // across and at its start down.
  const float maxX = ArrangeAxis(hbar.Get(), minX, bounds.right, view.width, width < view.width, 0.0f);
  const float maxY = ArrangeAxis(vbar.Get(), minY, bounds.bottom, view.height, view.height > height, minY);
  m_Range = Rect(minX, minY, maxX, maxY);
}

// --- positions ------------------------------------------------------------------------------------------------

float TouchScrollPanel::GetVScrollPos() const { return Container() ? Container()->GetContentOffsetPT().y : 0.0f; }

float TouchScrollPanel::GetHScrollPos() const { return Container() ? Container()->GetContentOffsetPT().x : 0.0f; }

void TouchScrollPanel::SetVScrollPos(float position) {
  if (!GetCanVScroll() || !Container() || !IsFiniteValue(position)) return;
  const KeepAlive alive(*this);
  Container()->arrange();
  const float y = Clamp(position, m_Range.top, m_Range.bottom);
  if (VBar()) VBar()->SetValue(y);
  const Vector2& offset = Container()->GetContentOffsetPT();
  Container()->SetContentOffsetPT(Vector2(offset.x, y));
}

void TouchScrollPanel::SetHScrollPos(float position) {
  if (!GetCanHScroll() || !Container() || !IsFiniteValue(position)) return;
  const KeepAlive alive(*this);
  Container()->arrange();
  const float x = Clamp(position, m_Range.left, m_Range.right);
  if (HBar()) HBar()->SetValue(x);
  const Vector2& offset = Container()->GetContentOffsetPT();
  Container()->SetContentOffsetPT(Vector2(x, offset.y));
}

void TouchScrollPanel::ScrollToEdge(bool end) {
  if (!Container()) return;
  const KeepAlive alive(*this);
  Vector2 offset = Container()->GetContentOffsetPT();
  if (GetCanHScroll()) {
    offset.x = end ? m_Range.right : m_Range.left;
    if (HBar()) HBar()->SetValue(offset.x);
  }
  if (GetCanVScroll()) {
    offset.y = end ? m_Range.bottom : m_Range.top;
    if (VBar()) VBar()->SetValue(offset.y);
  }
  Container()->SetContentOffsetPT(offset);
}

void TouchScrollPanel::VScrollBegin() { ScrollToEdge(false); }

void TouchScrollPanel::VScrollEnd() { ScrollToEdge(true); }

void TouchScrollPanel::ReChangeScrollBarPos() {
  const KeepAlive alive(*this);
  ForceLayout();
  if (!Container()) return;
  const Vector2& offset = Container()->GetContentOffsetPT();
  bool outside = false;
  if (GetCanHScroll() && (offset.x < m_Range.left || offset.x > m_Range.right)) m_GlideH = outside = true;
  if (GetCanVScroll() && (offset.y < m_Range.top || offset.y > m_Range.bottom)) m_GlideV = outside = true;
  if (outside) InvalidateUpdate(this);
}

void TouchScrollPanel::ShowOffset(const Vector2& offset) {
  if (!Container()) return;
  const KeepAlive alive(*this);
  Container()->SetContentOffsetPT(offset);
  if (HBar()) HBar()->SetValue(offset.x);
  if (VBar()) VBar()->SetValue(offset.y);
}

// --- the finger ---------------------------------------------------------------------------------------------

void TouchScrollPanel::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDown(args);
  if (args.m_MouseKey != Mouse::LeftButton || !(GetCanHScroll() || GetCanVScroll())) return;
  args.m_bHandled = true;
  const Vector2 at = args.GetPosition(this);
  if (IsFiniteValue(at.x) && IsFiniteValue(at.y)) m_LastPoint = at;
  m_GlideH = m_GlideV = m_DragH = m_DragV = m_Springing = false;
  m_Velocity = Vector2(0.0f, 0.0f);
  m_OverscrollTimeX = m_OverscrollTimeY = m_StillTime = m_LastStillStep = m_MovePace = 0.0f;
  m_MovedSinceUpdate = false;
  const Size& own = GetRenderSize();
  const float reachX = kOverscrollFraction * own.width, reachY = kOverscrollFraction * own.height;
  m_Low = Vector2(m_Range.left - reachX, m_Range.top - reachY);
  m_High = Vector2(m_Range.right + reachX, m_Range.bottom + reachY);
}

void TouchScrollPanel::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseMove(args);
  // Only a left press on the panel drags it: not one held elsewhere while
  // the pointer passes over, nor another button held on it.
  if (!Desktop::HoldsLeftPress(this) || !(GetCanHScroll() || GetCanVScroll()) || !Container()) return;
  args.m_bHandled = true;
  const Vector2 p = args.GetPosition(this);
  if (!IsFiniteValue(p.x) || !IsFiniteValue(p.y)) return;
  Vector2 offset = Container()->GetContentOffsetPT();
  bool moved = false;
  if (GetCanHScroll()) moved |= DragAxis(m_DragH, p.x, m_LastPoint.x, offset.x, m_Velocity.x, m_Low.x, m_High.x);
  if (GetCanVScroll()) moved |= DragAxis(m_DragV, p.y, m_LastPoint.y, offset.y, m_Velocity.y, m_Low.y, m_High.y);
  if (!moved) return;
  // The updates count how long the finger then rests.
  m_MovePace = m_StillTime;
  m_StillTime = m_LastStillStep = 0.0f;
  m_MovedSinceUpdate = true;
  InvalidateUpdate(this);
  Container()->SetContentOffsetPT(offset);
  if (m_DragH && HBar()) HBar()->SetValue(offset.x);
  if (m_DragV && VBar()) VBar()->SetValue(offset.y);
}

void TouchScrollPanel::OnMouseUp(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseUp(args);
  if (args.m_MouseKey != Mouse::LeftButton || !(GetCanHScroll() || GetCanVScroll())) return;
  args.m_bHandled = true;
  const float kept = SpeedKept(m_StillTime, m_LastStillStep, m_MovePace);
  m_Velocity = Vector2(m_Velocity.x * kept, m_Velocity.y * kept);
  m_DragH = m_DragV = false;
  m_GlideH = GetCanHScroll();
  m_GlideV = GetCanVScroll();
  InvalidateUpdate(this);
}

void TouchScrollPanel::OnMouseWheel(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseWheel(args);
  // A panel that scrolls nowhere lets the notch pass, as it does a press.
  if (!(GetCanHScroll() || GetCanVScroll())) return;
  args.m_bHandled = true;
  const bool vertical = GetCanVScroll() && VBar() && VBar()->IsVisible();
  const RefPointer<ScrollBar> bar = vertical ? VBar() : HBar();
  if (!Container() || !bar || (!vertical && !(GetCanHScroll() && bar->IsVisible()))) return;
  const float step = bar->GetSmallChange() * args.m_WheelChange;
  if (!IsFiniteValue(step)) return;
  Vector2 offset = Container()->GetContentOffsetPT();
  // The wheel has the last word on its axis: a glide along it ends, a
  // spring-back holds it where the notch left it (while a drag goes on,
  // the two are the drag's limits instead).
  if (vertical) {
    offset.y = Clamp(Clamp(offset.y, m_Range.top, m_Range.bottom) - step, m_Range.top, m_Range.bottom);
    m_GlideV = false;
    m_Velocity.y = 0.0f;
    if (m_Springing) m_Low.y = m_High.y = offset.y;
  } else {
    offset.x = Clamp(Clamp(offset.x, m_Range.left, m_Range.right) - step, m_Range.left, m_Range.right);
    m_GlideH = false;
    m_Velocity.x = 0.0f;
    if (m_Springing) m_Low.x = m_High.x = offset.x;
  }
  ShowOffset(offset);
}

// --- glide and spring ------------------------------------------------------------------------------------------

bool TouchScrollPanel::IsDragging() const {
  const UISystem* ui = UISystem::Instance();
  return (m_DragH || m_DragV) && ui && ui->GetLeftButtonDown();
}

void TouchScrollPanel::Update(float dt) {
  const KeepAlive alive(*this);
  // The first update after a move spans time from before it: the rest is
  // counted from the next one on, so that a slow frame never eats a fling.
  if (m_MovedSinceUpdate) {
    m_StillTime = m_LastStillStep = 0.0f;
  } else if (IsDragging() && dt > 0.0f) {
    m_StillTime += dt;
    m_LastStillStep = dt;
  }
  m_MovedSinceUpdate = false;
  if (Container() && (m_GlideH || m_GlideV)) {
    const Vector2& offset = Container()->GetContentOffsetPT();
    Vector2 next(offset.x - m_Velocity.x, offset.y - m_Velocity.y);
    const Size& own = GetRenderSize();
    const float reachX = kOverscrollFraction * own.width, reachY = kOverscrollFraction * own.height;
    const Vector2 low(m_Range.left - reachX, m_Range.top - reachY);
    const Vector2 high(m_Range.right + reachX, m_Range.bottom + reachY);
    StopPastReach(next.x, low.x, high.x, dt, m_OverscrollTimeX, m_Velocity.x);
    StopPastReach(next.y, low.y, high.y, dt, m_OverscrollTimeY, m_Velocity.y);
    next = Vector2(Clamp(next.x, low.x, high.x), Clamp(next.y, low.y, high.y));
    if (std::fabs(m_Velocity.x) < 1.0f && std::fabs(m_Velocity.y) < 1.0f) {
      m_GlideH = m_GlideV = false;
      m_Springing = true;
      m_Low = next;
      m_High = Vector2(Clamp(next.x, m_Range.left, m_Range.right), Clamp(next.y, m_Range.top, m_Range.bottom));
      m_SpringTime = 0.0f;
    }
    m_Velocity = Vector2(m_Velocity.x * kInertiaDecay, m_Velocity.y * kInertiaDecay);
    ShowOffset(next);
  } else if (Container() && m_Springing) {
    m_SpringTime += dt;
    Vector2 at = m_High;
    if (m_SpringTime >= kSpringSeconds) {
      m_Springing = false;
    } else {
      const float s = m_SpringTime / kSpringSeconds;
      at = Vector2(m_Low.x * (1.0f - s) + m_High.x * s, m_Low.y * (1.0f - s) + m_High.y * s);
    }
    ShowOffset(at);
  }
  UIControl::Update(dt);
  if (m_GlideH || m_GlideV || m_Springing || IsDragging()) InvalidateUpdate(this);
}

// --- inner parts in layout files ---------------------------------------------------------------------------

void TouchScrollPanel::LoadInnerControlsXML(const TiXmlElement* element) {
  m_Frame.LoadInnerControls(element, "TouchScrollPanel");
}

void TouchScrollPanel::SaveInnerControlsXML(TiXmlElement* element) { m_Frame.SaveInnerControls(element); }

void TouchScrollPanel::CopyInnerControls(TouchScrollPanel* other) {
  if (other) m_Frame.CopyInnerControls(other->m_Frame);
}

void TouchScrollPanel::CopyExtrasTo(Visual* clone) {
  if (auto* other = dynamic_cast<TouchScrollPanel*>(clone)) CopyInnerControls(other);
}

bool TouchScrollPanel::Keeps(const Visual* visual) const {
  return m_Frame.Keeps(visual);
}

}  // namespace Glimmet
