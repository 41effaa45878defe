// Controls drawn through the real renderer: a control's background where
// its layout put it, a clipping parent cutting its child (inside another
// clip, and across the clip), the grey of a disabled control.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "CorvaneResourceGroup.h"
#include "GLFixture.h"
#include "GlimmetBrush.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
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

TEST_F(UIControlPixels, VertexColoursTintASolidBackgroundCornerByCorner) {
  Corvane::ResourceGroup* group = m_UI->GetResourceGroupManager()->CreateResourceGroup("Looks");
  group->AddResource(new Glimmet::SolidColorBrush("white", Corvane::QuadColor(0xFFFFFFFFu)));
  group->AddResource(new Glimmet::SolidColorBrush("grey", Corvane::QuadColor(0xFF808080u)));
  TestControl* red = Add(m_Root.Get(), 10, 10, 40, 40, 0);
  red->SetPropertyValue("Background", "Looks.white");
  red->SetPropertyValue("VertexColor", "0xff0000ff");
  // Red along the top edge, blue along the bottom, over a mid grey.
  TestControl* shaded = Add(m_Root.Get(), 100, 10, 40, 100, 0);
  shaded->SetPropertyValue("Background", "Looks.grey");
  shaded->SetPropertyValue("VertexColor", "LT:0xff0000ff LB:0xffff0000 RT:0xff0000ff RB:0xffff0000");
  TestControl* plain = Add(m_Root.Get(), 200, 10, 40, 40, 0);
  plain->SetPropertyValue("Background", "Looks.grey");
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(30, 30), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 10), Pixel{128, 0, 0}, 3));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 109), Pixel{0, 0, 128}, 3));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 60), Pixel{64, 0, 64}, 3));
  EXPECT_TRUE(PixelNear(ReadPixel(220, 30), Pixel{128, 128, 128}));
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

// A clipping control inside another clips its children to the part of its
// box inside the outer one: what a click there would not reach is not
// drawn there either. One wholly outside the outer draws none of them.
TEST_F(UIControlPixels, AClipInsideAClipCutsAtTheOuterEdgeToo) {
  TestControl* outer = Add(m_Root.Get(), 0, 0, 50, 50, 0);
  outer->SetClip(true);
  TestControl* inner = Add(outer, 0, 10, 300, 20, 0);
  inner->SetClip(true);
  Add(inner, 0, 0, 300, 20, kRed);
  TestControl* away = Add(outer, 60, 30, 40, 10, 0);
  away->SetClip(true);
  Add(away, -70, 0, 100, 10, kRed);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(49, 15), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(50, 15), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(250, 15), kClear));
  // The second red lies inside the outer box, but its own clip is outside.
  EXPECT_TRUE(PixelNear(ReadPixel(20, 35), kClear));
}

// A child larger than its clipping window every way (a map scrolled in a
// panel), or wider than it on both sides (a band), has no corner inside
// the window: it is drawn in the window all the same, and only there.
TEST_F(UIControlPixels, AChildCrossingItsClipIsDrawnInsideIt) {
  TestControl* mapWindow = Add(m_Root.Get(), 100, 100, 50, 50, 0);
  mapWindow->SetClip(true);
  Add(mapWindow, -20, -20, 100, 100, kRed);
  TestControl* bandWindow = Add(m_Root.Get(), 200, 100, 50, 50, 0);
  bandWindow->SetClip(true);
  Add(bandWindow, -20, 20, 100, 10, kRed);
  Draw();
  for (const auto& [x, y] : {std::pair{100, 100}, {149, 149}, {125, 125}, {200, 120}, {249, 129}})
    EXPECT_TRUE(PixelNear(ReadPixel(x, y), Pixel{255, 0, 0})) << x << "," << y;
  for (const auto& [x, y] : {std::pair{99, 125}, {150, 125}, {125, 99}, {125, 150}, {199, 125}, {250, 125}})
    EXPECT_TRUE(PixelNear(ReadPixel(x, y), kClear)) << x << "," << y;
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

// A script that gives back more counts than it took fails each time, and
// the control its parent holds goes on being drawn.
TEST_F(UIControlPixels, AScriptCannotGiveBackTheCountItsParentHolds) {
  TestControl* control = Add(m_Root.Get(), 10, 20, 100, 50, kRed);
  lua_State* L = m_UI->GetLuaState();
  Glimmet::Script::Push(L, static_cast<Glimmet::UIControl*>(control));
  lua_setglobal(L, "c");
  const int held = control->GetRefCount();
  const std::string result = ResultOf(L, R"(
    c:IncRefCount()
    c:DecRefCount()
    local ok, err = pcall(c.DecRefCount, c)
    -- However often it insists: the parent's counts are not the script's.
    for i = 1, 3 do ok = ok or pcall(c.DecRefCount, c) end
    __result = tostring(ok) .. ' ' .. err
  )");
  EXPECT_EQ(result.rfind("false std::runtime_error: 'UIControl:DecRefCount: ", 0), 0u) << result;
  EXPECT_EQ(control->GetRefCount(), held);
  Draw();
  EXPECT_TRUE(PixelNear(ReadPixel(10, 20), Pixel{255, 0, 0}));
  EXPECT_TRUE(PixelNear(ReadPixel(109, 69), Pixel{255, 0, 0}));
  EXPECT_EQ(ResultOf(L, "__result = c:GetLogicParent().Name"), "root");
}

}  // namespace
}  // namespace GlimmetTest
