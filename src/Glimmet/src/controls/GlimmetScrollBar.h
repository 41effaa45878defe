// A value in a range that the user changes with the left button: two step
// buttons (by SmallChange, acting on the press), a click on the track on
// either side of the bar (by LargeChange) and a drag of the bar, whose
// length shows the share of the range one page covers (BarAutoSize); the
// other buttons reach the bar's handlers and move nothing. ScrollBar holds the
// value model, the three inner parts ("UpButton", "DownButton" and "Bar",
// Buttons in the drawing list only, never logic children), their
// "InnerControl" element and ScrolledEvent; HScrollBar and VScrollBar lay
// them out along their axis.
//
// SetValue clamps into [Minimum, Maximum] (Minimum wins when it is the
// larger) and raises ScrolledEvent once per change; a new range brings a
// Value outside it inside the same way. The steps (SmallChange,
// LargeChange) are distances in what the bar scrolls: the Value itself,
// unless its owner says the whole range scrolls a span of its own (a scrolled
// panel's bar, whose range is its content and whose span is what of the
// content the view cannot show), when a step moves the content its own size
// whatever the range. A value that is no finite number is refused. A range of
// zero width, or Minimum above Maximum, keeps the bar where it is, inside its
// track. The raise holds the bar: a handler may destroy the bar or its panel.
#pragma once

#include "GlimmetUIControl.h"

namespace Glimmet {

class Button;

class ScrollBar : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  enum : uint64_t {
    FLAG_BAR_AUTO_SIZE = FLAG_CLASS_BIT26,
  };
  static constexpr uint64_t kClassFlags = FLAG_BAR_AUTO_SIZE;
  static_assert(ClassBitsFree<UIControl>(FLAG_BAR_AUTO_SIZE), "ScrollBar's bit is UIControl's");

  ~ScrollBar() override;
  // Its buttons and bar.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ScrollBarProperty) and ScrolledEvent, which
  // carries UIScrollBarEventArgs (the bar, the old and the new value).
  static UIDeclaration ms_Declaration;
  static UIEventHandle ScrolledEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // "Button" elements named "UpButton", "DownButton" or "Bar", each loaded
  // into its part. An element without a type, without a Name or of any
  // other name prints and throws Exception; the parts loaded before keep
  // what they loaded.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  // An "InnerControl" element with the three parts, without subscribers and
  // children.
  void SaveInnerControlsXML(TiXmlElement* element) override;
  // The parts' property texts go to the clone's parts.
  void CopyExtrasTo(Visual* clone) override;
  // The Background brush over the whole control.
  void BuildBackgroundLayer() override;
  // The three parts in the render rectangle, each by its own margin and
  // layout, then the bar along the track; logic children are not placed.
  void ArrangeChildren() override;
  // Every part again.
  void ArrangeChild(UIControl* child) override;

  // --- ScrollBar's operations ------------------------------------------------------

  // Raises ScrolledEvent.
  virtual void OnScrolled(UIScrollBarEventArgs& args);
  // Every non-empty property text of each part but UID onto the matching
  // part of `other`.
  virtual void CopyInnerControls(ScrollBar* other);
  // The bar's length (with BarAutoSize) and place along the track.
  virtual void UpdateBarPosition() = 0;
  // The handlers of the parts' presses and the bar's moves.
  virtual void OnBarMouseDown(UIMouseButtonEventArgs& args) = 0;
  virtual void OnBarMouseMove(UIMouseEventArgs& args) = 0;
  virtual void OnUpButtonClick(UIMouseButtonEventArgs& args) = 0;
  virtual void OnDownButtonClick(UIMouseButtonEventArgs& args) = 0;

  // --- properties ----------------------------------------------------------------

  float GetMaximum() const { return m_Maximum; }
  void SetMaximum(float maximum);
  float GetMinimum() const { return m_Minimum; }
  void SetMinimum(float minimum);
  // Both bounds, then the value into the new range (one event at most).
  void SetMaxMinimum(float maximum, float minimum);
  float GetLargeChange() const { return m_LargeChange; }
  void SetLargeChange(float change);
  float GetSmallChange() const { return m_SmallChange; }
  void SetSmallChange(float change);
  // SetLargeChange, then SetSmallChange.
  void SetLargeSmallChange(float largeChange, float smallChange);
  float GetValue() const { return m_Value; }
  void SetValue(float value);
  bool GetBarAutoSize() const { return HasFlag(FLAG_BAR_AUTO_SIZE); }
  void SetBarAutoSize(bool autoSize);

