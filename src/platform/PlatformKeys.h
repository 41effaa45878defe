// Key codes with their Windows meaning. The engine and its scripts compare
// keys with Windows virtual-key codes (the `VKEY_` values) and with set-1
// DirectInput scan codes (the `SKEY_` values); this is the one place that
// turns SDL's keys into both. SDL scancodes are passed as plain ints: they are
// the USB HID usage numbers (A is 4, Escape 41, F1 58, Left Ctrl 224).
#pragma once

#include <cstdint>

namespace Platform {

// Virtual-key codes (the values of the Windows VK_ names).
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_CANCEL = 0x03;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_XBUTTON1 = 0x05;
constexpr int VK_XBUTTON2 = 0x06;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_KANA = 0x15;
constexpr int VK_HANGUL = 0x15;
constexpr int VK_HANJA = 0x19;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_CONVERT = 0x1C;
constexpr int VK_NONCONVERT = 0x1D;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SELECT = 0x29;
constexpr int VK_EXECUTE = 0x2B;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_HELP = 0x2F;
// '0'..'9' and 'A'..'Z' are their own virtual-key codes.
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_APPS = 0x5D;
constexpr int VK_SLEEP = 0x5F;
constexpr int VK_NUMPAD0 = 0x60;  // VK_NUMPAD1..9 follow
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;  // VK_F2..VK_F24 follow
constexpr int VK_F2 = 0x71;
constexpr int VK_F10 = 0x79;
constexpr int VK_F24 = 0x87;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_NEC_EQUAL = 0x92;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_BROWSER_BACK = 0xA6;
constexpr int VK_BROWSER_FORWARD = 0xA7;
constexpr int VK_BROWSER_REFRESH = 0xA8;
constexpr int VK_BROWSER_STOP = 0xA9;
constexpr int VK_BROWSER_SEARCH = 0xAA;
constexpr int VK_BROWSER_FAVORITES = 0xAB;
constexpr int VK_BROWSER_HOME = 0xAC;
constexpr int VK_VOLUME_MUTE = 0xAD;
constexpr int VK_VOLUME_DOWN = 0xAE;
constexpr int VK_VOLUME_UP = 0xAF;
constexpr int VK_MEDIA_NEXT_TRACK = 0xB0;
constexpr int VK_MEDIA_PREV_TRACK = 0xB1;
constexpr int VK_MEDIA_STOP = 0xB2;
constexpr int VK_MEDIA_PLAY_PAUSE = 0xB3;
constexpr int VK_LAUNCH_MAIL = 0xB4;
constexpr int VK_LAUNCH_MEDIA_SELECT = 0xB5;
constexpr int VK_LAUNCH_APP1 = 0xB6;
constexpr int VK_LAUNCH_APP2 = 0xB7;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_ABNT_C1 = 0xC1;
constexpr int VK_OEM_4 = 0xDB;  // [{
constexpr int VK_OEM_5 = 0xDC;  // \|
constexpr int VK_OEM_6 = 0xDD;  // ]}
constexpr int VK_OEM_7 = 0xDE;  // '"
constexpr int VK_OEM_102 = 0xE2;
constexpr int VK_CRSEL = 0xF7;
constexpr int VK_EXSEL = 0xF8;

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
