// The OpenGL renderer against Mesa: pixels read back before the swap, and
// OpenGL calls counted where batching is the point.
#include <cstring>
#include <limits>
#include <vector>

#include "CorvaneException.h"
#include "GLFixture.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;

namespace {

constexpr uint32_t kRed = 0xFF0000FFu;
constexpr uint32_t kBlue = 0xFFFF0000u;
constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kBluePixel = {0, 0, 255};

using RendererDrawing = GLFixture;

TEST_F(RendererDrawing, RedQuadCoversExactlyItsRectangle) {
  RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed);
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->Render();
  for (auto [x, y] : {std::pair{10, 10}, {109, 59}, {60, 35}}) EXPECT_TRUE(PixelNear(ReadPixel(x, y), kRedPixel)) << x << "," << y;
  for (auto [x, y] : {std::pair{9, 35}, {110, 35}, {60, 9}, {60, 60}, {500, 500}})
    EXPECT_TRUE(PixelNear(ReadPixel(x, y), kClear)) << x << "," << y;

  // The immediate path draws the same.
  Clear();
  m_Renderer->DrawColorQuad(Quad3D(Rect(10, 10, 110, 60), 0.0f), Corvane::QuadColor(Corvane::Color(kRed)),
                            IRenderer::UI_NormalShader);
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(60, 61), kClear));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererDrawing, ClipRectangleLeavesPixelsOutsideUntouched) {
  RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed);
  m_Renderer->SetClipArea(Rect(0, 0, 50, 50));
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->PopClipArea();
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(30, 30), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(49, 49), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(80, 30), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(30, 55), kClear));
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// A clip box is worked out from a control's transformed corners, which a
// script's angle or scale may make NaN or vast: NaN or infinite corners
// clip everything away, vast ones clip as much of the window as they cover.
TEST_F(RendererDrawing, ClipAreasOfNoNumberOrPastTheIntRangeClipWhatTheyCover) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* what;
    Rect clip;
    bool drawn;
  } cases[] = {
      {"a NaN corner", Rect(nan, 0, 50, 50), false},
      {"NaN all round", Rect(nan, nan, nan, nan), false},
      {"infinite edges", Rect(-inf, -inf, inf, inf), false},
      {"vast, about the window", Rect(-1.5e11f, -1.5e11f, 1.5e11f, 1.5e11f), true},
      {"vast, its left edge at the quad", Rect(60, -1e30f, 1e30f, 1e30f), true},
      {"vast, right of the window", Rect(1e30f, 0, 2e30f, 640), false},
      {"vast, left of the window", Rect(-2e30f, 0, -1e30f, 640), false},
  };
  for (const auto& c : cases) {
    Clear();
    RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed);
    m_Renderer->SetClipArea(c.clip);
    m_Renderer->AddRenderItem(&quad);
    m_Renderer->PopClipArea();
    m_Renderer->Render();
    m_Renderer->ClearRenderList();
    EXPECT_EQ(PixelNear(ReadPixel(100, 35), kRedPixel), c.drawn) << c.what;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << c.what;
  }
}

TEST_F(RendererDrawing, GreyProgramsTurnRedIntoItsLuminance) {
  for (int shader : {IRenderer::UI_GrayShader, IRenderer::Scene_GrayShader}) {
    SCOPED_TRACE(shader);
    Clear();
    if (shader == IRenderer::Scene_GrayShader) {
      // A scene camera looking at the same rectangle.
      std::unique_ptr<ICamera> scene(m_Renderer->CreateCamera());
      auto* camera = static_cast<GLESCamera*>(scene.get());
      camera->SetViewFrustum(Frustum(0, kWidth, -kHeight, 0, 1, 100, true));
      camera->SetViewport(Rect(0, 0, kWidth, kHeight));
      m_Renderer->SetActiveCamera(camera);
      RenderItem quad = ColorQuad(Rect(10, -60, 110, -10), kRed, shader);
      m_Renderer->AddRenderItem(&quad);
      m_Renderer->Render();
      m_Renderer->ClearRenderList();
      m_Renderer->SetActiveCamera(m_Camera.get());
    } else {
      RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed, shader);
      m_Renderer->AddRenderItem(&quad);
      m_Renderer->Render();
      m_Renderer->ClearRenderList();
    }
    EXPECT_TRUE(PixelNear(ReadPixel(60, 35), Pixel{76, 76, 76}));
  }
}

