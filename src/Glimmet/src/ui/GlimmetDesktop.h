// The top of a tree of controls: the screen the user interface shows. For
// now it keeps the keyboard focus: which control receives typed text.
#pragma once

#include "CorvaneMemoryObject.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class Desktop : public UIControl {
  CORVANE_DECLARE_CLASS_TYPE()

 public:
  Desktop() = default;
  ~Desktop() override = default;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Makes `control` (or none) the focus control: the lost-keyboard-focus
  // event for the old control, then the got-keyboard-focus event for the new
  // one. The desktop holds a reference to its focus control.
  void SetKeyFocusControl(UIControl* control);
  UIControl* GetKeyFocusControl() const { return FocusControl.Get(); }

  // Held directly so that the focus can also be dropped without events.
  Corvane::RefPointer<UIControl> FocusControl;
};

}  // namespace Glimmet
