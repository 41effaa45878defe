// Synthetic SDL events through the message table. SDL's event queue runs on
// its own here, so these tests need no display.
#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "PlatformEvents.h"
#include "PlatformKeys.h"

using namespace Platform;

namespace {

// Pushes synthetic SDL events and checks the Windows-style messages that PeekMessage makes of
// them. A test queues its input first and then drains it, with Take or with its own PeekMessage
// loop where state must be read between two messages. Key, button and window state moves on as
// messages are taken, not as events are pushed, so a release already queued does not yet show at
// an earlier message. That state outlives a single test, which is why the fixture resets it on
// both sides of the body.
class EventQueue : public testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, so no test runs against a queue that did not
    // start.
    ASSERT_TRUE(InitEventQueue());
    ResetInputState();
  }
  void TearDown() override {
    ResetInputState();
    ShutdownEventQueue();
  }

  // Every waiting message whose id is one of `ids` (all when empty).
  static std::vector<Message> Take(std::initializer_list<uint32_t> ids = {}) {
    std::vector<Message> out;
    Message m;
    // Drains the queue to its end: messages that are not wanted are dropped, not put back, so a
    // second Take sees just what was pushed after the first.
    while (PeekMessage(m)) {
      bool wanted = ids.size() == 0;
      for (uint32_t id : ids) wanted = wanted || m.message == id;
      if (wanted) out.push_back(m);
    }
    return out;
  }
};

}  // namespace

TEST_F(EventQueue, ClickGivesLeftButtonDownAndUpAtTheClientPoint) {
  ASSERT_TRUE(Synthetic::PushMouseMove(90, 190));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, true, 100, 200));
  ASSERT_TRUE(Synthetic::PushMouseMove(110, 205));
  ASSERT_TRUE(Synthetic::PushMouseButton(1, false, 100, 200));
  const auto got = Take();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
  // The press is already queued behind this move, yet the mask is still empty: it tells the
  // buttons held at this message.
  EXPECT_EQ(got[0].wParam, 0u);
  EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[1].x, 100);
  EXPECT_EQ(got[1].y, 200);
  // lParam packs x in the low word and y in the high word: 100 and 200 give 0x00C80064.
  EXPECT_EQ(LoWord(uintptr_t(got[1].lParam)), 100);
  EXPECT_EQ(HiWord(uintptr_t(got[1].lParam)), 200);
  EXPECT_EQ(got[1].wParam, MK_LBUTTON);
  // A move while the button is held says so.
  EXPECT_EQ(got[2].message, WM_MOUSEMOVE);
  EXPECT_EQ(got[2].wParam, MK_LBUTTON);
  EXPECT_EQ(LoWord(uintptr_t(got[2].lParam)), 110);
  EXPECT_EQ(HiWord(uintptr_t(got[2].lParam)), 205);
  EXPECT_EQ(got[3].message, WM_LBUTTONUP);
  // The button's own bit is gone by its release, so the mask tells what remains held after the
  // event.
  EXPECT_EQ(got[3].wParam, 0u);
  EXPECT_EQ(got[3].x, 100);
  EXPECT_EQ(got[3].y, 200);
  EXPECT_FALSE(IsKeyDown(VK_LBUTTON));

  // A point left of and above the window packs as Windows packs it, and
  // reads back as a signed word.
  ASSERT_TRUE(Synthetic::PushClick(-40, -20));
  const auto outside = Take({WM_LBUTTONDOWN});
  ASSERT_EQ(outside.size(), 1u);
  EXPECT_EQ(outside[0].x, -40);
  // -40 as an unsigned 16-bit word is 65536 - 40 = 65496. Code that needs the point must
  // sign-extend the word, as XOfLParam does, or a position left of the window turns into one far
  // to the right.
  EXPECT_EQ(LoWord(uintptr_t(outside[0].lParam)), 65496);
  EXPECT_EQ(XOfLParam(outside[0].lParam), -40);
  EXPECT_EQ(YOfLParam(outside[0].lParam), -20);
}

