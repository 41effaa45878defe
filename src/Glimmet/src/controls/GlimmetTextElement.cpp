/*
 * Keeps a line of text, its laid-out glyphs and the control's Size in step. A new text or font is
 * stored, observers are told, and the line is then measured with whatever font the element has by
 * that time. A caller that brings a finished layout skips the measuring if font and glyph
 * generation still match. Draw checks that generation again before the base class draws, and the
 * layer is built from the kept line alone. The tab and brush elements hold no line.
 */
#include "GlimmetTextElement.h"

#include <cstring>
#include <utility>

#include "CorvaneConverter.h"
#include "CorvaneHotPath.h"
#include "GlimmetBrush.h"
#include "GlimmetControlFont.h"
#include "GlimmetFontManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::WString;

namespace {

// A new tab element's size: the default width, no height.
constexpr float kTabElementWidth = 10.0f;

}  // namespace

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TextElement);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(TabElement);
CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(BrushElement);

// Static objects of one file are made in the order they stand, so the declaration comes before the
// rows that are given it.
UIDeclaration TextElement::ms_Declaration{"TextElement"};
decltype(TextElementProperty::Text) TextElementProperty::Text{TextElement::ms_Declaration, "Text"};
decltype(TextElementProperty::TextColor) TextElementProperty::TextColor{TextElement::ms_Declaration, "TextColor"};
decltype(TextElementProperty::Font) TextElementProperty::Font{TextElement::ms_Declaration, "Font"};

// --- TextElement -----------------------------------------------------------------------------------------------

TextElement::TextElement() = default;

TextElement::~TextElement() = default;

const std::string& TextElement::GetText() {
  // The reference returned is to this one buffer: the next read overwrites it, so a caller that
  // needs the old text copies it.
  m_TextUtf8 = Corvane::Converter::WString2String(m_Text, Corvane::Converter::CP_UTF8);
  return m_TextUtf8;
}

void TextElement::SetText(const std::string& utf8) {
  SetWideText(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8));
}

CORVANE_HOT_PATH
void TextElement::SetWideText(const WString& text) {
  if (text == m_Text) return;
  // An observer may let go of the element, and the layout after it still writes to members.
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_Text = text;
  NotifyPropertyObservers(TextElementProperty::Text);
  // Reads text and font afresh: if an observer set another text meanwhile, that one is measured.
  UpdateTextSize();
}

void TextElement::SetWideTextLaidOut(WString text, const TextLineLayout& layout, uint32_t generation) {
  if (text == m_Text) return;
  const KeepAlive alive(*this);
  m_Text = std::move(text);
  // On null the line has already been measured again where a font was found, so nothing is left to
  // do here.
  if (IFont* font = TextToldFontOf(layout, generation)) {
    m_Layout = layout;
    TakeTextSize(font);
  }
}

CORVANE_HOT_PATH
void TextElement::SwapWideTextLaidOut(std::u16string_view text, TextLineLayout& layout, uint32_t generation) {
  // Equal units are equal bytes: compared as bytes, not unit by unit.
  if (text.size() == m_Text.size() && std::memcmp(text.data(), m_Text.data(), text.size() * sizeof(char16_t)) == 0)
    return;
  const KeepAlive alive(*this);
  // Copied before the observers run and `text` is not read again, so they may free what it views.
  m_Text.assign(text);
  if (IFont* font = TextToldFontOf(layout, generation)) {
    std::swap(m_Layout, layout);
    TakeTextSize(font);
  }
}

CORVANE_HOT_PATH
IFont* TextElement::TextToldFontOf(const TextLineLayout& layout, uint32_t generation) {
  const Script::FailureHold failures;
  NotifyPropertyObservers(TextElementProperty::Text);
  // The observers may have changed the font or its glyphs.
  IFont* font = FontOrDefault(m_Font.Get());
  // Both must match, as two fonts can stand at the same generation. A layout made at 4 is refused
  // once the font is at 5.
  if (font && layout.m_pFont == font && font->GetGlyphGeneration() == generation) return font;
  UpdateTextSize();
  return nullptr;
}

