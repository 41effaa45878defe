// A one-line marquee: the text enters at the right edge, moves left at
// ScrolledSpeed pixels a second until it has left the control, stays away
// for as long as it needs to travel IntervalTime x ScrolledSpeed pixels more,
// then enters again. Only the part inside the render rectangle is drawn.
//
// The control keeps its own size: the text is measured as one line but the
// control never grows or shrinks to it. It asks for updates only while it
// has text, and moves in steps of a little more than one pixel, so a slow
// marquee rebuilds its glyphs once per pixel rather than every frame.
#pragma once

#include <string>

#include "CorvaneColor.h"
#include "CorvaneStringUtil.h"
#include "GlimmetFont.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class IFont;

class HScrollText : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    // The UTF-8 copy of the text must be rebuilt.
    FLAG_TEXT_STALE = FLAG_CLASS_BIT26,
  };
  static constexpr uint64_t kClassFlags = FLAG_TEXT_STALE;
  static_assert(ClassBitsFree<UIControl>(kClassFlags), "HScrollText's bits are UIControl's");

  HScrollText();
  ~HScrollText() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (HScrollTextProperty), bound by the control
  // manager. It raises no events of its own.
  static UIDeclaration ms_Declaration;

  // --- Visual's and UIControl's operations ------------------------------------------

  // UIControl's update, then one step of the marquee while there is text.
  void Update(float dt) override;
  // A layout whose font's glyphs were dropped is measured again first.
  void Draw(float opacity, const Corvane::Rect* clip) override;
  void OnRenderSizeChanged(UIControlEventArgs& args) override;
  void BuildBackgroundLayer() override { DrawBackground(); }
  // The line at its place, clipped to the control; ends the pass (and draws
  // nothing) once the text is the pause's length past the left edge.
  void BuildContentLayer() override;
  void OnResetDevice() override { UpdateTextSize(); }

  // --- HScrollText's operations ------------------------------------------------------

  // Converted to wide text and handed to SetWideText.
  virtual void SetText(const std::string& utf8);
  // A new text restarts the marquee from the right edge; the same text
  // keeps its place.
  virtual void SetWideText(const Corvane::WString& text);

  // --- properties ----------------------------------------------------------------
  // Setters do nothing for an unchanged value; a change tells the
  // property's observers (unless muted). Values that are no finite number
  // are refused: the stored one stays.

  const std::string& GetText();
  const Corvane::WString& GetWideText() const { return m_Text; }
  const IFont* GetFont() const { return m_Font.Get(); }
  // Null: the default font. Measures the text again.
  void SetFontObject(const IFont* font);
  // The font of that name in the font manager's group; none when it holds
  // no such font.
  void SetFont(const std::string& name);
  const Corvane::QuadColor& GetTextColor() const { return m_TextColor; }
  void SetTextColor(const Corvane::QuadColor& colours);
  // Pixels the text has moved from the right edge. No observers.
  float GetScrolledPos() const { return m_ScrolledPos; }
  void SetScrolledPos(float pos);
  // Pixels a second; no clamp (a speed of 0 or less never moves).
  float GetScrolledSpeed() const { return m_ScrolledSpeed; }
  void SetScrolledSpeed(float speed);
  // Seconds of pause between passes, counted in travel beyond the left
  // edge.
  float GetIntervalTime() const { return m_IntervalTime; }
  void SetIntervalTime(float seconds);
  // Where the line sits vertically: Center (rounded half away from zero),
  // Bottom, or at the top for every other value. No layout file reaches it.
  Alignment::TYPE GetAlignment() const { return m_Alignment; }
  void SetAlignment(Alignment::TYPE alignment);

  // Back to the right edge at the next frame.
  void Reset();

  // The line as last measured (empty until there is a font).
  const TextLineLayout& GetLineLayout() const { return m_Layout; }

 private:
  // Lays the text out as one line with the control's font or the default
  // one and marks the content dirty; neither the size nor the position
  // changes.
  void UpdateTextSize();
  bool IsLayoutStale() const {
    return m_LayoutFont && m_LayoutFont->GetGlyphGeneration() != m_LayoutGeneration;
  }

  Corvane::WString m_Text;
  std::string m_TextUtf8;
  Corvane::RefPointer<IFont> m_Font;
  Corvane::QuadColor m_TextColor;
  float m_ScrolledPos = 0.0f;
  float m_ScrolledSpeed = 10.0f;
  float m_IntervalTime = 2.0f;
  Alignment::TYPE m_Alignment = Alignment::Center;
  // Distance gathered but not yet moved: the text moves once it passes one
  // pixel.
  float m_Step = 0.0f;

  TextLineLayout m_Layout;
  Corvane::RefPointer<IFont> m_LayoutFont;
  uint32_t m_LayoutGeneration = 0;
};

// HScrollText's rows of the catalogue. Alignment's row is in no class
// table: its setter notifies under it, but files and styles cannot reach it.
struct HScrollTextProperty {
  static UIValueProperty<UIValue::Font, &HScrollText::GetFont, &HScrollText::SetFontObject> Font;
  static UIValueProperty<UIValue::String, &HScrollText::GetText, &HScrollText::SetText> Text;
  static UITweenProperty<UIValue::QuadColor, &HScrollText::GetTextColor, &HScrollText::SetTextColor> TextColor;
  static UIValueProperty<UIValue::Real, &HScrollText::GetScrolledSpeed, &HScrollText::SetScrolledSpeed> ScrolledSpeed;
  static UIValueProperty<UIValue::Real, &HScrollText::GetIntervalTime, &HScrollText::SetIntervalTime> IntervalTime;
  static UIValueProperty<UIValue::Alignment, &HScrollText::GetAlignment, &HScrollText::SetAlignment> Alignment;
};

}  // namespace Glimmet
