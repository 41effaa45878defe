// The rich-text box drawn through the real renderer: a clipping box of red,
// green and blue rows scrolled to its end shows the last row and nothing of
// the content around its view; at its beginning the first. The box lies at
// (100, 100); points are its own. A full chat log that took its lines one a
// frame draws what a log given its last lines at once draws.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLFixture.h"
#include "GlimmetConverter.h"
#include "GlimmetDesktop.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

class RichTextPixels : public UIDesktopGLFixture {
 protected:
  static Pixel At(int x, int y) { return ReadPixel(100 + x, 100 + y); }
  // The window's pixels in a rectangle (x, y from the top), row by row.
  static std::vector<unsigned char> Pixels(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    glReadPixels(x, kHeight - y - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
};

TEST_F(RichTextPixels, AClippedBoxShowsTheRowsAtItsScrollPosition) {
  auto* box = static_cast<Glimmet::RichTextBox*>(m_UI->CreateControl("RichTextBox"));
  box->SetSize(100, 50);
  box->SetMargin(Corvane::Rect(100, 100, 0, 0));
  box->SetClip(true);
  m_DesktopControl->AddChild(box, true);
  for (const char* brush : {"GlimmetSystem.Red", "GlimmetSystem.Lime", "GlimmetSystem.Blue"})
    box->AddBrush(Glimmet::Converter::String2Brush(brush), 100, 40);
  DrawDesktop();
  // Rows 45 apart, 135 in all: the end shows content 85 to 135.
  EXPECT_TRUE(PixelNear(At(50, 25), kBluePixel));
  EXPECT_TRUE(PixelNear(At(50, 2), kClear));  // the gap above the blue row
  for (int y : {51, 60, 90}) EXPECT_TRUE(PixelNear(At(50, y), kClear)) << y;
  EXPECT_TRUE(PixelNear(At(50, -5), kClear));

  box->PageBegin();
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(50, 25), kRedPixel));
  for (int y : {51, 60, 90}) EXPECT_TRUE(PixelNear(At(50, y), kClear)) << y;
}

// A chat log keeping 30 lines takes 90, one a frame: the rows it keeps stay
// where they stand while the content's start moves, and rows out of view
// leave its container, yet at its end, its beginning and between, every
// pixel of it is that of a log given its last 30 lines at once.
TEST_F(RichTextPixels, AFullLogFedALineAFrameDrawsAsALogGivenItsLinesAtOnce) {
  constexpr int kKept = 30, kBoxWidth = 300, kBoxHeight = 200;
  auto line = [](int n) {
    return "<m><br/><color value='0xff40c0ff'>bot</color>: message " + std::to_string(n) + " of the room</m>";
  };
  auto makeBox = [this](float x) {
    auto* box = static_cast<Glimmet::RichTextBox*>(m_UI->CreateControl("RichTextBox"));
    box->SetSize(float(kBoxWidth), float(kBoxHeight));
    box->SetMargin(Corvane::Rect(x, 20, 0, 0));
    box->SetClip(true);
    box->SetLogicMaxLine(kKept);
    box->SetVisualMaxLine(kKept);
    m_DesktopControl->AddChild(box, true);
    return box;
  };
  Glimmet::RichTextBox* fed = makeBox(20);
  Glimmet::RichTextBox* given = makeBox(420);
  for (int n = 1; n <= 90; ++n) {
    fed->Parser(line(n));
    DrawDesktop();
  }
  ASSERT_GT(fed->GetContentShift(), 0.0f);
  for (int n = 61; n <= 90; ++n) given->Parser(line(n));
  DrawDesktop();
  ASSERT_EQ(fed->GetLogicChildrenCount(), given->GetLogicChildrenCount());
  const struct {
    const char* where;
    float position;
  } views[] = {{"at its end", -1}, {"at its beginning", 0}, {"between", 137}};
  for (const auto& view : views) {
    SCOPED_TRACE(view.where);
    for (Glimmet::RichTextBox* box : {fed, given}) {
      if (view.position < 0) box->PageEnd();
      else box->SetVScrollPos(view.position);
    }
    DrawDesktop();
    const std::vector<unsigned char> a = Pixels(20, 20, kBoxWidth, kBoxHeight), b = Pixels(420, 20, kBoxWidth, kBoxHeight);
    size_t differ = 0, lit = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++differ;
      if (a[i] != kClear.r || a[i + 1] != kClear.g || a[i + 2] != kClear.b) ++lit;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(lit, 1000u);  // text shows
  }
}

}  // namespace
}  // namespace GlimmetTest