TEST_F(RendererDrawing, EachBlendPairGivesItsPixel) {
  // Source colour (200, 100, 50) at alpha 128 over the clear colour; the
  // window has no alpha channel, so the destination alpha reads as 1.
  const float s[3] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}, sa = 128 / 255.0f;
  const float d[3] = {kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f}, da = 1.0f;
  auto factor = [&](int f, int channel) -> float {
    switch (f) {
      case BF_ZERO: return 0;
      case BF_ONE: return 1;
      case BF_SRC_COLOR: return s[channel];
      case BF_ONE_MINUS_SRC_COLOR: return 1 - s[channel];
      case BF_SRC_ALPHA: return sa;
      case BF_ONE_MINUS_SRC_ALPHA: return 1 - sa;
      case BF_DST_COLOR: return d[channel];
      case BF_ONE_MINUS_DST_COLOR: return 1 - d[channel];
      case BF_DST_ALPHA: return da;
      case BF_ONE_MINUS_DST_ALPHA: return 1 - da;
      default: return std::min(sa, 1 - da);  // SRC_ALPHA_SATURATE
    }
  };
  for (int source = BF_ZERO; source <= BF_SRC_ALPHA_SATURATE; ++source) {
    for (int destination : {BF_ZERO, BF_ONE, BF_SRC_COLOR, BF_ONE_MINUS_SRC_ALPHA, BF_DST_COLOR}) {
      SCOPED_TRACE(std::to_string(source) + "," + std::to_string(destination));
      Clear();
      m_Renderer->ClearRenderList();
      RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), 0x803264C8u);
      m_Renderer->PushBlendFunc(source, destination);
      m_Renderer->AddRenderItem(&quad);
      m_Renderer->PopBlendFunc();
      m_Renderer->Render();
      int expected[3];
      for (int c = 0; c < 3; ++c) {
        const float v = s[c] * factor(source, c) + d[c] * factor(destination, c);
        expected[c] = int(std::min(1.0f, v) * 255.0f + 0.5f);
      }
      EXPECT_TRUE(PixelNear(ReadPixel(60, 35), Pixel{expected[0], expected[1], expected[2]}, 2));
    }
  }
}

TEST_F(RendererDrawing, TexturedQuadShowsTheFirstUploadedRowAtTheBottom) {
  // 2 x 2, bottom row first: blue below, red above.
  const uint8_t pixels[] = {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255};
  std::unique_ptr<ITexture> texture(m_Renderer->CreateTexture(2, 2, PF_A8B8G8R8));
  ASSERT_NE(texture, nullptr);
  texture->Unload();
  texture->LoadFromMemory(pixels, 2, 2, PF_A8B8G8R8);
  texture->SetSamplerState(ITexture::SS_MINFILTER, ITexture::FT_Point);
  texture->SetSamplerState(ITexture::SS_MAGFILTER, ITexture::FT_Point);
  TextureImage image(texture.get());
  RenderItem quad = ColorQuad(Rect(10, 10, 110, 110), 0xFFFFFFFFu, 0, &image);
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 20), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(60, 100), kBluePixel));

  // The blank texture is opaque violet.
  std::unique_ptr<ITexture> empty(m_Renderer->GetEmptyTexture());
  TextureImage emptyImage(empty.get());
  RenderItem violet = ColorQuad(Rect(200, 10, 220, 30), 0xFFFFFFFFu, 0, &emptyImage);
  m_Renderer->ClearRenderList();
  m_Renderer->AddRenderItem(&violet);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(210, 20), Pixel{128, 0, 255}));
}

