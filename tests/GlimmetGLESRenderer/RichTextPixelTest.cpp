// The rich-text box drawn through the real renderer: a clipping box of red,
// green and blue rows scrolled to its end shows the last row and nothing of
// the content around its view; at its beginning the first. The box lies at
// (100, 100); points are its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace GlimmetTest