TEST_F(EventQueue, OtherButtonsAndTheWheel) {
  ASSERT_TRUE(Synthetic::PushKey(VK_CONTROL, true));
  // Buttons are given by SDL's numbers: 1 is left, 3 is right and 4 is the first extra button.
  // None is released in this test, so their bits pile up in the later masks.
  ASSERT_TRUE(Synthetic::PushMouseButton(3, true, 5, 6));
  ASSERT_TRUE(Synthetic::PushMouseButton(4, true, 5, 6));
  ASSERT_TRUE(Synthetic::PushWheel(2, 5, 6));
  ASSERT_TRUE(Synthetic::PushWheel(-1, 5, 6));
  const auto got = Take({WM_RBUTTONDOWN, WM_XBUTTONDOWN, WM_MOUSEWHEEL});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_RBUTTONDOWN);
  // Control was pushed as a key of its own, and its held state reaches the mouse messages.
  EXPECT_EQ(got[0].wParam, MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(got[1].message, WM_XBUTTONDOWN);
  // For an extra button wParam is split: the low word is the mask of what is held, the high word
  // names the button that changed.
  EXPECT_EQ(LoWord(got[1].wParam), MK_RBUTTON | MK_CONTROL | MK_XBUTTON1);
  EXPECT_EQ(HiWord(got[1].wParam), XBUTTON1);
  // The wheel's distance is signed and counted in WHEEL_DELTA of 120: two notches give 240, one
  // notch back gives -120.
  EXPECT_EQ(WheelDelta(got[2]), 2 * WHEEL_DELTA);
  EXPECT_EQ(LoWord(got[2].wParam), MK_RBUTTON | MK_CONTROL | MK_XBUTTON1);
  EXPECT_EQ(got[2].x, 5);
  EXPECT_EQ(WheelDelta(got[3]), -WHEEL_DELTA);
  EXPECT_TRUE(IsKeyDown(VK_RBUTTON));
}

TEST_F(EventQueue, KeyGivesVirtualKeyScanCodeAndWindowsKeyData) {
  ASSERT_TRUE(Synthetic::PushKey('A', true));
  // The last argument marks this press as an auto-repeat of the one before.
  ASSERT_TRUE(Synthetic::PushKey('A', true, 0, true));
  ASSERT_TRUE(Synthetic::PushKey('A', false));
  ASSERT_TRUE(Synthetic::PushKey(VK_RIGHT, true));
  const auto got = Take({WM_KEYDOWN, WM_KEYUP});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].message, WM_KEYDOWN);
  EXPECT_EQ(got[0].wParam, uintptr_t('A'));
  EXPECT_EQ(got[0].scanCode, 30);
  // Low word 1 is the repeat count, and the scan code 30 (0x1E) sits in bits 16 to 23.
  EXPECT_EQ(uint32_t(got[0].lParam), 0x001E0001u);
  EXPECT_FALSE(got[0].repeat);
  EXPECT_TRUE(got[1].repeat);
  // Bit 30 says that the key was already down, which adds 0x40000000.
  EXPECT_EQ(uint32_t(got[1].lParam), 0x401E0001u);
  EXPECT_EQ(got[2].message, WM_KEYUP);
  // A release sets bit 31 as well as bit 30, hence 0xC0000000 above the same scan code and count.
  EXPECT_EQ(uint32_t(got[2].lParam), 0xC01E0001u);
  // An extended key: low seven bits of the scan code and bit 24.
  EXPECT_EQ(got[3].scanCode, 205);
  // 205 is 0xCD; its low seven bits are 0x4D, and bit 24 adds 0x01000000.
  EXPECT_EQ(uint32_t(got[3].lParam), 0x014D0001u);
  EXPECT_TRUE(IsKeyDown(VK_RIGHT));
  EXPECT_FALSE(IsKeyDown('A'));
}

TEST_F(EventQueue, ControlKeysTypeTheirCharactersAfterTheKeyDown) {
  struct Case {
    int vk;
    unsigned mods;
    int character;  // -1: none
  };
  // Ctrl with a letter types the letter's place in the alphabet: C is 3, V is 22, X is 24.
  const Case cases[] = {
      {VK_BACK, 0, 8},   {VK_TAB, 0, 9},          {VK_RETURN, 0, 13},     {VK_ESCAPE, 0, 27},
      {'C', KEYMOD_CTRL, 3}, {'V', KEYMOD_CTRL, 22}, {'X', KEYMOD_CTRL, 24}, {'A', KEYMOD_CTRL, 1},
      // Plain letters type through text input, not through the key.
      {'C', 0, -1}, {VK_F1, 0, -1}, {'C', KEYMOD_CTRL | KEYMOD_ALT, -1},
      // Ctrl+Enter's line feed is the key-down's and Ctrl+Backspace deletes
      // at the key-down: neither key types a character of its own (Windows'
      // 10 and 127 would type a second line feed and a DEL).
      {VK_RETURN, KEYMOD_CTRL, -1}, {VK_BACK, KEYMOD_CTRL, -1}, {VK_TAB, KEYMOD_CTRL, -1},
  };
  for (const Case& c : cases) {
    // Each case starts with no key or modifier left over from the one before.
    ResetInputState();
    ASSERT_TRUE(Synthetic::PushKeyStroke(c.vk, c.mods));
    // The system key messages are taken too, so the Ctrl+Alt case counts its press and release
    // whichever kind they arrive as.
    const auto got = Take({WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYUP});
    ASSERT_GE(got.size(), 2u) << c.vk;
    EXPECT_EQ(got.front().wParam, uintptr_t(c.vk));
    if (c.character < 0) {
      EXPECT_EQ(got.size(), 2u) << c.vk;
      continue;
    }
    ASSERT_EQ(got.size(), 3u) << c.vk;
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    // The character comes between the press and the release, so a handler sees the key before the
    // text it types.
    EXPECT_EQ(got[1].message, WM_CHAR);
    EXPECT_EQ(got[1].wParam, uintptr_t(c.character));
    EXPECT_EQ(got[1].text, std::string(1, char(c.character)));
    EXPECT_EQ(got[2].message, WM_KEYUP);
  }
}