TEST_F(RendererDrawing, TextureWithoutOpenGLNameIsSkippedAndOthersDraw) {
  std::unique_ptr<ITexture> loading(m_Renderer->CreateRefTexture(nullptr, 8, 8));
  std::unique_ptr<ITexture> blank(m_Renderer->CreateTexture(8, 8, PF_A8B8G8R8));
  blank->Unload();  // no name any more, like a texture still decoding
  TextureImage refImage(loading.get()), blankImage(blank.get());
  RenderItem red = ColorQuad(Rect(10, 10, 60, 60), kRed);
  RenderItem ref = ColorQuad(Rect(100, 10, 150, 60), 0xFFFFFFFFu, 0, &refImage);
  RenderItem unloaded = ColorQuad(Rect(200, 10, 250, 60), 0xFFFFFFFFu, 0, &blankImage);
  m_Renderer->AddRenderItem(&red);
  m_Renderer->AddRenderItem(&ref);
  m_Renderer->AddRenderItem(&unloaded);
  m_Renderer->Render();
  EXPECT_EQ(GLCalls::Draws(), 1);
  EXPECT_TRUE(PixelNear(ReadPixel(30, 30), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 30), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(220, 30), kClear));
}

TEST_F(RendererDrawing, BorderAddressingThrowsWhenDrawn) {
  std::unique_ptr<ITexture> texture(m_Renderer->CreateTexture(4, 4, PF_A8B8G8R8));
  TextureImage image(texture.get());
  RenderItem quad = ColorQuad(Rect(10, 10, 60, 60), 0xFFFFFFFFu, 0, &image);
  for (int state : {ITexture::SS_ADDRESSINGMODE_S, ITexture::SS_ADDRESSINGMODE_T}) {
    texture->SetSamplerState(ITexture::SS_ADDRESSINGMODE_S, ITexture::AM_Clamp);
    texture->SetSamplerState(ITexture::SS_ADDRESSINGMODE_T, ITexture::AM_Clamp);
    texture->SetSamplerState(state, ITexture::AM_Border);
    m_Renderer->ClearRenderList();
    m_Renderer->AddRenderItem(&quad);
    try {
      m_Renderer->Render();
      ADD_FAILURE() << "no exception";
    } catch (const Corvane::Exception& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("File: GlimmetGLESRenderer\nLine: " +
                          std::string(state == ITexture::SS_ADDRESSINGMODE_S ? "455" : "477")),
                std::string::npos)
          << text;
      EXPECT_NE(text.find("OpenGL ES does not support this address mode"), std::string::npos) << text;
    }
    glUseProgram(0);
  }
}

// What one list of items costs in OpenGL calls.
struct BatchCase {
  const char* name;
  // One letter per entry: 'a' and 'b' textured quads of two textures with
  // program 0, 'g' texture a with the grey program, 'u' untextured, 't' a
  // triangle of texture a, 'C'/'c' clip push and pop, 'B'/'b' blend push
  // and pop ('x' for pop), 'D' a push of the default blend pair.
  const char* items;
  int draws;
  int arrays;    // of them glDrawArrays (triangles); the rest indexed quads
  int programs;  // glUseProgram with a program
};

