// Scrolled viewports and tabs drawn through the real renderer: a clipping
// ScrollablePanel of red, green and blue stripes shows only what its
// viewport holds at the bar's value, and nothing of the content below it;
// tabs of red, green and blue pages show the active one, and a click on a
// header another. The control lies at (100, 100); points are its own.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "GLFixture.h"
#include "GlimmetCheckBox.h"
#include "GlimmetDesktop.h"
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTabControl.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};
constexpr Pixel kWhitePixel = {255, 255, 255};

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

TEST_F(ScrollPixels, TabsDrawTheirActivePageOnly) {
  auto* tabs = static_cast<Glimmet::TabControl*>(m_UI->CreateControl("TabControl"));
  m_DesktopControl->AddChild(tabs, true);
  TiXmlDocument doc;
  doc.Parse(R"(<TabControl Size="W:300 H:200" Margin="L:100 T:100 R:0 B:0" ActivePageIndex="1">
    <TabPage Background="GlimmetSystem.Red" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
    <TabPage Background="GlimmetSystem.Lime" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
    <TabPage Background="GlimmetSystem.Blue" Size="W:300 H:170" Margin="L:0 T:30 R:0 B:0"/>
  </TabControl>)");
  tabs->LoadXML(doc.RootElement());
  for (int i = 0; i < 3; ++i) {
    auto* page = static_cast<Glimmet::TabPage*>(tabs->GetLogicChild(i));
    page->GetTabItem()->SetSize(40, 20);
    page->GetTabItem()->SetPropertyValue("UnCheckedBrush", "GlimmetSystem.White");
  }
  DrawDesktop();
  DrawDesktop();
  for (int y : {40, 100, 190}) EXPECT_TRUE(PixelNear(At(150, y), kLimePixel)) << y;
  // The headers along the top: three, side by side.
  EXPECT_TRUE(PixelNear(At(10, 10), kWhitePixel));
  EXPECT_TRUE(PixelNear(At(10, 25), kClear));

  m_DesktopControl->HandleMouseMove(100 + 2 * 45 + 10, 110);
  m_DesktopControl->HandleMouseDown(Glimmet::Mouse::LeftButton);
  m_DesktopControl->HandleMouseUp(Glimmet::Mouse::LeftButton);
  DrawDesktop();
  EXPECT_EQ(tabs->GetActiveTabPageIndex(), 2);
  for (int y : {40, 100, 190}) EXPECT_TRUE(PixelNear(At(150, y), kBluePixel)) << y;
}

}  // namespace
}  // namespace GlimmetTest
