#include "PlatformKeys.h"

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>

namespace Platform {
namespace {

// One row per physical key: its virtual-key code with NumLock on (or the only
// one), the code NumLock off gives (0: the same) and its set-1 scan code as
// DirectInput numbers it (0x80 marks the E0-prefixed keys).
struct KeyRow {
  SDL_Scancode scancode;
  int virtualKey;
  int numLockOffKey;
  int scanCode;
};

constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0, 0x1E},
    {SDL_SCANCODE_B, 'B', 0, 0x30},
    {SDL_SCANCODE_C, 'C', 0, 0x2E},
    {SDL_SCANCODE_D, 'D', 0, 0x20},
    {SDL_SCANCODE_E, 'E', 0, 0x12},
    {SDL_SCANCODE_F, 'F', 0, 0x21},
    {SDL_SCANCODE_G, 'G', 0, 0x22},
    {SDL_SCANCODE_H, 'H', 0, 0x23},
    {SDL_SCANCODE_I, 'I', 0, 0x17},
    {SDL_SCANCODE_J, 'J', 0, 0x24},
    {SDL_SCANCODE_K, 'K', 0, 0x25},
    {SDL_SCANCODE_L, 'L', 0, 0x26},
    {SDL_SCANCODE_M, 'M', 0, 0x32},
    {SDL_SCANCODE_N, 'N', 0, 0x31},
    {SDL_SCANCODE_O, 'O', 0, 0x18},
    {SDL_SCANCODE_P, 'P', 0, 0x19},
    {SDL_SCANCODE_Q, 'Q', 0, 0x10},
    {SDL_SCANCODE_R, 'R', 0, 0x13},
    {SDL_SCANCODE_S, 'S', 0, 0x1F},
    {SDL_SCANCODE_T, 'T', 0, 0x14},
    {SDL_SCANCODE_U, 'U', 0, 0x16},
    {SDL_SCANCODE_V, 'V', 0, 0x2F},
    {SDL_SCANCODE_W, 'W', 0, 0x11},
    {SDL_SCANCODE_X, 'X', 0, 0x2D},
    {SDL_SCANCODE_Y, 'Y', 0, 0x15},
    {SDL_SCANCODE_Z, 'Z', 0, 0x2C},
    {SDL_SCANCODE_1, '1', 0, 0x02},
    {SDL_SCANCODE_2, '2', 0, 0x03},
    {SDL_SCANCODE_3, '3', 0, 0x04},
    {SDL_SCANCODE_4, '4', 0, 0x05},
    {SDL_SCANCODE_5, '5', 0, 0x06},
    {SDL_SCANCODE_6, '6', 0, 0x07},
    {SDL_SCANCODE_7, '7', 0, 0x08},
    {SDL_SCANCODE_8, '8', 0, 0x09},
    {SDL_SCANCODE_9, '9', 0, 0x0A},
    {SDL_SCANCODE_0, '0', 0, 0x0B},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0, 0x1C},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0, 0x01},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0, 0x0E},
    {SDL_SCANCODE_TAB, VK_TAB, 0, 0x0F},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0, 0x39},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0, 0x0C},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0, 0x0D},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0, 0x1B},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0, 0x2B},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0, 0x2B},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0, 0x27},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0, 0x28},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0, 0x29},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0, 0x33},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0, 0x34},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0, 0x35},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0, 0x3A},
    {SDL_SCANCODE_F1, VK_F1 + 0, 0, 0x3B},
    {SDL_SCANCODE_F2, VK_F1 + 1, 0, 0x3C},
    {SDL_SCANCODE_F3, VK_F1 + 2, 0, 0x3D},
    {SDL_SCANCODE_F4, VK_F1 + 3, 0, 0x3E},
    {SDL_SCANCODE_F5, VK_F1 + 4, 0, 0x3F},
    {SDL_SCANCODE_F6, VK_F1 + 5, 0, 0x40},
    {SDL_SCANCODE_F7, VK_F1 + 6, 0, 0x41},
    {SDL_SCANCODE_F8, VK_F1 + 7, 0, 0x42},
    {SDL_SCANCODE_F9, VK_F1 + 8, 0, 0x43},
    {SDL_SCANCODE_F10, VK_F1 + 9, 0, 0x44},
    {SDL_SCANCODE_F11, VK_F1 + 10, 0, 0x57},
    {SDL_SCANCODE_F12, VK_F1 + 11, 0, 0x58},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0, 0xB7},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0, 0x46},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0, 0xC5},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0, 0xD2},
    {SDL_SCANCODE_HOME, VK_HOME, 0, 0xC7},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0, 0xC9},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0, 0xD3},
    {SDL_SCANCODE_END, VK_END, 0, 0xCF},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0, 0xD1},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0, 0xCD},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0, 0xCB},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0, 0xD0},
    {SDL_SCANCODE_UP, VK_UP, 0, 0xC8},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0, 0x45},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0, 0xB5},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0, 0x37},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0, 0x4A},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0, 0x4E},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0, 0x9C},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, VK_END, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, VK_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, VK_NEXT, 0x51},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, VK_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, VK_CLEAR, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, VK_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, VK_HOME, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, VK_UP, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, VK_PRIOR, 0x49},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0, 0x56},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0, 0xDD},
    {SDL_SCANCODE_POWER, 0, 0, 0xDE},
    {SDL_SCANCODE_KP_EQUALS, VK_OEM_NEC_EQUAL, 0, 0x8D},
    {SDL_SCANCODE_F13, VK_F1 + 12, 0, 0x64},
    {SDL_SCANCODE_F14, VK_F1 + 13, 0, 0x65},
    {SDL_SCANCODE_F15, VK_F1 + 14, 0, 0x66},
    {SDL_SCANCODE_F16, VK_F1 + 15, 0, 0},
    {SDL_SCANCODE_F17, VK_F1 + 16, 0, 0},
    {SDL_SCANCODE_F18, VK_F1 + 17, 0, 0},
    {SDL_SCANCODE_F19, VK_F1 + 18, 0, 0},
    {SDL_SCANCODE_F20, VK_F1 + 19, 0, 0},
    {SDL_SCANCODE_F21, VK_F1 + 20, 0, 0},
    {SDL_SCANCODE_F22, VK_F1 + 21, 0, 0},
    {SDL_SCANCODE_F23, VK_F1 + 22, 0, 0},
    {SDL_SCANCODE_F24, VK_F1 + 23, 0, 0},
    {SDL_SCANCODE_EXECUTE, VK_EXECUTE, 0, 0},
    {SDL_SCANCODE_HELP, VK_HELP, 0, 0},
    {SDL_SCANCODE_MENU, VK_APPS, 0, 0xDD},
    {SDL_SCANCODE_SELECT, VK_SELECT, 0, 0},
    {SDL_SCANCODE_STOP, VK_BROWSER_STOP, 0, 0xE8},
    {SDL_SCANCODE_MUTE, VK_VOLUME_MUTE, 0, 0xA0},
    {SDL_SCANCODE_VOLUMEUP, VK_VOLUME_UP, 0, 0xB0},
    {SDL_SCANCODE_VOLUMEDOWN, VK_VOLUME_DOWN, 0, 0xAE},
    {SDL_SCANCODE_KP_COMMA, VK_SEPARATOR, 0, 0xB3},
    {SDL_SCANCODE_INTERNATIONAL1, VK_ABNT_C1, 0, 0x73},
    {SDL_SCANCODE_INTERNATIONAL2, VK_KANA, 0, 0x70},
    {SDL_SCANCODE_INTERNATIONAL3, VK_OEM_5, 0, 0x7D},
    {SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT, 0, 0x79},
    {SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT, 0, 0x7B},
    {SDL_SCANCODE_LANG1, VK_HANGUL, 0, 0},
    {SDL_SCANCODE_LANG2, VK_HANJA, 0, 0},
    {SDL_SCANCODE_SYSREQ, VK_SNAPSHOT, 0, 0xB7},
    {SDL_SCANCODE_CANCEL, VK_CANCEL, 0, 0},
    {SDL_SCANCODE_CLEAR, VK_CLEAR, 0, 0},
    {SDL_SCANCODE_CRSEL, VK_CRSEL, 0, 0},
    {SDL_SCANCODE_EXSEL, VK_EXSEL, 0, 0},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0, 0x1D},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0, 0x2A},
    {SDL_SCANCODE_LALT, VK_MENU, 0, 0x38},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0, 0xDB},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, 0, 0x9D},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0, 0x36},
    {SDL_SCANCODE_RALT, VK_MENU, 0, 0xB8},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0, 0xDC},
    {SDL_SCANCODE_AUDIONEXT, VK_MEDIA_NEXT_TRACK, 0, 0x99},
    {SDL_SCANCODE_AUDIOPREV, VK_MEDIA_PREV_TRACK, 0, 0x90},
    {SDL_SCANCODE_AUDIOSTOP, VK_MEDIA_STOP, 0, 0xA4},
    {SDL_SCANCODE_AUDIOPLAY, VK_MEDIA_PLAY_PAUSE, 0, 0xA2},
    {SDL_SCANCODE_AUDIOMUTE, VK_VOLUME_MUTE, 0, 0xA0},
    {SDL_SCANCODE_MEDIASELECT, VK_LAUNCH_MEDIA_SELECT, 0, 0xED},
    {SDL_SCANCODE_WWW, VK_BROWSER_HOME, 0, 0xB2},
    {SDL_SCANCODE_MAIL, VK_LAUNCH_MAIL, 0, 0xEC},
    {SDL_SCANCODE_CALCULATOR, VK_LAUNCH_APP2, 0, 0xA1},
    {SDL_SCANCODE_COMPUTER, VK_LAUNCH_APP1, 0, 0xEB},
    {SDL_SCANCODE_AC_SEARCH, VK_BROWSER_SEARCH, 0, 0xE5},
    {SDL_SCANCODE_AC_HOME, VK_BROWSER_HOME, 0, 0xB2},
    {SDL_SCANCODE_AC_BACK, VK_BROWSER_BACK, 0, 0xEA},
    {SDL_SCANCODE_AC_FORWARD, VK_BROWSER_FORWARD, 0, 0xE9},
    {SDL_SCANCODE_AC_STOP, VK_BROWSER_STOP, 0, 0xE8},
    {SDL_SCANCODE_AC_REFRESH, VK_BROWSER_REFRESH, 0, 0xE7},
    {SDL_SCANCODE_AC_BOOKMARKS, VK_BROWSER_FAVORITES, 0, 0xE6},
    {SDL_SCANCODE_SLEEP, VK_SLEEP, 0, 0xDF},
};

