// The visual tree drawn through the real renderer: child order after a
// z-order change, opacity inherited from the parent, hidden children; a
// named colour drawn through a render cache layer; and a storyboard fading
// a screen-filling visual in, read half way.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "CorvaneTransform.h"
#include "GLFixture.h"
#include "GlimmetBrush.h"
#include "GlimmetControlManager.h"
#include "GlimmetConverter.h"
#include "GlimmetRenderCache.h"
#include "GlimmetStoryboard.h"
#include "GlimmetUISystem.h"
#include "QuadVisual.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using EngineTest::QuadVisual;

// The red channel is the lowest byte and alpha the highest, so 0xFF0000FF is opaque red.
constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Each test gets a root visual as large as the window and hangs coloured quads under it. The root
// paints nothing itself, so pixels outside the quads keep the clear colour.
class VisualPixels : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the renderer is used.
    if (IsSkipped() || HasFatalFailure()) return;
    QuadVisual::Register(m_Manager);
    QuadVisual::ms_Renderer = m_Renderer.get();
    m_Root = QuadVisual::Make("root", float(kWidth), float(kHeight));
    m_Root->m_Fill = false;
  }
  // The renderer pointer is static and outlives the fixture. Left set, it would point the next
  // test at a renderer that is gone.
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
  // Queues the tree afresh and draws it. Emptying the list first keeps the items of an earlier
  // Draw from being drawn again. The window itself is not cleared, so a second picture needs
  // Clear() before it.
  void Draw() {
    m_Renderer->ClearRenderList();
    m_Root->Render(1.0f);
    m_Renderer->Render();
  }

  Glimmet::UIControlManager m_Manager;
  RefPointer<QuadVisual> m_Root;
};

// Red covers 10 to 110 and green 50 to 150 on both axes. So (75, 75) lies in the overlap, (20, 20)
// on red alone and (140, 140) on green alone.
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
  // Over black the blend leaves only the quad's share: 255 * 0.5 = 127.5, which may round to 127
  // or 128.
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
  // Only the outer quad is hidden; its child keeps its own visibility and must vanish with it.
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
  // The brush only fills the cache's element list here. RebuildLayer turns that into render items,
  // so the list is cleared before it and not after.
  m_Renderer->ClearRenderList();
  cache.RebuildLayer(Glimmet::RenderCache::Background, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), Pixel{255, 0, 0}, 0));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 35), kClear));
}

class StoryboardPixels : public GLFixture {};

TEST_F(StoryboardPixels, ARedScreenFadingInOver24FramesIsHalfRedAtFrame12) {
  Glimmet::UISystem ui;
  ui.SetRenderer(m_Renderer.get());
  QuadVisual::Register(*Glimmet::UIControlManager::Instance());
  QuadVisual::ms_Renderer = m_Renderer.get();
  const RefPointer<Glimmet::Storyboard> fade(new Glimmet::Storyboard("FadeIn"));
  fade->SetTargetType("Visual");
  Glimmet::StoryboardKeyFrame first, last;
  // With control points (0, 0) and (1, 1) the spline is a straight line, so half the time gives
  // half the opacity.
  first.interpolation = Glimmet::InterpolationType::Spline;
  first.p1 = Corvane::Vector2(0.0f, 0.0f);
  first.p2 = Corvane::Vector2(1.0f, 1.0f);
  first.properties["Opacity"] = "0";
  last.keyTime = 24;
  last.properties["Opacity"] = "1";
  fade->AddKeyFrame(first);
  fade->AddKeyFrame(last);
  ui.GetResourceGroupManager()->CreateResourceGroup("Screens")->AddResource(fade.Get());

  RefPointer<QuadVisual> screen = QuadVisual::Make("screen", float(kWidth), float(kHeight));
  screen->m_Color = kRed;
  ASSERT_NE(screen->SetStoryboard("Screens.FadeIn").Get(), nullptr);
  // Each frame starts from black; otherwise the half transparent screen would blend with the frame
  // before it.
  const auto draw = [&] {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    m_Renderer->ClearRenderList();
    screen->Render(1.0f);
    m_Renderer->Render();
  };
  draw();
  EXPECT_TRUE(PixelNear(ReadPixel(50, 50), Pixel{0, 0, 0}));
  // Half a second moves the storyboard 12 frames, so opacity is 12 / 24 = 0.5 and red about 128.
  // The second step reaches the last key at 24.
  ui.PreUpdate(0.5f);  // 12 of 24 frames
  draw();
  const Pixel half = ReadPixel(50, 50);
  EXPECT_NEAR(half.r, 128, 2);
  EXPECT_EQ(half.g, 0);
  EXPECT_EQ(half.b, 0);
  ui.PreUpdate(0.5f);
  draw();
  EXPECT_TRUE(PixelNear(ReadPixel(50, 50), Pixel{255, 0, 0}));
  screen->SetStoryboard("");
  QuadVisual::ms_Renderer = nullptr;
}

}  // namespace
}  // namespace GlimmetTest
