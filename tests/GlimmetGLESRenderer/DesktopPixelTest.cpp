// A desktop and the mouse cursor through the real renderer and the
// desktop's own camera: a modal child drawn above a sibling of a higher
// z-order, and the cursor's image placed by its hot point on top of both.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUICamera.h"
#include "GlimmetUISystem.h"
#include "TestControl.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using EngineTest::TestControl;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kGreenPixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

class DesktopPixels : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TestControl::Register(*Glimmet::UIControlManager::Instance());
    m_DesktopControl = static_cast<Glimmet::Desktop*>(m_UI->CreateControl("Desktop"));
    m_DesktopControl->SetSize(float(kWidth), float(kHeight));
  }
  void TearDown() override {
    m_DesktopControl.Reset();
    UIGLFixture::TearDown();
  }
  TestControl* Add(uint32_t color, int zOrder) {
    TestControl* control = TestControl::Make("square", 100, 100);
    control->SetMargin(Corvane::Rect(50, 50, 0, 0));
    control->SetZOrder(zOrder);
    control->m_Fill = color;
    m_DesktopControl->AddChild(control, true);
    return control;
  }
  // One frame as the user interface updates and draws it: the desktop,
  // then the cursor.
  void Draw() {
    m_DesktopControl->Update(0.0f);
    m_UI->GetMouseCursor()->Update(0.0f);
    m_Renderer->ClearRenderList();
    m_Renderer->SetQueuingFlag(true);
    m_Renderer->SetActiveCamera(m_DesktopControl->GetCamera());
    m_DesktopControl->RenderClipped(1.0f, nullptr);
    m_UI->GetMouseCursor()->RenderClipped(1.0f, nullptr);
    m_Renderer->Render();
  }

  RefPointer<Glimmet::Desktop> m_DesktopControl;
};

TEST_F(DesktopPixels, TheCursorLiesOnAModalChildThatCoversAHigherSibling) {
  ASSERT_NE(m_DesktopControl->GetCamera(), nullptr);
  TestControl* red = Add(kRed, 100);
  TestControl* green = Add(kGreen, 0);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 60), kRedPixel));

  ASSERT_TRUE(m_DesktopControl->DoModal(green));
  EXPECT_EQ(red->GetZOrder(), 100);
  const std::vector<uint8_t> blue(32 * 32 * 4, 0);
  std::vector<uint8_t> pixels = blue;
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = pixels[i + 3] = 255;
  std::unique_ptr<Glimmet::ITexture> texture(m_Renderer->CreateTexture(32, 32, Glimmet::PF_A8B8G8R8));
  texture->Unload();
  texture->LoadFromMemory(pixels.data(), 32, 32, Glimmet::PF_A8B8G8R8);
  // Held by count: the cursor's drawing layers keep it past this test's end.
  const RefPointer<TextureImage> image(new TextureImage(texture.get()));
  Glimmet::MouseCursor* cursor = m_UI->GetMouseCursor();
  cursor->SetImageObject(image.Get());
  cursor->SetHotPoint(0.5f, 0.5f);
  cursor->SetAbsHotPoint(100, 100);
  EXPECT_EQ(cursor->GetTranslate(), Corvane::Vector2(84, 84));
  Clear();
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 60), kGreenPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(140, 140), kGreenPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(85, 85), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(115, 115), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(117, 117), kGreenPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(200, 200), kClear));
  cursor->SetImageObject(nullptr);
}

// The six units a press must move before a drag starts are the desktop's,
// whatever the window's scale: here one window unit is two desktop units.
TEST_F(DesktopPixels, ADragStartsSixDesktopUnitsAwayThroughTheCamera) {
  m_DesktopControl->SetSize(1024.0f, 768.0f);
  m_DesktopControl->GetCamera()->SetViewport(Corvane::Rect(0, 0, 512, 384));
  TestControl* source = TestControl::Make("source", 100, 100);
  source->SetMargin(Corvane::Rect(400, 100, 0, 0));
  source->SetAllowDrag(true);
  m_DesktopControl->AddChild(source, true);
  m_DesktopControl->Update(0.0f);

  m_DesktopControl->HandleMouseMove(210, 60);
  const Corvane::Vector2 pressed = m_UI->GetMouseCursor()->GetAbsHotPoint();
  EXPECT_NEAR(pressed.x, 420.0f, 1e-3f);
  EXPECT_NEAR(pressed.y, 120.0f, 1e-3f);
  ASSERT_TRUE(m_DesktopControl->HandleMouseDown(Glimmet::Mouse::LeftButton));
  // Two window units are four desktop units: still inside the square.
  m_DesktopControl->HandleMouseMove(212, 62);
  EXPECT_FALSE(m_DesktopControl->IsDragging());
  m_DesktopControl->HandleMouseMove(214, 60);
  EXPECT_TRUE(m_DesktopControl->IsDragging());
  m_DesktopControl->CancelDragDrop();
  m_DesktopControl->HandleMouseUp(Glimmet::Mouse::LeftButton);
}

}  // namespace
}  // namespace GlimmetTest