void TextElement::StoreTextColor(const QuadColor& colours) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  m_TextColor = colours;
  NotifyPropertyObservers(TextElementProperty::TextColor);
  Flags() |= FLAG_BACKGROUND_DIRTY;
}

void TextElement::StoreFont(const IFont* font) {
  const KeepAlive alive(*this);
  const Script::FailureHold failures;
  // Held by count, which a constant font still takes.
  m_Font = const_cast<IFont*>(font);
  NotifyPropertyObservers(TextElementProperty::Font);
  UpdateTextSize();
}

void TextElement::SetFont(const std::string& name) { SetFontObject(FontNamed(name)); }

CORVANE_HOT_PATH
void TextElement::UpdateTextSize() {
  IFont* font = FontOrDefault(m_Font.Get());
  // The noted font and generation stay too, so a stale line still counts as stale, which Draw
  // relies on.
  if (!font) return;
  m_Layout = font->LayoutText(m_Text);
  TakeTextSize(font);
}

CORVANE_HOT_PATH
void TextElement::TakeTextSize(IFont* font) {
  // Mostly the same font again: no count is taken and let go.
  if (m_LayoutFont.Get() != font) m_LayoutFont = font;
  // Noted for IsLayoutStale: with 7 here and the font at 8 later, the next Draw measures again.
  m_LayoutGeneration = font->GetGlyphGeneration();
  Flags() |= FLAG_BACKGROUND_DIRTY;
  // Last, since a Size change can have observers: they find the new line complete.
  SetSizeValue(Corvane::Size(m_Layout.m_Width, m_Layout.m_Height));
}

void TextElement::Draw(float opacity, const Corvane::Rect* clip) {
  if (IsLayoutStale()) {
    UpdateTextSize();
    // No font to lay out with: the old glyphs must not be drawn.
    if (IsLayoutStale()) {
      m_Layout = TextLineLayout();
      // Without a layout font the line no longer counts as stale, so later draws do not try again;
      // the text returns with the next UpdateTextSize that finds a font.
      m_LayoutFont.Reset();
      Flags() |= FLAG_BACKGROUND_DIRTY;
    }
  }
  UIControl::Draw(opacity, clip);
}

void TextElement::BuildBackgroundLayer() {
  DrawBackground();
  if (m_Text.empty() || !m_LayoutFont) return;
  // Drawn with the font that made the glyphs, not m_Font, which is null while the default font
  // serves.
  m_LayoutFont->DrawText(*GetRenderCache(), RenderCache::Background, m_Layout, m_Layout.m_Position, m_TextColor);
}

// --- TabElement ------------------------------------------------------------------------------------------------

TabElement::TabElement() { Data().size = Corvane::Size(kTabElementWidth, 0.0f); }

TabElement::~TabElement() = default;

void TabElement::SetFont(const IFont* font) {
  if (font == m_Font.Get()) return;
  m_Font = const_cast<IFont*>(font);
  RequestLayout();
}

void TabElement::SetTabCount(int count) {
  if (count == m_TabCount) return;
  m_TabCount = count;
  RequestLayout();
}

// Neither setter touches the Size: the row reads font and count itself.
void TabElement::RequestLayout() {
  Flags() |= FLAG_NEEDS_LAYOUT;
  InvalidateUpdate(this);
}

// --- BrushElement ----------------------------------------------------------------------------------------------

BrushElement::BrushElement() = default;

BrushElement::~BrushElement() = default;

// No brush is kept apart from the Background, so GetBrush also gives one set there directly.
void BrushElement::SetBrush(const Brush* brush) { SetBackgroundBrush(const_cast<Brush*>(brush)); }

}  // namespace Glimmet
