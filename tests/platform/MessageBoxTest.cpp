/*
 * Checks what ShowMessageBox does with its caption and text along each way a box can go: to a
 * hook, nowhere because an environment variable holds it back, or to a display that does not
 * answer. In each case standard error must get one "caption: text" line, which the tests capture
 * and compare. The hook and the environment belong to the whole process, so each test puts back
 * what it set before it checks results.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformEvents.h"
#include "PlatformMessageBox.h"

using namespace Platform;

namespace {
struct Shown {
  std::string caption;
  std::string text;
};
}  // namespace

TEST(MessageBox, HookTakesTheBoxAndStandardErrorGetsTheText) {
  std::vector<Shown> shown;
  SetMessageBoxHook([&](const std::string& caption, const std::string& text) { shown.push_back({caption, text}); });
  testing::internal::CaptureStderr();
  ShowMessageBox("\xE9\x94\x99\xE8\xAF\xAF", "main.lua:3: boom");  // 错误
  ShowMessageBox("Title", "plain", MessageBoxIcon::None);
  const std::string err = testing::internal::GetCapturedStderr();
  // The hook holds a reference to the local vector, so it goes before the first ASSERT, which
  // returns from the test when it fails.
  SetMessageBoxHook(nullptr);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "\xE9\x94\x99\xE8\xAF\xAF");
  EXPECT_EQ(shown[0].text, "main.lua:3: boom");
  EXPECT_EQ(shown[1].text, "plain");
  EXPECT_EQ(err, "\xE9\x94\x99\xE8\xAF\xAF: main.lua:3: boom\nTitle: plain\n");
}

TEST(MessageBox, SuppressedBoxOnlyWritesStandardError) {
  // With a display this would block for a click: the variable keeps it away.
  setenv("ENGINE_NO_MESSAGE_BOX", "1", 1);
  testing::internal::CaptureStderr();
  ShowMessageBox("Caption", "no box");
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ENGINE_NO_MESSAGE_BOX");
  EXPECT_EQ(err, "Caption: no box\n");
}

TEST(MessageBox, TextsReachTheBoxAsUtf8) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // In "both in one text", E9 94 99 is a whole UTF-8 character and stays, while D6 cannot be
  // followed by D0 in UTF-8, so the pair is read as GBK and becomes E4 B8 AD. A byte that fits
  // neither turns into EF BF BD (U+FFFD). The literals are split before "b" because a hex escape
  // would swallow it as another digit.
  const Case cases[] = {
      {"UTF-8 stays", "main.lua:2: \xE6\xB2\xA1\xE6\x9C\x89 \xEF\xBF\xBD", "main.lua:2: \xE6\xB2\xA1\xE6\x9C\x89 \xEF\xBF\xBD"},
      {"GBK is read as GBK", "\xD6\xD0\xCE\xC4 ok", "\xE4\xB8\xAD\xE6\x96\x87 ok"},  // 中文
      {"both in one text", "\xE9\x94\x99 \xD6\xD0", "\xE9\x94\x99 \xE4\xB8\xAD"},
      {"a byte that is neither", "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"a lead byte at the end", "a\xD6", "a\xEF\xBF\xBD"},
  };
  std::vector<Shown> shown;
  SetMessageBoxHook([&](const std::string& caption, const std::string& text) { shown.push_back({caption, text}); });
  testing::internal::CaptureStderr();
  for (const Case& c : cases) ShowMessageBox(c.in, c.in);
  const std::string err = testing::internal::GetCapturedStderr();
  SetMessageBoxHook(nullptr);
  // Stops here on a wrong count, as the loop indexes both arrays with the same i.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(shown[i].caption, cases[i].out);
    EXPECT_EQ(shown[i].text, cases[i].out);
    EXPECT_NE(err.find(cases[i].out + ": " + cases[i].out + "\n"), std::string::npos) << err;
  }
}

TEST(MessageBox, ABoxReturnsAtOnceWhenItsDisplayIsGoneOrTheClientIsStopping) {
  // No X server answers on this display: the box's process cannot show it.
  const char* old = std::getenv("DISPLAY");
  // Copied because setenv may invalidate the string getenv returned; afterwards the old pointer
  // only tells whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("DISPLAY", ":65001", 1);
  unsetenv("ENGINE_NO_MESSAGE_BOX");
  testing::internal::CaptureStderr();
  auto start = std::chrono::steady_clock::now();
  ShowMessageBox("Caption", "a display that is gone");
  const double gone = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A client asked to stop shows no box at all.
  RequestStop();
  start = std::chrono::steady_clock::now();
  ShowMessageBox("Caption", "stopping");
  const double stopping = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ResetInputState();
  const std::string err = testing::internal::GetCapturedStderr();
  if (old) setenv("DISPLAY", saved.c_str(), 1);
  else unsetenv("DISPLAY");
  // Against a box that waits forever, not against a slow start: under
  // AddressSanitizer on a loaded machine the box's process alone takes seconds.
  EXPECT_LT(gone, 15.0);
  EXPECT_LT(stopping, 0.5);
  EXPECT_NE(err.find("Caption: a display that is gone\n"), std::string::npos) << err;
  EXPECT_NE(err.find("Caption: stopping\n"), std::string::npos) << err;
}
