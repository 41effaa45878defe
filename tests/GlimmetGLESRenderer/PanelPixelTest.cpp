// Panels drawn through the real renderer: a Panel's Background over its
// rectangle and nothing outside, and a movable panel dragged by the
// desktop's press and move showing at its new place.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetPanel.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Glimmet::Mouse;

constexpr Pixel kRedPixel = {255, 0, 0};

class PanelPixels : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_DesktopControl = static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop"));
    m_DesktopControl->SetSize(float(kWidth), float(kHeight));
    m_UI->SetActiveDesktop(m_DesktopControl.Get());
  }
  void TearDown() override {
    m_DesktopControl.Reset();
    UIGLFixture::TearDown();
  }
  void Frame() {
    Clear();
    m_DesktopControl->Update(0.0f);
    m_Renderer->ClearRenderList();
    m_Renderer->SetQueuingFlag(true);
    m_Renderer->SetActiveCamera(m_DesktopControl->GetCamera());
    m_DesktopControl->RenderClipped(1.0f, nullptr);
    m_Renderer->Render();
  }

  RefPointer<Glimmet::Desktop> m_DesktopControl;
};

TEST_F(PanelPixels, ARedPanelFillsItsRectangleAndADragMovesIt) {
  auto* panel = static_cast<Glimmet::Panel*>(m_UI->CreateControl("Panel"));
  panel->SetSize(100, 50);
  panel->SetMargin(Corvane::Rect(10, 20, 0, 0));
  panel->SetPropertyValue("Background", "GlimmetSystem.Red");
  m_DesktopControl->AddChild(panel, true);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(11, 21), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(109, 69), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(9, 21), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(110, 40), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 70), kClear));

  panel->SetCanMove(true);
  m_DesktopControl->HandleMouseMove(50, 40);
  m_DesktopControl->HandleMouseDown(Mouse::LeftButton);
  m_DesktopControl->HandleMouseMove(60, 40);
  m_DesktopControl->HandleMouseUp(Mouse::LeftButton);
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(11, 21), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(21, 21), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(119, 69), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 40), kClear));
}

}  // namespace
}  // namespace GlimmetTest
