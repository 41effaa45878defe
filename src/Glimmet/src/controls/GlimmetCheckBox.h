// A label with an on/off state that a left release near its press toggles.
// It shows one of three brushes as its background (unchecked, checked,
// unchecked under the cursor) and its text in a second colour while
// checked, raising CheckChangedEvent at every change made after loading. A
// layout's Checked applies silently, whether the box is enabled or not.
//
// The release is compared with the box's own last left press, wherever it
// ended: the desktop's click plays no part. Brushes are held by count, like
// the background brush.
#pragma once

#include "GlimmetLabel.h"

namespace Glimmet {

class Brush;

class CheckBox : public Label {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Label)

 public:
  enum : uint64_t {
    FLAG_CHECKED = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = Label::kClassFlags | FLAG_CHECKED;
  static_assert(ClassBitsFree<Label>(FLAG_CHECKED), "CheckBox's bit is Label's");
  // Half the side of the closed square around the press point a release
  // must end in to toggle.
  static constexpr float kToggleHalfSize = 10.0f;

  CheckBox();
  ~CheckBox() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (CheckBoxProperty) and its event, bound by the
  // control manager. CheckChangedEvent carries UIControlEventArgs naming the
  // box.
  static UIDeclaration ms_Declaration;
  static UIEventHandle CheckChangedEvent;

  // --- UIControl's operations -----------------------------------------------------

  // An unchecked, enabled box redraws its background (the cover brush),
  // then the UIControl event is raised.
  void OnMouseEnter(UIMouseEventArgs& args) override;
  void OnMouseLeave(UIMouseEventArgs& args) override;
  // Left: the cursor's position is kept as the press point.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // Left, enabled and within kToggleHalfSize of the press point on both
  // axes (edges included): the state flips. Then MouseUpEvent.
  void OnMouseUp(UIMouseButtonEventArgs& args) override;
  // CheckedBrush when checked, else CoverBrush under the cursor when set,
  // else UnCheckedBrush; the Background brush is not drawn.
  void BuildBackgroundLayer() override;
  // The text in CheckedTextColor when checked, else in TextColor.
  void BuildContentLayer() override;

  // --- CheckBox's operations -----------------------------------------------------

  // Raises CheckChangedEvent.
  virtual void OnCheckChanged(UIControlEventArgs& args);

  // --- properties ----------------------------------------------------------------

  bool GetChecked() const { return HasFlag(FLAG_CHECKED); }
  // While loading: stored silently. Otherwise a disabled box or an
  // unchanged value does nothing; a change tells the observers, redraws and
  // raises CheckChangedEvent.
  void SetChecked(bool checked);
  const Brush* GetUnCheckedBrush() const { return m_UnCheckedBrush.Get(); }
  void SetUnCheckedBrush(const Brush* brush);
  const Brush* GetCheckedBrush() const { return m_CheckedBrush.Get(); }
  void SetCheckedBrush(const Brush* brush);
  const Brush* GetCoverBrush() const { return m_CoverBrush.Get(); }
  void SetCoverBrush(const Brush* brush);
  const Corvane::QuadColor& GetCheckedTextColor() const { return m_CheckedTextColor; }
  void SetCheckedTextColor(const Corvane::QuadColor& colours);

  // The cursor's position at the last left press, in desktop coordinates.
  const Corvane::Vector2& GetPressPoint() const { return m_PressPoint; }

 private:
  Brush* StateBrush() const;

  Corvane::RefPointer<Brush> m_UnCheckedBrush;
  Corvane::RefPointer<Brush> m_CheckedBrush;
  Corvane::RefPointer<Brush> m_CoverBrush;
  Corvane::QuadColor m_CheckedTextColor;
  Corvane::Vector2 m_PressPoint;
};

// CheckBox's five rows of the catalogue, before Label's.
struct CheckBoxProperty {
  static UIValueProperty<UIValue::Bool, &CheckBox::GetChecked, &CheckBox::SetChecked> Checked;
  static UIValueProperty<UIValue::Brush, &CheckBox::GetUnCheckedBrush, &CheckBox::SetUnCheckedBrush> UnCheckedBrush;
  static UIValueProperty<UIValue::Brush, &CheckBox::GetCheckedBrush, &CheckBox::SetCheckedBrush> CheckedBrush;
  static UIValueProperty<UIValue::Brush, &CheckBox::GetCoverBrush, &CheckBox::SetCoverBrush> CoverBrush;
  static UITweenProperty<UIValue::QuadColor, &CheckBox::GetCheckedTextColor, &CheckBox::SetCheckedTextColor>
      CheckedTextColor;
};

}  // namespace Glimmet
