// A label that shows an integer value within a range: its ForwardBrush
// covers the share of the control the value reaches, in one of four linear
// directions or as a pie swept from six o'clock either way round. With
// ShowText its text is "value/maximum". Every change of the value raises
// ValueChangedEvent; a value set while a layout loads is clamped and
// announced once loading ends.
//
// EffectProgressBar adds a damage trail: when the value drops, EffectBrush
// keeps showing the old extent and shrinks towards the new value at
// EffectSpeed units per second, whatever the frame rate.
//
// Values are any ints: ranges, sums and ratios are worked out in 64 bits
// and clamped before they are stored. A new range brings a value outside it
// inside, through SetCurValue (announced as any change). Brushes are held by count, like the background brush.
#pragma once

#include "GlimmetLabel.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class Brush;

class ProgressBar : public Label {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Label)

 public:
  enum : uint64_t {
    FLAG_SHOW_TEXT = FLAG_CLASS_BIT28,
  };
  static constexpr uint64_t kClassFlags = Label::kClassFlags | FLAG_SHOW_TEXT;
  static_assert(ClassBitsFree<Label>(FLAG_SHOW_TEXT), "ProgressBar's bit is Label's");

  ProgressBar();
  ~ProgressBar() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ProgressBarProperty) and its event, bound by
  // the control manager. ValueChangedEvent carries
  // UIProgressBarValueChangedEventArgs (the bar, the old and the new value).
  static UIDeclaration ms_Declaration;
  static UIEventHandle ValueChangedEvent;

  // The value a layout gave is set again from 0, clamped, announced and
  // written as the text when it is not 0 (a caption given at 0 stays); no
  // LoadedEvent.
  void OnLoaded(UIVisualEventArgs& args) override;
  // The Background brush, then ForwardBrush over the value's share.
  void BuildBackgroundLayer() override;
  // The text, with ShowText only.
  void BuildContentLayer() override;

  // --- ProgressBar's operations --------------------------------------------------

  // While loading: stored as given. Otherwise clamped to the range (the
  // minimum wins over a maximum below it); a change is stored, told to its
  // observers, announced, redrawn and written as the text.
  virtual void SetCurValue(int value);
  // The value's share of the range, 0..1; 1 for a range of no length.
  float GetRatio() const { return RatioOf(m_CurValue); }
  // The value moved by StepValue, through SetCurValue.
  void PerformStep();
  void RetreatStep();

  // --- properties ----------------------------------------------------------------
  // A change tells the property's observers and redraws the background; the
  // range's ends only store while loading, and otherwise bring the value
  // into the new range.

  bool GetShowText() const { return HasFlag(FLAG_SHOW_TEXT); }
  void SetShowText(bool show);
  const Brush* GetForwardBrush() const { return m_ForwardBrush.Get(); }
  void SetForwardBrush(const Brush* brush);
  int GetMaxValue() const { return m_MaxValue; }
  void SetMaxValue(int value);
  int GetMinValue() const { return m_MinValue; }
  void SetMinValue(int value);
  int GetStepValue() const { return m_StepValue; }
  void SetStepValue(int value);
  int GetCurValue() const { return m_CurValue; }
  StepOrientation::TYPE GetStepOrientation() const { return m_StepOrientation; }
  void SetStepOrientation(StepOrientation::TYPE orientation);

 protected:
  // `value` clamped to the range, in 64 bits.
  int Clamp(int64_t value) const;
  // `value`'s share of the range, 0..1.
  float RatioOf(int value) const;
  // CurValue becomes `value` (already clamped and different): observers,
  // ValueChangedEvent, the background and the text.
  void StoreCurValue(int value);
  // The text "value/maximum", or none without ShowText.
  void UpdateText();
  // `brush` over the part of the control a linear fill of `ratio` covers.
  void DrawLinear(Brush& brush, float ratio);
  // Set straight, with nothing told.
  void SetCurValueSilently(int value) { m_CurValue = value; }

 private:
  // `brush` over the pie of `ratio` swept from six o'clock.
  void DrawPie(Brush& brush, float ratio);
  // SetCurValue of the value as it stands, after a change of the range.
  void KeepValueInRange();

  Corvane::RefPointer<Brush> m_ForwardBrush;
  int m_MaxValue = 2147483647;
  int m_MinValue = 0;
  int m_StepValue = 5;
  int m_CurValue = 0;
  StepOrientation::TYPE m_StepOrientation = StepOrientation::Left2Right;
};

class EffectProgressBar : public ProgressBar {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(ProgressBar)

 public:
  EffectProgressBar();
  ~EffectProgressBar() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (EffectProgressBarProperty); its event is
  // ProgressBar's.
  static UIDeclaration ms_Declaration;

  // Label's update; then the trail drops by EffectSpeed units a second, the
  // fraction of a unit carried to the next update.
  void Update(float dt) override;
  // The Background brush, the trail and the value; linear directions only.
  void BuildBackgroundLayer() override;

  // Clamped (also while loading); a rise carries the trail up with it, a
  // drop leaves the trail behind when there is an EffectBrush.
  void SetCurValue(int value) override;
  // The value and the trail at the minimum at once, nothing announced.
  void Clear();
  // A clone starts without a trail: it stands at the value.
  void FinishClone() override;

  float GetEffectRatio() const { return RatioOf(m_EffectValue); }
  int GetEffectValue() const { return m_EffectValue; }

  // --- properties ----------------------------------------------------------------

  const Brush* GetEffectBrush() const { return m_EffectBrush.Get(); }
  void SetEffectBrush(const Brush* brush);
  // Units a second; 0 or less ends a trail at its next update.
  int GetEffectSpeed() const { return m_EffectSpeed; }
  void SetEffectSpeed(int speed);

 private:
  Corvane::RefPointer<Brush> m_EffectBrush;
  int m_EffectSpeed = 50;
  int m_EffectValue = 0;
  // The part of a unit the trail has fallen but not yet shown.
  double m_Carry = 0.0;
};

// ProgressBar's seven rows of the catalogue, before Label's.
struct ProgressBarProperty {
  static UIValueProperty<UIValue::Bool, &ProgressBar::GetShowText, &ProgressBar::SetShowText> ShowText;
  static UIValueProperty<UIValue::Brush, &ProgressBar::GetForwardBrush, &ProgressBar::SetForwardBrush> ForwardBrush;
  static UIValueProperty<UIValue::Int, &ProgressBar::GetMaxValue, &ProgressBar::SetMaxValue> MaxValue;
  static UIValueProperty<UIValue::Int, &ProgressBar::GetMinValue, &ProgressBar::SetMinValue> MinValue;
  static UIValueProperty<UIValue::Int, &ProgressBar::GetStepValue, &ProgressBar::SetStepValue> StepValue;
  static UIValueProperty<UIValue::Int, &ProgressBar::GetCurValue, &ProgressBar::SetCurValue> CurValue;
  static UIValueProperty<UIValue::StepOrientation, &ProgressBar::GetStepOrientation, &ProgressBar::SetStepOrientation>
      StepOrientation;
};

// EffectProgressBar's two rows, before ProgressBar's.
struct EffectProgressBarProperty {
  static UIValueProperty<UIValue::Brush, &EffectProgressBar::GetEffectBrush, &EffectProgressBar::SetEffectBrush>
      EffectBrush;
  static UIValueProperty<UIValue::Int, &EffectProgressBar::GetEffectSpeed, &EffectProgressBar::SetEffectSpeed>
      EffectSpeed;
};

}  // namespace Glimmet
