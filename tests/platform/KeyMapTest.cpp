#include <gtest/gtest.h>

#include "PlatformKeys.h"

using namespace Platform;

namespace {
// SDL scancodes are USB HID usage numbers; SDL key codes of letters and
// digits are their lower-case characters.
constexpr int SC_A = 4, SC_Q = 20, SC_1 = 30, SC_RETURN = 40, SC_ESCAPE = 41, SC_BACKSPACE = 42;
constexpr int SC_SEMICOLON = 51, SC_F1 = 58, SC_F12 = 69, SC_RIGHT = 79, SC_LEFT = 80, SC_DOWN = 81;
constexpr int SC_UP = 82, SC_KP_ENTER = 88, SC_KP_7 = 95, SC_KP_PERIOD = 99, SC_LCTRL = 224;
constexpr int SC_LSHIFT = 225, SC_RSHIFT = 229, SC_RCTRL = 228, SC_RALT = 230, SC_PRINTSCREEN = 70;
}  // namespace

TEST(KeyMap, GivesWindowsVirtualKeysAndDirectInputScanCodes) {
  struct Case {
    int scancode;
    int keycode;
    unsigned mods;
    int vk;
    int scan;
  };
  const Case cases[] = {
      {SC_A, 'a', 0, 'A', 30},
      {SC_1, '1', 0, '1', 2},
      {SC_ESCAPE, 27, 0, VK_ESCAPE, 1},
      {SC_BACKSPACE, 8, 0, VK_BACK, 14},
      {SC_RETURN, 13, 0, VK_RETURN, 28},
      {SC_KP_ENTER, 0, 0, VK_RETURN, 156},
      {SC_SEMICOLON, ';', 0, VK_OEM_1, 39},
      {SC_F1, 0, 0, VK_F1, 59},
      {SC_F12, 0, 0, VK_F1 + 11, 88},
      {SC_UP, 0, 0, VK_UP, 200},
      {SC_LEFT, 0, 0, VK_LEFT, 203},
      {SC_RIGHT, 0, 0, VK_RIGHT, 205},
      {SC_DOWN, 0, 0, VK_DOWN, 208},
      {SC_PRINTSCREEN, 0, 0, VK_SNAPSHOT, 183},
      // Modifiers give their generic codes; the scan code tells the side.
      {SC_LSHIFT, 0, 0, VK_SHIFT, 42},
      {SC_RSHIFT, 0, 0, VK_SHIFT, 54},
      {SC_LCTRL, 0, 0, VK_CONTROL, 29},
      {SC_RCTRL, 0, 0, VK_CONTROL, 157},
      {SC_RALT, 0, 0, VK_MENU, 184},
      // The numpad follows NumLock as Windows does.
      {SC_KP_7, 0, KEYMOD_NUMLOCK, VK_NUMPAD0 + 7, 71},
      {SC_KP_7, 0, 0, VK_HOME, 71},
      {SC_KP_PERIOD, 0, KEYMOD_NUMLOCK, VK_DECIMAL, 83},
      {SC_KP_PERIOD, 0, 0, VK_DELETE, 83},
      // Letters follow the layout (the AZERTY key in the Q position types a),
      // the scan code the position.
      {SC_Q, 'a', 0, 'A', 16},
      {SC_SEMICOLON, 'm', 0, 'M', 39},
      // Nothing known.
      {0, 0, 0, 0, 0},
      {511, 0, 0, 0, 0},
      {-3, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const KeyCodes codes = MapKey(c.scancode, c.keycode, c.mods);
    EXPECT_EQ(codes.virtualKey, c.vk) << "scancode " << c.scancode;
    EXPECT_EQ(codes.scanCode, c.scan) << "scancode " << c.scancode;
  }
}

TEST(KeyMap, EveryVirtualKeyLeadsBackToAKeyThatGivesIt) {
  for (int vk = 1; vk < 256; ++vk) {
    const int scancode = ScancodeForVirtualKey(vk);
    if (scancode == 0) continue;
    const int keycode = (vk >= 'A' && vk <= 'Z') ? 'a' + (vk - 'A') : 0;
    const int side = SideSpecificVirtualKey(scancode);
    const int mapped = MapKey(scancode, keycode, KEYMOD_NUMLOCK).virtualKey;
    EXPECT_TRUE(mapped == vk || side == vk) << "vk " << vk;
  }
  EXPECT_EQ(ScancodeForVirtualKey(VK_LSHIFT), SC_LSHIFT);
  EXPECT_EQ(ScancodeForVirtualKey(VK_RSHIFT), SC_RSHIFT);
  EXPECT_EQ(ScancodeForVirtualKey(VK_SHIFT), SC_LSHIFT);
  EXPECT_EQ(ScancodeForVirtualKey(0), 0);
  EXPECT_EQ(ScancodeForVirtualKey(0xFF), 0);
}
