// Text on screen: glyph pages as real textures, text drawn through a render
// cache and the renderer, pixels read back.
#include <memory>
#include <vector>

#include "GLFixture.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetTextCanvas.h"
#include "GraphicsContextScope.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kZenHei[] = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

class FontRenderTest : public GLFixture {
 protected:
  void SetUp() override {
    GLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_Images = std::make_unique<ImageManager>();
    m_Context = std::make_unique<GraphicsContextScope>(m_Renderer.get());
    m_Fonts = std::make_unique<FontManager>();
  }
  void TearDown() override {
    m_Fonts.reset();
    m_Context.reset();
    m_Images.reset();
    GLFixture::TearDown();
  }

  // Draws one line into a cache and renders it at the window's origin.
  void DrawLine(IFont* font, const Corvane::WString& text, const Vector2& at, uint32_t colour) {
    const TextLineLayout line = font->LayoutText(text);
    RenderCache cache;
    font->DrawText(cache, RenderCache::Content, line, at, QuadColor(Corvane::Color(colour)));
    cache.RebuildLayer(RenderCache::Content, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
    m_Renderer->Render();
    // The list points into the cache, which goes now.
    m_Renderer->ClearRenderList();
  }

  // Pixels of the area that are near the colour.
  static int CountNear(const Rect& area, const Pixel& colour, int tolerance) {
    int count = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
      for (int x = int(area.left); x < int(area.right); ++x) count += bool(PixelNear(ReadPixel(x, y), colour, tolerance));
    return count;
  }

  std::unique_ptr<ImageManager> m_Images;
  std::unique_ptr<GraphicsContextScope> m_Context;
  std::unique_ptr<FontManager> m_Fonts;
};

TEST_F(FontRenderTest, GlyphPagesHoldTheGlyphPicturesInTheirCells) {
  FreeTypeFont* font = m_Fonts->CreateFreeTypeFont("sans", kDejaVu, FontStyle::NONE, true, 24);
  ASSERT_TRUE(font->Load());
  GlyphBitmap expected;
  ASSERT_TRUE(font->RasterizeGlyph('M', expected));
  FontGlyph* glyph = font->GetGlyph('M');
  ASSERT_NE(glyph, nullptr);
  auto* cell = static_cast<MemoryImage*>(glyph->GetImage());
  ASSERT_NE(cell->GetPage()->GetPageTexture(), nullptr);
  EXPECT_EQ(cell->GetPage()->GetPageTexture()->Width(), 1024u);
  std::vector<uint32_t> read(expected.m_Pixels.size(), 0u);
  cell->LoadToMemory(PF_A8B8G8R8, read.data(), unsigned(expected.m_Width), unsigned(expected.m_Rows));
  EXPECT_EQ(read, expected.m_Pixels);
  // Around the glyph the cell stays clear.
  uint32_t margin = 1;
  cell->GetPage()->GetPageTexture()->LoadPartToMemory(0, 0, PF_A8B8G8R8, &margin, 1, 1);
  EXPECT_EQ(margin, 0u);
}

TEST_F(FontRenderTest, GlyphsStandUpright) {
  FreeTypeFont* font = m_Fonts->CreateFreeTypeFont("sans", kDejaVu, FontStyle::NONE, true, 48);
  ASSERT_TRUE(font->Load());
  DrawLine(font, u"T", Vector2(50, 50), 0xFFFFFFFFu);
  // The bar of the T is the first row with ink, the stem the last.
  std::vector<int> inked;
  for (int y = 50; y < 110; ++y) {
    const int n = CountNear(Rect(50, float(y), 100, float(y + 1)), Pixel{255, 255, 255}, 16);
    if (n > 0) inked.push_back(n);
  }
  ASSERT_GT(inked.size(), 20u);
  EXPECT_GT(inked.front(), 3 * inked.back());
}

TEST_F(FontRenderTest, ChineseTextInTheDefaultFontReachesTheScreen) {
  FreeTypeFont* font = m_Fonts->GetDefaultFont();
  ASSERT_TRUE(font->IsLoaded());
  EXPECT_EQ(CountNear(Rect(100, 100, 140, 124), Pixel{255, 255, 255}, 8), 0);
  // 中文 at (100, 100): 16-pixel glyphs below it.
  font->SetStroke(false);
  DrawLine(font, u"\u4E2D\u6587", Vector2(100, 100), 0xFFFFFFFFu);
  const int white = CountNear(Rect(100, 100, 134, 120), Pixel{255, 255, 255}, 8);
  EXPECT_GT(white, 30);
  EXPECT_EQ(CountNear(Rect(140, 100, 180, 124), Pixel{255, 255, 255}, 8), 0);
  EXPECT_TRUE(PixelNear(ReadPixel(95, 110), kClear));
}

TEST_F(FontRenderTest, OutlinesAndShadowsDrawAroundTheGlyph) {
  FreeTypeFont* font =
      m_Fonts->CreateFreeTypeFont("outlined", kZenHei, FontStyle::STROKE, true, 32);
  ASSERT_TRUE(font->Load());
  font->SetStrokeColor(Corvane::Color(0xFF0000FFu));  // red
  font->SetStrokeStrength(2);
  DrawLine(font, u"\u53E3", Vector2(200, 200), 0xFFFFFFFFu);  // 口: a box with an empty middle
  const Rect box(196, 196, 240, 240);
  EXPECT_GT(CountNear(box, Pixel{255, 0, 0}, 24), 40);
  EXPECT_GT(CountNear(box, Pixel{255, 255, 255}, 24), 40);

  // The same with a rendered outline: the page holds both colours.
  FreeTypeFont* real = m_Fonts->CreateFreeTypeFont("real", kZenHei, FontStyle::STROKE, true, 32);
  ASSERT_TRUE(real->Load());
  real->SetRealStroke(true);
  real->SetStrokeColor(Corvane::Color(0xFF00FF00u));  // green
  real->SetStrokeStrength(2);
  Clear();
  DrawLine(real, u"\u53E3", Vector2(300, 200), 0xFFFFFFFFu);
  const Rect realBox(296, 196, 344, 244);
  EXPECT_GT(CountNear(realBox, Pixel{0, 255, 0}, 24), 40);
  EXPECT_GT(CountNear(realBox, Pixel{255, 255, 255}, 24), 40);
}

TEST_F(FontRenderTest, TextCanvasesDrawOverTheWholeWindowAndForgetFontsThatWent) {
  FreeTypeFont* gone = m_Fonts->CreateFreeTypeFont("gone", kDejaVu, FontStyle::NONE, true, 40);
  {
    TextCanvas canvas;
    canvas.AddText(nullptr, "\xE4\xB8\xAD\xE6\x96\x87", Vector2(900, 600), QuadColor(Corvane::Color(0xFF00FFFFu)));
    canvas.AddText(gone, "MMMM", Vector2(10, 10), QuadColor(Corvane::Color(0xFFFFFFFFu)));
    m_Fonts->GetFontGroup()->DestroyResource("gone");
    canvas.Render();
    EXPECT_EQ(m_Renderer->GetActiveCamera(), m_Camera.get());  // given back
    EXPECT_GT(CountNear(Rect(900, 600, 934, 624), Pixel{255, 255, 0}, 8), 30);  // yellow, bottom right
    EXPECT_EQ(CountNear(Rect(10, 10, 60, 50), Pixel{255, 255, 255}, 8), 0);
  }
  // Without a camera of its own the renderer keeps the canvas's only while
  // the canvas lives.
  auto canvas = std::make_unique<TextCanvas>();
  IRenderer* renderer = m_Renderer.get();
  renderer->ForgetCamera(m_Camera.get());
  canvas->AddText(nullptr, "fps: 60", Vector2(0, 0), QuadColor());
  canvas->Render();
  EXPECT_NE(renderer->GetActiveCamera(), nullptr);
  canvas.reset();
  EXPECT_EQ(renderer->GetActiveCamera(), nullptr);
}

}  // namespace

