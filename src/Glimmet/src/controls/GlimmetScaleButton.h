// A button that grows to MaxScale while the left button holds it and
// shrinks back when released, each over ScaleTime seconds. Its ClickEvent
// comes only after the shrink, at the start of the next frame, so a click's
// handler sees the button at rest; a press dragged more than ten pixels
// away shrinks at once and clicks nothing. A double click is raised at
// once, as Button raises it.
//
// The grow starts from the scale the button has at the press (its rest
// scale) and the shrink goes back to it. A release always plays a shrink,
// from wherever the scale stands (MaxScale for a button that did not grow).
#pragma once

#include "GlimmetButton.h"
#include "GlimmetUIEvent.h"

namespace Glimmet {

class ScaleButton : public Button {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Button)

 public:
  enum : uint64_t {
    FLAG_GROWING = FLAG_CLASS_BIT29,
    FLAG_SHRINKING = FLAG_CLASS_BIT30,
    // A release that clicks: ClickEvent is queued when the shrink ends.
    FLAG_CLICK_PENDING = FLAG_CLASS_BIT31,
    // The press left the click square: no click until the next press.
    FLAG_MOVED_AWAY = FLAG_CLASS_BIT32,
  };
  static constexpr uint64_t kOwnFlags = FLAG_GROWING | FLAG_SHRINKING | FLAG_CLICK_PENDING | FLAG_MOVED_AWAY;
  static constexpr uint64_t kClassFlags = Button::kClassFlags | kOwnFlags;
  static_assert(ClassBitsFree<Button>(kOwnFlags), "ScaleButton's bits are Button's");

  ScaleButton();
  ~ScaleButton() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ScaleButtonProperty); its events are
  // Button's.
  static UIDeclaration ms_Declaration;

  // A step of the grow or the shrink, then Label's update; asks for the
  // next update while either runs.
  void Update(float dt) override;
  // Left and enabled, while neither growing nor shrinking: the grow starts
  // from the current scale.
  void OnMouseDown(UIMouseButtonEventArgs& args) override;
  // Left: the shrink starts (after a running grow).
  void OnMouseUp(UIMouseButtonEventArgs& args) override;
  // MouseClickEvent; a left click of an enabled button near its press
  // waits for the shrink to end.
  void OnMouseClick(UIMouseButtonEventArgs& args) override;
  // Leaving the click square with the left button down shrinks at once.
  void OnMouseMove(UIMouseEventArgs& args) override;
  // The queued click: OnClick, unless the button was taken off its parent
  // meanwhile.
  void HandlePostedEvent() override;

  bool IsGrowing() const { return HasFlag(FLAG_GROWING); }
  bool IsShrinking() const { return HasFlag(FLAG_SHRINKING); }

  // --- properties ----------------------------------------------------------------

  const Corvane::Vector2& GetMaxScale() const { return m_MaxScale; }
  void SetMaxScale(const Corvane::Vector2& scale);
  // Seconds for the grow and for the shrink each; 0 or less (or not a
  // number) ends each in its first update.
  float GetScaleTime() const { return m_ScaleTime; }
  void SetScaleTime(float seconds);

 protected:
  // The pressed look while growing or shrinking.
  bool ShowsPressed() const override { return HasFlag(FLAG_GROWING | FLAG_SHRINKING); }

 private:
  // The share of ScaleTime gone, 0..1 (1 once it is over).
  float Progress() const;

  Corvane::Vector2 m_MaxScale{1.3f, 1.3f};
  float m_ScaleTime = 0.04f;
  Corvane::Vector2 m_RestScale{1.0f, 1.0f};
  float m_Elapsed = 0.0f;
  UIControlEventArgs m_PendingClick;
};

// ScaleButton's two rows of the catalogue, before Button's.
struct ScaleButtonProperty {
  static UIValueProperty<UIValue::Vector2, &ScaleButton::GetMaxScale, &ScaleButton::SetMaxScale> MaxScale;
  static UIValueProperty<UIValue::Real, &ScaleButton::GetScaleTime, &ScaleButton::SetScaleTime> ScaleTime;
};

}  // namespace Glimmet
