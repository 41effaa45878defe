/*
 * Carries a container's drag and a panel's delayed layout. A left press stores a drag origin, and
 * each later move that qualifies shifts the translate by the cursor's distance from it. Panel's
 * setters only mark the children as changed and ask for an update, so no child is placed inside a
 * setter. Event and observer calls may run handlers that drop the control, hence the KeepAlive
 * guards around them.
 */
#include "GlimmetPanel.h"

#include "CorvaneHotPath.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::RefPointer;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Container);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Panel);

UIDeclaration Container::ms_Declaration{"Container"};
decltype(ContainerProperty::CanMove) ContainerProperty::CanMove{Container::ms_Declaration, "CanMove"};

UIControl* MakeInnerControl(const char* type) {
  UIControlManager* manager = UIControlManager::Instance();
  return manager ? manager->CreateControl(type) : nullptr;
}

// The request is marked answered before the place and size are set, so one raised by a handler of
// the size change is not wiped out with it.
void PlaceIn(UIControl& part, const Corvane::Rect& room) {
  Vector2 at;
  Corvane::Size size;
  part.CalculateChildLayout(room, at, size);
  part.MarkLaidOut();
  part.SetLayoutPoint(at);
  part.SetRenderSize(size);
}

Container::Container() { Flags() &= ~uint64_t(FLAG_FOCUSABLE | FLAG_CAN_MOVE); }

Container::~Container() = default;

void Container::SetCanMove(bool canMove) {
  if (canMove == GetCanMove()) return;
  const KeepAlive alive(*this);
  SetFlag(FLAG_CAN_MOVE, canMove);
  NotifyPropertyObservers(ContainerProperty::CanMove);
}

void Container::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDown(args);
  if (args.m_MouseKey != Mouse::LeftButton) return;
  // A frame that collapsed (a scale of 0) maps the cursor nowhere: the old
  // origin stays rather than a point that is no number.
  const Vector2 at = args.GetPosition(this);
  if (IsFiniteValue(at.x) && IsFiniteValue(at.y)) m_DragOrigin = at;
}

CORVANE_HOT_PATH
void Container::OnMouseMove(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  if (GetCanMove() && args.m_pOriginalControl == this && Desktop::HoldsLeftPress(this)) {
    args.m_bHandled = true;
    const Vector2 at = args.GetPosition(this);
    // With no scale or rotation, an origin of (10, 5) and a cursor now at (13, 5) add 3 to
    // translate.x; the same cursor then reads (10, 5) again, so the origin needs no update.
    const Vector2 moved(at.x - m_DragOrigin.x, at.y - m_DragOrigin.y);
    if (IsFiniteValue(moved.x) && IsFiniteValue(moved.y)) {
      const Vector2& translate = GetTranslate();
      SetTranslateVector(Vector2(translate.x + moved.x, translate.y + moved.y));
    }
  }
  UIControl::OnMouseMove(args);
}

Panel::Panel() = default;

Panel::~Panel() = default;

void Panel::BuildBackgroundLayer() { DrawBackground(); }

void Panel::RequestArrange() {
  Flags() |= FLAG_CHILDREN_CHANGED;
  InvalidateUpdate(this);
}

// The flag changes before the observers are told, so they read the new value; an unchanged flag
// costs no arrange.
void Panel::StoreArrangedFlag(uint64_t flag, bool on, UIProperty& row) {
  if (on == HasFlag(flag)) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(flag, on);
  NotifyPropertyObservers(row);
  RequestArrange();
}

CORVANE_HOT_PATH
void Panel::TellResized(const std::vector<Resized>& resized) {
  // One child's failing handler leaves the others resized.
  Script::FailureHold failures;
  // Checked per entry, just before its turn, because an earlier child's handler may have removed
  // this one; the counted pointer keeps it valid for the check.
  for (const Resized& r : resized)
    if (IsStillChild(r.child.Get())) failures.Run([&r] { r.child->SetRenderSize(r.size); });
}

}  // namespace Glimmet
