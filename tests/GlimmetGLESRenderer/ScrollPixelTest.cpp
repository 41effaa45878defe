// Scrolled viewports drawn through the real renderer: a clipping
// ScrollablePanel of red, green and blue stripes shows only what its
// viewport holds at the bar's value, and nothing of the content below it.
// The panel lies at (100, 100); points are the panel's own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

class ScrollPixels : public UIDesktopGLFixture {
 protected:
  static Pixel At(int x, int y) { return ReadPixel(100 + x, 100 + y); }
  // Children of `parent`, 180 wide and 100 high, one below the other.
  void AddStripes(Glimmet::UIControl* parent) {
    const char* brushes[] = {"GlimmetSystem.Red", "GlimmetSystem.Lime", "GlimmetSystem.Blue"};
    for (int i = 0; i < 3; ++i) {
      Glimmet::UIControl* stripe = m_UI->CreateControl("Panel");
      stripe->SetSize(180, 100);
      stripe->SetMargin(Corvane::Rect(0, 100.0f * float(i), 0, 0));
      stripe->SetPropertyValue("Background", brushes[i]);
      parent->AddChild(stripe, true);
    }
  }
};

TEST_F(ScrollPixels, AClippingPanelShowsItsViewportOnly) {
  auto* panel = static_cast<Glimmet::ScrollablePanel*>(m_UI->CreateControl("ScrollablePanel"));
  panel->SetSize(200, 100);
  panel->SetMargin(Corvane::Rect(100, 100, 0, 0));
  panel->SetClip(true);
  m_DesktopControl->AddChild(panel, true);
  AddStripes(panel);
  DrawDesktop();
  Glimmet::VScrollBar* bar = panel->GetInnerVScrollBar();
  ASSERT_TRUE(bar->IsVisible());
  EXPECT_TRUE(PixelNear(At(50, 50), kRedPixel));
  EXPECT_TRUE(PixelNear(At(50, 110), kClear));

  bar->SetValue(150);
  DrawDesktop();
  for (int y : {1, 50, 98}) EXPECT_TRUE(PixelNear(At(50, y), kLimePixel)) << y;
  // Below the viewport the blue stripe lies in the content, never on screen.
  for (int y : {101, 110, 150, 199}) EXPECT_TRUE(PixelNear(At(50, y), kClear)) << y;
  EXPECT_TRUE(PixelNear(At(50, -2), kClear));

  // Without Clip the content shows beyond the panel: the container alone
  // kept it in.
  panel->SetClip(false);
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(50, 110), kBluePixel));
  EXPECT_TRUE(PixelNear(At(50, -10), kRedPixel));
}

}  // namespace
}  // namespace GlimmetTest
