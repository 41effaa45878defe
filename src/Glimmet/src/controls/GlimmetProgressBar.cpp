#include "GlimmetProgressBar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "GlimmetBrush.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::Rect;
using Corvane::Vector2;

namespace {

int NarrowToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ProgressBar);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(EffectProgressBar);

UIDeclaration ProgressBar::ms_Declaration{"ProgressBar"};
UIEventHandle ProgressBar::ValueChangedEvent{ms_Declaration, "ProgressBar::ValueChangedEvent"};
decltype(ProgressBarProperty::ShowText) ProgressBarProperty::ShowText{ProgressBar::ms_Declaration, "ShowText"};
decltype(ProgressBarProperty::ForwardBrush) ProgressBarProperty::ForwardBrush{
    ProgressBar::ms_Declaration, "ForwardBrush"};
decltype(ProgressBarProperty::MaxValue) ProgressBarProperty::MaxValue{ProgressBar::ms_Declaration, "MaxValue"};
decltype(ProgressBarProperty::MinValue) ProgressBarProperty::MinValue{ProgressBar::ms_Declaration, "MinValue"};
decltype(ProgressBarProperty::StepValue) ProgressBarProperty::StepValue{ProgressBar::ms_Declaration, "StepValue"};
decltype(ProgressBarProperty::CurValue) ProgressBarProperty::CurValue{ProgressBar::ms_Declaration, "CurValue"};
decltype(ProgressBarProperty::StepOrientation) ProgressBarProperty::StepOrientation{
    ProgressBar::ms_Declaration, "StepOrientation"};

UIDeclaration EffectProgressBar::ms_Declaration{"EffectProgressBar"};
decltype(EffectProgressBarProperty::EffectBrush) EffectProgressBarProperty::EffectBrush{
    EffectProgressBar::ms_Declaration, "EffectBrush"};
decltype(EffectProgressBarProperty::EffectSpeed) EffectProgressBarProperty::EffectSpeed{
    EffectProgressBar::ms_Declaration, "EffectSpeed"};

ProgressBar::ProgressBar() { Flags() |= FLAG_SHOW_TEXT; }

ProgressBar::~ProgressBar() = default;

// --- value -----------------------------------------------------------------------------------------------------

int ProgressBar::Clamp(int64_t value) const {
  return NarrowToInt(std::max<int64_t>(std::min<int64_t>(value, m_MaxValue), m_MinValue));
}

float ProgressBar::RatioOf(int value) const {
  const int64_t range = int64_t(m_MaxValue) - m_MinValue;
  if (range <= 0) return 1.0f;
  const int64_t clamped = std::clamp<int64_t>(value, m_MinValue, m_MaxValue);
  return float(double(clamped - m_MinValue) / double(range));
}

void ProgressBar::SetCurValue(int value) {
  if (IsLoading()) {
    m_CurValue = value;
    return;
  }
  const int clamped = Clamp(value);
  if (clamped != m_CurValue) StoreCurValue(clamped);
}

void ProgressBar::StoreCurValue(int value) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  UIProgressBarValueChangedEventArgs args;
  args.m_pControl = this;
  args.m_OldValue = m_CurValue;
  args.m_NewValue = value;
  m_CurValue = value;
  NotifyPropertyObservers(ProgressBarProperty::CurValue);
  RaiseEvent(ValueChangedEvent, &args);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  UpdateText();
}

void ProgressBar::PerformStep() { SetCurValue(NarrowToInt(int64_t(m_CurValue) + m_StepValue)); }
void ProgressBar::RetreatStep() { SetCurValue(NarrowToInt(int64_t(m_CurValue) - m_StepValue)); }

void ProgressBar::UpdateText() {
  SetText(GetShowText() ? std::to_string(m_CurValue) + "/" + std::to_string(m_MaxValue) : std::string());
}

void ProgressBar::OnLoaded(UIVisualEventArgs&) {
  // The value set again from 0: a loaded value other than 0 is clamped,
  // announced and written as the text; a value of 0 changes nothing, so a
  // caption the layout gave stays. A progress bar raises no LoadedEvent.
  const int loaded = m_CurValue;
  m_CurValue = 0;
  SetCurValue(loaded);
}

