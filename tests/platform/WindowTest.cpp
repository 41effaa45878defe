// A real window with a real GL context: these need the X display that
// scripts/test.sh provides through Xvfb, and skip without one.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "PlatformDesktop.h"
#include "PlatformEvents.h"
#include "PlatformWindow.h"

using namespace Platform;

namespace {

class WindowFixture : public testing::Test {
 protected:
  void SetUp() override {
    if (!Window::HasDisplay()) GTEST_SKIP() << "no X display";
    ResetInputState();
  }
  void TearDown() override { ResetInputState(); }

  // Creates the window and its context and checks what the shell checks.
  void Open(int width, int height, bool hidden) {
    ASSERT_TRUE(m_Window.Create("\xE6\xB8\xB8\xE6\x88\x8F", width, height, hidden)) << Window::LastError();
    const GLSetup gl = m_Window.CreateGLContext();
    ASSERT_TRUE(gl.contextCreated) << gl.contextError;
    ASSERT_EQ(gl.glewStatus, 0u) << gl.glewError;
    EXPECT_TRUE(gl.arbVertexShader);
    EXPECT_TRUE(gl.arbFragmentShader);
    EXPECT_TRUE(gl.version20);
  }

  Window m_Window;
};

// Clears the back buffer and reads it back before the swap.
void ExpectClearReadsBack(int width, int height, float r, float g, float b) {
  glViewport(0, 0, width, height);
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glReadBuffer(GL_BACK);
  const int points[][2] = {{0, 0}, {width - 1, height - 1}, {width / 2, height / 3}};
  for (const auto& p : points) {
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(p[0], p[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], static_cast<unsigned char>(r * 255 + 0.5f));
    EXPECT_EQ(pixel[1], static_cast<unsigned char>(g * 255 + 0.5f));
    EXPECT_EQ(pixel[2], static_cast<unsigned char>(b * 255 + 0.5f));
    EXPECT_EQ(pixel[3], 255);  // no alpha channel
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

TEST_F(WindowFixture, ClientAreaIsTheAskedSizeCentredWithAGL2Context) {
  ASSERT_NO_FATAL_FAILURE(Open(960, 640, false));
  int w = 0, h = 0, x = 0, y = 0, screenW = 0, screenH = 0;
  m_Window.GetClientSize(w, h);
  m_Window.GetClientPosition(x, y);
  Window::GetScreenSize(screenW, screenH);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 640);
  // Xvfb runs no window manager: no borders, so the client area is centred.
  EXPECT_EQ(x, (screenW - 960) / 2);
  EXPECT_EQ(y, (screenH - 640) / 2);

  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  ASSERT_EQ(std::sscanf(version, "%d.%d", &major, &minor), 2) << version;
  EXPECT_GE(major * 10 + minor, 20) << version;
  GLint depthBits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_GE(depthBits, 16);
  GLint doubleBuffered = 0;
  glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffered);
  EXPECT_TRUE(doubleBuffered);

  ExpectClearReadsBack(960, 640, 0.2f, 0.4f, 0.6f);
  m_Window.Swap();
  ExpectClearReadsBack(960, 640, 1.0f, 0.0f, 0.0f);
}

TEST_F(WindowFixture, HiddenWindowRendersToo) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 200, true));
  ExpectClearReadsBack(320, 200, 0.0f, 1.0f, 0.0f);
  m_Window.Swap();
}

TEST_F(WindowFixture, ResizeAndCenterKeepsTheWindowInTheMiddle) {
  ASSERT_NO_FATAL_FAILURE(Open(960, 640, false));
  int screenW = 0, screenH = 0;
  Window::GetScreenSize(screenW, screenH);
  m_Window.ResizeAndCenter(800, 600);
  int w = 0, h = 0, x = 0, y = 0;
  m_Window.GetClientSize(w, h);
  m_Window.GetClientPosition(x, y);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(x, (screenW - 800) / 2);
  EXPECT_EQ(y, (screenH - 600) / 2);
  ExpectClearReadsBack(800, 600, 0.0f, 0.0f, 1.0f);
}

// A request the display refuses (the pictures of a window far larger than
// it takes) ends the process at once with a line and 1. Xlib's own handler
// ended it through exit(), whose destructors closed the window and then
// waited on the display for good.
void DrawInAWindowTooLargeForTheDisplay() {
  static Window window;  // destroyed at exit(), as the shell's window is
  if (!window.Create("refused", 320, 200, false) || !window.CreateGLContext().contextCreated) std::exit(2);
  window.ResizeAndCenter(40000, 40000);
  for (int frame = 0; frame < 3; ++frame) {
    glClear(GL_COLOR_BUFFER_BIT);
    window.Swap();
  }
  std::exit(0);
}

