// A label that answers the left mouse button: it shows one of four state
// brushes as its background (normal, under the cursor, pressed under the
// cursor, disabled), draws its text in a second colour while pressed under
// the cursor, and raises ClickEvent for a left click released within ten
// pixels of where it was pressed and DoubleClickEvent for a left double
// click. It has no keyboard activation.
//
// The desktop decides what is a click (same control, inside its own
// square) and a double click (0.33 s); the button adds its own half-open
// square around the press point, so a press dragged away and back still
// clicks only near where it began. State brushes are held by count, like
// the background brush.
#pragma once

#include "GlimmetLabel.h"

namespace Glimmet {

class Brush;

class Button : public Label {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Label)

 public:
  enum : uint64_t {
    // The left button went down on the button and is not released yet.
    FLAG_PRESSED = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = Label::kClassFlags | FLAG_PRESSED;
  static_assert(ClassBitsFree<Label>(FLAG_PRESSED), "Button's bit is Label's");
  // Half the side of the square around the press point a click must end in.
  static constexpr float kClickHalfSize = 10.0f;

  Button();
  ~Button() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ButtonProperty) and its events, bound by the
  // control manager. Both events carry UIControlEventArgs naming the button.
  static UIDeclaration ms_Declaration;
  static UIEventHandle ClickEvent;
  static UIEventHandle DoubleClickEvent;

  // --- UIControl's operations -----------------------------------------------------

  // A change of state redraws the background.
  void SetEnable(bool enable, bool recursive) override;
  // Each raises the UIControl event as UIControl does (with its state
  // change) and redraws both layers.
  void OnMouseEnter(UIMouseEventArgs& args) override;
  void OnMouseLeave(UIMouseEventArgs& args) override;
  // Left: pressed, at the cursor's position.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  void OnMouseUp(UIMouseButtonEventArgs& args) override;
  // MouseClickEvent, then OnClick when enabled, left and the cursor is in
  // [press - 10, press + 10) on both axes.
  void OnMouseClick(UIMouseButtonEventArgs& args) override;
  // MouseDoubleClickEvent, then OnDoubleClick when enabled and left.
  void OnMouseDoubleClick(UIMouseButtonEventArgs& args) override;
  // Through the state brush; a state without one is hit everywhere. It only
  // reads: Background keeps the brush the last redraw chose.
  bool AlphaHitTest(const Corvane::Vector2& point) override;
  // The state brush as Background; disabled without DisableBrush, the
  // normal brush greyed.
  void BuildBackgroundLayer() override;
  // The text in PressTextColor while it shows pressed, else in TextColor.
  void BuildContentLayer() override;

  // --- Button's operations -------------------------------------------------------

  // Raise ClickEvent and DoubleClickEvent.
  virtual void OnClick(UIControlEventArgs& args);
  virtual void OnDoubleClick(UIControlEventArgs& args);

  // --- properties ----------------------------------------------------------------
  // A change tells the property's observers and redraws the layer it
  // shows in.

  const Brush* GetNormalBrush() const { return m_NormalBrush.Get(); }
  void SetNormalBrush(const Brush* brush);
  const Brush* GetCoverBrush() const { return m_CoverBrush.Get(); }
  void SetCoverBrush(const Brush* brush);
  const Brush* GetPressBrush() const { return m_PressBrush.Get(); }
  void SetPressBrush(const Brush* brush);
  const Brush* GetDisableBrush() const { return m_DisableBrush.Get(); }
  void SetDisableBrush(const Brush* brush);
  const Corvane::QuadColor& GetPressTextColor() const { return m_PressTextColor; }
  void SetPressTextColor(const Corvane::QuadColor& colours);

  bool IsPressed() const { return HasFlag(FLAG_PRESSED); }
  // The cursor's position at the last left press, in desktop coordinates.
  const Corvane::Vector2& GetPressPoint() const { return m_PressPoint; }

 protected:
  // Where the mouse cursor points, in desktop coordinates.
  static Corvane::Vector2 CursorPosition();
  // Whether `at` lies in [press - 10, press + 10) on both axes.
  bool IsNearPressPoint(const Corvane::Vector2& at) const;
  // Whether the button shows its pressed look (PressBrush, PressTextColor):
  // here while pressed under the cursor.
  virtual bool ShowsPressed() const { return HasFlag(FLAG_PRESSED) && IsMouseOver(); }

 private:
  // The brush of the current state (null when that state has none).
  Brush* StateBrush() const;

  Corvane::RefPointer<Brush> m_NormalBrush;
  Corvane::RefPointer<Brush> m_CoverBrush;
  Corvane::RefPointer<Brush> m_PressBrush;
  Corvane::RefPointer<Brush> m_DisableBrush;
  Corvane::QuadColor m_PressTextColor;
  Corvane::Vector2 m_PressPoint;
};

// Button's five rows of the catalogue. Set goes through the button's
// setters.
struct ButtonProperty {
  static UIValueProperty<UIValue::Brush, &Button::GetNormalBrush, &Button::SetNormalBrush> NormalBrush;
  static UIValueProperty<UIValue::Brush, &Button::GetCoverBrush, &Button::SetCoverBrush> CoverBrush;
  static UIValueProperty<UIValue::Brush, &Button::GetPressBrush, &Button::SetPressBrush> PressBrush;
  static UIValueProperty<UIValue::Brush, &Button::GetDisableBrush, &Button::SetDisableBrush> DisableBrush;
  static UITweenProperty<UIValue::QuadColor, &Button::GetPressTextColor, &Button::SetPressTextColor> PressTextColor;
};

}  // namespace Glimmet
