// The cameras' OpenGL side and the user-interface camera's mapping.
#include <limits>

#include "GLFixture.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

using Cameras = GLFixture;

TEST_F(Cameras, UICameraMapsTheDesktopCornersAndBack) {
  const struct {
    Vector2 ui, screen;
  } corners[] = {{{0, 0}, {0, 0}}, {{960, 640}, {960, 640}}, {{960, 0}, {960, 0}}, {{0, 640}, {0, 640}},
                 {{480, 160}, {480, 160}}};
  for (const auto& c : corners) {
    const Vector2 s = m_Camera->WorldToScreenPT(Vector3(c.ui.x, c.ui.y, 0.0f));
    EXPECT_NEAR(s.x, c.screen.x, 1e-3) << c.ui.x << "," << c.ui.y;
    EXPECT_NEAR(s.y, c.screen.y, 1e-3) << c.ui.x << "," << c.ui.y;
    const Vector2 back = m_Camera->ScreenToWorldPT(c.screen);
    EXPECT_NEAR(back.x, c.ui.x, 1e-3);
    EXPECT_NEAR(back.y, c.ui.y, 1e-3);
  }
  // A viewport on half the window maps the desktop into it.
  m_Camera->SetViewport(Rect(480, 0, 960, 320));
  const Vector2 s = m_Camera->WorldToScreenPT(Vector3(960, 640, 0));
  EXPECT_NEAR(s.x, 960, 1e-3);
  EXPECT_NEAR(s.y, 320, 1e-3);
  const Vector2 back = m_Camera->ScreenToWorldPT(Vector2(480, 0));
  EXPECT_NEAR(back.x, 0, 1e-3);
  EXPECT_NEAR(back.y, 0, 1e-3);
}

// Where the viewport is as large as the desktop it shows, every window
// pixel is that desktop point exactly: carried back through the inverse of
// the matrix, pixel 480 read 479.99997 and a tile's first column the tile
// before. Scaled, a pixel still lands within a rounding of its place.
TEST_F(Cameras, UICameraGivesEachWindowPixelItsOwnPointWhereItIsNotScaled) {
  int off = 0;
  for (int x = 0; x <= 960; ++x) {
    for (int y : {0, 1, 63, 64, 319, 320, 639, 640}) {
      const Vector2 p = m_Camera->ScreenToWorldPT(Vector2(float(x), float(y)));
      const Vector2 q = m_Camera->ScreenToWorldPT(Vector2(float(y), float(x) * 2.0f / 3.0f));
      off += (p != Vector2(float(x), float(y))) + (q != Vector2(float(y), float(x) * 2.0f / 3.0f));
    }
  }
  EXPECT_EQ(off, 0);
  // A viewport on half the window: each pixel counts twice.
  m_Camera->SetViewport(Rect(480, 0, 960, 320));
  for (float x : {480.0f, 481.0f, 700.0f, 959.0f}) {
    const Vector2 p = m_Camera->ScreenToWorldPT(Vector2(x, 101.0f));
    EXPECT_NEAR(p.x, (x - 480.0f) * 2.0f, 1e-3);
    EXPECT_NEAR(p.y, 202.0f, 1e-3);
  }
  m_Camera->ResetViewport();
}

TEST_F(Cameras, UICameraRecomputesOnlyAfterASetter) {
  const Corvane::Matrix4 first = m_Camera->GetViewPrjMatrix();
  // A layout change alone does not reach the cached matrix...
  SizedControl other(100, 100);
  m_Camera->SetOwner(&other);
  EXPECT_EQ(m_Camera->GetViewPrjMatrix(), first);
  // ...a setter does.
  m_Camera->SetAspect(1.0f);
  m_Camera->SetOrthographicSize(50.0f);
  const Vector2 corner = m_Camera->WorldToScreenPT(Vector3(100, 100, 0));
  EXPECT_NEAR(corner.x, 960, 1e-3);
  EXPECT_NEAR(corner.y, 640, 1e-3);
  m_Camera->SetOwner(m_Desktop.get());
}

