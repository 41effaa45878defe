// Brushes drawn for real: a nine-grid through a render cache layer, under the
// user-interface camera, with the pixels read back.
#include <cstdint>
#include <memory>
#include <vector>

#include "CorvaneTransform.h"
#include "GLFixture.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;

namespace {

constexpr Pixel kRed = {255, 0, 0}, kGreen = {0, 255, 0}, kBlue = {0, 0, 255};

class BrushPixelTest : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // checked here before the renderer is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // 64 x 64: red 8-pixel corners, green edges, blue centre.
    m_Texture.reset(m_Renderer->CreateTexture(64, 64, PF_A8B8G8R8));
    ASSERT_NE(m_Texture, nullptr);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const bool edgeX = x < 8 || x >= 56, edgeY = y < 8 || y >= 56;
        // The low byte is red, and the loop below writes the low byte first, giving R, G, B, A in
        // memory. Pixel (3, 30) is on the left edge only, so it gets 0xFF00FF00, green; (3, 3) is
        // on both edges and gets red.
        const uint32_t color = edgeX && edgeY ? 0xFF0000FFu : (edgeX || edgeY ? 0xFF00FF00u : 0xFFFF0000u);
        for (int c = 0; c < 4; ++c) pixels[size_t(y * 64 + x) * 4 + c] = uint8_t(color >> (8 * c));
      }
    }
    m_Texture->LoadPartFromMemory(pixels.data(), 64, 64, PF_A8B8G8R8, 0, 0);
    m_Image = new TextureImage(m_Texture.get());
  }
  void TearDown() override {
    // The image was built on a raw pointer to the texture, so it goes first, and both go before
    // the base tears down.
    m_Image.Reset();
    m_Texture.reset();
    UIGLFixture::TearDown();
  }

  // Draws the brush over the rectangle through one cache layer.
  void DrawThroughCache(Brush& brush, const Rect& rect) {
    RenderCache cache;
    // Drawing only fills the layer's element list; RebuildLayer then has to run before Render for
    // the elements to reach the screen. The identity transform keeps the rectangle's coordinates
    // equal to the pixels read back.
    brush.Draw(rect, QuadColor(), cache.GetElementList(RenderCache::Background));
    m_Renderer->ClearRenderList();
    cache.RebuildLayer(RenderCache::Background, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
    m_Renderer->Render();
  }

  std::unique_ptr<ITexture> m_Texture;
  RefPointer<TextureImage> m_Image;
};

TEST_F(BrushPixelTest, NineGridKeepsCornersAndEdgesAndStretchesTheCentre) {
  // The margins of 8 match the texture's 8-pixel corners, and the empty last rectangle means no
  // border.
  RefPointer<NineGridTextureBrush> brush(new NineGridTextureBrush("frame", "", Rect(8, 8, 8, 8), Rect()));
  brush->SetImage(m_Image.Get());
  DrawThroughCache(*brush, Rect(0, 0, 200, 100));
  struct Probe {
    int x, y;
    // The point (12, 50) tells a nine-grid from plain stretching: scaling 64 pixels to 200 would
    // widen the left edge to 25 pixels and make it green, while a kept 8-pixel edge leaves it
    // blue. (300, 50) is past the right end at 200.
    Pixel expected;
  } probes[] = {
      {4, 4, kRed},     {196, 4, kRed},   {4, 96, kRed},     {196, 96, kRed}, {100, 4, kGreen},
      {4, 50, kGreen},  {196, 50, kGreen}, {100, 96, kGreen}, {100, 50, kBlue}, {12, 50, kBlue},
      {300, 50, kClear},
  };
  for (const Probe& p : probes) EXPECT_TRUE(PixelNear(ReadPixel(p.x, p.y), p.expected, 2)) << p.x << ", " << p.y;

  // A border draws the frame beyond the target.
  Clear();
  // The border of 4 grows the target from 20..220 by 20..120 to 16..224 by 16..124. So (17, 17)
  // falls in the corner, (18, 70) in the left edge at 16..24, and (14, 70) outside.
  RefPointer<NineGridTextureBrush> glow(new NineGridTextureBrush("glow", "", Rect(8, 8, 8, 8), Rect(4, 4, 4, 4)));
  glow->SetImage(m_Image.Get());
  DrawThroughCache(*glow, Rect(20, 20, 220, 120));
  EXPECT_TRUE(PixelNear(ReadPixel(17, 17), kRed, 2));
  EXPECT_TRUE(PixelNear(ReadPixel(18, 70), kGreen, 2));
  EXPECT_TRUE(PixelNear(ReadPixel(14, 70), kClear, 2));
}

TEST_F(BrushPixelTest, AnImageItsGroupDestroyedStillDrawsWhileABrushHoldsIt) {
  ASSERT_TRUE(m_UI->AddImage(m_Image.Get()));
  RefPointer<NineGridTextureBrush> brush(new NineGridTextureBrush("frame", "texture", Rect(8, 8, 8, 8), Rect()));
  m_Image.Reset();  // the group and the brush hold it now
  // No SetImage here: Load has to find the image among those of the user interface, so it must run
  // before the Reset below. The texture stays with the fixture throughout, so only the image's
  // lifetime is tested.
  brush->Load();
  m_UI->Reset();  // destroys the user interface's images
  DrawThroughCache(*brush, Rect(0, 0, 200, 100));
  EXPECT_TRUE(PixelNear(ReadPixel(4, 4), kRed, 2));
  EXPECT_TRUE(PixelNear(ReadPixel(100, 50), kBlue, 2));
}

}  // namespace
