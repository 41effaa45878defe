// The user interface drawn as one pass of the renderer: the active desktop's
// items, then the cursor, reach the window; without an active desktop the
// render list stays as it was.
#include <limits>
#include <memory>
#include <vector>

#include "GLFixture.h"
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

}  // namespace
