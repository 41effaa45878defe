/*
 * Runs a line of text from right to left across the control and starts it again after a pause.
 * Changing the text, font or colour stores the value, tells the observers and lays the text out
 * again. Update gathers movement into the scroll offset, and BuildContentLayer turns that offset
 * into a position and resets it once the text is far enough past the left edge. Draw renews a
 * stale layout before the base class draws.
 */
#include "GlimmetHScrollText.h"

#include <cmath>

#include "CorvaneConverter.h"
#include "GlimmetRenderCache.h"
#include "GlimmetControlFont.h"
#include "GlimmetUISystem.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::WString;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(HScrollText);

UIDeclaration HScrollText::ms_Declaration{"HScrollText"};
decltype(HScrollTextProperty::Font) HScrollTextProperty::Font{HScrollText::ms_Declaration, "Font"};
decltype(HScrollTextProperty::Text) HScrollTextProperty::Text{HScrollText::ms_Declaration, "Text"};
decltype(HScrollTextProperty::TextColor) HScrollTextProperty::TextColor{HScrollText::ms_Declaration, "TextColor"};
decltype(HScrollTextProperty::ScrolledSpeed) HScrollTextProperty::ScrolledSpeed{
    HScrollText::ms_Declaration, "ScrolledSpeed"};
decltype(HScrollTextProperty::IntervalTime) HScrollTextProperty::IntervalTime{
    HScrollText::ms_Declaration, "IntervalTime"};
decltype(HScrollTextProperty::Alignment) HScrollTextProperty::Alignment{HScrollText::ms_Declaration, "Alignment"};

HScrollText::HScrollText() { Flags() &= ~kClassFlags; }

HScrollText::~HScrollText() = default;

// --- text ------------------------------------------------------------------------------------------------------

void HScrollText::SetText(const std::string& utf8) {
  SetWideText(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8));
}

void HScrollText::SetWideText(const WString& text) {
  // Setting the same text again returns here, so it does not send a running marquee back to its
  // start.
  if (text == m_Text) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Text = text;
  // The UTF-8 copy is only marked old here and converted when GetText next asks. The mark precedes
  // the observers, so one that reads the text gets the new one.
  Flags() |= FLAG_TEXT_STALE;
  NotifyPropertyObservers(HScrollTextProperty::Text);
  UpdateTextSize();
  m_ScrolledPos = 0.0f;
  m_Step = 0.0f;
  InvalidateUpdate(this);
}

const std::string& HScrollText::GetText() {
  if (HasFlag(FLAG_TEXT_STALE)) {
    m_TextUtf8 = Corvane::Converter::WString2String(m_Text, Corvane::Converter::CP_UTF8);
    Flags() &= ~uint64_t(FLAG_TEXT_STALE);
  }
  return m_TextUtf8;
}

void HScrollText::UpdateTextSize() {
  IFont* font = FontOrDefault(m_Font.Get());
  // Set before the font test, so the content is rebuilt even when there is no font to lay the text
  // out with.
  Flags() |= FLAG_CONTENT_DIRTY;
  if (!font) return;
  m_Layout = font->LayoutText(m_Text);
  m_LayoutFont = font;
  m_LayoutGeneration = font->GetGlyphGeneration();
}

// --- properties ------------------------------------------------------------------------------------------------

void HScrollText::SetFontObject(const IFont* font) {
  if (font == m_Font.Get()) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Held by count, which a constant font still takes.
  m_Font = const_cast<IFont*>(font);
  NotifyPropertyObservers(HScrollTextProperty::Font);
  UpdateTextSize();
}

void HScrollText::SetFont(const std::string& name) { SetFontObject(FontNamed(name)); }

void HScrollText::SetTextColor(const QuadColor& colours) {
  if (colours == m_TextColor) return;
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_TextColor = colours;
  NotifyPropertyObservers(HScrollTextProperty::TextColor);
  UpdateTextSize();
}

