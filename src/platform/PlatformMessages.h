// The window messages the shell's window procedure understands, as the
// platform layer delivers them. Input arrives from SDL, but the shell and the
// scripts keep the Windows meaning of every number: message ids, size kinds,
// the MK_ button/modifier bits and the packing of wParam and lParam.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Message ids.
constexpr uint32_t WM_DESTROY = 0x0002;  // the window is going: the shell posts the quit
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_XBUTTONDOWN = 0x020B;
constexpr uint32_t WM_XBUTTONUP = 0x020C;
constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
constexpr uint32_t WM_MOUSELEAVE = 0x02A3;

// wParam of WM_SIZE.
constexpr uintptr_t SIZE_RESTORED = 0;
constexpr uintptr_t SIZE_MINIMIZED = 1;

// Button and modifier bits in the low word of a mouse message's wParam.
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;
constexpr uint32_t MK_XBUTTON1 = 0x0020;
constexpr uint32_t MK_XBUTTON2 = 0x0040;

// High word of WM_XBUTTONDOWN/UP's wParam.
constexpr uint32_t XBUTTON1 = 0x0001;
constexpr uint32_t XBUTTON2 = 0x0002;

// One wheel notch.
constexpr int WHEEL_DELTA = 120;

// One message taken from the queue.
//
//   WM_SIZE        wParam SIZE_RESTORED or SIZE_MINIMIZED; lParam client width
//                  (low word) and height (high word), 0 when minimised.
//   WM_KEYDOWN/UP  wParam the Windows virtual-key code (generic VK_SHIFT,
//   WM_SYSKEY...   VK_CONTROL, VK_MENU for the modifiers); lParam as Windows
//                  packs it: repeat count 1, set-1 scan code in bits 16-23,
//                  extended-key bit 24, Alt bit 29, previous state bit 30,
//                  transition bit 31. `scanCode` holds the DirectInput scan
//                  code (the `SKEY_` value) and `repeat` the auto-repeat flag.
//                  The SYS forms come while Alt is down (without Ctrl) and
//                  for F10, as on Windows.
//   WM_CHAR        wParam the character's code point; `text` its UTF-8 bytes.
//                  Typed text comes one character per message. Keys that
//                  type control characters give them as Windows would:
//                  Backspace 8, Tab 9, Enter 13, Esc 27, Ctrl+A..Z 1..26
//                  (so Ctrl+C/V/X are 3/22/24); Ctrl with Backspace, Tab
//                  or Enter gives none.
//   mouse messages wParam's low word the MK_ bits after the event (the
//                  wheel's high word the signed delta in WHEEL_DELTA units);
//                  lParam x (low word) and y (high word) as signed 16-bit
//                  values (XOfLParam, YOfLParam), client coordinates,
//                  negative left of and above the window, except the
//                  wheels whose lParam holds
//                  screen coordinates, as on Windows. `x` and `y` always hold
//                  the signed client coordinates.
//   WM_DESTROY     the user closed the window (or the process was asked to
//                  stop); the shell answers with PostQuitMessage.
//   WM_QUIT        wParam the exit code given to PostQuitMessage.
struct Message {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  std::string text;
  int x = 0;
  int y = 0;
  int scanCode = 0;
  bool repeat = false;
};

constexpr uint16_t LoWord(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HiWord(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
constexpr intptr_t MakeLParam(int low, int high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(static_cast<uint16_t>(low))) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr uintptr_t MakeWParam(int low, int high) { return static_cast<uintptr_t>(MakeLParam(low, high)); }
// The client coordinates of a mouse message's lParam, each word a signed
// 16-bit number as Windows' GET_X_LPARAM and GET_Y_LPARAM read them: a
// pointer held past the window's left or top edge is left of or above it,
// not 65536 less the distance. Sizes (WM_SIZE) are unsigned words.
constexpr int XOfLParam(intptr_t lParam) { return static_cast<int16_t>(LoWord(static_cast<uintptr_t>(lParam))); }
constexpr int YOfLParam(intptr_t lParam) { return static_cast<int16_t>(HiWord(static_cast<uintptr_t>(lParam))); }
// The signed wheel movement of a WM_MOUSEWHEEL/WM_MOUSEHWHEEL, in WHEEL_DELTA
// units (one notch away from the user is +120).
constexpr int WheelDelta(const Message& m) { return static_cast<int16_t>(HiWord(m.wParam)); }

}  // namespace Platform
