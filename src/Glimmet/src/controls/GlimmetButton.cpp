/*
 * Turns mouse input into a pressed state and click events, and shows the button through a brush
 * and a text colour chosen from that state. The press handler records where the cursor was, and a
 * later click raises ClickEvent only when it lands near that point. Input handlers do not draw:
 * they change flags and mark layers dirty, and the Build methods read the state afresh when they
 * run. Hit testing chooses its brush through the same StateBrush as drawing, so both follow one
 * state.
 */
#include "GlimmetButton.h"

#include "GlimmetBrush.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetRenderer.h"
#include "GlimmetUIValue.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Button);

// Must stay above the events and properties: statics of one source file are initialised in order
// of definition, and each of these takes the declaration.
UIDeclaration Button::ms_Declaration{"Button"};
UIEventHandle Button::ClickEvent{ms_Declaration, "Button::ClickEvent"};
UIEventHandle Button::DoubleClickEvent{ms_Declaration, "Button::DoubleClickEvent"};
decltype(ButtonProperty::NormalBrush) ButtonProperty::NormalBrush{Button::ms_Declaration, "NormalBrush"};
decltype(ButtonProperty::CoverBrush) ButtonProperty::CoverBrush{Button::ms_Declaration, "CoverBrush"};
decltype(ButtonProperty::PressBrush) ButtonProperty::PressBrush{Button::ms_Declaration, "PressBrush"};
decltype(ButtonProperty::DisableBrush) ButtonProperty::DisableBrush{Button::ms_Declaration, "DisableBrush"};
decltype(ButtonProperty::PressTextColor) ButtonProperty::PressTextColor{Button::ms_Declaration, "PressTextColor"};

Vector2 Button::CursorPosition() {
  const MouseCursor* cursor = MouseCursor::Instance();
  return cursor ? cursor->GetAbsHotPoint() : Vector2(0.0f, 0.0f);
}

// A half-open square around the press: with the press at x = 100 and half size h, x counts from
// 100 - h up to, but not including, 100 + h.
bool Button::IsNearPressPoint(const Vector2& at) const {
  const float half = kClickHalfSize;
  return at.x >= m_PressPoint.x - half && at.x < m_PressPoint.x + half && at.y >= m_PressPoint.y - half &&
         at.y < m_PressPoint.y + half;
}

Button::Button() { Flags() &= ~uint64_t(FLAG_PRESSED); }

Button::~Button() = default;

// --- properties ------------------------------------------------------------------------------------------------

void Button::SetNormalBrush(const Brush* brush) { StoreHeldBrush(m_NormalBrush, brush, ButtonProperty::NormalBrush); }
void Button::SetCoverBrush(const Brush* brush) { StoreHeldBrush(m_CoverBrush, brush, ButtonProperty::CoverBrush); }
void Button::SetPressBrush(const Brush* brush) { StoreHeldBrush(m_PressBrush, brush, ButtonProperty::PressBrush); }
void Button::SetDisableBrush(const Brush* brush) {
  StoreHeldBrush(m_DisableBrush, brush, ButtonProperty::DisableBrush);
}

void Button::SetPressTextColor(const QuadColor& colours) {
  StoreProperty(m_PressTextColor, colours, ButtonProperty::PressTextColor, FLAG_CONTENT_DIRTY);
}

void Button::SetEnable(bool enable, bool recursive) {
  // Compared before the base call, which may change what GetEnable returns; the brush and the grey
  // shader both depend on it.
  if (enable != GetEnable()) Flags() |= FLAG_BACKGROUND_DIRTY;
  UIControl::SetEnable(enable, recursive);
}

// --- input -----------------------------------------------------------------------------------------------------

void Button::OnMouseEnter(UIMouseEventArgs& args) {
  // The base call may run handlers that let go of the button, and its flags are still written
  // afterwards.
  const KeepAlive alive(*this);
  UIControl::OnMouseEnter(args);
  Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
}

void Button::OnMouseLeave(UIMouseEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseLeave(args);
  Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
}

void Button::OnMouseDown(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton) {
    // State and press point are set before the base call, so handlers run from there already find
    // the button pressed.
    Flags() |= FLAG_PRESSED | FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
    m_PressPoint = CursorPosition();
  }
  UIControl::OnMouseDown(args);
}

void Button::OnMouseUp(UIMouseButtonEventArgs& args) {
  if (args.m_MouseKey == Mouse::LeftButton) {
    Flags() &= ~uint64_t(FLAG_PRESSED);
    Flags() |= FLAG_BACKGROUND_DIRTY | FLAG_CONTENT_DIRTY;
  }
  UIControl::OnMouseUp(args);
}

void Button::OnMouseClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseClick(args);
  // Asked after the base call, so a handler that disables the button there also stops the click.
  if (!GetEnable() || args.m_MouseKey != Mouse::LeftButton) return;
  if (!IsNearPressPoint(CursorPosition())) return;
  UIControlEventArgs click(this);
  OnClick(click);
}

void Button::OnMouseDoubleClick(UIMouseButtonEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnMouseDoubleClick(args);
  // Unlike a single click, this does not compare the cursor with the press point.
  if (!GetEnable() || args.m_MouseKey != Mouse::LeftButton) return;
  UIControlEventArgs click(this);
  OnDoubleClick(click);
}

void Button::OnClick(UIControlEventArgs& args) { RaiseEvent(ClickEvent, &args); }
void Button::OnDoubleClick(UIControlEventArgs& args) { RaiseEvent(DoubleClickEvent, &args); }

// --- drawing ---------------------------------------------------------------------------------------------------

Brush* Button::StateBrush() const {
  // Only the disabled state falls back to the normal brush; a missing press or cover brush gives
  // null.
  if (!GetEnable()) return m_DisableBrush ? m_DisableBrush.Get() : m_NormalBrush.Get();
  if (ShowsPressed()) return m_PressBrush.Get();
  if (IsMouseOver()) return m_CoverBrush.Get();
  return m_NormalBrush.Get();
}

bool Button::AlphaHitTest(const Vector2& point) {
  Brush* brush = StateBrush();
  // With no brush to ask, every point counts as a hit.
  if (!brush) return true;
  const Corvane::Size& size = GetRenderSize();
  return brush->AlphaHitTest(Rect(0.0f, 0.0f, size.width, size.height), point);
}

void Button::BuildBackgroundLayer() {
  // Grey stands in for a missing disable brush; a disabled button that has one is drawn in its own
  // colours.
  const bool grey = !GetEnable() && !m_DisableBrush;
  SetShaderType(grey ? IRenderer::UI_GrayShader : IRenderer::UI_NormalShader);
  // The shader's handlers may have destroyed the button (the draw keeps it).
  if (IsReleasedDuringWalk()) return;
  ControlData().background = StateBrush();
  DrawBackground();
}

void Button::BuildContentLayer() { DrawTextLayout(ShowsPressed() ? m_PressTextColor : GetTextColor()); }

}  // namespace Glimmet
