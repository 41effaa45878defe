// A skill button with a cool-down: StartCooling covers it with
// CoolingBrush, which is uncovered clockwise from twelve o'clock over
// CoolingTime seconds. Clicks are not blocked while it cools; the game
// decides what a click during a cool-down means.
//
// The sweep turns at the speed StartCooling fixes: a CoolingTime changed
// during a cool-down moves its end, not its pace (a longer one holds the
// button uncovered until it ends). The cooling brush is held by count, like
// the background brush.
#pragma once

#include "GlimmetButton.h"

namespace Glimmet {

class CoolingButton : public Button {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(Button)

 public:
  CoolingButton();
  ~CoolingButton() override;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (CoolingButtonProperty); its events are
  // Button's.
  static UIDeclaration ms_Declaration;

  // Label's update; while cooling, the time moves on, the cover is drawn
  // again and the next update asked for.
  void Update(float dt) override;
  // The cover while cooling; nothing without a cooling brush.
  void BuildOverlayLayer() override;

  // --- CoolingButton's operations ------------------------------------------------

  // While the time since StartCooling is below CoolingTime.
  bool IsinCooling() const { return m_CoolingTime > m_Elapsed; }
  // Starts (or restarts) a cool-down of CoolingTime seconds. A time of 0 or
  // less (or not a number) gives none.
  void StartCooling();

  // --- properties ----------------------------------------------------------------

  const Brush* GetCoolingBrush() const { return m_CoolingBrush.Get(); }
  void SetCoolingBrush(const Brush* brush);
  float GetCoolingTime() const { return m_CoolingTime; }
  void SetCoolingTime(float seconds);

  // Seconds since StartCooling (1000000 before the first).
  float GetElapsed() const { return m_Elapsed; }

 private:
  Corvane::RefPointer<Brush> m_CoolingBrush;
  float m_CoolingTime = 5.0f;
  float m_Elapsed = 1000000.0f;
  // Radians per second.
  float m_SweepSpeed = 0.0f;
};

// CoolingButton's two rows of the catalogue, before Button's.
struct CoolingButtonProperty {
  static UIValueProperty<UIValue::Brush, &CoolingButton::GetCoolingBrush, &CoolingButton::SetCoolingBrush> CoolingBrush;
  static UIValueProperty<UIValue::Real, &CoolingButton::GetCoolingTime, &CoolingButton::SetCoolingTime> CoolingTime;
};

}  // namespace Glimmet
