// A slider: an integer value within a range shown by where a thumb (an
// inner Button) stands along the control. A left press on the track jumps
// the value to the pressed point, the thumb's centre landing there;
// dragging the thumb with the left button follows the cursor. Every change
// raises ValueChangedEvent.
//
// The thumb is drawn and picked as the track bar's child but is none of its
// logic children: scripts and layouts that add or remove children never see
// it; a layout reaches it through the "InnerControl" element (one "Button").
// Values are any ints: ranges and steps are worked out in 64 bits and
// clamped. A value a layout gives is applied once the whole layout has
// loaded, against the range it gave; a new range brings the value inside
// it (announced as any change). A track no longer than its thumb
// ignores presses and drags.
#pragma once

#include "GlimmetButton.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class TrackBar : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  static constexpr uint64_t kClassFlags = 0;

  TrackBar();
  ~TrackBar() override;
  // Its thumb.
  bool Keeps(const Visual* visual) const override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (TrackBarProperty) and its event, bound by the
  // control manager. ValueChangedEvent carries
  // UITrackBarValueChangedEventArgs (the track bar, the old and the new
  // value).
  static UIDeclaration ms_Declaration;
  static UIEventHandle ValueChangedEvent;

  // --- Visual's and UIControl's operations --------------------------------------------

  // A value the layout gave is applied (clamped, announced); then
  // LoadedEvent.
  void OnLoaded(UIVisualEventArgs& args) override;
  // A clone's value is the original's, whole: the thumb goes to it.
  void FinishClone() override;
  // Left: the value of the pressed point, and no MouseDownEvent. Another
  // button sets nothing and raises MouseDownEvent.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // The children by the generic rule, then the thumb along the track.
  void ArrangeChildren() override;
  void ArrangeChild(UIControl* child) override;
  void BuildBackgroundLayer() override { DrawBackground(); }

  // --- TrackBar's operations -----------------------------------------------------

  // While loading: kept until loading ends. Otherwise clamped to the range
  // (the minimum wins over a maximum below it); a change is stored, told,
  // announced and the thumb placed again.
  void SetCurValue(int value);
  // The value's share of the range, 0..1; 1 for a range of no length.
  float GetRatio() const;
  // CurValue + StepValue through SetCurValue.
  void PerformStep();
  // The thumb: the ratio of the track's free length (its length less the
  // thumb's) along the orientation; the other axis as the layout put it.
  void PlaceThumb();
  Button* GetInnerButton() const { return m_Thumb.Get(); }

  // --- properties ----------------------------------------------------------------

  int GetMaxValue() const { return m_MaxValue; }
  void SetMaxValue(int value);
  int GetMinValue() const { return m_MinValue; }
  void SetMinValue(int value);
  int GetStepValue() const { return m_StepValue; }
  void SetStepValue(int value);
  int GetCurValue() const { return m_CurValue; }
  Orientation::TYPE GetOrientation() const { return m_Orientation; }
  void SetOrientation(Orientation::TYPE orientation);

 protected:
  // "InnerControl": one "Button" element, loaded into the thumb; any other
  // element name throws.
  void LoadInnerControlsXML(const TiXmlElement* element) override;
  void SaveInnerControlsXML(TiXmlElement* element) override;
  // Children and subscribers, the thumb left out (it is inner).
  void SaveSubscribersAndChildrenXML(TiXmlElement* element) override;
  void CloneChildrenTo(Visual* to) override;
  // The thumb's property texts but UID onto the clone's thumb.
  void CopyExtrasTo(Visual* clone) override;

 private:
  // Stores a changed range or orientation value: observers, background,
  // the thumb placed again.
  void StoreShape(int& stored, int value, UIProperty& descriptor);
  // SetCurValue of the value as it stands, after a change of the range
  // (none while loading).
  void KeepValueInRange();
  void InvalidateThumb();
  // The value of a point along the track, in the track bar's coordinates;
  // false for a track no longer than the thumb.
  bool ValueAt(float along, int& value) const;
  // The thumb's MouseMoveEvent: while it is pressed, the value follows.
  void OnThumbMouseMove(UIEventArgs* args);
  float TrackLength() const;
  float ThumbLength() const;

  int m_MaxValue = 100;
  int m_MinValue = 0;
  int m_StepValue = 5;
  int m_CurValue = 0;
  Orientation::TYPE m_Orientation = Orientation::Horizontal;
  // A CurValue given while loading, applied when it ends.
  bool m_LoadedValuePending = false;
  Corvane::RefPointer<Button> m_Thumb;
};

// TrackBar's five rows of the catalogue, before UIControl's.
struct TrackBarProperty {
  static UIValueProperty<UIValue::Int, &TrackBar::GetMaxValue, &TrackBar::SetMaxValue> MaxValue;
  static UIValueProperty<UIValue::Int, &TrackBar::GetMinValue, &TrackBar::SetMinValue> MinValue;
  static UIValueProperty<UIValue::Int, &TrackBar::GetStepValue, &TrackBar::SetStepValue> StepValue;
  static UIValueProperty<UIValue::Int, &TrackBar::GetCurValue, &TrackBar::SetCurValue> CurValue;
  static UIValueProperty<UIValue::Orientation, &TrackBar::GetOrientation, &TrackBar::SetOrientation> Orientation;
};

}  // namespace Glimmet