namespace {

// Text queued before a font reset (what DestroyAllFont does first) still
// draws from its glyph pages, which go only once the list has been drawn.
TEST_F(FontRenderTest, TextQueuedBeforeAFontResetDrawsFromRetiredPages) {
  FreeTypeFont* font = m_Fonts->CreateFreeTypeFont("sans", kDejaVu, FontStyle::NONE, true, 32);
  ASSERT_TRUE(font->Load());
  Clear();
  const TextLineLayout line = font->LayoutText(u"MMM");
  RenderCache cache;
  font->DrawText(cache, RenderCache::Content, line, Vector2(40, 40), QuadColor(Corvane::Color(0xFFFFFFFFu)));
  cache.RebuildLayer(RenderCache::Content, 1.0f, 0, nullptr, Corvane::Transform2::IDENTITY);
  m_Fonts->ResetFont();
  m_Fonts->GetFontGroup()->DestroyAllResource();
  EXPECT_GT(m_Fonts->GetRetiredPageSetCount(), 0u);
  m_Renderer->Render();
  EXPECT_GT(CountNear(Rect(40, 40, 160, 100), Pixel{255, 255, 255}, 16), 60);
  m_Renderer->ClearRenderList();
  m_Fonts->ReleaseRetiredPages();
  EXPECT_EQ(m_Fonts->GetRetiredPageSetCount(), 0u);
}

}  // namespace