TEST_F(EventQueue, TextArrivesOneCharacterPerMessageAsUtf8) {
  ASSERT_TRUE(Synthetic::PushText("a\xE4\xBD\xA0\xE5\xA5\xBD\xF0\x9F\x98\x80"));  // a 你 好 😀
  auto got = Take({WM_CHAR});
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].wParam, uintptr_t('a'));
  EXPECT_EQ(got[0].text, "a");
  EXPECT_EQ(got[1].wParam, 0x4F60u);
  EXPECT_EQ(got[1].text, "\xE4\xBD\xA0");
  EXPECT_EQ(got[2].wParam, 0x597Du);
  EXPECT_EQ(got[2].text, "\xE5\xA5\xBD");
  // A character beyond 16 bits arrives as one message with its whole code point, not as two UTF-16
  // surrogates.
  EXPECT_EQ(got[3].wParam, 0x1F600u);
  EXPECT_EQ(got[3].text.size(), 4u);

  // A phrase longer than one SDL event is split between characters.
  std::string phrase;
  for (int i = 0; i < 25; ++i) phrase += "\xE4\xB8\xAD";  // 中 x 25 = 75 bytes
  ASSERT_TRUE(Synthetic::PushText(phrase));
  got = Take({WM_CHAR});
  // A cut inside a character would leave broken bytes and change this count.
  ASSERT_EQ(got.size(), 25u);
  for (const Message& m : got) EXPECT_EQ(m.text, "\xE4\xB8\xAD");

  // Broken bytes become U+FFFD one by one; nothing is read past the text.
  ASSERT_TRUE(Synthetic::PushText("\xE4\xBD" "b\xC0\xAF\xED\xA0\x80"));
  got = Take({WM_CHAR});
  // Two bytes of a cut-off character, the b, two of an overlong form and three of an encoded
  // surrogate: 2 + 1 + 2 + 3 = 8.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].wParam, 0xFFFDu);
  EXPECT_EQ(got[0].text, "\xEF\xBF\xBD");
  EXPECT_EQ(got[2].text, "b");
  for (size_t i = 3; i < got.size(); ++i) EXPECT_EQ(got[i].wParam, 0xFFFDu);
}

TEST_F(EventQueue, ShiftStateAtTheFunctionKeyLikeGetKeyState) {
  ASSERT_TRUE(Synthetic::PushKey(VK_RSHIFT, true, KEYMOD_SHIFT));
  ASSERT_TRUE(Synthetic::PushKey(VK_F1, true, KEYMOD_SHIFT));
  ASSERT_TRUE(Synthetic::PushKey(VK_RSHIFT, false));
  ASSERT_TRUE(Synthetic::PushKey(VK_F2, true));
  Message m;
  std::vector<bool> shiftAtF;
  // The state is read right after each message is taken. Once the queue is drained Shift is up,
  // and F1 would look unshifted.
  while (PeekMessage(m)) {
    if (m.message == WM_KEYDOWN && (m.wParam == uintptr_t(VK_F1) || m.wParam == uintptr_t(VK_F2))) {
      shiftAtF.push_back((GetKeyState(VK_LSHIFT) & 0x8000) || (GetKeyState(VK_RSHIFT) & 0x8000) ||
                         (GetKeyState(VK_SHIFT) & 0x8000));
      if (m.wParam == uintptr_t(VK_F1)) {
        // The held flag is the top bit of a signed 16-bit value, so a negative result and the
        // 0x8000 test mean the same.
        EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
        // The general Shift code follows either side, while the left key's own code stays up.
        EXPECT_LT(GetKeyState(VK_SHIFT), 0);
        EXPECT_EQ(GetKeyState(VK_LSHIFT) & 0x8000, 0);
      }
    }
  }
  EXPECT_EQ(shiftAtF, (std::vector<bool>{true, false}));
}

