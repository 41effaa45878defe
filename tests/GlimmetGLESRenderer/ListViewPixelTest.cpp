// The paged view drawn through the real renderer: a clipping 200 x 100 view
// of red, green and blue pages at (100, 100), half way through a turn, shows
// the page leaving on the left and the next one coming in on the right, and
// nothing outside; when the change has gone out the indicator row marks the
// new page. Points are the view's own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetListView.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kWhitePixel = {255, 255, 255};
constexpr Pixel kBlackPixel = {0, 0, 0};

class ListViewPixels : public UIDesktopGLFixture {
 protected:
  static Pixel At(int x, int y) { return ReadPixel(100 + x, 100 + y); }
  // The middle of indicator i: three boxes of 10 with spaces of 5, centred
  // along the bottom.
  static Pixel Indicator(int i) { return At(85 + 15 * i, 95); }
};

TEST_F(ListViewPixels, HalfWayThroughATurnTwoPagesShareTheViewAndTheIndicatorFollows) {
  auto* view = static_cast<Glimmet::ListView*>(m_UI->CreateControl("ListView"));
  view->SetSize(200, 100);
  view->SetMargin(Corvane::Rect(100, 100, 0, 0));
  view->SetClip(true);
  view->SetScrollPageTime(0.5f);
  view->SetPropertyValue("SelectedPageBrush", "GlimmetSystem.White");
  view->SetPropertyValue("UnSelectedPageBrush", "GlimmetSystem.Black");
  m_DesktopControl->AddChild(view, true);
  for (const char* brush : {"GlimmetSystem.Red", "GlimmetSystem.Lime", "GlimmetSystem.Blue"}) {
    Glimmet::UIControl* page = m_UI->CreateControl("Panel");
    page->SetHorizontal(Glimmet::ControlLayout::H_STRETCH);
    page->SetVertical(Glimmet::ControlLayout::V_STRETCH);
    page->SetPropertyValue("Background", brush);
    view->AddChild(page, true);
  }
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(150, 50), kRedPixel));
  EXPECT_TRUE(PixelNear(Indicator(0), kWhitePixel));
  EXPECT_TRUE(PixelNear(Indicator(1), kBlackPixel));

  // A step lasts half the page time: after 0.125 s the holders have moved
  // half a page.
  view->TurnPageBack();
  m_DesktopControl->Update(0.125f);
  DrawDesktop();
  for (int x : {0, 50, 98}) EXPECT_TRUE(PixelNear(At(x, 40), kRedPixel)) << x;
  for (int x : {101, 150, 199}) EXPECT_TRUE(PixelNear(At(x, 40), kLimePixel)) << x;
  // The pages beyond the view are clipped away.
  for (int x : {-2, 202, 250}) EXPECT_TRUE(PixelNear(At(x, 40), kClear)) << x;

  m_DesktopControl->Update(0.125f);
  m_UI->PreUpdate(0.0f);
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(50, 40), kLimePixel));
  EXPECT_TRUE(PixelNear(Indicator(0), kBlackPixel));
  EXPECT_TRUE(PixelNear(Indicator(1), kWhitePixel));
}

}  // namespace
}  // namespace GlimmetTest
