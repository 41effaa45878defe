/*
 * Keeps a label's text, mask and appearance, makes a glyph layout from them and draws that layout.
 * Text passes through the escape replacement into StoreWideText; font, alignment, gap, breaking
 * and mask go through StoreAndLayout. Both store first, tell observers next and lay out last, so
 * the layout takes in whatever an observer changed. UTF-8 copies are made only on request, guarded
 * by stale flags. Before drawing, the font's glyph generation is compared with the one noted at
 * layout time. Bomb starts a scale pulse, which Update then carries on from frame to frame.
 */
#include "GlimmetLabel.h"

#include <utility>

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

namespace {

// Every backslash + "n", left to right without overlap, becomes a line feed.
void ReplaceLineFeedEscapes(WString& text) {
  // Compacts in place: `out` never passes `in`, so no unread character is overwritten. The four
  // characters a, backslash, n, b are written as a, line feed, b, and `out` ends at 3.
  size_t out = 0;
  for (size_t in = 0; in < text.size(); ++in, ++out) {
    // The bounds test comes before the look ahead, so a lone backslash at the end stays. Of two
    // backslashes before an n, the first is kept and the second forms the line feed.
    if (text[in] == u'\\' && in + 1 < text.size() && text[in + 1] == u'n') {
      text[out] = u'\n';
      ++in;
    } else {
      text[out] = text[in];
    }
  }
  text.resize(out);
}

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(Label);

// Defined ahead of the event and the properties constructed with it: objects of one source file
// are initialised in the order they are written.
UIDeclaration Label::ms_Declaration{"Label"};
UIEventHandle Label::TextChangedEvent{ms_Declaration, "Label::TextChangedEvent"};
decltype(LabelProperty::Font) LabelProperty::Font{Label::ms_Declaration, "Font"};
decltype(LabelProperty::Text) LabelProperty::Text{Label::ms_Declaration, "Text"};
decltype(LabelProperty::TextAlignStyle) LabelProperty::TextAlignStyle{Label::ms_Declaration, "TextAlignStyle"};
decltype(LabelProperty::LineGap) LabelProperty::LineGap{Label::ms_Declaration, "LineGap", "TextLineGap"};
decltype(LabelProperty::AutoNewline) LabelProperty::AutoNewline{Label::ms_Declaration, "AutoNewline",
                                                                      "AutoNewLine"};
decltype(LabelProperty::TextColor) LabelProperty::TextColor{Label::ms_Declaration, "TextColor"};
decltype(LabelProperty::TextMask) LabelProperty::TextMask{Label::ms_Declaration, "TextMask"};

// Both stale bits start clear, which is right because the wide texts and their UTF-8 copies all
// start empty.
Label::Label() { Flags() &= ~kClassFlags; }

Label::~Label() = default;

// --- text ------------------------------------------------------------------------------------------------------

void Label::SetText(const std::string& utf8) {
  // SetWideText is virtual, so a subclass that overrides it sees text set as UTF-8 too.
  SetWideText(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8));
}

void Label::SetWideText(const WString& text) {
  // The stored text has its escapes replaced, so passing the same text with a backslash-n again
  // does not compare equal: it is stored and announced once more.
  if (text == m_Text) return;
  WString stored = text;
  ReplaceLineFeedEscapes(stored);
  StoreWideText(std::move(stored));
}

void Label::StoreWideText(WString text) {
  // Observers and handlers run below may let go of the label. Declared before the failure hold,
  // this is destroyed after it, so the label outlasts both the work and the hold.
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Set before the observers run: one that calls GetText would otherwise be given the old UTF-8
  // copy.
  Flags() |= FLAG_TEXT_STALE;
  m_Text = std::move(text);
  NotifyPropertyObservers(LabelProperty::Text);
  LayoutText();
  UIControlEventArgs args(this);
  RaiseEvent(TextChangedEvent, &args);
}

const std::string& Label::GetText() {
  // The reference returned is to the label's own copy, which a later rebuild overwrites.
  if (HasFlag(FLAG_TEXT_STALE)) {
    m_TextUtf8 = Corvane::Converter::WString2String(m_Text, Corvane::Converter::CP_UTF8);
    Flags() &= ~uint64_t(FLAG_TEXT_STALE);
  }
  return m_TextUtf8;
}

void Label::LayoutText() {
  IFont* font = FontOrDefault(m_Font.Get());
  // Leaves the layout, its font and its generation untouched; RenewStaleLayout relies on that to
  // notice that nothing was laid out.
  if (!font) return;
  LabelTextSettings settings;
  settings.m_AlignStyle = m_AlignStyle;
  settings.m_bAutoNewline = m_AutoNewline;
  settings.m_LineGap = m_LineGap;
  const Corvane::Size& size = GetRenderSize();
  const Rect rect(0.0f, 0.0f, size.width, size.height);
  // A masked text is as long as the real one but made of one character, so line feeds are masked
  // as well: a, b, line feed, c under a star becomes four stars on one unbroken run.
  if (m_Mask.empty()) m_Layout = font->LayoutLabelText(settings, m_Text, rect);
  else m_Layout = font->LayoutLabelText(settings, WString(m_Text.size(), m_Mask[0]), rect);
  // Font and generation must change together with the layout, since the staleness check reads only
  // these two.
  m_LayoutFont = font;
  m_LayoutGeneration = font->GetGlyphGeneration();
  Flags() |= FLAG_CONTENT_DIRTY;
}

