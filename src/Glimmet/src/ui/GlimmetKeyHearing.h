// Who can hear the keys of a desktop: the one rule the desktop asks wherever
// keys are given, routed or acted on, so that they never disagree.
//
// A control hears the keys its desktop takes while
//   - it lies under that desktop,
//   - it is enabled (its own Enable: a panel greyed alone greys no child),
//   - it shows: it and every visual between it and the desktop are Visible,
//     and each of them is drawn by its parent (a tab control draws its
//     active page only, a folded tree row its own row), and
//   - no control is modal there, or it lies inside the top modal control.
// The desktop itself always hears them: it is where a key goes that no
// control hears.
//
// Asked:
//   - when the keys are given (KeyFocusControl, FocusControl, a press): a
//     control that cannot hear them is refused, a script with a warning
//     that says why; and again after the old holder's LostKeyboardFocus
//     handlers: one they took away gets none;
//   - when a key is routed: a holder that cannot hear it is passed over, the
//     key goes where a key with no holder goes (a press or release to the
//     desktop alone, a character to no one), and on the way up from a
//     holder that hears it, a control that cannot hear it (a greyed panel)
//     is passed over;
//   - when a control acts on a key (a text box edits), after its handlers:
//     only while it still holds the keys and hears them;
//   - at every frame: a holder that can no longer hear them gives them up;
//   - when a control is made modal: a holder outside it gives them up, and
//     gets them back when the control is undone, if it can hear them then.
// Main thread only.
#pragma once

namespace Glimmet {

class UIControl;
class Visual;

// Why a control cannot hear the keys of a desktop, or None.
enum class KeyDeafness { None, OffDesktop, Disabled, NotShown, OutsideModal };

struct KeyHearing {
  // Why `control` cannot hear the keys of `desktop` while `modal` is the top
  // modal control there (null: none is).
  static KeyDeafness Of(const UIControl& control, const Visual& desktop, const UIControl* modal);
  // Whether `visual` and every visual between it and `top` are Visible and
  // drawn by their parents (Visual::ShowsChild); false when `top` is not
  // above it. `top` itself is not asked.
  static bool ShowsUnder(const Visual& visual, const Visual& top);
  // The reason, as a refused move of the keys tells it: ": it is
  // disabled", ": it is not shown", ...; empty for None. OutsideModal's
  // (": it lies outside the modal") wants the modal control named after
  // it.
  static const char* Reason(KeyDeafness why);
};

}  // namespace Glimmet