TEST_F(RendererDrawing, BatchesBreakOnlyWhereTheyMust) {
  std::unique_ptr<ITexture> ta(m_Renderer->CreateTexture(4, 4, PF_A8B8G8R8));
  std::unique_ptr<ITexture> tb(m_Renderer->CreateTexture(4, 4, PF_A8B8G8R8));
  TextureImage ia(ta.get()), ib(tb.get());
  const BatchCase cases[] = {
      {"same texture and program", "aaaa", 1, 0, 1},
      {"texture change", "aab", 2, 0, 1},
      {"untextured between", "aua", 3, 0, 1},
      {"program change and back", "aaga", 3, 0, 3},
      {"clip item flushes", "aaCaca", 3, 0, 3},
      {"blend item flushes", "aBax", 2, 0, 2},
      {"triangles apart from quads", "aatta", 3, 1, 1},
      // Items that leave the scissor or the blend pair as it is break nothing.
      {"the same clip again and back", "aCaCacaca", 3, 0, 3},
      {"the blend pair in force pushed", "aDaxa", 2, 0, 2},
      {"the same blend pair again and back", "aBaBaxaxa", 3, 0, 3},
  };
  CountUseProgram counting;
  for (const BatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    m_Renderer->ClearRenderList();
    std::vector<RenderItem> items;
    items.reserve(16);
    for (const char* p = c.items; *p; ++p) {
      switch (*p) {
        case 'a': items.push_back(ColorQuad(Rect(0, 0, 8, 8), 0xFFFFFFFFu, 0, &ia)); break;
        case 'b': items.push_back(ColorQuad(Rect(0, 0, 8, 8), 0xFFFFFFFFu, 0, &ib)); break;
        case 'g': items.push_back(ColorQuad(Rect(0, 0, 8, 8), 0xFFFFFFFFu, 1, &ia)); break;
        case 'u': items.push_back(ColorQuad(Rect(0, 0, 8, 8), kRed)); break;
        case 't':
          items.push_back(ColorQuad(Rect(0, 0, 8, 8), 0xFFFFFFFFu, 0, &ia));
          items.back().Kind = 6;
          break;
        default: break;
      }
    }
    size_t next = 0;
    for (const char* p = c.items; *p; ++p) {
      switch (*p) {
        case 'C': m_Renderer->SetClipArea(Rect(0, 0, 100, 100)); break;
        case 'c': m_Renderer->PopClipArea(); break;
        case 'B': m_Renderer->PushBlendFunc(BF_ONE, BF_ONE); break;
        case 'D': m_Renderer->PushBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA); break;
        case 'x': m_Renderer->PopBlendFunc(); break;
        default: m_Renderer->AddRenderItem(&items[next++]); break;
      }
    }
    GLCalls::Reset();
    m_Renderer->Render();
    EXPECT_EQ(GLCalls::Draws(), c.draws);
    EXPECT_EQ(GLCalls::drawArrays, c.arrays);
    EXPECT_EQ(GLCalls::useProgram, c.programs);
    // Every program switch, and the end of every flush, goes through 0.
    EXPECT_GE(GLCalls::useProgramZero, 1);
  }

  // A program change within one flush unbinds the old program first.
  m_Renderer->ClearRenderList();
  RenderItem a = ColorQuad(Rect(0, 0, 8, 8), kRed, 0), g = ColorQuad(Rect(0, 0, 8, 8), kRed, 1);
  m_Renderer->AddRenderItem(&a);
  m_Renderer->AddRenderItem(&g);
  GLCalls::Reset();
  m_Renderer->Render();
  EXPECT_EQ(GLCalls::useProgram, 2);
  EXPECT_EQ(GLCalls::useProgramZero, 2);
}

TEST_F(RendererDrawing, VertexBudgetOverflowFlushesAndDrawsEveryQuad) {
  // 6000 quads (four vertices each: more than the budget holds) in a 60 x 100
  // grid of 5 x 5 cells, the last one blue.
  std::vector<RenderItem> items;
  items.reserve(6000);
  for (int i = 0; i < 6000; ++i) {
    const float x = float((i % 100) * 6), y = float((i / 100) * 6);
    items.push_back(ColorQuad(Rect(x, y, x + 5, y + 5), i == 5999 ? kBlue : kRed));
  }
  for (RenderItem& item : items) m_Renderer->AddRenderItem(&item);
  m_Renderer->Render();
  EXPECT_EQ(GLCalls::drawQuads, 2);
  EXPECT_TRUE(PixelNear(ReadPixel(2, 2), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(99 * 6 + 2, 59 * 6 + 2), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(98 * 6 + 2, 59 * 6 + 2), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(0 * 6 + 2, 55 * 6 + 2), kRedPixel));
}