void HScrollText::SetScrolledPos(float pos) {
  // A position that is not a number would make the restart test in BuildContentLayer false for
  // good.
  if (!std::isfinite(pos) || pos == m_ScrolledPos) return;
  m_ScrolledPos = pos;
  Flags() |= FLAG_CONTENT_DIRTY;
}

void HScrollText::SetScrolledSpeed(float speed) {
  if (!std::isfinite(speed) || speed == m_ScrolledSpeed) return;
  m_ScrolledSpeed = speed;
  NotifyPropertyObservers(HScrollTextProperty::ScrolledSpeed);
}

void HScrollText::SetIntervalTime(float seconds) {
  if (!std::isfinite(seconds) || seconds == m_IntervalTime) return;
  m_IntervalTime = seconds;
  NotifyPropertyObservers(HScrollTextProperty::IntervalTime);
}

void HScrollText::SetAlignment(Alignment::TYPE alignment) {
  StoreProperty(m_Alignment, alignment, HScrollTextProperty::Alignment, FLAG_CONTENT_DIRTY);
}

void HScrollText::Reset() {
  m_ScrolledPos = 0.0f;
  m_Step = 0.0f;
  Flags() |= FLAG_CONTENT_DIRTY;
  InvalidateUpdate(this);
}

// --- the marquee -----------------------------------------------------------------------------------------------

void HScrollText::Update(float dt) {
  const KeepAlive alive(*this);
  UIControl::Update(dt);
  // Empty text asks for no further update; SetWideText asks again when text arrives.
  if (m_Text.empty()) return;
  m_Step += m_ScrolledSpeed * dt;
  // Small movements are saved up so that the content is not rebuilt for each. At speed 50 and
  // 0.016 seconds a frame, the first frame gathers 0.8 and moves nothing; the second reaches 1.6
  // and moves the text by all of it.
  if (m_Step > 1.0f) {
    m_ScrolledPos += m_Step;
    m_Step = 0.0f;
    Flags() |= FLAG_CONTENT_DIRTY;
  } else if (!std::isfinite(m_Step)) {
    // A frame time that is no number must not stop the marquee for good.
    m_Step = 0.0f;
  }
  InvalidateUpdate(this);
}

void HScrollText::BuildContentLayer() {
  if (m_Text.empty() || !m_LayoutFont) return;
  const Corvane::Size& size = GetRenderSize();
  const float x = size.width - m_ScrolledPos;
  // The pause is measured as distance. With width 200, text width 100, speed 50 and interval 2,
  // the text is gone at offset 300 and restarts past 400, which is 2 seconds later. Nothing needs
  // drawing on the restart, since offset 0 puts the text just beyond the right edge.
  if (x + m_Layout.m_Width < -(m_IntervalTime * m_ScrolledSpeed)) {
    m_ScrolledPos = 0.0f;
    m_Step = 0.0f;
    InvalidateUpdate(this);
    return;
  }
  float y = 0.0f;
  if (m_Alignment == Alignment::Center) y = std::round(0.5f * (size.height - m_Layout.m_Height));
  else if (m_Alignment == Alignment::Bottom) y = size.height - m_Layout.m_Height;
  m_LayoutFont->DrawScrollText(Rect(0.0f, 0.0f, size.width, size.height), *GetRenderCache(), m_Layout,
                               Vector2(x, y), m_TextColor);
}

void HScrollText::Draw(float opacity, const Rect* clip) {
  if (IsLayoutStale()) {
    UpdateTextSize();
    // Still stale when, for instance, no font was found, as UpdateTextSize then keeps the old
    // layout. Dropping the layout and its font makes BuildContentLayer draw nothing instead of
    // using outdated glyphs.
    if (IsLayoutStale()) {
      m_Layout = TextLineLayout();
      m_LayoutFont.Reset();
    }
  }
  UIControl::Draw(opacity, clip);
}

void HScrollText::OnRenderSizeChanged(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnRenderSizeChanged(args);
  UpdateTextSize();
}

}  // namespace Glimmet