// --- properties ------------------------------------------------------------------------------------------------

void ProgressBar::SetShowText(bool show) {
  if (show == GetShowText()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_SHOW_TEXT, show);
  NotifyPropertyObservers(ProgressBarProperty::ShowText);
  UpdateText();
}

void ProgressBar::SetForwardBrush(const Brush* brush) {
  StoreHeldBrush(m_ForwardBrush, brush, ProgressBarProperty::ForwardBrush);
}

void ProgressBar::SetMaxValue(int value) {
  if (IsLoading()) {
    m_MaxValue = value;
    return;
  }
  if (value == m_MaxValue) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_MaxValue = value;
  NotifyPropertyObservers(ProgressBarProperty::MaxValue);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  KeepValueInRange();
  if (!IsReleasedDuringWalk()) UpdateText();
}

void ProgressBar::SetMinValue(int value) {
  if (IsLoading()) {
    m_MinValue = value;
    return;
  }
  if (value == m_MinValue) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_MinValue = value;
  NotifyPropertyObservers(ProgressBarProperty::MinValue);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  KeepValueInRange();
}

void ProgressBar::KeepValueInRange() {
  // A value the new range leaves out goes to its nearer end, announced (and
  // trailed, on a bar with an effect) as any change.
  if (!IsReleasedDuringWalk()) SetCurValue(m_CurValue);
}

void ProgressBar::SetStepValue(int value) {
  StoreProperty(m_StepValue, value, ProgressBarProperty::StepValue, FLAG_BACKGROUND_DIRTY);
}

void ProgressBar::SetStepOrientation(StepOrientation::TYPE orientation) {
  StoreProperty(m_StepOrientation, orientation, ProgressBarProperty::StepOrientation, FLAG_BACKGROUND_DIRTY);
}

// --- drawing ---------------------------------------------------------------------------------------------------

void ProgressBar::DrawLinear(Brush& brush, float ratio) {
  const Corvane::Size& size = GetRenderSize();
  const float w = size.width, h = size.height;
  Rect rect(0.0f, 0.0f, w, h);
  switch (m_StepOrientation) {
    case StepOrientation::Right2Left: rect.left = (1.0f - ratio) * w; break;
    case StepOrientation::Top2Bottom: rect.bottom = ratio * h; break;
    case StepOrientation::Bottom2Top: rect.top = (1.0f - ratio) * h; break;
    default: rect.right = ratio * w; break;
  }
  brush.Draw(rect, GetVertexColor(), GetRenderCache()->GetElementList(RenderCache::Background));
}

void ProgressBar::DrawPie(Brush& brush, float ratio) {
  const float turn = 6.2831855f, eighth = 0.7853982f;
  const float angle = ratio * turn;
  if (!(angle > 0.0f)) return;
  // In the unit square, y downwards: the ray starts at six o'clock and
  // turns towards the left edge (clockwise on screen) or the right; a point
  // of the clockwise pie is mirrored for the other.
  const bool clockwise = m_StepOrientation == StepOrientation::Clockwise;
  const Corvane::Size& size = GetRenderSize();
  const auto place = [&](float x, float y) {
    return Vector2((clockwise ? x : 1.0f - x) * size.width, y * size.height);
  };
  // The border points the ray passes, one eighth of a turn apart.
  static const Vector2 kBorder[9] = {{0.5f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f},
                                     {1.0f, 0.0f}, {1.0f, 0.5f}, {1.0f, 1.0f}, {0.5f, 1.0f}};
  const Vector2 centre = place(0.5f, 0.5f);
  const Rect rect(0.0f, 0.0f, size.width, size.height);
  RenderElementList& list = GetRenderCache()->GetElementList(RenderCache::Background);
  Vector2 from = place(kBorder[0].x, kBorder[0].y);
  int passed = 1;
  for (; passed < 8 && float(passed) * eighth < angle; ++passed) {
    const Vector2 to = place(kBorder[passed].x, kBorder[passed].y);
    brush.DrawClipped(rect, GetVertexColor(), centre, from, to, list);
    from = to;
  }
  // Where the ray meets the border: the direction scaled until its longer
  // component reaches the edge.
  const float a = std::min(angle, turn);
  const float dx = -std::sin(a), dy = std::cos(a);
  const float reach = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
  const Vector2 end = place(0.5f + dx * reach, 0.5f + dy * reach);
  brush.DrawClipped(rect, GetVertexColor(), centre, from, end, list);
}

