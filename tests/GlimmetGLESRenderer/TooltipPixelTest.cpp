// A tooltip drawn through the real renderer as a hover shows it: a red
// NormalTooltip over a black panel is not there while it waits, half there
// half-way through its fade and whole once shown, beside its button.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "DesktopPixels.h"
#include "GlimmetTooltip.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;

class TooltipPixels : public DesktopPixels {};

TEST_F(TooltipPixels, ARedTooltipFadesInOverBlack) {
  m_UI->SetActiveDesktop(m_DesktopControl.Get());
  m_DesktopControl->SetIsShowTooltip(true);
  auto* ground = Add<Glimmet::UIControl>("Panel", 0, 0, 400, 300);
  ground->SetPropertyValue("Background", "GlimmetSystem.Black");
  auto* button = Add<Glimmet::UIControl>("Button", 50, 50, 80, 20);
  button->SetToolTip("tip");
  const RefPointer<Glimmet::NormalTooltip> tip(
      static_cast<Glimmet::NormalTooltip*>(m_UI->CreateControl("NormalTooltip")));
  tip->SetUID("tip");
  tip->SetPropertyValue("Background", "GlimmetSystem.Red");
  // 100 wide, and one empty row 40 high: docked 5 under the button.
  tip->SetSize(100, 0);
  tip->AddNewSpaceLine(40);

  m_DesktopControl->HandleMouseMove(60, 60);
  struct Step {
    float until;
    int red;
  };
  float now = 0.0f;
  for (const Step& step : {Step{0.5f, 0}, Step{1.5f, 128}, Step{2.5f, 255}}) {
    while (now < step.until) {
      m_DesktopControl->Update(0.25f);
      now += 0.25f;
    }
    Frame();
    const Pixel inside = ReadPixel(100, 100);
    EXPECT_NEAR(inside.r, step.red, 2) << "at " << step.until;
    EXPECT_EQ(inside.g, 0) << "at " << step.until;
    EXPECT_EQ(inside.b, 0) << "at " << step.until;
    // Outside the tooltip the black ground stays black.
    EXPECT_TRUE(PixelNear(ReadPixel(100, 130), Pixel{0, 0, 0})) << "at " << step.until;
  }
  EXPECT_TRUE(PixelNear(ReadPixel(51, 76), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(149, 114), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(151, 100), Pixel{0, 0, 0}));
}

// The default tooltip takes its rows back for the next hover's text: of a
// wide text shown before, not a glyph may stay beside a narrow one.
TEST_F(TooltipPixels, ANarrowTextLeavesNothingOfTheWideOneBefore) {
  m_UI->SetActiveDesktop(m_DesktopControl.Get());
  m_DesktopControl->SetIsShowTooltip(true);
  auto* ground = Add<Glimmet::UIControl>("Panel", 0, 0, 400, 300);
  ground->SetPropertyValue("Background", "GlimmetSystem.Black");
  Add<Glimmet::UIControl>("Panel", 50, 50, 80, 20)->SetToolTipText("WWWWWWWWWW");
  Add<Glimmet::UIControl>("Panel", 50, 150, 80, 20)->SetToolTipText("W");
  Glimmet::SimpleTooltip* tip = m_DesktopControl->GetSimpleTooltip();
  ASSERT_NE(tip, nullptr);
  tip->SetHoverTime(0.0f);
  tip->SetFadeTime(0.0f);
  auto show = [this](float x, float y) {
    m_DesktopControl->HandleMouseMove(x, y);
    for (int i = 0; i < 3; ++i) m_DesktopControl->Update(0.1f);
    Frame();
  };
  auto lit = [](int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const Pixel p = ReadPixel(x, y);
        if (p.r + p.g + p.b > 96) ++count;
      }
    return count;
  };

  show(60, 60);
  const int left = int(tip->GetTranslate().x), wideRight = left + int(tip->GetWidth());
  const int wideTop = int(tip->GetTranslate().y), height = int(tip->GetHeight());
  ASSERT_GT(height, 4);
  ASSERT_GT(lit(left, wideTop, wideRight, wideTop + height), 0);

  show(60, 160);
  const int narrowRight = left + int(tip->GetWidth()) + 1, top = int(tip->GetTranslate().y);
  ASSERT_EQ(int(tip->GetTranslate().x), left);
  ASSERT_LT(narrowRight, wideRight);
  EXPECT_GT(lit(left, top, narrowRight, top + height), 0);
  EXPECT_EQ(lit(narrowRight, top, wideRight, top + height), 0);
}

}  // namespace
}  // namespace GlimmetTest
