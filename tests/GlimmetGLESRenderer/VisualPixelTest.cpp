// The visual tree drawn through the real renderer: child order after a
// z-order change, opacity inherited from the parent, hidden children; and a
// named colour drawn through a render cache layer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "CorvaneTransform.h"
#include "GLFixture.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetConverter.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"
#include "QuadVisual.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

class VisualPixels : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QuadVisual::Register(m_Manager);
    QuadVisual::ms_Renderer = m_Renderer.get();
    m_Root = QuadVisual::Make("root", float(kWidth), float(kHeight));
    m_Root->m_Fill = false;
  }
  void TearDown() override {
    QuadVisual::ms_Renderer = nullptr;
    m_Root = nullptr;
    GLFixture::TearDown();
  }
  QuadVisual* AddQuad(float x, float y, uint32_t color) {
    QuadVisual* quad = QuadVisual::Make("quad", 100.0f, 100.0f);
    quad->SetTranslate(x, y);
    quad->m_Color = color;
    m_Root->AddChildDefault(quad);
    return quad;
  }
  void Draw() {
    m_Renderer->ClearRenderList();
    m_Root->Render(1.0f);
    m_Renderer->Render();
  }

  Glimmet::UIControlManager m_Manager;
  RefPointer<QuadVisual> m_Root;
};

TEST_F(VisualPixels, AZOrderChangeSwapsOverlappingChildrenAfterTheUpdate) {
  QuadVisual* red = AddQuad(10, 10, kRed);
  AddQuad(50, 50, kGreen);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(75, 75), Pixel{0, 255, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(20, 20), Pixel{255, 0, 0}));

  red->SetZOrder(1);
  m_Root->Update(0.0f);
  Clear();
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(75, 75), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(140, 140), Pixel{0, 255, 0}));
}

TEST_F(VisualPixels, AChildDrawsWithTheOpacityOfItsParent) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  AddQuad(10, 10, kRed);
  m_Root->SetOpacity(0.5f);
  Draw();
  const Pixel pixel = ReadPixel(50, 50);
  EXPECT_GE(pixel.r, 127);
  EXPECT_LE(pixel.r, 128);
  EXPECT_EQ(pixel.g, 0);
  EXPECT_EQ(pixel.b, 0);
}

TEST_F(VisualPixels, AHiddenChildDrawsNothing) {
  QuadVisual* hidden = AddQuad(10, 10, kRed);
  hidden->AddChildDefault(QuadVisual::Make("inside", 50.0f, 50.0f));
  hidden->SetVisibility(Glimmet::Visibility::Hidden);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(20, 20), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 50), kClear));
}

class NamedColorPixels : public GLFixture {};

TEST_F(NamedColorPixels, RedFromTheSystemGroupDrawsRedThroughACacheLayer) {
  Glimmet::UISystem ui;
  ui.SetRenderer(m_Renderer.get());
  auto* red = dynamic_cast<Glimmet::Brush*>(Glimmet::Converter::String2Resource("GlimmetSystem.Red"));
  ASSERT_NE(red, nullptr);
  Glimmet::RenderCache cache;
  red->Draw(Corvane::Rect(10, 10, 110, 60), Corvane::QuadColor(), cache.GetElementList(Glimmet::RenderCache::Background));
  m_Renderer->ClearRenderList();
  cache.RebuildLayer(Glimmet::RenderCache::Background, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), Pixel{255, 0, 0}, 0));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 35), kClear));
}

}  // namespace
}  // namespace GlimmetTest