void ProgressBar::BuildBackgroundLayer() {
  DrawBackground();
  if (!m_ForwardBrush) return;
  if (m_StepOrientation == StepOrientation::Clockwise || m_StepOrientation == StepOrientation::CounterClockwise)
    DrawPie(*m_ForwardBrush, GetRatio());
  else
    DrawLinear(*m_ForwardBrush, GetRatio());
}

void ProgressBar::BuildContentLayer() {
  if (GetShowText()) Label::BuildContentLayer();
}

// --- EffectProgressBar -----------------------------------------------------------------------------------------

EffectProgressBar::EffectProgressBar() = default;

EffectProgressBar::~EffectProgressBar() = default;

void EffectProgressBar::SetCurValue(int value) {
  // A layout's value waits for the whole range, as a plain bar's does:
  // announced once, when loading ends.
  if (IsLoading()) {
    ProgressBar::SetCurValue(value);
    return;
  }
  const int clamped = Clamp(value);
  if (clamped == GetCurValue()) return;
  const KeepAlive alive(*this);
  if (m_EffectValue < clamped) m_EffectValue = clamped;
  StoreCurValue(clamped);
  if (GetCurValue() == m_EffectValue) return;
  if (m_EffectBrush) {
    InvalidateUpdate(this);
  } else {
    m_EffectValue = GetCurValue();
    m_Carry = 0.0;
  }
}

void EffectProgressBar::FinishClone() {
  ProgressBar::FinishClone();
  m_EffectValue = GetCurValue();
  m_Carry = 0.0;
}

void EffectProgressBar::Clear() {
  SetCurValueSilently(GetMinValue());
  m_EffectValue = GetMinValue();
  m_Carry = 0.0;
  // Nothing is announced, but the bar must not go on showing the old value.
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void EffectProgressBar::Update(float dt) {
  const KeepAlive alive(*this);
  Label::Update(dt);
  const int current = GetCurValue();
  if (m_EffectValue == current) return;
  // The fall so far, in units; a slow trail keeps its fraction for the
  // next update instead of never moving.
  const double fall = m_Carry + (dt > 0.0f ? double(dt) * m_EffectSpeed : 0.0);
  const double gap = double(int64_t(m_EffectValue) - current);
  if (m_EffectSpeed <= 0 || !(fall < gap)) {
    m_EffectValue = current;
    m_Carry = 0.0;
  } else {
    // Frames of 0.01 s reach the program a hair short of it: a fall that
    // far from a whole unit counts as the unit.
    const double whole = std::floor(fall + 1e-6);
    m_EffectValue = NarrowToInt(int64_t(m_EffectValue) - int64_t(whole));
    m_Carry = std::max(0.0, fall - whole);
    InvalidateUpdate(this);
  }
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void EffectProgressBar::BuildBackgroundLayer() {
  DrawBackground();
  const StepOrientation::TYPE orientation = GetStepOrientation();
  if (orientation == StepOrientation::Clockwise || orientation == StepOrientation::CounterClockwise) return;
  if (m_EffectBrush && m_EffectValue != GetCurValue()) DrawLinear(*m_EffectBrush, GetEffectRatio());
  if (const Brush* forward = GetForwardBrush()) DrawLinear(*const_cast<Brush*>(forward), GetRatio());
}

void EffectProgressBar::SetEffectBrush(const Brush* brush) {
  StoreHeldBrush(m_EffectBrush, brush, EffectProgressBarProperty::EffectBrush);
}

void EffectProgressBar::SetEffectSpeed(int speed) {
  StoreProperty(m_EffectSpeed, speed, EffectProgressBarProperty::EffectSpeed);
}

}  // namespace Glimmet
