/*
 * Translates an SDL key into a Windows virtual-key code and a DirectInput scan code, and finds an
 * SDL scancode for a given virtual-key code. Both directions rest on one constant table of
 * physical keys. Forward lookups go through an array of row pointers indexed by scancode, then
 * adjust the row's code for NumLock and for the letter the layout types. Backward lookups walk the
 * table itself, so the order of its rows decides between keys that share a code. The table holds
 * generic codes for Shift, Ctrl and Alt; two switches carry the left and right ones. Nothing
 * changes once the index is built, and no call has to come before another.
 */
#include "PlatformKeys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>

namespace Platform {
namespace {

// One row per physical key: its virtual-key code with NumLock on (or the only
// one), the code NumLock off gives (0: the same) and its set-1 scan code as
// DirectInput numbers it (0: none). The codes are the script constants
// themselves, so a key message carries exactly what scripts compare with.
struct KeyRow {
  // Must be unique in the table and below SDL_NUM_SCANCODES: KeyIndex uses it as an unchecked
  // array index, and a second row with the same scancode would replace the first.
  SDL_Scancode scancode;
  // May be 0 for a key that has a scan code only, as the power key's row does. Several rows may
  // share one code.
  int virtualKey;
  // Set only for the numpad digits and the numpad point. MapKey reads it; ScancodeForVirtualKey
  // does not search it.
  int numLockOffKey;
  // Unaffected by NumLock and layout. It can tell apart keys that share a virtual-key code: Return
  // and numpad Enter both give VKEY_RETURN but have different scan codes here.
  int scanCode;
};

// Row order matters where a virtual-key code appears more than once, because ScancodeForVirtualKey
// takes the first match. As it stands, VKEY_RETURN finds the main Return key and not numpad Enter,
// VKEY_SHIFT, VKEY_CONTROL and VKEY_MENU find the left-hand keys, and VKEY_OEM_5 finds the
// backslash key ahead of the two other keys that give it. Put a new row that reuses a code after
// the key that should stay the default. MapKey does not depend on the order.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_A, Key::VKEY_A, 0, Key::SKEY_A},
    {SDL_SCANCODE_B, Key::VKEY_B, 0, Key::SKEY_B},
    {SDL_SCANCODE_C, Key::VKEY_C, 0, Key::SKEY_C},
    {SDL_SCANCODE_D, Key::VKEY_D, 0, Key::SKEY_D},
    {SDL_SCANCODE_E, Key::VKEY_E, 0, Key::SKEY_E},
    {SDL_SCANCODE_F, Key::VKEY_F, 0, Key::SKEY_F},
    {SDL_SCANCODE_G, Key::VKEY_G, 0, Key::SKEY_G},
    {SDL_SCANCODE_H, Key::VKEY_H, 0, Key::SKEY_H},
    {SDL_SCANCODE_I, Key::VKEY_I, 0, Key::SKEY_I},
    {SDL_SCANCODE_J, Key::VKEY_J, 0, Key::SKEY_J},
    {SDL_SCANCODE_K, Key::VKEY_K, 0, Key::SKEY_K},
    {SDL_SCANCODE_L, Key::VKEY_L, 0, Key::SKEY_L},
    {SDL_SCANCODE_M, Key::VKEY_M, 0, Key::SKEY_M},
    {SDL_SCANCODE_N, Key::VKEY_N, 0, Key::SKEY_N},
    {SDL_SCANCODE_O, Key::VKEY_O, 0, Key::SKEY_O},
    {SDL_SCANCODE_P, Key::VKEY_P, 0, Key::SKEY_P},
    {SDL_SCANCODE_Q, Key::VKEY_Q, 0, Key::SKEY_Q},
    {SDL_SCANCODE_R, Key::VKEY_R, 0, Key::SKEY_R},
    {SDL_SCANCODE_S, Key::VKEY_S, 0, Key::SKEY_S},
    {SDL_SCANCODE_T, Key::VKEY_T, 0, Key::SKEY_T},
    {SDL_SCANCODE_U, Key::VKEY_U, 0, Key::SKEY_U},
    {SDL_SCANCODE_V, Key::VKEY_V, 0, Key::SKEY_V},
    {SDL_SCANCODE_W, Key::VKEY_W, 0, Key::SKEY_W},
    {SDL_SCANCODE_X, Key::VKEY_X, 0, Key::SKEY_X},
    {SDL_SCANCODE_Y, Key::VKEY_Y, 0, Key::SKEY_Y},
    {SDL_SCANCODE_Z, Key::VKEY_Z, 0, Key::SKEY_Z},
    {SDL_SCANCODE_1, Key::VKEY_ONE, 0, Key::SKEY_One},
    {SDL_SCANCODE_2, Key::VKEY_TWO, 0, Key::SKEY_Two},
    {SDL_SCANCODE_3, Key::VKEY_THREE, 0, Key::SKEY_Three},
    {SDL_SCANCODE_4, Key::VKEY_FOUR, 0, Key::SKEY_Four},
    {SDL_SCANCODE_5, Key::VKEY_FIVE, 0, Key::SKEY_Five},
    {SDL_SCANCODE_6, Key::VKEY_SIX, 0, Key::SKEY_Six},
    {SDL_SCANCODE_7, Key::VKEY_SEVEN, 0, Key::SKEY_Seven},
    {SDL_SCANCODE_8, Key::VKEY_EIGHT, 0, Key::SKEY_Eight},
    {SDL_SCANCODE_9, Key::VKEY_NINE, 0, Key::SKEY_Nine},
    {SDL_SCANCODE_0, Key::VKEY_ZERO, 0, Key::SKEY_Zero},
    {SDL_SCANCODE_RETURN, Key::VKEY_RETURN, 0, Key::SKEY_Return},
    {SDL_SCANCODE_ESCAPE, Key::VKEY_ESCAPE, 0, Key::SKEY_Escape},
    {SDL_SCANCODE_BACKSPACE, Key::VKEY_BACK, 0, Key::SKEY_Backspace},
    {SDL_SCANCODE_TAB, Key::VKEY_TAB, 0, Key::SKEY_Tab},
    {SDL_SCANCODE_SPACE, Key::VKEY_SPACE, 0, Key::SKEY_Space},
    {SDL_SCANCODE_MINUS, Key::VKEY_OEM_MINUS, 0, Key::SKEY_Minus},
    {SDL_SCANCODE_EQUALS, Key::VKEY_OEM_PLUS, 0, Key::SKEY_Equals},
    {SDL_SCANCODE_LEFTBRACKET, Key::VKEY_OEM_4, 0, Key::SKEY_LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::VKEY_OEM_6, 0, Key::SKEY_RightBracket},
    {SDL_SCANCODE_BACKSLASH, Key::VKEY_OEM_5, 0, Key::SKEY_Backslash},
    {SDL_SCANCODE_NONUSHASH, Key::VKEY_OEM_5, 0, Key::SKEY_Backslash},
    {SDL_SCANCODE_SEMICOLON, Key::VKEY_OEM_1, 0, Key::SKEY_Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::VKEY_OEM_7, 0, Key::SKEY_Apostrophe},
    {SDL_SCANCODE_GRAVE, Key::VKEY_OEM_3, 0, Key::SKEY_Grave},
    {SDL_SCANCODE_COMMA, Key::VKEY_OEM_COMMA, 0, Key::SKEY_Comma},
    {SDL_SCANCODE_PERIOD, Key::VKEY_OEM_PERIOD, 0, Key::SKEY_Period},
    {SDL_SCANCODE_SLASH, Key::VKEY_OEM_2, 0, Key::SKEY_Slash},
    {SDL_SCANCODE_CAPSLOCK, Key::VKEY_CAPITAL, 0, Key::SKEY_Capital},
    {SDL_SCANCODE_F1, Key::VKEY_F1, 0, Key::SKEY_F1},
    {SDL_SCANCODE_F2, Key::VKEY_F2, 0, Key::SKEY_F2},
    {SDL_SCANCODE_F3, Key::VKEY_F3, 0, Key::SKEY_F3},
    {SDL_SCANCODE_F4, Key::VKEY_F4, 0, Key::SKEY_F4},
    {SDL_SCANCODE_F5, Key::VKEY_F5, 0, Key::SKEY_F5},
    {SDL_SCANCODE_F6, Key::VKEY_F6, 0, Key::SKEY_F6},
    {SDL_SCANCODE_F7, Key::VKEY_F7, 0, Key::SKEY_F7},
    {SDL_SCANCODE_F8, Key::VKEY_F8, 0, Key::SKEY_F8},
    {SDL_SCANCODE_F9, Key::VKEY_F9, 0, Key::SKEY_F9},
    {SDL_SCANCODE_F10, Key::VKEY_F10, 0, Key::SKEY_F10},
    {SDL_SCANCODE_F11, Key::VKEY_F11, 0, Key::SKEY_F11},
    {SDL_SCANCODE_F12, Key::VKEY_F12, 0, Key::SKEY_F12},
    {SDL_SCANCODE_PRINTSCREEN, Key::VKEY_SNAPSHOT, 0, Key::SKEY_SysRq},
    {SDL_SCANCODE_SCROLLLOCK, Key::VKEY_SCROLL, 0, Key::SKEY_ScrollLock},
    {SDL_SCANCODE_PAUSE, Key::VKEY_PAUSE, 0, Key::SKEY_Pause},
    {SDL_SCANCODE_INSERT, Key::VKEY_INSERT, 0, Key::SKEY_Insert},
    {SDL_SCANCODE_HOME, Key::VKEY_HOME, 0, Key::SKEY_Home},
    {SDL_SCANCODE_PAGEUP, Key::VKEY_PRIOR, 0, Key::SKEY_PageUp},
    {SDL_SCANCODE_DELETE, Key::VKEY_DELETE, 0, Key::SKEY_Delete},
    {SDL_SCANCODE_END, Key::VKEY_END, 0, Key::SKEY_End},
    {SDL_SCANCODE_PAGEDOWN, Key::VKEY_NEXT, 0, Key::SKEY_PageDown},
    {SDL_SCANCODE_RIGHT, Key::VKEY_RIGHT, 0, Key::SKEY_ArrowRight},
    {SDL_SCANCODE_LEFT, Key::VKEY_LEFT, 0, Key::SKEY_ArrowLeft},
    {SDL_SCANCODE_DOWN, Key::VKEY_DOWN, 0, Key::SKEY_ArrowDown},
    {SDL_SCANCODE_UP, Key::VKEY_UP, 0, Key::SKEY_ArrowUp},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::VKEY_NUMLOCK, 0, Key::SKEY_NumLock},
    {SDL_SCANCODE_KP_DIVIDE, Key::VKEY_DIVIDE, 0, Key::SKEY_Divide},
    {SDL_SCANCODE_KP_MULTIPLY, Key::VKEY_MULTIPLY, 0, Key::SKEY_Multiply},
    {SDL_SCANCODE_KP_MINUS, Key::VKEY_SUBTRACT, 0, Key::SKEY_Subtract},
    {SDL_SCANCODE_KP_PLUS, Key::VKEY_ADD, 0, Key::SKEY_Add},
    {SDL_SCANCODE_KP_ENTER, Key::VKEY_RETURN, 0, Key::SKEY_NumpadEnter},
    {SDL_SCANCODE_KP_1, Key::VKEY_NUMPAD1, Key::VKEY_END, Key::SKEY_Numpad1},
    {SDL_SCANCODE_KP_2, Key::VKEY_NUMPAD2, Key::VKEY_DOWN, Key::SKEY_Numpad2},
    {SDL_SCANCODE_KP_3, Key::VKEY_NUMPAD3, Key::VKEY_NEXT, Key::SKEY_Numpad3},
    {SDL_SCANCODE_KP_4, Key::VKEY_NUMPAD4, Key::VKEY_LEFT, Key::SKEY_Numpad4},
    {SDL_SCANCODE_KP_5, Key::VKEY_NUMPAD5, Key::VKEY_CLEAR, Key::SKEY_Numpad5},
    {SDL_SCANCODE_KP_6, Key::VKEY_NUMPAD6, Key::VKEY_RIGHT, Key::SKEY_Numpad6},
    {SDL_SCANCODE_KP_7, Key::VKEY_NUMPAD7, Key::VKEY_HOME, Key::SKEY_Numpad7},
    {SDL_SCANCODE_KP_8, Key::VKEY_NUMPAD8, Key::VKEY_UP, Key::SKEY_Numpad8},
    {SDL_SCANCODE_KP_9, Key::VKEY_NUMPAD9, Key::VKEY_PRIOR, Key::SKEY_Numpad9},
    {SDL_SCANCODE_KP_0, Key::VKEY_NUMPAD0, Key::VKEY_INSERT, Key::SKEY_Numpad0},
    {SDL_SCANCODE_KP_PERIOD, Key::VKEY_DECIMAL, Key::VKEY_DELETE, Key::SKEY_Decimal},
    {SDL_SCANCODE_NONUSBACKSLASH, Key::VKEY_OEM_102, 0, Key::SKEY_OEM_102},
    {SDL_SCANCODE_APPLICATION, Key::VKEY_APPS, 0, Key::SKEY_AppMenu},
    {SDL_SCANCODE_POWER, 0, 0, Key::SKEY_Power},
    {SDL_SCANCODE_KP_EQUALS, Key::VKEY_OEM_NEC_EQUAL, 0, Key::SKEY_NumpadEquals},
    {SDL_SCANCODE_F13, Key::VKEY_F13, 0, Key::SKEY_F13},
    {SDL_SCANCODE_F14, Key::VKEY_F14, 0, Key::SKEY_F14},
    {SDL_SCANCODE_F15, Key::VKEY_F15, 0, Key::SKEY_F15},
    {SDL_SCANCODE_F16, Key::VKEY_F16, 0, 0},
    {SDL_SCANCODE_F17, Key::VKEY_F17, 0, 0},
    {SDL_SCANCODE_F18, Key::VKEY_F18, 0, 0},
    {SDL_SCANCODE_F19, Key::VKEY_F19, 0, 0},
    {SDL_SCANCODE_F20, Key::VKEY_F20, 0, 0},
    {SDL_SCANCODE_F21, Key::VKEY_F21, 0, 0},
    {SDL_SCANCODE_F22, Key::VKEY_F22, 0, 0},
    {SDL_SCANCODE_F23, Key::VKEY_F23, 0, 0},
    {SDL_SCANCODE_F24, Key::VKEY_F24, 0, 0},
    {SDL_SCANCODE_EXECUTE, Key::VKEY_EXECUTE, 0, 0},
    {SDL_SCANCODE_HELP, Key::VKEY_HELP, 0, 0},
    {SDL_SCANCODE_MENU, Key::VKEY_APPS, 0, Key::SKEY_AppMenu},
    {SDL_SCANCODE_SELECT, Key::VKEY_SELECT, 0, 0},
    {SDL_SCANCODE_STOP, Key::VKEY_BROWSER_STOP, 0, Key::SKEY_WebStop},
    {SDL_SCANCODE_MUTE, Key::VKEY_VOLUME_MUTE, 0, Key::SKEY_Mute},
    {SDL_SCANCODE_VOLUMEUP, Key::VKEY_VOLUME_UP, 0, Key::SKEY_VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, Key::VKEY_VOLUME_DOWN, 0, Key::SKEY_VolumeDown},
    {SDL_SCANCODE_KP_COMMA, Key::VKEY_SEPARATOR, 0, Key::SKEY_NumpadComma},
    {SDL_SCANCODE_INTERNATIONAL1, VK_ABNT_C1, 0, Key::SKEY_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL2, Key::VKEY_KANA, 0, Key::SKEY_Kana},
    {SDL_SCANCODE_INTERNATIONAL3, Key::VKEY_OEM_5, 0, Key::SKEY_Yen},
    {SDL_SCANCODE_INTERNATIONAL4, Key::VKEY_CONVERT, 0, Key::SKEY_Convert},
    {SDL_SCANCODE_INTERNATIONAL5, Key::VKEY_NONCONVERT, 0, Key::SKEY_NoConvert},
    {SDL_SCANCODE_LANG1, Key::VKEY_HANGUL, 0, 0},
    {SDL_SCANCODE_LANG2, Key::VKEY_HANJA, 0, 0},
    {SDL_SCANCODE_SYSREQ, Key::VKEY_SNAPSHOT, 0, Key::SKEY_SysRq},
    {SDL_SCANCODE_CANCEL, Key::VKEY_CANCEL, 0, 0},
    {SDL_SCANCODE_CLEAR, Key::VKEY_CLEAR, 0, 0},
    {SDL_SCANCODE_CRSEL, Key::VKEY_CRSEL, 0, 0},
    {SDL_SCANCODE_EXSEL, Key::VKEY_EXSEL, 0, 0},
    {SDL_SCANCODE_LCTRL, Key::VKEY_CONTROL, 0, Key::SKEY_LeftControl},
    {SDL_SCANCODE_LSHIFT, Key::VKEY_SHIFT, 0, Key::SKEY_LeftShift},
    {SDL_SCANCODE_LALT, Key::VKEY_MENU, 0, Key::SKEY_LeftAlt},
    {SDL_SCANCODE_LGUI, Key::VKEY_LWIN, 0, Key::SKEY_LeftWindows},
    {SDL_SCANCODE_RCTRL, Key::VKEY_CONTROL, 0, Key::SKEY_RightControl},
    {SDL_SCANCODE_RSHIFT, Key::VKEY_SHIFT, 0, Key::SKEY_RightShift},
    {SDL_SCANCODE_RALT, Key::VKEY_MENU, 0, Key::SKEY_RightAlt},
    {SDL_SCANCODE_RGUI, Key::VKEY_RWIN, 0, Key::SKEY_RightWindows},
    {SDL_SCANCODE_AUDIONEXT, Key::VKEY_MEDIA_NEXT_TRACK, 0, Key::SKEY_NextTrack},
    {SDL_SCANCODE_AUDIOPREV, Key::VKEY_MEDIA_PREV_TRACK, 0, Key::SKEY_PrevTrack},
    {SDL_SCANCODE_AUDIOSTOP, Key::VKEY_MEDIA_STOP, 0, Key::SKEY_MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, Key::VKEY_MEDIA_PLAY_PAUSE, 0, Key::SKEY_PlayPause},
    {SDL_SCANCODE_AUDIOMUTE, Key::VKEY_VOLUME_MUTE, 0, Key::SKEY_Mute},
    {SDL_SCANCODE_MEDIASELECT, Key::VKEY_LAUNCH_MEDIA_SELECT, 0, Key::SKEY_MediaSelect},
    {SDL_SCANCODE_WWW, Key::VKEY_BROWSER_HOME, 0, Key::SKEY_WebHome},
    {SDL_SCANCODE_MAIL, Key::VKEY_LAUNCH_MAIL, 0, Key::SKEY_Mail},
    {SDL_SCANCODE_CALCULATOR, Key::VKEY_LAUNCH_APP2, 0, Key::SKEY_Calculator},
    {SDL_SCANCODE_COMPUTER, Key::VKEY_LAUNCH_APP1, 0, Key::SKEY_MyComputer},
    {SDL_SCANCODE_AC_SEARCH, Key::VKEY_BROWSER_SEARCH, 0, Key::SKEY_WebSearch},
    {SDL_SCANCODE_AC_HOME, Key::VKEY_BROWSER_HOME, 0, Key::SKEY_WebHome},
    {SDL_SCANCODE_AC_BACK, Key::VKEY_BROWSER_BACK, 0, Key::SKEY_WebBack},
    {SDL_SCANCODE_AC_FORWARD, Key::VKEY_BROWSER_FORWARD, 0, Key::SKEY_WebForward},
    {SDL_SCANCODE_AC_STOP, Key::VKEY_BROWSER_STOP, 0, Key::SKEY_WebStop},
    {SDL_SCANCODE_AC_REFRESH, Key::VKEY_BROWSER_REFRESH, 0, Key::SKEY_WebRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, Key::VKEY_BROWSER_FAVORITES, 0, Key::SKEY_WebFavorites},
    {SDL_SCANCODE_SLEEP, Key::VKEY_SLEEP, 0, Key::SKEY_Sleep},
};