// --- properties ------------------------------------------------------------------------------------------------

template <typename T>
void Label::StoreAndLayout(T& stored, const T& value, UIProperty& descriptor) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  stored = value;
  NotifyPropertyObservers(descriptor);
  LayoutText();
}

void Label::SetFontObject(const IFont* font) {
  if (font == m_Font.Get()) return;
  // Held by count, which a constant font still takes.
  Corvane::RefPointer<IFont> held(const_cast<IFont*>(font));
  StoreAndLayout(m_Font, held, LabelProperty::Font);
}

void Label::SetFont(const std::string& name) { SetFontObject(FontNamed(name)); }

void Label::SetTextAlignStyle(TextFormat::AlignStyle style) {
  if (style != m_AlignStyle) StoreAndLayout(m_AlignStyle, style, LabelProperty::TextAlignStyle);
}

void Label::SetTextLineGap(int gap) {
  if (gap != m_LineGap) StoreAndLayout(m_LineGap, gap, LabelProperty::LineGap);
}

void Label::SetAutoNewLine(bool autoNewline) {
  if (autoNewline != m_AutoNewline) StoreAndLayout(m_AutoNewline, autoNewline, LabelProperty::AutoNewline);
}

void Label::SetTextColor(const QuadColor& colours) {
  // No new layout is needed: the colours are handed over only when the finished layout is drawn.
  StoreProperty(m_TextColor, colours, LabelProperty::TextColor, FLAG_CONTENT_DIRTY);
}

const std::string& Label::GetTextMask() {
  if (HasFlag(FLAG_MASK_STALE)) {
    m_MaskUtf8 = Corvane::Converter::WString2String(m_Mask, Corvane::Converter::CP_UTF8);
    Flags() &= ~uint64_t(FLAG_MASK_STALE);
  }
  return m_MaskUtf8;
}

void Label::SetTextMask(const std::string& utf8) {
  SetWideTextMask(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8));
}

void Label::SetWideTextMask(const WString& mask) {
  if (mask == m_Mask) return;
  // Raised before the observers are told, for the same reason as the text's stale bit.
  Flags() |= FLAG_MASK_STALE;
  StoreAndLayout(m_Mask, mask, LabelProperty::TextMask);
}

// --- drawing and updates ---------------------------------------------------------------------------------------

void Label::DrawTextLayout(const QuadColor& colours) {
  // Draws with the font that made the layout, not m_Font: between a font change and the next
  // layout the two differ, and the glyphs belong to the former.
  if (m_Text.empty() || !m_LayoutFont) return;
  const Corvane::Size& size = GetRenderSize();
  m_LayoutFont->DrawLayoutText(Rect(0.0f, 0.0f, size.width, size.height), *GetRenderCache(), m_Layout,
                               Vector2(0.0f, 0.0f), colours);
}

void Label::BuildContentLayer() { DrawTextLayout(m_TextColor); }

void Label::RenewStaleLayout() {
  LayoutText();
  // No font to lay out with: the old glyphs must not be read.
  if (IsLayoutStale()) {
    m_Layout = TextBlockLayout();
    // Without a layout font the layout no longer counts as stale, so this is not repeated at each
    // draw, and DrawTextLayout draws nothing.
    m_LayoutFont.Reset();
    Flags() |= FLAG_CONTENT_DIRTY;
  }
}

void Label::Draw(float opacity, const Rect* clip) {
  // Comes before the base class draws, because a renewed layout marks the content dirty.
  if (IsLayoutStale()) RenewStaleLayout();
  UIControl::Draw(opacity, clip);
}

void Label::OnRenderSizeChanged(UIControlEventArgs& args) {
  const KeepAlive alive(*this);
  UIControl::OnRenderSizeChanged(args);
  LayoutText();
}

void Label::Bomb(float scale, float time) {
  m_PulsePeak = Vector2(scale, scale);
  m_PulseDuration = time;
  m_PulseElapsed = 0.0f;
  // During a pulse the current scale lies between rest and peak; taking it as the rest scale would
  // leave the label at that size for good.
  if (!m_PulseActive) m_PulseRest = GetScale();
  m_PulseActive = true;
  InvalidateUpdate(this);
}

void Label::Update(float dt) {
  const KeepAlive alive(*this);
  if (m_PulseActive) {
    m_PulseElapsed += dt;
    const float t = m_PulseElapsed;
    const float d = m_PulseDuration;
    // Written so that a duration that is no number ends the pulse too.
    if (t < d * 0.5f) {
      SetScaleVector(m_PulseRest * (1.0f - t / d) + m_PulsePeak * (t / d));
    } else if (t < d) {
      SetScaleVector(m_PulsePeak * (1.0f - t / d) + m_PulseRest * (t / d));
    } else {
      // The rest scale is set exactly instead of trusting the interpolation to land on it.
      // Clearing the flag afterwards stops the request below and lets the next Bomb read a fresh
      // rest scale.
      SetScaleVector(m_PulseRest);
      m_PulseActive = false;
    }
  }
  UIControl::Update(dt);
  if (m_PulseActive) InvalidateUpdate(this);
}

}  // namespace Glimmet
