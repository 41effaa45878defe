/*
 * Flips a flag when a left release lands near the last left press, and lets that flag choose the
 * brush and text colour at the next redraw. The mouse path goes through SetChecked like any other
 * caller; it stores the flag, tells the observers, marks both layers dirty and raises the event,
 * in that order. The press point outlives the release and is replaced only by the next left press.
 */
#include "GlimmetCheckBox.h"

#include <cmath>

#include "GlimmetBrush.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(CheckBox);

UIDeclaration CheckBox::ms_Declaration{"CheckBox"};
UIEventHandle CheckBox::CheckChangedEvent{ms_Declaration, "CheckBox::CheckChangedEvent"};
decltype(CheckBoxProperty::UnCheckedBrush) CheckBoxProperty::UnCheckedBrush{CheckBox::ms_Declaration, "UnCheckedBrush"};
decltype(CheckBoxProperty::CheckedBrush) CheckBoxProperty::CheckedBrush{CheckBox::ms_Declaration, "CheckedBrush"};
decltype(CheckBoxProperty::CoverBrush) CheckBoxProperty::CoverBrush{CheckBox::ms_Declaration, "CoverBrush"};
decltype(CheckBoxProperty::Checked) CheckBoxProperty::Checked{CheckBox::ms_Declaration, "Checked"};
decltype(CheckBoxProperty::CheckedTextColor) CheckBoxProperty::CheckedTextColor{
    CheckBox::ms_Declaration, "CheckedTextColor"};

CheckBox::CheckBox() { Flags() &= ~uint64_t(FLAG_CHECKED); }

CheckBox::~CheckBox() = default;

// --- properties ------------------------------------------------------------------------------------------------

void CheckBox::SetChecked(bool checked) {
  // Tested before the enabled state, so a layout can check a box it also disables, whichever of
  // the two it sets first.
  if (IsLoading()) {
    SetFlag(FLAG_CHECKED, checked);
    return;
  }
  if (!GetEnable() || checked == GetChecked()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Stored before anyone is told, so observers and handlers read the new state, and one that sets
  // the same value again stops at the test above.
  SetFlag(FLAG_CHECKED, checked);
  NotifyPropertyObservers(CheckBoxProperty::Checked);
  Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
  UIControlEventArgs args(this);
  OnCheckChanged(args);
}

void CheckBox::SetUnCheckedBrush(const Brush* brush) {
  StoreHeldBrush(m_UnCheckedBrush, brush, CheckBoxProperty::UnCheckedBrush);
}
void CheckBox::SetCheckedBrush(const Brush* brush) {
  StoreHeldBrush(m_CheckedBrush, brush, CheckBoxProperty::CheckedBrush);
}
void CheckBox::SetCoverBrush(const Brush* brush) {
  // Rebuilt even when the brush does not show: the layer comes out the same.
  StoreHeldBrush(m_CoverBrush, brush, CheckBoxProperty::CoverBrush);
}

void CheckBox::SetCheckedTextColor(const QuadColor& colours) {
  StoreProperty(m_CheckedTextColor, colours, CheckBoxProperty::CheckedTextColor, FLAG_CONTENT_DIRTY);
}

// --- input -----------------------------------------------------------------------------------------------------

void CheckBox::OnMouseEnter(UIMouseEventArgs& args) {
  // A checked box looks the same with or without the cursor, so only an unchecked one needs the
  // redraw.
  if (GetEnable() && !GetChecked()) Flags() |= FLAG_BACKGROUND_DIRTY;
  UIControl::OnMouseEnter(args);
}

void CheckBox::OnMouseLeave(UIMouseEventArgs& args) {
  if (GetEnable() && !GetChecked()) Flags() |= FLAG_BACKGROUND_DIRTY;
  UIControl::OnMouseLeave(args);
}

void CheckBox::OnMouseDown(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton) m_PressPoint = args.GetPosition(nullptr);
  UIControl::OnMouseDown(args);
}

void CheckBox::OnMouseUp(UIMouseButtonEventArgs& args) {
  // The change handlers run before MouseUpEvent and may let the box go; this keeps it alive for
  // the base call.
  const KeepAlive alive(*this);
  if (args.m_MouseKey == Mouse::LeftButton && GetEnable()) {
    const Vector2 at = args.GetPosition(nullptr);
    // After a press at (100, 50), a release at (110, 40) toggles, both differences being exactly
    // 10, and one at (111, 50) does not.
    if (std::fabs(at.x - m_PressPoint.x) <= kToggleHalfSize && std::fabs(at.y - m_PressPoint.y) <= kToggleHalfSize)
      SetChecked(!GetChecked());
  }
  UIControl::OnMouseUp(args);
}

void CheckBox::OnCheckChanged(UIControlEventArgs& args) { RaiseEvent(CheckChangedEvent, &args); }

// --- drawing ---------------------------------------------------------------------------------------------------

Brush* CheckBox::StateBrush() const {
  // A checked box without CheckedBrush gives null and so an empty background, whereas a missing
  // CoverBrush falls through to UnCheckedBrush.
  if (GetChecked()) return m_CheckedBrush.Get();
  if (IsMouseOver() && m_CoverBrush) return m_CoverBrush.Get();
  return m_UnCheckedBrush.Get();
}

void CheckBox::BuildBackgroundLayer() {
  Brush* brush = StateBrush();
  if (!brush) return;
  const Corvane::Size& size = GetRenderSize();
  brush->Draw(Corvane::Rect(0.0f, 0.0f, size.width, size.height), GetVertexColor(),
              GetRenderCache()->GetElementList(RenderCache::Background));
}

void CheckBox::BuildContentLayer() { DrawTextLayout(GetChecked() ? m_CheckedTextColor : GetTextColor()); }

}  // namespace Glimmet