// Rows indexed by scancode, built once.
struct KeyIndex {
  // The empty braces set every entry to null, which is how a scancode without a row is recognised.
  // The pointers refer to kKeys, which lives as long as the program, so nothing is owned or freed
  // here.
  std::array<const KeyRow*, SDL_NUM_SCANCODES> byScancode{};
  KeyIndex() {
    for (const KeyRow& row : kKeys) byScancode[row.scancode] = &row;
  }
};

const KeyIndex& Index() {
  // Built on the first call and kept from then on. A function-local static is also initialised
  // only once if several threads arrive together.
  static const KeyIndex index;
  return index;
}

const KeyRow* Row(int sdlScancode) {
  // Rejects SDL_SCANCODE_UNKNOWN (0) and keeps a negative value from turning into a huge index in
  // the cast below. A scancode in range can still give null, when the table has no row for it.
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return nullptr;
  return Index().byScancode[static_cast<size_t>(sdlScancode)];
}

}  // namespace

// Works in three steps, each able to override the virtual key of the one before: the row's code,
// the NumLock variant, then the layout's letter. On a French layout the key in the US Q position
// arrives as SDL_SCANCODE_Q with key code 'a' (97), so the virtual key becomes 65 + (97 - 97) =
// 65, 'A', while the scan code stays SKEY_Q. A key code outside 'a' to 'z', such as a Cyrillic
// letter, leaves the code of the position. The letter step needs no row, so a letter with an
// unlisted scancode still gets its virtual key, with scan code 0.
KeyCodes MapKey(int sdlScancode, int sdlKeycode, unsigned keyMods) {
  KeyCodes codes;
  const KeyRow* row = Row(sdlScancode);
  if (row) {
    codes.scanCode = row->scanCode;
    codes.virtualKey = row->virtualKey;
    // Of keyMods only the KEYMOD_NUMLOCK bit is read. These are this module's own bits, not SDL's
    // KMOD_ values, so a caller must convert SDL's state first. Numpad 7 gives VKEY_NUMPAD7 with
    // the bit set and VKEY_HOME without it; numpad plus has no second code and gives VKEY_ADD
    // either way.
    if (row->numLockOffKey != 0 && !(keyMods & KEYMOD_NUMLOCK)) codes.virtualKey = row->numLockOffKey;
  }
  // Letters follow the layout: the key that types 'a' is VK 'A' on any layout.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) codes.virtualKey = 'A' + (sdlKeycode - SDLK_a);
  return codes;
}

