/*
 * Places a tooltip beside its target control and has its content filled just before that. Show
 * resets the state, timer and opacity, then runs OnFillData, layout and UpdatePosition in that
 * order, because filling can change the size that positioning reads. SimpleTooltip hides itself
 * instead of filling when the target has no tooltip text.
 */
#include "GlimmetTooltip.h"

#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_CLASS_TYPE(Tooltip, "Tooltip", UIControl::GetStaticClassType());
CORVANE_IMPLEMENT_CLASS_TYPE(SimpleTooltip, "SimpleTooltip", Tooltip::GetStaticClassType());

UIDeclaration Tooltip::ms_Declaration{"Tooltip"};
UIEventHandle Tooltip::FillDataEvent{ms_Declaration, "Tooltip::FillDataEvent"};

Tooltip::Tooltip() {
  SetVisibility(Visibility::Hidden);
  SetFlag(FLAG_ALWAYS_ON_TOP, true);
  SetFlag(FLAG_PICK, false);
}

void Tooltip::Show(bool show) {
  if (!show) {
    SetVisibility(Visibility::Hidden);
    m_State = Hidden;
    return;
  }
  // Without a target the call changes nothing: state and visibility stay as they were.
  if (!m_Target) return;
  // Handlers run by OnFillData may drop the last reference while layout and positioning are still
  // to come.
  KeepAlive hold(*this);
  m_State = Waiting;
  m_Timer = 0.0f;
  SetOpacity(0.0f);
  SetVisibility(Visibility::Visible);
  UIControlEventArgs args(this);
  OnFillData(args);
  ForceLayout();
  UpdatePosition();
}

void Tooltip::UpdatePosition() {
  const RefPointer<UIControl> target = m_Target;
  if (!target) return;
  target->UpdateAbsTransform();
  const Vector2 origin = target->GetAbsTransform().TransformPoint(Vector2(0.0f, 0.0f));
  const Size& targetSize = target->GetRenderSize();
  const float right = origin.x + targetSize.width, bottom = origin.y + targetSize.height;
  const Size& size = GetRenderSize();
  Vector2 at = origin;
  switch (m_DockType) {
    case DockType::Left: at = Vector2(origin.x - size.width - kDockGap, origin.y); break;
    case DockType::Right: at = Vector2(right + kDockGap, origin.y); break;
    case DockType::Top: at = Vector2(origin.x, origin.y - size.height - kDockGap); break;
    case DockType::Bottom: at = Vector2(origin.x, bottom + kDockGap); break;
    default: break;
  }
  UISystem* ui = UISystem::Instance();
  const Desktop* desktop = ui ? ui->GetActiveDesktop() : nullptr;
  const Size screen = desktop ? desktop->GetRenderSize() : Size();
  // On a screen 800 wide, with a target from x 700 to 780 and a tooltip 100 wide docked Right,
  // at.x starts at 780 plus the gap, overruns 800 and becomes 600 minus the gap; y stays if it
  // fits.
  if (!Rect(0.0f, 0.0f, screen.width, screen.height).ContainsRect(Rect(at, size))) {
    // Each axis is moved to the other side once, whatever the dock side.
    if (at.x < 0.0f) at.x = right + kDockGap;
    else if (at.x + size.width > screen.width) at.x = origin.x - size.width - kDockGap;
    if (at.y < 0.0f) at.y = bottom + kDockGap;
    else if (at.y + size.height > screen.height) at.y = origin.y - size.height - kDockGap;
  }
  SetTranslateVector(at);
}

void Tooltip::OnFillData(UIControlEventArgs& args) { RaiseEvent(FillDataEvent, &args); }

void SimpleTooltip::OnFillData(UIControlEventArgs& args) {
  UIControl* target = GetTargetControl();
  if (!target || target->GetToolTipText().empty()) {
    SetVisibility(Visibility::Hidden);
    return;
  }
  // Reached only with a text to show, so FillDataEvent is not raised for a target without one.
  Tooltip::OnFillData(args);
}

}  // namespace Glimmet