// Frames that flush many times (a clip box per control) and write more
// vertices than the vertex buffer holds: every flush writes into the
// buffer's one store, made with the renderer, and the store is never made
// again (a software driver allocates each new one, and the process kept
// hundreds of kilobytes of them for every frame); what each flush wrote is
// what it draws, before and after the writes come round to the store's
// start.
TEST_F(RendererDrawing, FlushesWriteIntoTheVertexBuffersOneStore) {
  // 30 squares, each in a clip box of its own (a flush each), then 22,000
  // 2 x 2 quads (88,000 vertices, more than the store's 81,924) in a grid,
  // the last one blue, then a last clipped square.
  constexpr int kClipped = 30, kGrid = 22000;
  std::vector<RenderItem> clipped, grid;
  for (int i = 0; i <= kClipped; ++i) {
    const float x = float(10 + 20 * (i % 40)), y = float(400 + 20 * (i / 40));
    clipped.push_back(ColorQuad(Rect(x, y, x + 15, y + 15), i % 2 ? kBlue : kRed));
  }
  for (int i = 0; i < kGrid; ++i) {
    const float x = float((i % 300) * 3), y = float((i / 300) * 3);
    grid.push_back(ColorQuad(Rect(x, y, x + 2, y + 2), i == kGrid - 1 ? kBlue : kRed));
  }
  const int lastX = ((kGrid - 1) % 300) * 3, lastY = ((kGrid - 1) / 300) * 3;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    Clear();
    m_Renderer->ClearRenderList();
    auto clip = [&](RenderItem& item) {
      const Corvane::Vector3& lt = item.Quad.Corners[0];
      m_Renderer->SetClipArea(Rect(lt.x, lt.y, lt.x + 15, lt.y + 15));
      m_Renderer->AddRenderItem(&item);
      m_Renderer->PopClipArea();
    };
    for (int i = 0; i < kClipped; ++i) clip(clipped[size_t(i)]);
    for (RenderItem& item : grid) m_Renderer->AddRenderItem(&item);
    clip(clipped.back());
    m_Renderer->Render();
    EXPECT_EQ(GLCalls::stores, 0);
    for (int i = 0; i <= kClipped; ++i) {
      const int x = 10 + 20 * (i % 40) + 7, y = 400 + 20 * (i / 40) + 7;
      EXPECT_TRUE(PixelNear(ReadPixel(x, y), i % 2 ? kBluePixel : kRedPixel)) << i;
    }
    EXPECT_TRUE(PixelNear(ReadPixel(1, 1), kRedPixel));
    EXPECT_TRUE(PixelNear(ReadPixel(lastX + 1, lastY + 1), kBluePixel));
    EXPECT_TRUE(PixelNear(ReadPixel(lastX - 2, lastY + 1), kRedPixel));
  }
  EXPECT_GE(GLCalls::uploads, 3 * (kClipped + 2));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(RendererDrawing, QuadsAfterATriangleKeepTheirCorners) {
  // A quad, a triangle (three vertices: the next quad starts past a gap),
  // then a quad: each covers what it should.
  RenderItem first = ColorQuad(Rect(10, 10, 60, 60), kRed);
  RenderItem triangle = ColorQuad(Rect(100, 10, 150, 60), kBlue);
  triangle.Kind = 6;
  RenderItem last = ColorQuad(Rect(200, 10, 250, 60), kBlue);
  for (RenderItem* item : {&first, &triangle, &last}) m_Renderer->AddRenderItem(item);
  m_Renderer->Render();
  EXPECT_EQ(GLCalls::drawQuads, 2);
  EXPECT_EQ(GLCalls::drawArrays, 1);
  EXPECT_TRUE(PixelNear(ReadPixel(55, 55), kRedPixel));
  // Corners 0, 3, 1: left-top, right-bottom, left-bottom.
  EXPECT_TRUE(PixelNear(ReadPixel(105, 55), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(145, 15), kClear));
  for (auto [x, y] : {std::pair{205, 15}, {245, 55}, {245, 15}, {205, 55}})
    EXPECT_TRUE(PixelNear(ReadPixel(x, y), kBluePixel)) << x << "," << y;
}

