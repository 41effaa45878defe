#include "GlimmetDesktop.h"

#include "GlimmetUIEvent.h"
#include "GlimmetUISystem.h"

namespace Glimmet {

void Desktop::SetKeyFocusControl(UIControl* control) {
  if (FocusControl.Get() == control) return;
  // The old control stays alive until its event has run.
  Corvane::RefPointer<UIControl> old = FocusControl;
  FocusControl = control;
  UISystem* ui = UISystem::Instance();
  if (!ui) return;
  if (old) {
    UIControlEventArgs args(old.Get());
    ui->RaiseGlobalEvent("LostKeyboardFocusEvent", &args);
  }
  if (control) {
    UIControlEventArgs args(control);
    ui->RaiseGlobalEvent("GotKeyboardFocusEvent", &args);
  }
}

}  // namespace Glimmet
