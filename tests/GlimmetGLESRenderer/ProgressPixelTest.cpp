// A progress bar drawn through the real renderer: what a quarter of its
// range lights in each of the six directions, and an effect bar's trail
// between the value and where the value was. A 200 x 100 bar lies at
// (100, 100); points are the bar's own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLFixture.h"
#include "GlimmetProgressBar.h"

namespace GlimmetTest {
namespace {

using Glimmet::StepOrientation;

constexpr Pixel kWhitePixel = {255, 255, 255};
constexpr Pixel kRedPixel = {255, 0, 0};

class ProgressPixels : public UIDesktopGLFixture {
 protected:
  Glimmet::ProgressBar* Place(const char* type) {
    auto* bar = static_cast<Glimmet::ProgressBar*>(m_UI->CreateControl(type));
    bar->SetSize(200, 100);
    bar->SetMargin(Corvane::Rect(100, 100, 0, 0));
    bar->SetShowText(false);
    bar->SetMaxValue(100);
    bar->SetPropertyValue("ForwardBrush", "GlimmetSystem.White");
    m_DesktopControl->AddChild(bar, true);
    return bar;
  }
  static Pixel At(int x, int y) { return ReadPixel(100 + x, 100 + y); }
};

TEST_F(ProgressPixels, AQuarterInEachDirection) {
  Glimmet::ProgressBar* bar = Place("ProgressBar");
  bar->SetCurValue(25);
  struct Point {
    int x, y;
  };
  struct Case {
    StepOrientation::TYPE orientation;
    std::vector<Point> lit, dark;
  } const cases[] = {
      {StepOrientation::Left2Right, {{5, 50}, {45, 50}}, {{55, 50}, {195, 50}}},
      {StepOrientation::Right2Left, {{155, 50}, {195, 50}}, {{145, 50}, {5, 50}}},
      {StepOrientation::Top2Bottom, {{100, 5}, {100, 20}}, {{100, 30}, {100, 95}}},
      {StepOrientation::Bottom2Top, {{100, 95}, {100, 80}}, {{100, 70}, {100, 5}}},
      // From six o'clock towards the left edge, or towards the right.
      {StepOrientation::Clockwise, {{50, 75}, {10, 95}, {95, 95}}, {{150, 75}, {50, 25}, {10, 45}}},
      {StepOrientation::CounterClockwise, {{150, 75}, {190, 95}, {105, 95}}, {{50, 75}, {150, 25}, {190, 45}}},
  };
  for (const Case& c : cases) {
    bar->SetStepOrientation(c.orientation);
    DrawDesktop();
    for (const Point& p : c.lit)
      EXPECT_TRUE(PixelNear(At(p.x, p.y), kWhitePixel)) << c.orientation << " at " << p.x << ", " << p.y;
    for (const Point& p : c.dark)
      EXPECT_TRUE(PixelNear(At(p.x, p.y), kClear)) << c.orientation << " at " << p.x << ", " << p.y;
  }
  // The whole turn covers all; nothing shows nothing.
  bar->SetStepOrientation(StepOrientation::Clockwise);
  bar->SetCurValue(100);
  DrawDesktop();
  for (const Point& p : {Point{5, 5}, Point{195, 5}, Point{100, 50}, Point{105, 95}, Point{195, 95}})
    EXPECT_TRUE(PixelNear(At(p.x, p.y), kWhitePixel)) << p.x << ", " << p.y;
  bar->SetCurValue(0);
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(100, 95), kClear));
}

TEST_F(ProgressPixels, TheTrailShowsBetweenTheValueAndWhereItWas) {
  auto* bar = static_cast<Glimmet::EffectProgressBar*>(Place("EffectProgressBar"));
  bar->SetPropertyValue("EffectBrush", "GlimmetSystem.Red");
  bar->SetCurValue(80);
  bar->SetCurValue(50);
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(90, 50), kWhitePixel));
  EXPECT_TRUE(PixelNear(At(130, 50), kRedPixel));
  EXPECT_TRUE(PixelNear(At(170, 50), kClear));
  for (int i = 0; i < 60; ++i) m_DesktopControl->Update(0.01f);
  DrawDesktop();
  EXPECT_TRUE(PixelNear(At(90, 50), kWhitePixel));
  EXPECT_TRUE(PixelNear(At(130, 50), kClear));
}

}  // namespace
}  // namespace GlimmetTest