TEST_F(Cameras, SetViewportFlipsIntoTheOpenGLViewport) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  GLint widest[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, widest);
  struct Case {
    Rect viewport;
    GLint expected[4];
  } cases[] = {{Rect(0, 0, 960, 640), {0, 0, 960, 640}},
               {Rect(100, 50, 400, 250), {100, 390, 300, 200}},
               {Rect(10.7f, 20.2f, 110.9f, 70.5f), {10, 569, 100, 50}},
               // A script's viewport, or the window size it is measured in,
               // may be NaN or vast: held to the int range, NaN as 0, and
               // OpenGL holds a width to the widest it draws.
               {Rect(nan, 0, 100, 100), {0, 540, 0, 100}},
               {Rect(0, 0, nan, nan), {0, 0, 0, 0}},
               {Rect(0, 0, 1e30f, 100), {0, 540, widest[0], 100}},
               {Rect(0, 0, inf, 100), {0, 540, widest[0], 100}}};
  std::unique_ptr<ICamera> scene(m_Renderer->CreateCamera());
  for (ICamera* camera : {static_cast<ICamera*>(m_Camera.get()), scene.get()}) {
    for (const Case& c : cases) {
      camera->SetViewport(c.viewport);
      GLint v[4];
      glGetIntegerv(GL_VIEWPORT, v);
      EXPECT_EQ(v[0], c.expected[0]);
      EXPECT_EQ(v[1], c.expected[1]);
      EXPECT_EQ(v[2], c.expected[2]);
      EXPECT_EQ(v[3], c.expected[3]);
      if (c.viewport.IsFinite()) {
        EXPECT_EQ(camera->GetViewport(), c.viewport);
      }
    }
  }
  m_Camera->ResetViewport();
  EXPECT_EQ(m_Camera->GetViewport(), Rect(0, 0, 960, 640));
}

// A camera shows the whole window from its start (not what OpenGL drew
// with last), and follows the window's size while it shows the whole
// window: the rectangle, the mapping to and from the screen and the OpenGL
// viewport its drawing gets. One given a rectangle of its own keeps it; the
// whole window's again (ResetViewport, a custom draw putting the viewport
// back) makes it follow again.
TEST_F(Cameras, CamerasShowingTheWholeWindowFollowItsSize) {
  glViewport(10, 20, 300, 200);
  std::unique_ptr<UICamera> ui(static_cast<UICamera*>(m_Renderer->CreateUICamera()));
  std::unique_ptr<ICamera> scene(m_Renderer->CreateCamera());
  std::unique_ptr<ICamera> own(m_Renderer->CreateCamera());
  own->SetViewport(Rect(100, 50, 400, 250));
  for (ICamera* camera : {static_cast<ICamera*>(ui.get()), scene.get()})
    EXPECT_EQ(camera->GetViewport(), Rect(0, 0, kWidth, kHeight));
  ui->SetViewport(Rect(0, 0, 10, 10));
  int drawnIn[4] = {0, 0, 0, 0};
  static int* s_DrawnIn = nullptr;
  s_DrawnIn = drawnIn;
  for (const Corvane::Size& window : {Corvane::Size(800, 600), Corvane::Size(1200, 800)}) {
    SCOPED_TRACE(std::to_string(int(window.width)) + " x " + std::to_string(int(window.height)));
    m_Renderer->SetWinSize(window);
    const Rect whole(0, 0, window.width, window.height);
    EXPECT_EQ(scene->GetViewport(), whole);
    EXPECT_EQ(m_Camera->GetViewport(), whole);
    EXPECT_EQ(own->GetViewport(), Rect(100, 50, 400, 250));
    EXPECT_EQ(ui->GetViewport(), Rect(0, 0, 10, 10));
    // The desktop's corners land on the window's, and back.
    const Vector2 corner = m_Camera->WorldToScreenPT(Vector3(kWidth, kHeight, 0));
    EXPECT_NEAR(corner.x, window.width, 1e-3);
    EXPECT_NEAR(corner.y, window.height, 1e-3);
    const Vector2 back = m_Camera->ScreenToWorldPT(Vector2(window.width, window.height));
    EXPECT_NEAR(back.x, kWidth, 1e-2);
    EXPECT_NEAR(back.y, kHeight, 1e-2);
    // Drawing through it sets the window's viewport, whatever set the last.
    glViewport(10, 20, 300, 200);
    m_Renderer->DrawColorQuad(Quad3D(Rect(0, 0, 10, 10), 0.0f), Corvane::QuadColor(Corvane::Color(0xFF0000FFu)),
                              IRenderer::UI_NormalShader);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ(v[2], GLint(window.width));
    EXPECT_EQ(v[3], GLint(window.height));
    // A custom draw's own viewport, then the whole window's back.
    m_Renderer->SetQueuingFlag(false);
    m_Renderer->AddCustomDraw(Vector2(0, 0), 50, 40, [](int, int) { glGetIntegerv(GL_VIEWPORT, s_DrawnIn); });
    m_Renderer->SetQueuingFlag(true);
    EXPECT_EQ(drawnIn[2], 50);
    EXPECT_EQ(drawnIn[3], 40);
  }
  EXPECT_EQ(m_Camera->GetViewport(), Rect(0, 0, 1200, 800));
  ui->ResetViewport();
  m_Renderer->SetWinSize(float(kWidth), float(kHeight));
  for (ICamera* camera : {static_cast<ICamera*>(ui.get()), scene.get(), static_cast<ICamera*>(m_Camera.get())})
    EXPECT_EQ(camera->GetViewport(), Rect(0, 0, kWidth, kHeight));
}

}  // namespace