  // The distance the whole range scrolls, for a bar whose Value is a
  // share of its range; 0 (as made) when Value is itself the distance. A
  // value that is no finite number, or below 0, is 0.
  void SetScrolledSpan(float span);
  // The change of Value that scrolls `distance` (a step, or a step times
  // the wheel's notches).
  float ValueDistance(float distance) const;

  Button* GetInnerUpButton() const { return m_UpButton.Get(); }
  Button* GetInnerDownButton() const { return m_DownButton.Get(); }
  Button* GetInnerBar() const { return m_Bar.Get(); }

 protected:
  // The parts, made through the control manager and wired to the handlers.
  ScrollBar();

  // The shared geometry of both directions: `vertical` picks the axis.
  void PlaceBar(bool vertical);
  void PageTowards(bool vertical, UIMouseButtonEventArgs& args);
  void PressBar(bool vertical, UIMouseButtonEventArgs& args);
  void DragBar(bool vertical, UIMouseEventArgs& args);
  // The up (true) or down button's step of SmallChange, within the range,
  // for a left press.
  void Step(bool up, UIMouseButtonEventArgs& args);

 private:
  void StoreRange(float& stored, float value, UIProperty& row);
  // SetValue of the value as it stands, after a change of the range.
  void KeepValueInRange();
  // The handlers subscribed on the parts; each calls the operation above.
  void HandleBarMouseDown(UIEventArgs* args);
  void HandleBarMouseMove(UIEventArgs* args);
  void HandleUpButtonDown(UIEventArgs* args);
  void HandleDownButtonDown(UIEventArgs* args);

  float m_Maximum = 1.0f;
  float m_Minimum = 0.0f;
  float m_LargeChange = 1.0f;
  float m_SmallChange = 0.1f;
  float m_Value = 0.0f;
  float m_ScrolledSpan = 0.0f;
  // Held: a script may take a part out of the drawing list and keep it.
  Corvane::RefPointer<Button> m_UpButton;
  Corvane::RefPointer<Button> m_DownButton;
  Corvane::RefPointer<Button> m_Bar;
  // At the last left press on the bar: the cursor along the axis in the
  // scroll bar's coordinates, and the bar's translation along it.
  float m_PressCursor = 0.0f;
  float m_PressTranslate = 0.0f;
};

struct ScrollBarProperty {
  static UIValueProperty<UIValue::Real, &ScrollBar::GetMaximum, &ScrollBar::SetMaximum> Maximum;
  static UIValueProperty<UIValue::Real, &ScrollBar::GetMinimum, &ScrollBar::SetMinimum> Minimum;
  static UIValueProperty<UIValue::Real, &ScrollBar::GetLargeChange, &ScrollBar::SetLargeChange> LargeChange;
  static UIValueProperty<UIValue::Real, &ScrollBar::GetSmallChange, &ScrollBar::SetSmallChange> SmallChange;
  static UITweenProperty<UIValue::Real, &ScrollBar::GetValue, &ScrollBar::SetValue> Value;
  static UIValueProperty<UIValue::Bool, &ScrollBar::GetBarAutoSize, &ScrollBar::SetBarAutoSize> BarAutoSize;
};

// 100 x 20, the buttons 20 x 20 at the left and right ends.
class HScrollBar : public ScrollBar {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(ScrollBar)

 public:
  HScrollBar();
  ~HScrollBar() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // A left press on the track pages towards the cursor: a LargeChange
  // back before the bar, on at or past its start, and raises no
  // MouseDownEvent. Another button pages nothing and raises it.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  void UpdateBarPosition() override;
  void OnBarMouseDown(UIMouseButtonEventArgs& args) override;
  void OnBarMouseMove(UIMouseEventArgs& args) override;
  void OnUpButtonClick(UIMouseButtonEventArgs& args) override;
  void OnDownButtonClick(UIMouseButtonEventArgs& args) override;
};

// 20 x 100, the buttons 20 x 20 at the top and bottom ends.
class VScrollBar : public ScrollBar {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(ScrollBar)

 public:
  VScrollBar();
  ~VScrollBar() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // A left press on the track pages towards the cursor: a LargeChange
  // back before the bar, on at or past its start, and raises no
  // MouseDownEvent. Another button pages nothing and raises it.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  void UpdateBarPosition() override;
  void OnBarMouseDown(UIMouseButtonEventArgs& args) override;
  void OnBarMouseMove(UIMouseEventArgs& args) override;
  void OnUpButtonClick(UIMouseButtonEventArgs& args) override;
  void OnDownButtonClick(UIMouseButtonEventArgs& args) override;
};

}  // namespace Glimmet
