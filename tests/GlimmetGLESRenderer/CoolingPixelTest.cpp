// A cooling button drawn through the real renderer while its cool-down
// runs: a white button under a black cover that is uncovered clockwise
// from twelve o'clock, in 0.01 s frames.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetCoolingButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Glimmet::CoolingButton;

constexpr Pixel kWhitePixel = {255, 255, 255};
constexpr Pixel kBlackPixel = {0, 0, 0};

class CoolingPixels : public UIDesktopGLFixture {
 protected:
  void SetUp() override {
    UIDesktopGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Button = static_cast<CoolingButton*>(m_UI->CreateControl("CoolingButton"));
    m_Button->SetSize(100, 100);
    m_Button->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_DesktopControl->AddChild(m_Button, true);
  }
  // `frames` updates of 0.01 s and a frame drawn.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) m_DesktopControl->Update(0.01f);
    DrawDesktop();
  }

  CoolingButton* m_Button = nullptr;
};

TEST_F(CoolingPixels, TheCoverIsTakenOffClockwiseFromTwelve) {
  m_Button->SetPropertyValue("NormalBrush", "GlimmetSystem.White");
  m_Button->SetPropertyValue("CoolingBrush", "GlimmetSystem.Black");
  m_Button->SetCoolingTime(4.0f);
  m_Button->StartCooling();
  // The quarters' middles: top-left, top-right, bottom-right, bottom-left.
  const int quarters[4][2] = {{125, 125}, {175, 125}, {175, 175}, {125, 175}};
  struct Step {
    int frames;  // since the last step
    bool white[4];
  } const steps[] = {
      {0, {false, false, false, false}},
      {100, {false, true, false, false}},
      {100, {false, true, true, false}},
      {100, {false, true, true, true}},
      {100, {true, true, true, true}},
  };
  int at = 0;
  for (const Step& step : steps) {
    Run(step.frames);
    at += step.frames;
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(PixelNear(ReadPixel(quarters[q][0], quarters[q][1]), step.white[q] ? kWhitePixel : kBlackPixel))
          << "quarter " << q << " after " << at << " frames";
  }
  // Past the end: nothing covers the button.
  Run(1);
  EXPECT_FALSE(m_Button->IsinCooling());
  EXPECT_TRUE(PixelNear(ReadPixel(125, 125), kWhitePixel));
  // Just inside the wedge and just outside it a quarter turn in.
  m_Button->StartCooling();
  Run(100);
  EXPECT_TRUE(PixelNear(ReadPixel(152, 103), kWhitePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(148, 103), kBlackPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(197, 148), kWhitePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(197, 152), kBlackPixel));
}

}  // namespace
}  // namespace GlimmetTest
