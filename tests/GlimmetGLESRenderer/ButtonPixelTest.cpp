// A button drawn through the real renderer while the desktop takes moves
// and presses: the state brush it shows in each state, greyed when
// disabled, and nothing where its state has no brush.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "GLFixture.h"
#include "GlimmetButton.h"
#include "GlimmetDesktop.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Glimmet::Button;
using Glimmet::Mouse;

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};
// Red through the grey shader: its luminance.
constexpr Pixel kGreyRedPixel = {76, 76, 76};

class ButtonPixels : public UIDesktopGLFixture {
 protected:
  void SetUp() override {
    UIDesktopGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Button = static_cast<Button*>(m_UI->CreateControl("Button"));
    m_Button->SetSize(100, 40);
    m_Button->SetMargin(Corvane::Rect(100, 100, 0, 0));
    m_DesktopControl->AddChild(m_Button, true);
  }
  // One frame, then the pixel at the button's centre.
  Pixel Frame() {
    DrawDesktop();
    return ReadPixel(150, 120);
  }

  Button* m_Button = nullptr;
};

TEST_F(ButtonPixels, EachStateShowsItsBrush) {
  m_Button->SetPropertyValue("NormalBrush", "GlimmetSystem.Red");
  m_Button->SetPropertyValue("CoverBrush", "GlimmetSystem.Lime");
  m_Button->SetPropertyValue("PressBrush", "GlimmetSystem.Blue");
  Glimmet::Desktop& desktop = *m_DesktopControl;
  struct Step {
    const char* input;
    Pixel shown;
  } const steps[] = {
      {"", kRedPixel},
      {"move 150 120", kLimePixel},
      {"down", kBluePixel},
      {"move 400 300", kRedPixel},  // held, dragged out: the normal look
      {"move 160 125", kBluePixel},
      {"up", kLimePixel},
      {"move 400 300", kRedPixel},
  };
  for (const Step& step : steps) {
    const std::string input = step.input;
    if (input == "down") desktop.HandleMouseDown(Mouse::LeftButton);
    else if (input == "up") desktop.HandleMouseUp(Mouse::LeftButton);
    else if (!input.empty()) {
      float x = 0, y = 0;
      std::sscanf(input.c_str(), "move %f %f", &x, &y);
      desktop.HandleMouseMove(x, y);
    }
    EXPECT_TRUE(PixelNear(Frame(), step.shown)) << step.input;
  }

  m_Button->SetEnable(false, true);
  EXPECT_TRUE(PixelNear(Frame(), kGreyRedPixel));
  m_Button->SetPropertyValue("DisableBrush", "GlimmetSystem.Blue");
  EXPECT_TRUE(PixelNear(Frame(), kBluePixel));
}

TEST_F(ButtonPixels, AStateWithoutItsBrushShowsNothingAndIsHitEverywhere) {
  m_Button->SetPropertyValue("NormalBrush", "GlimmetSystem.Red");
  m_Button->SetAlphaHit(true);
  EXPECT_TRUE(PixelNear(Frame(), kRedPixel));
  m_DesktopControl->HandleMouseMove(150, 120);
  EXPECT_TRUE(PixelNear(Frame(), kClear));
  EXPECT_EQ(m_DesktopControl->GetHaveMouseControl(), m_Button);
  EXPECT_EQ(m_Button->GetPropertyValue("Background"), "");
}

}  // namespace
}  // namespace GlimmetTest
