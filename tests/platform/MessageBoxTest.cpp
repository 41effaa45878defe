#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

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
