// The user interface drawn as one pass of the renderer: the active desktop's
// items, then the cursor, reach the window; without an active desktop the
// render list stays as it was.
#include <limits>
#include <memory>
#include <vector>

#include "GLFixture.h"
#include "PlatformWindow.h"
#include "GlimmetDesktop.h"
#include "GlimmetControlManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUICamera.h"
#include "GlimmetUISystem.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;
using Corvane::RefPointer;

namespace {

constexpr Pixel kRed = {255, 0, 0};
constexpr Pixel kBlue = {0, 0, 255};

// A desktop that queues the item it is given.
class ItemDesktop : public Desktop {
 public:
  explicit ItemDesktop(const RenderItem& item) : m_Item(item) {}
  void RenderClipped(float, const Rect*) override { UISystem::Instance()->GetRenderer()->AddRenderItem(&m_Item); }

 private:
  RenderItem m_Item;
};

using UISystemRenderTest = UIGLFixture;

TEST_F(UISystemRenderTest, TheActiveDesktopIsDrawnInOnePass) {
  m_UI->SetActiveDesktop(new ItemDesktop(ColorQuad(Rect(0, 0, 480, 640), 0xFF0000FFu)));
  Clear();
  m_UI->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(100, 300), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(800, 300), kClear));
}

// The desktop draws its own background through its camera, then the
// cursor goes on top of it.
TEST_F(UISystemRenderTest, ANamedColourBackgroundOnTheActiveDesktopWithTheCursorOverIt) {
  auto* desktop = static_cast<Desktop*>(m_UI->CreateControl("Desktop"));
  desktop->SetSize(float(kWidth), float(kHeight));
  desktop->SetPropertyValue("Background", "GlimmetSystem.Red");
  m_UI->AddDesktop(desktop);
  m_UI->SwitchToDesktop(0);
  ASSERT_EQ(m_UI->GetActiveDesktop(), desktop);

  std::vector<uint8_t> pixels(32 * 32 * 4, 0);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 2] = pixels[i + 3] = 255;
  std::unique_ptr<ITexture> texture(m_Renderer->CreateTexture(32, 32, PF_A8B8G8R8));
  texture->Unload();
  texture->LoadFromMemory(pixels.data(), 32, 32, PF_A8B8G8R8);
  const RefPointer<TextureImage> image(new TextureImage(texture.get()));
  MouseCursor* cursor = m_UI->GetMouseCursor();
  cursor->SetImageObject(image.Get());
  cursor->SetHotPoint(0.5f, 0.5f);
  m_UI->HandleMouseMove(300, 200);

  m_UI->Update(0.0f);
  Clear();
  m_UI->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(300, 200), kBlue));
  EXPECT_TRUE(PixelNear(ReadPixel(10, 10), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(900, 600), kRed));
  cursor->SetImageObject(nullptr);
}

TEST_F(UISystemRenderTest, WithoutAnActiveDesktopTheListIsLeftAlone) {
  RenderItem item = ColorQuad(Rect(0, 0, 10, 10), 0xFF0000FFu);
  m_Renderer->ClearRenderList();
  m_Renderer->SetQueuingFlag(true);
  m_Renderer->AddRenderItem(&item);
  Clear();
  m_UI->Render();
  EXPECT_EQ(m_Renderer->GetRenderList().size(), 1u);
  EXPECT_TRUE(PixelNear(ReadPixel(500, 300), kClear));
  m_Renderer->ClearRenderList();
}

TEST_F(UISystemRenderTest, ResizeSetsTheWindowSizeAndEveryDesktopsViewportButNotToNothing) {
  RefPointer<Desktop> desktops[2];
  for (auto& desktop : desktops) {
    desktop = static_cast<Desktop*>(m_UI->CreateControl("Desktop"));
    m_UI->AddDesktop(desktop.Get());
    desktop->GetCamera()->SetViewport(Rect(0, 0, 10, 10));
  }
  const Corvane::Size before = m_Renderer->GetWinSize();
  m_UI->Resize(0.0f, 0.0f);
  EXPECT_EQ(m_Renderer->GetWinSize(), before);
  EXPECT_EQ(desktops[1]->GetCamera()->GetViewport(), Rect(0, 0, 10, 10));
  // Sizes that are no number are refused by the system and the renderer
  // alike: the viewports are measured in them.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const Corvane::Size& size :
       {Corvane::Size(nan, nan), Corvane::Size(nan, 600), Corvane::Size(800, inf), Corvane::Size(-inf, 600)}) {
    m_UI->Resize(size.width, size.height);
    m_Renderer->SetWinSize(size.width, size.height);
    EXPECT_EQ(m_Renderer->GetWinSize(), before) << size.width << " x " << size.height;
    EXPECT_EQ(desktops[1]->GetCamera()->GetViewport(), Rect(0, 0, 10, 10));
  }
  // A vast size is a size: the viewports take it, and OpenGL gets it held.
  m_UI->Resize(3e9f, 3e9f);
  EXPECT_EQ(desktops[1]->GetCamera()->GetViewport(), Rect(0, 0, 3e9f, 3e9f));
  m_UI->Resize(800.0f, 600.0f);
  EXPECT_EQ(m_Renderer->GetWinSize(), Corvane::Size(800.0f, 600.0f));
  for (auto& desktop : desktops) EXPECT_EQ(desktop->GetCamera()->GetViewport(), Rect(0, 0, 800, 600));
  m_UI->Resize(float(kWidth), float(kHeight));
}

