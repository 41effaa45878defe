// Controls drawn through the real renderer: a control's background where
// its layout put it, a clipping parent cutting its child, the grey of a
// disabled control.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>

#include "CorvaneResourceGroup.h"
#include "GLFixture.h"
#include "GlimmetBrush.h"
#include "GlimmetUISystem.h"
#include "TestControl.h"

namespace GlimmetTest {
namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using EngineTest::TestControl;

constexpr uint32_t kRed = 0xFF0000FFu;

class UIControlPixels : public UIGLFixture {
 protected:
  void SetUp() override {
    UIGLFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    TestControl::Register(*Glimmet::UIControlManager::Instance());
    m_Root = TestControl::Make("root", float(kWidth), float(kHeight));
  }
  void TearDown() override {
    m_Root = nullptr;
    UIGLFixture::TearDown();
  }
  // A control of the root, `width` x `height` at (x, y) by its margin.
  TestControl* Add(TestControl* parent, float x, float y, float width, float height, uint32_t fill) {
    TestControl* control = TestControl::Make("c", width, height);
    control->SetMargin(Rect(x, y, 0, 0));
    control->m_Fill = fill;
    parent->AddChildDefault(control);
    return control;
  }
  void Draw() {
    m_Root->Update(0.0f);
    m_Renderer->ClearRenderList();
    m_Root->Render(1.0f);
    m_Renderer->Render();
  }

  RefPointer<TestControl> m_Root;
};

TEST_F(UIControlPixels, ABackgroundCoversTheLaidOutRectangleOnly) {
  Corvane::ResourceGroup* group = m_UI->GetResourceGroupManager()->CreateResourceGroup("Looks");
  group->AddResource(new Glimmet::SolidColorBrush("red", Corvane::QuadColor(kRed)));
  TestControl* control = Add(m_Root.Get(), 10, 20, 100, 50, 0);
  control->SetPropertyValue("Background", "Looks.red");
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(10, 20), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(109, 69), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(110, 40), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 70), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(9, 40), kClear));
}

TEST_F(UIControlPixels, AClippingParentCutsItsChildAtItsEdge) {
  TestControl* parent = Add(m_Root.Get(), 0, 0, 50, 50, 0);
  parent->SetClip(true);
  Add(parent, 10, 10, 100, 20, kRed);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(49, 15), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 15), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(80, 15), kClear));
}

TEST_F(UIControlPixels, ADisabledControlDrawsInTheLuminanceOfItsColour) {
  TestControl* control = Add(m_Root.Get(), 10, 10, 40, 40, kRed);
  Draw();
  control->SetEnable(false, true);
  Clear();
  Draw();
  const Pixel grey = ReadPixel(30, 30);
  EXPECT_NEAR(grey.r, 76, 1);
  EXPECT_NEAR(grey.g, 76, 1);
  EXPECT_NEAR(grey.b, 76, 1);
}

}  // namespace
}  // namespace GlimmetTest