// Checks that every item the walk writes lies inside the array.
class BoundedRenderer : public GLESRenderer {
 protected:
  int WriteItemVertices(Vertex* vertices, const RenderItem& item, const Corvane::Vector2& origin,
                        ITexture* texture) override {
    Vertex* base = nullptr;
    LockVertexBuffer(base);
    const long index = long(vertices - base);
    const long count = (item.Kind & RenderItem::KIND_TRIANGLE_BIT) ? 3 : 4;
    if (index < 0 || index + count > VERTEX_ARRAY_SIZE) {
      ++outside;
      return int(count);
    }
    return GLESRenderer::WriteItemVertices(vertices, item, origin, texture);
  }

 public:
  int outside = 0;
};

TEST_F(RendererDrawing, WithoutActiveCameraNothingIsDrawnOrWrittenOutside) {
  m_Renderer.reset();
  BoundedRenderer renderer;
  renderer.SetWinSize(kWidth, kHeight);
  std::vector<RenderItem> items(4000, ColorQuad(Rect(10, 10, 110, 60), kRed));
  for (int pass = 0; pass < 2; ++pass) {
    for (RenderItem& item : items) renderer.AddRenderItem(&item);
    renderer.AddCustomDraw(Corvane::Vector2(0, 0), 10, 10, [](int, int) { ADD_FAILURE() << "custom draw ran"; });
    renderer.SetClipArea(Rect(0, 0, 5, 5));
    renderer.PopClipArea();
    renderer.Render();
    renderer.ClearRenderList();
  }
  renderer.DrawColorQuad(Quad3D(Rect(10, 10, 110, 60), 0.0f), Corvane::QuadColor(Corvane::Color(kRed)), 0);
  EXPECT_EQ(renderer.outside, 0);
  EXPECT_EQ(GLCalls::Draws(), 0);
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), kClear));
}

void CheckCustomViewport(int width, int height) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The projected point carries the camera's rounding; the viewport's
  // integers are truncated from it.
  EXPECT_NEAR(viewport[0], 100, 1);
  EXPECT_NEAR(viewport[1], 640 - 200, 1);
  EXPECT_NEAR(viewport[2], width, 1);
  EXPECT_NEAR(viewport[3], height, 1);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);  // neither viewport nor (absent) scissor bounds it
}

TEST_F(RendererDrawing, CustomDrawRunsInAViewportAtItsPointWithoutScissor) {
  RenderItem quad = ColorQuad(Rect(400, 400, 600, 600), kRed);
  m_Renderer->SetClipArea(Rect(0, 0, 500, 500));
  m_Renderer->AddCustomDraw(Corvane::Vector2(100, 100), 200, 100, &CheckCustomViewport);
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->PopClipArea();
  m_Renderer->Render();
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], kWidth);
  EXPECT_EQ(viewport[3], kHeight);
  // The callback cleared everything; the quad after it was clipped again.
  EXPECT_TRUE(PixelNear(ReadPixel(50, 50), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(450, 450), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(550, 550), kBluePixel));
}

TEST_F(RendererDrawing, CachedBlendPairMakesNoCallUntilTheDeviceIsReset) {
  m_Renderer->SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);  // the pair set at construction
  EXPECT_EQ(GLCalls::blendFunc, 0);
  m_Renderer->SetBlendFunc(BF_ONE, BF_ONE);
  m_Renderer->SetBlendFunc(BF_ONE, BF_ONE);
  EXPECT_EQ(GLCalls::blendFunc, 1);
  EXPECT_EQ(m_Renderer->ConvertBlendFactor(GL_ONE_MINUS_DST_ALPHA), BF_ONE_MINUS_DST_ALPHA);
  EXPECT_EQ(m_Renderer->ConvertBlendFactor(GL_DST_COLOR), BF_DST_COLOR);
  EXPECT_EQ(m_Renderer->ConvertBlendFactor(12345), -1);

  // A device reset builds new programs and sends the default pair again.
  const GLuint before = m_Renderer->GetShaderProgram(0).program;
  m_Renderer->OnResetDevice();
  EXPECT_EQ(GLCalls::blendFunc, 2);
  EXPECT_NE(m_Renderer->GetShaderProgram(0).program, before);
  glDeleteProgram(before);
  m_Renderer->SetBlendFunc(BF_ONE, BF_ONE);
  EXPECT_EQ(GLCalls::blendFunc, 3);
  RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed);
  m_Renderer->SetBlendFunc(BF_SRC_ALPHA, BF_ONE_MINUS_SRC_ALPHA);
  m_Renderer->AddRenderItem(&quad);
  m_Renderer->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), kRedPixel));
}