// Complements MapKey, which reports both Shift keys as VK_SHIFT, so the side has to be taken from
// the scancode.
int SideSpecificVirtualKey(int sdlScancode) {
  switch (sdlScancode) {
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    // The Windows keys land here too: their table rows already carry separate left and right
    // codes.
    default: return 0;
  }
}

// Goes by position and does not undo MapKey's letter step: 'A' gives SDL_SCANCODE_A whatever the
// layout types there. To get the letter back from MapKey, a caller must pass the matching key code
// along with the scancode.
int ScancodeForVirtualKey(int virtualKey) {
  // The side-specific codes are answered first because no table row holds them; the search below
  // would end in 0 for VK_RSHIFT.
  switch (virtualKey) {
    case VK_LSHIFT: return SDL_SCANCODE_LSHIFT;
    case VK_RSHIFT: return SDL_SCANCODE_RSHIFT;
    case VK_LCONTROL: return SDL_SCANCODE_LCTRL;
    case VK_RCONTROL: return SDL_SCANCODE_RCTRL;
    case VK_LMENU: return SDL_SCANCODE_LALT;
    case VK_RMENU: return SDL_SCANCODE_RALT;
    default: break;
  }
  // Without this, 0 would match the power key's row, whose virtual key is 0, and come back as a
  // real key.
  if (virtualKey <= 0) return 0;
  for (const KeyRow& row : kKeys) {
    // Compares the NumLock-on code only, so VKEY_HOME gives the Home key and never numpad 7.
    // VKEY_NUMPAD7 gives numpad 7, which MapKey turns back into the same code only when
    // KEYMOD_NUMLOCK is set.
    if (row.virtualKey == virtualKey) return row.scancode;
  }
  // Equals SDL_SCANCODE_UNKNOWN. Codes without a key end here, such as the mouse buttons
  // (VK_LBUTTON).
  return 0;
}

}  // namespace Platform
