// A line or block of text: a wide text in a font, aligned in the control's
// render rectangle, broken at line feeds (and at the width when asked), in
// four corner colours, optionally shown as a mask character. The base of
// the buttons and of the text and range controls, which draw its layout in
// their own colours. It carries one animation of its own, a pulse of its
// scale (Bomb).
//
// The text is laid out again whenever something it depends on changes (the
// text, its mask, font, alignment, line gap or breaking, the render size,
// the graphics device) and drawn from that layout. Fonts are held by count:
// a font the font group destroys lives on while a label shows it, and a
// layout whose font dropped its glyphs is made again before it is drawn.
#pragma once

#include "CorvaneColor.h"
#include "CorvaneStringUtil.h"
#include "GlimmetFont.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class IFont;

class Label : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    // The UTF-8 copies of the text and of the mask must be rebuilt.
    FLAG_TEXT_STALE = FLAG_CLASS_BIT26,
    FLAG_MASK_STALE = FLAG_CLASS_BIT27,
  };
  // The class bits Label and its bases take.
  static constexpr uint64_t kClassFlags = FLAG_TEXT_STALE | FLAG_MASK_STALE;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "Label's bits are UIControl's");

  Label();
  ~Label() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (LabelProperty) and its event, bound by the
  // control manager. TextChangedEvent carries UIControlEventArgs naming the
  // label.
  static UIDeclaration ms_Declaration;
  static UIEventHandle TextChangedEvent;

  // --- Visual's and UIControl's operations ------------------------------------------

  // The pulse's step, then UIControl's update.
  void Update(float dt) override;
  // A layout whose font's glyphs were dropped is made again first.
  void Draw(float opacity, const Corvane::Rect* clip) override;
  // RenderSizeChangedEvent as UIControl raises it, then the text laid out
  // for the new size.
  void OnRenderSizeChanged(UIControlEventArgs& args) override;
  // The Background brush over the control.
  void BuildBackgroundLayer() override { DrawBackground(); }
  // The layout in TextColor; nothing for an empty text.
  void BuildContentLayer() override;
  // Glyphs are measured again after the device was reset.
  void OnResetDevice() override { LayoutText(); }

  // --- Label's operations, in the order subclasses rely on -------------------------

  // Converted to wide text and handed to SetWideText.
  virtual void SetText(const std::string& utf8);
  // A text equal to the stored one, compared as passed in, does nothing.
  // Otherwise it is stored with every backslash-n turned into a line feed,
  // its observers are told, the text laid out and TextChangedEvent raised.
  virtual void SetWideText(const Corvane::WString& text);
  // Lays the text (or its mask) out in the render rectangle with the
  // label's font, the user interface's default font without one; without
  // either the previous layout stays.
  virtual void LayoutText();

  // --- properties ----------------------------------------------------------------
  // Setters do nothing for an unchanged value; a change tells the
  // property's observers (unless muted) and lays the text out again (the
  // colour only redraws).

  // UTF-8, rebuilt from the wide text when stale.
  const std::string& GetText();
  const Corvane::WString& GetWideText() const { return m_Text; }
  const IFont* GetFont() const { return m_Font.Get(); }
  // Null: the default font.
  void SetFontObject(const IFont* font);
  // The font of that name in the font manager's group; a name it does not
  // hold sets no font (the default font draws) and is warned of.
  void SetFont(const std::string& name);
  TextFormat::AlignStyle GetTextAlignStyle() const { return m_AlignStyle; }
  void SetTextAlignStyle(TextFormat::AlignStyle style);
  int GetTextLineGap() const { return m_LineGap; }
  void SetTextLineGap(int gap);
  bool GetAutoNewLine() const { return m_AutoNewline; }
  void SetAutoNewLine(bool autoNewline);
  const Corvane::QuadColor& GetTextColor() const { return m_TextColor; }
  void SetTextColor(const Corvane::QuadColor& colours);
  // UTF-8, rebuilt from the wide mask when stale. When the mask is not
  // empty its first character stands for every character of the text.
  const std::string& GetTextMask();
  void SetTextMask(const std::string& utf8);
  void SetWideTextMask(const Corvane::WString& mask);
  const Corvane::WString& GetWideTextMask() const { return m_Mask; }

  // A pulse of the scale to (scale, scale) and back over `time` seconds,
  // largest halfway; a new pulse during one keeps the first rest scale. A
  // time of 0 or less (or not a number) ends at the next update.
  void Bomb(float scale, float time);

  // The layout last made (empty until the first), made again first when its
  // font's glyphs went meanwhile (the font cleared or destroyed): a stale
  // layout's glyphs are never handed out.
  // The layout is a cache of the text, the font and the size: renewing it
  // changes nothing else a caller sees, and raises nothing.
  const TextBlockLayout& GetTextLayout() const {
    if (IsLayoutStale()) const_cast<Label*>(this)->RenewStaleLayout();
    return m_Layout;
  }

 protected:
  // The layout drawn into the content layer in `colours`; nothing for an
  // empty text or before the first layout.
  void DrawTextLayout(const Corvane::QuadColor& colours);
  // SetWideText's work after the escapes: the text stored as it stands,
  // its observers told, the text laid out and TextChangedEvent raised.
  void StoreWideText(Corvane::WString text);

 private:
  // Stores a changed value, tells its observers and lays the text out.
  template <typename T>
  void StoreAndLayout(T& stored, const T& value, UIProperty& descriptor);
  bool IsLayoutStale() const {
    return m_LayoutFont && m_LayoutFont->GetGlyphGeneration() != m_LayoutGeneration;
  }
  // Lays the text out again; with no font to do it, the layout is emptied.
  void RenewStaleLayout();

  Corvane::RefPointer<IFont> m_Font;
  // As stored: line-feed escapes already replaced.
  Corvane::WString m_Text;
  std::string m_TextUtf8;
  TextFormat::AlignStyle m_AlignStyle = TextFormat::MiddleLeft;
  bool m_AutoNewline = false;
  int m_LineGap = 3;
  Corvane::QuadColor m_TextColor;
  Corvane::WString m_Mask;
  std::string m_MaskUtf8;

  TextBlockLayout m_Layout;
  // The font the layout's glyphs belong to, and its glyph generation then.
  Corvane::RefPointer<IFont> m_LayoutFont;
  uint32_t m_LayoutGeneration = 0;

  // The pulse.
  Corvane::Vector2 m_PulsePeak;
  Corvane::Vector2 m_PulseRest;
  float m_PulseDuration = 0.0f;
  float m_PulseElapsed = 0.0f;
  bool m_PulseActive = false;
};

// Label's seven rows of the catalogue. Set goes through the label's
// setters.
struct LabelProperty {
  static UIValueProperty<UIValue::Font, &Label::GetFont, &Label::SetFontObject> Font;
  static UIValueProperty<UIValue::String, &Label::GetText, &Label::SetText> Text;
  static UIValueProperty<UIValue::TextAlignStyle, &Label::GetTextAlignStyle, &Label::SetTextAlignStyle> TextAlignStyle;
  static UIValueProperty<UIValue::Int, &Label::GetTextLineGap, &Label::SetTextLineGap> LineGap;
  static UIValueProperty<UIValue::Bool, &Label::GetAutoNewLine, &Label::SetAutoNewLine> AutoNewline;
  static UITweenProperty<UIValue::QuadColor, &Label::GetTextColor, &Label::SetTextColor> TextColor;
  static UIValueProperty<UIValue::String, &Label::GetTextMask, &Label::SetTextMask> TextMask;
};

}  // namespace Glimmet