TEST_F(WindowFixture, ARequestTheDisplayRefusesEndsTheProcessWithALine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrawInAWindowTooLargeForTheDisplay(), testing::ExitedWithCode(1),
              "The display .* refused a request of the client \\(.*\\): the client ends\\.");
}

// The picture OpenGL draws into takes the window's size when the context is
// made current and at the first drawing after each swap, and keeps it until
// the next swap: the renderer flips its rows against it, so that a window
// resized before its first swap (a game's Init) shows its first frame where
// the pointer finds it.
TEST_F(WindowFixture, ThePictureKeepsItsSizeUntilTheNextSwap) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 200, true));
  const auto picture = [](bool drawing) {
    int width = 0, height = 0;
    EXPECT_TRUE(Window::GetCurrentPictureSize(width, height, drawing));
    return std::to_string(width) + "x" + std::to_string(height);
  };
  // OpenGL draws row `glRow` when the picture reaches it.
  const auto drawsRow = [](int glRow) {
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(5, glRow, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return pixel[1] == 255;
  };
  m_Window.ResizeAndCenter(400, 300);
  EXPECT_EQ(picture(false), "320x200");
  EXPECT_EQ(picture(true), "320x200");
  EXPECT_TRUE(drawsRow(199));
  EXPECT_FALSE(drawsRow(250));
  m_Window.Swap();
  EXPECT_EQ(picture(false), "400x300");
  EXPECT_EQ(picture(true), "400x300");
  EXPECT_TRUE(drawsRow(299));
  // Resized again after the frame's first drawing: the frame keeps its
  // picture, the next one takes the new size.
  m_Window.ResizeAndCenter(200, 100);
  EXPECT_EQ(picture(true), "400x300");
  EXPECT_TRUE(drawsRow(299));
  m_Window.Swap();
  EXPECT_EQ(picture(true), "200x100");
  EXPECT_FALSE(drawsRow(150));
}

TEST_F(WindowFixture, TitleTakesUtf8AndTabs) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 200, true));
  const std::string title = "\xE6\xB8\xB8\xE6\x88\x8F\tfps:58";
  m_Window.SetTitle(title);
  EXPECT_EQ(m_Window.GetTitle(), title);
}

TEST_F(WindowFixture, SizeMessagesCarryTheClientSize) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 200, true));
  ResetInputState();
  ASSERT_TRUE(Synthetic::PushMinimize());
  ASSERT_TRUE(Synthetic::PushRestore());
  ASSERT_TRUE(Synthetic::PushClick(100, 150));
  std::vector<Message> got;
  Message m;
  while (PeekMessage(m)) {
    if (m.message == WM_SIZE || m.message == WM_LBUTTONDOWN) got.push_back(m);
  }
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(got[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(LoWord(uintptr_t(got[1].lParam)), 320);
  EXPECT_EQ(HiWord(uintptr_t(got[1].lParam)), 200);
  EXPECT_EQ(got[2].x, 100);
  EXPECT_EQ(got[2].y, 150);
}

TEST_F(WindowFixture, ClipboardAndCursor) {
  ASSERT_NO_FATAL_FAILURE(Open(320, 200, true));
  const std::string text = "copy \xE4\xB8\xAD\xE6\x96\x87 text";
  ASSERT_TRUE(SetClipboardText(text)) << Window::LastError();
  EXPECT_TRUE(HasClipboardText());
  EXPECT_EQ(GetClipboardText(), text);

  ShowCursor(false);
  EXPECT_FALSE(IsCursorShown());
  ShowCursor(true);
  EXPECT_TRUE(IsCursorShown());
}

TEST(WindowWithoutVideo, DesktopServicesAreInertAndGLIsNotTouched) {
  // No window has started the video here.
  EXPECT_FALSE(SetClipboardText("x"));
  EXPECT_EQ(GetClipboardText(), "");
  EXPECT_FALSE(IsCursorShown());
  Window window;
  EXPECT_FALSE(window.IsCreated());
  const GLSetup gl = window.CreateGLContext();
  EXPECT_FALSE(gl.contextCreated);
  EXPECT_NE(gl.glewStatus, 0u);
  EXPECT_EQ(gl.glewError, "Missing GL version");
  window.ResizeAndCenter(10, 10);
  window.Swap();
  EXPECT_EQ(window.GetTitle(), "");
}
