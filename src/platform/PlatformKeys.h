// Key codes with their Windows meaning. The engine and its scripts compare
// keys with Windows virtual-key codes (the `VKEY_` values) and with set-1
// DirectInput scan codes (the `SKEY_` values), both listed once in the core's
// Key; this is the one place that turns SDL's keys into both. SDL scancodes are passed as plain ints: they are
// the USB HID usage numbers (A is 4, Escape 41, F1 58, Left Ctrl 224).
#pragma once

#include <cstdint>

#include "CorvaneKeyCodes.h"

namespace Platform {

using Corvane::Key;

// Virtual-key codes under their Windows names, as the shell and the message
// mapping use them.
constexpr int VK_LBUTTON = Key::VKEY_LBUTTON;
constexpr int VK_RBUTTON = Key::VKEY_RBUTTON;
constexpr int VK_CANCEL = Key::VKEY_CANCEL;
constexpr int VK_MBUTTON = Key::VKEY_MBUTTON;
constexpr int VK_XBUTTON1 = Key::VKEY_XBUTTON1;
constexpr int VK_XBUTTON2 = Key::VKEY_XBUTTON2;
constexpr int VK_BACK = Key::VKEY_BACK;
constexpr int VK_TAB = Key::VKEY_TAB;
constexpr int VK_CLEAR = Key::VKEY_CLEAR;
constexpr int VK_RETURN = Key::VKEY_RETURN;
constexpr int VK_SHIFT = Key::VKEY_SHIFT;
constexpr int VK_CONTROL = Key::VKEY_CONTROL;
constexpr int VK_MENU = Key::VKEY_MENU;
constexpr int VK_PAUSE = Key::VKEY_PAUSE;
constexpr int VK_CAPITAL = Key::VKEY_CAPITAL;
constexpr int VK_KANA = Key::VKEY_KANA;
constexpr int VK_HANGUL = Key::VKEY_HANGUL;
constexpr int VK_HANJA = Key::VKEY_HANJA;
constexpr int VK_ESCAPE = Key::VKEY_ESCAPE;
constexpr int VK_CONVERT = Key::VKEY_CONVERT;
constexpr int VK_NONCONVERT = Key::VKEY_NONCONVERT;
constexpr int VK_SPACE = Key::VKEY_SPACE;
constexpr int VK_PRIOR = Key::VKEY_PRIOR;
constexpr int VK_NEXT = Key::VKEY_NEXT;
constexpr int VK_END = Key::VKEY_END;
constexpr int VK_HOME = Key::VKEY_HOME;
constexpr int VK_LEFT = Key::VKEY_LEFT;
constexpr int VK_UP = Key::VKEY_UP;
constexpr int VK_RIGHT = Key::VKEY_RIGHT;
constexpr int VK_DOWN = Key::VKEY_DOWN;
constexpr int VK_SELECT = Key::VKEY_SELECT;
constexpr int VK_EXECUTE = Key::VKEY_EXECUTE;
constexpr int VK_SNAPSHOT = Key::VKEY_SNAPSHOT;
constexpr int VK_INSERT = Key::VKEY_INSERT;
constexpr int VK_DELETE = Key::VKEY_DELETE;
constexpr int VK_HELP = Key::VKEY_HELP;
// '0'..'9' and 'A'..'Z' are their own virtual-key codes.
constexpr int VK_LWIN = Key::VKEY_LWIN;
constexpr int VK_RWIN = Key::VKEY_RWIN;
constexpr int VK_APPS = Key::VKEY_APPS;
constexpr int VK_SLEEP = Key::VKEY_SLEEP;
constexpr int VK_NUMPAD0 = Key::VKEY_NUMPAD0;  // VK_NUMPAD1..9 follow
constexpr int VK_MULTIPLY = Key::VKEY_MULTIPLY;
constexpr int VK_ADD = Key::VKEY_ADD;
constexpr int VK_SEPARATOR = Key::VKEY_SEPARATOR;
constexpr int VK_SUBTRACT = Key::VKEY_SUBTRACT;
constexpr int VK_DECIMAL = Key::VKEY_DECIMAL;
constexpr int VK_DIVIDE = Key::VKEY_DIVIDE;
constexpr int VK_F1 = Key::VKEY_F1;  // VK_F2..VK_F24 follow
constexpr int VK_F2 = Key::VKEY_F2;
constexpr int VK_F10 = Key::VKEY_F10;
constexpr int VK_F24 = Key::VKEY_F24;
constexpr int VK_NUMLOCK = Key::VKEY_NUMLOCK;
constexpr int VK_SCROLL = Key::VKEY_SCROLL;
constexpr int VK_OEM_NEC_EQUAL = Key::VKEY_OEM_NEC_EQUAL;
constexpr int VK_LSHIFT = Key::VKEY_LSHIFT;
constexpr int VK_RSHIFT = Key::VKEY_RSHIFT;
constexpr int VK_LCONTROL = Key::VKEY_LCONTROL;
constexpr int VK_RCONTROL = Key::VKEY_RCONTROL;
constexpr int VK_LMENU = Key::VKEY_LMENU;
constexpr int VK_RMENU = Key::VKEY_RMENU;
constexpr int VK_BROWSER_BACK = Key::VKEY_BROWSER_BACK;
constexpr int VK_BROWSER_FORWARD = Key::VKEY_BROWSER_FORWARD;
constexpr int VK_BROWSER_REFRESH = Key::VKEY_BROWSER_REFRESH;
constexpr int VK_BROWSER_STOP = Key::VKEY_BROWSER_STOP;
constexpr int VK_BROWSER_SEARCH = Key::VKEY_BROWSER_SEARCH;
constexpr int VK_BROWSER_FAVORITES = Key::VKEY_BROWSER_FAVORITES;
constexpr int VK_BROWSER_HOME = Key::VKEY_BROWSER_HOME;
constexpr int VK_VOLUME_MUTE = Key::VKEY_VOLUME_MUTE;
constexpr int VK_VOLUME_DOWN = Key::VKEY_VOLUME_DOWN;
constexpr int VK_VOLUME_UP = Key::VKEY_VOLUME_UP;
constexpr int VK_MEDIA_NEXT_TRACK = Key::VKEY_MEDIA_NEXT_TRACK;
constexpr int VK_MEDIA_PREV_TRACK = Key::VKEY_MEDIA_PREV_TRACK;
constexpr int VK_MEDIA_STOP = Key::VKEY_MEDIA_STOP;
constexpr int VK_MEDIA_PLAY_PAUSE = Key::VKEY_MEDIA_PLAY_PAUSE;
constexpr int VK_LAUNCH_MAIL = Key::VKEY_LAUNCH_MAIL;
constexpr int VK_LAUNCH_MEDIA_SELECT = Key::VKEY_LAUNCH_MEDIA_SELECT;
constexpr int VK_LAUNCH_APP1 = Key::VKEY_LAUNCH_APP1;
constexpr int VK_LAUNCH_APP2 = Key::VKEY_LAUNCH_APP2;
constexpr int VK_OEM_1 = Key::VKEY_OEM_1;       // ;:
constexpr int VK_OEM_PLUS = Key::VKEY_OEM_PLUS;    // =+
constexpr int VK_OEM_COMMA = Key::VKEY_OEM_COMMA;   // ,<
constexpr int VK_OEM_MINUS = Key::VKEY_OEM_MINUS;   // -_
constexpr int VK_OEM_PERIOD = Key::VKEY_OEM_PERIOD;  // .>
constexpr int VK_OEM_2 = Key::VKEY_OEM_2;       // /?
constexpr int VK_OEM_3 = Key::VKEY_OEM_3;       // `~
constexpr int VK_ABNT_C1 = 0xC1;  // a key scripts have no name for
constexpr int VK_OEM_4 = Key::VKEY_OEM_4;  // [{
constexpr int VK_OEM_5 = Key::VKEY_OEM_5;  // \|
constexpr int VK_OEM_6 = Key::VKEY_OEM_6;  // ]}
constexpr int VK_OEM_7 = Key::VKEY_OEM_7;  // '"
constexpr int VK_OEM_102 = Key::VKEY_OEM_102;
constexpr int VK_CRSEL = Key::VKEY_CRSEL;
constexpr int VK_EXSEL = Key::VKEY_EXSEL;

// Modifier state handed to MapKey (and to the synthetic key pushes).
enum KeyMod : unsigned {
  KEYMOD_NONE = 0,
  KEYMOD_SHIFT = 1,
  KEYMOD_CTRL = 2,
  KEYMOD_ALT = 4,
  KEYMOD_NUMLOCK = 8,
};

struct KeyCodes {
  int virtualKey = 0;  // 0: the key has no virtual-key code
  int scanCode = 0;    // DirectInput scan code; 0: none
};

// The codes of a key. The scan code follows the key's position; the virtual
// key follows the layout for letters (an SDL key code 'a'..'z' gives 'A'..'Z'
// wherever the key sits) and the key's position otherwise. Numpad digits and
// the numpad point give the navigation keys when NumLock is off, as Windows
// does. Modifiers give their generic codes (VK_SHIFT, VK_CONTROL, VK_MENU);
// an unknown scancode gives {0, 0}.
KeyCodes MapKey(int sdlScancode, int sdlKeycode, unsigned keyMods);

// The side-specific code of a modifier key (VK_LSHIFT, VK_RCONTROL ...), or 0
// for every other key.
int SideSpecificVirtualKey(int sdlScancode);

// The SDL scancode of the first key in the table that gives `virtualKey`
// (VK_LSHIFT and the other side-specific codes give their own side), or 0.
int ScancodeForVirtualKey(int virtualKey);

}  // namespace Platform