// The vertex and index buffers go with a lost device and come back new with
// the reset; a reset on the living context gives the old ones back.
TEST_F(RendererDrawing, DeviceResetRebuildsTheBuffers) {
  RenderItem quad = ColorQuad(Rect(10, 10, 110, 60), kRed);
  auto draw = [&] {
    Clear();
    m_Renderer->ClearRenderList();
    m_Renderer->AddRenderItem(&quad);
    m_Renderer->Render();
  };
  const GLuint vertices = m_Renderer->GetVertexBuffer(), indices = m_Renderer->GetQuadIndexBuffer();
  ASSERT_NE(vertices, 0u);
  ASSERT_NE(indices, 0u);

  m_Renderer->OnLostDevice();
  EXPECT_EQ(m_Renderer->GetVertexBuffer(), 0u);
  EXPECT_FALSE(glIsBuffer(vertices));
  EXPECT_FALSE(glIsBuffer(indices));
  draw();  // nothing to draw from: nothing drawn, nothing kept
  EXPECT_EQ(GLCalls::Draws(), 0);
  EXPECT_TRUE(PixelNear(ReadPixel(60, 35), kClear));

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "after a loss" : "on the living context");
    const GLuint before = m_Renderer->GetShaderProgram(0).program;
    const GLuint oldVertices = m_Renderer->GetVertexBuffer(), oldIndices = m_Renderer->GetQuadIndexBuffer();
    m_Renderer->OnResetDevice();
    glDeleteProgram(before);
    const GLuint newNames[2] = {m_Renderer->GetVertexBuffer(), m_Renderer->GetQuadIndexBuffer()};
    for (GLuint name : newNames) EXPECT_TRUE(glIsBuffer(name));
    // An old name is gone unless the driver handed it out again.
    for (GLuint old : {oldVertices, oldIndices}) {
      if (old && old != newNames[0] && old != newNames[1]) {
        EXPECT_FALSE(glIsBuffer(old)) << old;
      }
    }
    GLCalls::Reset();
    draw();
    EXPECT_EQ(GLCalls::drawQuads, 1);
    EXPECT_TRUE(PixelNear(ReadPixel(60, 35), kRedPixel));
  }
}

TEST_F(RendererDrawing, TextureCoordinateZeroMapsToTheTopOfTheTexture) {
  std::unique_ptr<ITexture> texture(m_Renderer->CreateTexture(16, 8, PF_A8B8G8R8));
  IRenderer::Vertex v;
  std::memset(&v, 0, sizeof(v));
  m_Renderer->WriteVertex(&v, Corvane::Vector3(1, 2, 3), Corvane::Vector2(0, 0), Corvane::Vector2(0, 0), 7,
                          texture.get());
  EXPECT_EQ(v.u, 0.0f);
  EXPECT_EQ(v.v, 1.0f);
  m_Renderer->WriteVertex(&v, Corvane::Vector3(1, 2, 3), Corvane::Vector2(4, 2), Corvane::Vector2(4, 2), 7,
                          texture.get());
  EXPECT_EQ(v.u, 0.5f);
  EXPECT_EQ(v.v, 0.5f);
  v.u = 9.0f;
  m_Renderer->WriteVertex(&v, Corvane::Vector3(1, 2, 3), Corvane::Vector2(4, 2), Corvane::Vector2(0, 0), 7, nullptr);
  EXPECT_EQ(v.u, 9.0f);  // untextured: the slot is left alone
  EXPECT_EQ(v.color, 7u);
  static_assert(sizeof(IRenderer::Vertex) == 24, "the vertex layout OpenGL is handed");
}

}  // namespace