// The window made smaller and larger under a 960 x 640 desktop, its new size
// given to the renderer as the framework gives it, and no viewport reset by
// anyone: the desktop fills the new window, a clipping panel's content
// shows in its box alone (the box flipped against the new height), and the
// pointer finds what is drawn under it, from the first frame after the
// resize on. A size a script tells that the
// window does not have (ui:Resize(800, 600) on the 960 x 640 window) keeps
// them together too, the picture at the window's top left.
TEST_F(UISystemRenderTest, AfterTheWindowChangesSizeDrawingClipsAndThePointerAgree) {
  auto* desktop = static_cast<Desktop*>(m_UI->CreateControl("Desktop"));
  desktop->SetSize(float(kWidth), float(kHeight));
  m_UI->AddDesktop(desktop);
  m_UI->SwitchToDesktop(0);
  const auto panel = [&](UIControl* parent, const Rect& place, const char* colour) {
    UIControl* made = m_UI->CreateControl("Panel");
    made->SetMargin(Rect(place.left, place.top, 0, 0));
    made->SetSize(place.right - place.left, place.bottom - place.top);
    if (colour) made->SetPropertyValue("Background", colour);
    parent->AddChild(made, true);
    return made;
  };
  UIControl* red = panel(desktop, Rect(600, 400, 800, 600), "GlimmetSystem.Red");
  UIControl* box = panel(desktop, Rect(100, 100, 300, 200), nullptr);
  box->SetClip(true);
  panel(box, Rect(0, 0, 400, 300), "GlimmetSystem.Blue");
  const struct {
    Corvane::Size window, told;
  } sizes[] = {{{800, 600}, {800, 600}}, {{1200, 800}, {1200, 800}}, {{960, 640}, {800, 600}}};
  for (const auto& size : sizes) {
    const int width = int(size.window.width), height = int(size.window.height);
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height) + " told " +
                 std::to_string(int(size.told.width)) + " x " + std::to_string(int(size.told.height)));
    m_Window.ResizeAndCenter(width, height);
    int shown[2] = {0, 0};
    m_Window.GetClientSize(shown[0], shown[1]);
    ASSERT_EQ(shown[0], width);
    ASSERT_EQ(shown[1], height);
    m_Renderer->SetWinSize(size.told);
    // Where the window shows a desktop point.
    const auto shownAt = [&](float x, float y) {
      return Corvane::Vector2(x * size.told.width / kWidth, y * size.told.height / kHeight);
    };
    // The first frame after the resize draws into the picture the driver
    // took before it (the old size, the window's top rows first); the next,
    // after a swap, into one of the new size. Each shows every point the
    // picture reaches where the window shows it.
    for (int frame = 0; frame < 2; ++frame) {
      SCOPED_TRACE(frame == 0 ? "the frame after the resize" : "the next frame");
      if (frame > 0) m_Window.Swap();
      m_UI->Update(0.0f);
      Clear();
      m_UI->Render();
      int picture[2] = {0, 0};
      ASSERT_TRUE(Platform::Window::GetCurrentPictureSize(picture[0], picture[1], true));
      if (frame > 0) {
        EXPECT_EQ(picture[0], width);
        EXPECT_EQ(picture[1], height);
      }
      const auto expect = [&](float x, float y, const Pixel& colour) {
        const Corvane::Vector2 p = shownAt(x, y);
        if (p.x >= picture[0] || p.y >= picture[1]) return;
        unsigned char rgba[4] = {0, 0, 0, 0};
        glReadBuffer(GL_BACK);
        glReadPixels(int(p.x), picture[1] - 1 - int(p.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        EXPECT_TRUE(PixelNear(Pixel{rgba[0], rgba[1], rgba[2]}, colour)) << x << "," << y;
      };
      expect(700, 500, kRed);
      expect(590, 500, kClear);
      for (auto [x, y] : {std::pair{110.0f, 110.0f}, {290, 190}, {200, 150}}) expect(x, y, kBlue);
      for (auto [x, y] : {std::pair{350.0f, 150.0f}, {200, 250}, {90, 150}}) expect(x, y, kClear);
    }
    // The pointer on the red panel as drawn, then beside it.
    const Corvane::Vector2 onRed = shownAt(700, 500), beside = shownAt(590, 500);
    m_UI->HandleMouseMove(onRed.x, onRed.y);
    EXPECT_EQ(desktop->GetHaveMouseControl(), red);
    m_UI->HandleMouseMove(beside.x, beside.y);
    EXPECT_NE(desktop->GetHaveMouseControl(), red);
  }
}

}  // namespace