// Rows indexed by scancode, built once.
struct KeyIndex {
  std::array<const KeyRow*, SDL_NUM_SCANCODES> byScancode{};
  KeyIndex() {
    for (const KeyRow& row : kKeys) byScancode[row.scancode] = &row;
  }
};

const KeyIndex& Index() {
  static const KeyIndex index;
  return index;
}

const KeyRow* Row(int sdlScancode) {
  if (sdlScancode <= 0 || sdlScancode >= SDL_NUM_SCANCODES) return nullptr;
  return Index().byScancode[static_cast<size_t>(sdlScancode)];
}

}  // namespace

KeyCodes MapKey(int sdlScancode, int sdlKeycode, unsigned keyMods) {
  KeyCodes codes;
  const KeyRow* row = Row(sdlScancode);
  if (row) {
    codes.scanCode = row->scanCode;
    codes.virtualKey = row->virtualKey;
    if (row->numLockOffKey != 0 && !(keyMods & KEYMOD_NUMLOCK)) codes.virtualKey = row->numLockOffKey;
  }
  // Letters follow the layout: the key that types 'a' is VK 'A' on any layout.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) codes.virtualKey = 'A' + (sdlKeycode - SDLK_a);
  return codes;
}

int SideSpecificVirtualKey(int sdlScancode) {
  switch (sdlScancode) {
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
  }
}

int ScancodeForVirtualKey(int virtualKey) {
  switch (virtualKey) {
    case VK_LSHIFT: return SDL_SCANCODE_LSHIFT;
    case VK_RSHIFT: return SDL_SCANCODE_RSHIFT;
    case VK_LCONTROL: return SDL_SCANCODE_LCTRL;
    case VK_RCONTROL: return SDL_SCANCODE_RCTRL;
    case VK_LMENU: return SDL_SCANCODE_LALT;
    case VK_RMENU: return SDL_SCANCODE_RALT;
    default: break;
  }
  if (virtualKey <= 0) return 0;
  for (const KeyRow& row : kKeys) {
    if (row.virtualKey == virtualKey) return row.scancode;
  }
  return 0;
}

}  // namespace Platform
