/*
 * Judges a control by a fixed series of checks on the visual tree, where the first that fails
 * names the reason. A control both disabled and hidden is therefore reported as disabled.
 */
#include "GlimmetKeyHearing.h"

#include "GlimmetUIControl.h"

namespace Glimmet {

namespace {

// What a refused move of the keys says after the control's name.
const char* const kReasonOffDesktop = ": it lies under no desktop";
const char* const kReasonDisabled = ": it is disabled";
const char* const kReasonNotShown = ": it is not shown (show it first)";
const char* const kReasonOutsideModal = ": it lies outside the modal";

}  // namespace

bool KeyHearing::ShowsUnder(const Visual& visual, const Visual& top) {
  for (const Visual* v = &visual;;) {
    // Compared before any visibility test, so a hidden `top` still counts as reached.
    if (v == &top) return true;
    const Visual* parent = v->GetVisualParent();
    // A visual without a parent is a root other than `top`, which ends the walk.
    if (!parent || !v->IsVisible() || !parent->ShowsChild(v)) return false;
    v = parent;
  }
}

KeyDeafness KeyHearing::Of(const UIControl& control, const Visual& desktop, const UIControl* modal) {
  if (&control == &desktop) return KeyDeafness::None;
  if (!desktop.IsVisualChildRecursive(&control)) return KeyDeafness::OffDesktop;
  if (!control.GetEnable()) return KeyDeafness::Disabled;
  if (!ShowsUnder(control, desktop)) return KeyDeafness::NotShown;
  // The modal control itself passes, and so does whatever lies below it.
  if (modal && modal != &control && !modal->IsVisualChildRecursive(&control)) return KeyDeafness::OutsideModal;
  return KeyDeafness::None;
}

const char* KeyHearing::Reason(KeyDeafness why) {
  switch (why) {
    case KeyDeafness::OffDesktop: return kReasonOffDesktop;
    case KeyDeafness::Disabled: return kReasonDisabled;
    case KeyDeafness::NotShown: return kReasonNotShown;
    case KeyDeafness::OutsideModal: return kReasonOutsideModal;
    case KeyDeafness::None: break;
  }
  return "";
}

}  // namespace Glimmet
