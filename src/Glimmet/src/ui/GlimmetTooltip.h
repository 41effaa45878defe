// Tooltips: controls the desktop shows beside the control under the
// pointer. A Tooltip knows the control it describes, fills itself when
// shown (FillDataEvent) and docks beside it; SimpleTooltip shows the
// control's ToolTipText. The desktop makes one SimpleTooltip for itself.
//
// For now they carry what the desktop drives: the target, the display
// state, Show with its fill, layout and docking.
#pragma once

#include "GlimmetUIControl.h"
#include "GlimmetUIEnums.h"

namespace Glimmet {

class Tooltip : public UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  enum TooltipState : int { Waiting = 0, Shown = 1, FadingIn = 2, FadingOut = 3, Hidden = 4 };
  // The gap between a docked tooltip and its target.
  static constexpr float kDockGap = 5.0f;

  // Hidden, always on top, never picked.
  Tooltip();
  ~Tooltip() override = default;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its event, bound by the control manager.
  static UIDeclaration ms_Declaration;
  static UIEventHandle FillDataEvent;

  // The control described; the tooltip holds it until it is given another.
  UIControl* GetTargetControl() const { return m_Target.Get(); }
  void SetTargetControl(UIControl* control) { m_Target = control; }
  TooltipState GetState() const { return m_State; }
  void SetState(TooltipState state) { m_State = state; }
  DockType::TYPE GetDockType() const { return m_DockType; }
  void SetDockType(DockType::TYPE dockType) { m_DockType = dockType; }

  // False hides it. True, with a target, restarts the display cycle, shows
  // it, fills it (OnFillData), lays it out and docks it; nothing without a
  // target.
  virtual void Show(bool show);
  // Places the tooltip beside its target on the side DockType names,
  // moved to the other side on an axis where it would leave the active
  // desktop.
  virtual void UpdatePosition();
  // Raises "Tooltip::FillDataEvent" unless its events are muted.
  virtual void OnFillData(UIControlEventArgs& args);

 protected:
  float m_Timer = 0.0f;

 private:
  DockType::TYPE m_DockType = DockType::Bottom;
  TooltipState m_State = Hidden;
  Corvane::RefPointer<UIControl> m_Target;
};

class SimpleTooltip : public Tooltip {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  SimpleTooltip() = default;
  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Hidden, raising nothing, when the target has no ToolTipText.
  void OnFillData(UIControlEventArgs& args) override;
};

}  // namespace Glimmet
