#include "GlimmetDesktop.h"

#include "GlimmetUICatalogue.h"
#include "GlimmetUIEvent.h"

namespace Glimmet {

CORVANE_IMPLEMENT_CLASS_TYPE(Desktop, "Desktop", UIControl::GetStaticClassType());

namespace {

// Keyboard focus reaches the global handlers of UIControl's focus events.
void RaiseFocusEvent(const char* qualifiedName, UIControl* control) {
  GlobalEventHandler* global = GlobalEventHandler::Instance();
  const UIEvent* event = UIEventCatalogue::Find(qualifiedName);
  if (!global || !event) return;
  UIControlEventArgs args(control);
  global->RaiseEvent(*event, &args);
}

}  // namespace

void Desktop::SetKeyFocusControl(UIControl* control) {
  if (FocusControl.Get() == control) return;
  // The old control stays alive until its event has run.
  Corvane::RefPointer<UIControl> old = FocusControl;
  FocusControl = control;
  if (old) RaiseFocusEvent("UIControl::LostKeyboardFocusEvent", old.Get());
  if (control) RaiseFocusEvent("UIControl::GotKeyboardFocusEvent", control);
}

}  // namespace Glimmet
