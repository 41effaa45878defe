// The smallest controls: each shows one thing. A TextElement is one line of
// text in one font and four corner colours, sized to the line; a
// BrushElement shows its Background brush; a TabElement stands for a run of
// leading tab characters in a row (CombinedElement reads its font and
// count, nothing else does). Images are ImageElement's (the interface core
// keeps it, since the mouse cursor is one).
//
// Fonts are held by count: a font its group destroys lives on while an
// element still measures with it, and a line whose font dropped its glyphs
// is laid out again before it is drawn.
#pragma once

#include <string>
#include <string_view>

#include "CorvaneColor.h"
#include "CorvaneStringUtil.h"
#include "GlimmetFont.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class Brush;
class IFont;

class TextElement : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  TextElement();
  ~TextElement() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TextElementProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  // A line whose font's glyphs were dropped is laid out again first.
  void Draw(float opacity, const Corvane::Rect* clip) override;
  // The Background brush over the render rectangle, then the line in its
  // four colours, both into the background layer.
  void BuildBackgroundLayer() override;
  // Glyphs are measured again after the device was reset.
  void OnResetDevice() override { UpdateTextSize(); }

  // Setters do nothing for an unchanged value; a change tells the row's
  // observers (unless muted), then lays the line out again (the colour only
  // redraws).

  // UTF-8, converted from the wide text on every read.
  const std::string& GetText();
  // Converted to wide text and handed to SetWideText.
  void SetText(const std::string& utf8);
  const Corvane::WString& GetWideText() const { return m_Text; }
  void SetWideText(const Corvane::WString& text);
  // SetWideText of a text already laid out in the element's font (its
  // glyph generation then `generation`): the layout is copied instead of
  // made again (the caller keeps its own, glyph list and room, for the
  // next text); made again if the font or its glyphs changed meanwhile.
  void SetWideTextLaidOut(Corvane::WString text, const TextLineLayout& layout, uint32_t generation);
  // The same, the line taken whole: the element's old line goes back in
  // `layout` in exchange, so that both keep their glyph room (a caller that
  // lays text out again and again into one line). `layout` is left as it
  // was when the text is unchanged or the line no longer serves.
  void SwapWideTextLaidOut(std::u16string_view text, TextLineLayout& layout, uint32_t generation);
  // The unchanged value, mostly given again (a row filled anew), costs no
  // call.
  const Corvane::QuadColor& GetTextColor() const { return m_TextColor; }
  void SetTextColor(const Corvane::QuadColor& colours) {
    if (!(colours == m_TextColor)) StoreTextColor(colours);
  }
  // Null: the user interface's default font.
  const IFont* GetFont() const { return m_Font.Get(); }
  void SetFontObject(const IFont* font) {
    if (font != m_Font.Get()) StoreFont(font);
  }
  // The font of that name in the font manager's group; a name it does not
  // hold sets no font (the default font draws) and is warned of.
  void SetFont(const std::string& name);

  // Lays the text out as one line with the element's font (the default
  // font without one) and takes the line's width and height as the
  // element's Size. Without either font the old line and size stay.
  void UpdateTextSize();
  const TextLineLayout& GetTextLayout() const { return m_Layout; }

 private:
  // The setters' steps for a changed value.
  void StoreTextColor(const Corvane::QuadColor& colours);
  void StoreFont(const IFont* font);
  // UpdateTextSize's steps after the layout.
  void TakeTextSize(IFont* font);
  // After a new text is stored: tells its observers, then gives the font
  // when `layout`, made at that glyph generation, is still the text's line
  // in it; else lays the text out again and gives null.
  IFont* TextToldFontOf(const TextLineLayout& layout, uint32_t generation);
  bool IsLayoutStale() const {
    return m_LayoutFont && m_LayoutFont->GetGlyphGeneration() != m_LayoutGeneration;
  }

  Corvane::RefPointer<IFont> m_Font;
  Corvane::WString m_Text;
  std::string m_TextUtf8;
  Corvane::QuadColor m_TextColor;
  TextLineLayout m_Layout;
  // The font the line's glyphs belong to, and its glyph generation then.
  Corvane::RefPointer<IFont> m_LayoutFont;
  uint32_t m_LayoutGeneration = 0;
};

struct TextElementProperty {
  static UIValueProperty<UIValue::Font, &TextElement::GetFont, &TextElement::SetFontObject> Font;
  static UIValueProperty<UIValue::String, &TextElement::GetText, &TextElement::SetText> Text;
  static UITweenProperty<UIValue::QuadColor, &TextElement::GetTextColor, &TextElement::SetTextColor> TextColor;
};

// A run of tab characters at the start of a row's text: a row advances to
// its next tab stops at it. 10 x 0 when made; draws nothing.
class TabElement : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  TabElement();
  ~TabElement() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Each change asks the row for a layout (no observers: no rows).
  const IFont* GetFont() const { return m_Font.Get(); }
  void SetFont(const IFont* font);
  int GetTabCount() const { return m_TabCount; }
  void SetTabCount(int count);

 private:
  void RequestLayout();

  Corvane::RefPointer<IFont> m_Font;
  int m_TabCount = 0;
};

// One brush, the control's Background, over its render rectangle.
class BrushElement : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  BrushElement();
  ~BrushElement() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  void BuildBackgroundLayer() override { DrawBackground(); }

  const Brush* GetBrush() const { return GetBackground(); }
  // The Background brush's setter.
  void SetBrush(const Brush* brush);
};

}  // namespace Glimmet
