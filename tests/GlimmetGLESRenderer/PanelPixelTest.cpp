// Panels and a scroll bar drawn through the real renderer: a Panel's
// Background over its rectangle and nothing outside, a movable panel
// dragged by the desktop's press and move showing at its new place, and a
// VScrollBar's bar over its Background at the place its value gives.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetButton.h"
#include "GlimmetPanel.h"
#include "GlimmetScrollBar.h"
#include "GlimmetUISystem.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Glimmet::Mouse;

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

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

TEST_F(PanelPixels, AScrollBarsBarShowsAtItsValueOverTheTrack) {
  auto* bar = static_cast<Glimmet::VScrollBar*>(m_UI->CreateControl("VScrollBar"));
  bar->SetMargin(Corvane::Rect(200, 0, 0, 0));
  bar->SetPropertyValue("Background", "GlimmetSystem.Blue");
  bar->GetInnerBar()->SetPropertyValue("NormalBrush", "GlimmetSystem.Lime");
  bar->SetMaxMinimum(10, 0);
  bar->SetLargeChange(2);
  bar->SetValue(5);
  m_DesktopControl->AddChild(bar, true);
  Frame();
  // The bar: 12 high from y 44 (20 + 0.5 x (80 - 20 - 12)), across the
  // whole width.
  for (int y : {44, 50, 55}) EXPECT_TRUE(PixelNear(ReadPixel(210, y), kLimePixel)) << y;
  EXPECT_TRUE(PixelNear(ReadPixel(201, 50), kLimePixel));
  for (int y : {40, 43, 56, 60}) EXPECT_TRUE(PixelNear(ReadPixel(210, y), kBluePixel)) << y;
  EXPECT_TRUE(PixelNear(ReadPixel(221, 50), kClear));
}

// A desktop destroyed after it drew takes its camera with it: the renderer
// then has none and draws nothing (a clipping panel of another desktop used
// to map its clip through the freed camera), until the next desktop's
// camera is set.
TEST_F(PanelPixels, TheRendererForgetsTheCameraOfADesktopThatWent) {
  RefPointer<Glimmet::Desktop> other(static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop")));
  other->SetSize(float(kWidth), float(kHeight));
  auto* clipped = static_cast<Glimmet::Panel*>(m_UI->CreateControl("Panel"));
  clipped->SetSize(60, 40);
  clipped->SetClip(true);
  clipped->SetPropertyValue("Background", "GlimmetSystem.Red");
  other->AddChild(clipped, true);
  Frame();
  ASSERT_EQ(m_Renderer->GetActiveCamera(), m_DesktopControl->GetCamera());
  m_UI->DestroyControl(m_DesktopControl.Get());
  m_DesktopControl.Reset();
  EXPECT_EQ(m_Renderer->GetActiveCamera(), nullptr);
  Clear();
  other->Update(0.0f);
  m_Renderer->ClearRenderList();
  other->RenderClipped(1.0f, nullptr);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(10, 10), kClear));
  m_Renderer->SetActiveCamera(other->GetCamera());
  other->RenderClipped(1.0f, nullptr);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(10, 10), kRedPixel));
}

}  // namespace
}  // namespace GlimmetTest