TEST_F(EventQueue, AltCombinationsAndF10AreSystemKeys) {
  ASSERT_TRUE(Synthetic::PushKey(VK_MENU, true, KEYMOD_ALT));
  ASSERT_TRUE(Synthetic::PushKey(VK_F1 + 3, true, KEYMOD_ALT));
  ASSERT_TRUE(Synthetic::PushKey(VK_MENU, false));
  ASSERT_TRUE(Synthetic::PushKey(VK_F10, true));
  ASSERT_TRUE(Synthetic::PushKey('B', true));
  const auto got = Take({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYUP});
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].message, WM_SYSKEYDOWN);
  EXPECT_EQ(got[1].message, WM_SYSKEYDOWN);
  // Bit 29 tells that Alt was held at the press.
  EXPECT_NE(uint32_t(got[1].lParam) & (1u << 29), 0u);
  EXPECT_EQ(got[2].message, WM_SYSKEYUP);
  // F10 is a system key with no Alt held; the plain B after it shows that it leaves no such state
  // behind.
  EXPECT_EQ(got[3].message, WM_SYSKEYDOWN);
  EXPECT_EQ(got[4].message, WM_KEYDOWN);
}

TEST_F(EventQueue, NumpadFollowsNumLockAndReleasesAsPressed) {
  ASSERT_TRUE(Synthetic::PushKey(VK_NUMPAD0 + 7, true));  // NumLock on
  ASSERT_TRUE(Synthetic::PushKey(VK_HOME, true));          // the same cap is not the same key
  const auto got = Take({WM_KEYDOWN});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].wParam, uintptr_t(VK_NUMPAD0 + 7));
  EXPECT_EQ(got[0].scanCode, 71);
  EXPECT_EQ(got[1].wParam, uintptr_t(VK_HOME));
  // 199 is 71 + 128: the separate Home key shares the keypad key's low seven bits and differs by
  // the extended mark.
  EXPECT_EQ(got[1].scanCode, 199);
  // The low bit is the toggle state, apart from the top bit that tells whether the key is held.
  EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);  // the last key came with NumLock off
  EXPECT_TRUE(IsKeyDown(VK_NUMPAD0 + 7));
}

TEST_F(EventQueue, MinimiseAndRestoreBecomeSizeMessages) {
  ASSERT_TRUE(Synthetic::PushMinimize());
  ASSERT_TRUE(Synthetic::PushMinimize());  // told twice, reported once
  ASSERT_TRUE(Synthetic::PushRestore());
  Message m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_SIZE);
  EXPECT_EQ(m.wParam, SIZE_MINIMIZED);
  EXPECT_EQ(m.lParam, 0);
  // The restore is already queued, but the window counts as minimised until that message is taken.
  EXPECT_TRUE(IsWindowMinimized());
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_SIZE);
  EXPECT_EQ(m.wParam, SIZE_RESTORED);
  EXPECT_FALSE(IsWindowMinimized());
  EXPECT_FALSE(PeekMessage(m));
}

TEST_F(EventQueue, CloseGivesDestroyAndThePostedQuitComesLast) {
  Message m;
  EXPECT_FALSE(PeekMessage(m));
  ASSERT_TRUE(Synthetic::PushQuit());
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_DESTROY);
  // The quit is posted before the key stroke is pushed and still comes after it: a posted quit
  // waits until the other messages are gone.
  PostQuitMessage(3);
  ASSERT_TRUE(Synthetic::PushKeyStroke('Z'));
  std::vector<uint32_t> order;
  while (PeekMessage(m)) order.push_back(m.message);
  ASSERT_EQ(order, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP, WM_QUIT}));
  EXPECT_FALSE(PeekMessage(m));
}

TEST_F(EventQueue, AStopSignalGivesTheQuitNextAndOnce) {
  InstallStopSignals();
  ASSERT_TRUE(Synthetic::PushKeyStroke('Z'));
  // raise returns after the handler has run, so the request can be checked at once.
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(StopRequested());
  Message m;
  // Unlike a posted quit, a stop signal overtakes the key stroke that was queued before it.
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 0u);
  std::vector<uint32_t> order;
  while (PeekMessage(m)) order.push_back(m.message);
  // The waiting input is still delivered afterwards, and no second quit follows.
  EXPECT_EQ(order, (std::vector<uint32_t>{WM_KEYDOWN, WM_KEYUP}));
  // The request stays for whatever else waits (a message box).
  EXPECT_TRUE(StopRequested());
  ResetInputState();
  EXPECT_FALSE(StopRequested());
  // Once only: the next signal would end the process, so this test puts
  // back what it found.
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
}

// Uses no fixture, so the event queue is not started here: pushing fails, yet a posted quit still
// gets through.
TEST(EventQueueStopped, NothingWaitsAndNothingCanBePushed) {
  ResetInputState();
  Message m;
  EXPECT_FALSE(PeekMessage(m));
  EXPECT_FALSE(Synthetic::PushClick(1, 2));
  PostQuitMessage(0);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.message, WM_QUIT);
}
