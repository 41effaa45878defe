// The user interface drawn as one pass of the renderer: the active desktop's
// items reach the window; without an active desktop the render list stays
// as it was.
#include <memory>

#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetControlManager.h"
#include "GlimmetUISystem.h"
#include "TestControl.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::Rect;
using Corvane::RefPointer;

namespace {

constexpr Pixel kRed = {255, 0, 0};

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

TEST_F(UISystemRenderTest, ANamedColourBackgroundOnTheActiveDesktop) {
  EngineTest::TestControl::Register(*UIControlManager::Instance());
  RefPointer<EngineTest::TestControl> root = EngineTest::TestControl::Make("root", float(kWidth), float(kHeight));
  root->SetPropertyValue("Background", "GlimmetSystem.Red");
  auto* desktop = new Desktop;
  desktop->AddChildDefault(root.Get());
  m_UI->SetActiveDesktop(desktop);
  m_UI->Update(0.0f);
  Clear();
  m_UI->Render();
  EXPECT_TRUE(PixelNear(ReadPixel(10, 10), kRed));
  EXPECT_TRUE(PixelNear(ReadPixel(900, 600), kRed));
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

TEST_F(UISystemRenderTest, ResizeSetsTheWindowSizeButNotToNothing) {
  const Corvane::Size before = m_Renderer->GetWinSize();
  m_UI->Resize(0.0f, 0.0f);
  EXPECT_EQ(m_Renderer->GetWinSize(), before);
  m_UI->Resize(800.0f, 600.0f);
  EXPECT_EQ(m_Renderer->GetWinSize(), Corvane::Size(800.0f, 600.0f));
  m_UI->Resize(float(kWidth), float(kHeight));
}

}  // namespace
