/*
 * Turns mouse events into flags and lets Update act on them: a press records the resting scale and
 * sets the growing flag, a release or a drag away sets the shrinking one, and a click is only
 * remembered. Update moves one phase a step along, growing before shrinking, and asks for another
 * update while either flag stands. The end of the shrink queues the remembered click, which
 * HandlePostedEvent then delivers through OnClick.
 */
#include "GlimmetScaleButton.h"

#include <cmath>

#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ScaleButton);

// Defined before the two rows, which take it as an argument: statics of one file are set up in the
// order written.
UIDeclaration ScaleButton::ms_Declaration{"ScaleButton"};
decltype(ScaleButtonProperty::MaxScale) ScaleButtonProperty::MaxScale{ScaleButton::ms_Declaration, "MaxScale"};
decltype(ScaleButtonProperty::ScaleTime) ScaleButtonProperty::ScaleTime{ScaleButton::ms_Declaration, "ScaleTime"};

ScaleButton::ScaleButton() { Flags() &= ~kOwnFlags; }

ScaleButton::~ScaleButton() = default;

void ScaleButton::SetMaxScale(const Vector2& scale) {
  if (scale.x == m_MaxScale.x && scale.y == m_MaxScale.y) return;
  const KeepAlive alive(*this);
  m_MaxScale = scale;
  NotifyPropertyObservers(ScaleButtonProperty::MaxScale);
}

void ScaleButton::SetScaleTime(float seconds) {
  StoreProperty(m_ScaleTime, seconds, ScaleButtonProperty::ScaleTime);
}

// --- input -----------------------------------------------------------------------------------------------------

void ScaleButton::OnMouseDown(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  Button::OnMouseDown(args);
  // A press during a running phase is ignored: it would take a half-scaled size as m_RestScale,
  // and the button would settle there.
  if (args.m_MouseKey != Mouse::LeftButton || !GetEnable() || HasFlag(FLAG_GROWING | FLAG_SHRINKING)) return;
  Flags() &= ~uint64_t(FLAG_MOVED_AWAY);
  Flags() |= FLAG_GROWING;
  InvalidateUpdate(this);
  m_Elapsed = 0.0f;
  m_RestScale = GetScale();
}

void ScaleButton::OnMouseMove(UIMouseEventArgs& args) {
  const UISystem* ui = UISystem::Instance();
  if (ui && ui->GetLeftButtonDown() && !HasFlag(FLAG_MOVED_AWAY) && !IsNearPressPoint(CursorPosition())) {
    Flags() |= FLAG_MOVED_AWAY | FLAG_SHRINKING;
    Flags() &= ~uint64_t(FLAG_GROWING);
    InvalidateUpdate(this);
  }
  UIControl::OnMouseMove(args);
}

void ScaleButton::OnMouseClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseClick(args);
  if (GetEnable() && args.m_MouseKey == Mouse::LeftButton && !HasFlag(FLAG_MOVED_AWAY) &&
      IsNearPressPoint(CursorPosition()))
    Flags() |= FLAG_CLICK_PENDING;
}

void ScaleButton::OnMouseUp(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  Button::OnMouseUp(args);
  if (args.m_MouseKey != Mouse::LeftButton) return;
  // A running grow is not cut short: Update finishes it first, then resets m_Elapsed for this
  // shrink.
  Flags() |= FLAG_SHRINKING;
  InvalidateUpdate(this);
}

void ScaleButton::HandlePostedEvent() {
  // The queue holds the button past its removal; a removed button's
  // click reaches nobody who still shows it.
  if (!GetVisualParent()) return;
  OnClick(m_PendingClick);
}

// --- animation -------------------------------------------------------------------------------------------------

float ScaleButton::Progress() const {
  // Written so that a time of 0, below 0 or not a number is over at once.
  if (!(m_Elapsed < m_ScaleTime)) return 1.0f;
  return m_Elapsed > 0.0f ? m_Elapsed / m_ScaleTime : 0.0f;
}

void ScaleButton::Update(float dt) {
  const KeepAlive alive(*this);
  if (HasFlag(FLAG_GROWING)) {
    m_Elapsed += dt;
    const float f = Progress();
    if (f >= 1.0f) {
      Flags() &= ~uint64_t(FLAG_GROWING);
      SetScaleVector(m_MaxScale);
      m_Elapsed = 0.0f;
    } else {
      // With the default 0.04 seconds, rest 1.0 and maximum 1.3, 0.01 seconds in gives f = 0.25
      // and a scale of 1.075.
      SetScaleVector(m_RestScale * (1.0f - f) + m_MaxScale * f);
    }
  } else if (HasFlag(FLAG_SHRINKING)) {
    m_Elapsed += dt;
    const float f = Progress();
    if (f >= 1.0f) {
      Flags() &= ~uint64_t(FLAG_SHRINKING);
      SetScaleVector(m_RestScale);
      if (HasFlag(FLAG_CLICK_PENDING)) {
        // The arguments live in a member because the queued call comes after this method has
        // returned.
        m_PendingClick = UIControlEventArgs(this);
        QueueDeferredCallback(UISystem::Instance(), this);
      }
      Flags() &= ~uint64_t(FLAG_CLICK_PENDING);
      // ShowsPressed turns false with the shrinking flag, so background and content must be drawn
      // anew.
      Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
    } else {
      SetScaleVector(m_MaxScale * (1.0f - f) + m_RestScale * f);
    }
  }
  Label::Update(dt);
  if (HasFlag(FLAG_GROWING | FLAG_SHRINKING)) InvalidateUpdate(this);
}

}  // namespace Glimmet
