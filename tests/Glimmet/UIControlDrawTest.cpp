// A control's drawing through its three cached layers, against a recording
// renderer: which changes rebuild which layer, which only re-transform or
// re-queue, opacity down the tree, clipping and the grey shader.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetUISystem.h"
#include "RenderFakes.h"
#include "TestControl.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using EngineTest::TestControl;
using Glimmet::RenderItem;

constexpr uint32_t kRed = 0xFF0000FFu;

class UIControlDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestControl::Register(*Glimmet::UIControlManager::Instance());
    ui.SetRenderer(&renderer);
    root = TestControl::Make("root", 200, 100);
    child = TestControl::Make("child", 50, 20);
    child->m_Fill = kRed;
    root->AddChildDefault(child.Get());
  }
  void TearDown() override { ui.SetRenderer(nullptr); }

  // One frame: update, then the tree's items (the renderer's own clip
  // items left out).
  std::vector<const RenderItem*> Frame() {
    root->Update(0.0f);
    renderer.ClearRenderList();
    root->Render(1.0f);
    std::vector<const RenderItem*> items;
    for (const RenderItem* item : renderer.GetRenderList())
      if (!item->IsSpecial()) items.push_back(item);
    return items;
  }
  std::vector<int> Builds(const TestControl& c) const { return {c.m_Builds[0], c.m_Builds[1], c.m_Builds[2]}; }

  Glimmet::UISystem ui;
  GlimmetTest::RecordingRenderer renderer;
  RefPointer<TestControl> root, child;
};

TEST_F(UIControlDrawTest, ATranslateOnlyMovesTheCachedItems) {
  auto items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(items[0]->Quad.Corners[0], Corvane::Vector3(0, 0, 0));
  EXPECT_EQ(items[0]->Quad.Corners[3], Corvane::Vector3(50, 20, 0));

  // A clean frame queues the same item again and builds nothing.
  items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));

  child->SetTranslate(10, 5);
  items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(items[0]->Quad.Corners[0], Corvane::Vector3(10, 5, 0));

  // A move of the parent reaches the child's items too.
  root->SetTranslate(1, 1);
  items = Frame();
  EXPECT_EQ(items[0]->Quad.Corners[0], Corvane::Vector3(11, 6, 0));
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));
}

TEST_F(UIControlDrawTest, VertexColoursAndTheRenderSizeRebuildEveryLayer) {
  Frame();
  child->SetVertexColor(Corvane::Color(0xFF00FF00u));
  Frame();
  EXPECT_EQ(Builds(*child), (std::vector<int>{2, 2, 2}));
  child->SetSize(60, 20);
  auto items = Frame();
  EXPECT_EQ(Builds(*child), (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(items[0]->Quad.Corners[3], Corvane::Vector3(60, 20, 0));
  // Invalidating the cache of the tree rebuilds the parent's and the child's.
  root->InvalidateRenderCache(true);
  Frame();
  EXPECT_EQ(Builds(*child), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(Builds(*root), (std::vector<int>{2, 2, 2}));
}

// A brush that says "opaque" left of x = 5 only.
class LeftHalfBrush : public Glimmet::SolidColorBrush {
 public:
  explicit LeftHalfBrush(const std::string& name) : SolidColorBrush(name, Corvane::QuadColor(0xFFFF0000u)) {}
  bool AlphaHitTest(const Rect&, const Vector2& point) override { return point.x < 5.0f; }
};

TEST_F(UIControlDrawTest, TheBackgroundBrushRebuildsOnlyItsLayerAndOutlivesItsGroup) {
  Corvane::ResourceGroup* group = ui.GetResourceGroupManager()->CreateResourceGroup("Looks");
  group->AddResource(new Glimmet::SolidColorBrush("green", Corvane::QuadColor(0xFF00FF00u)));
  group->AddResource(new LeftHalfBrush("half"));
  Frame();
  child->SetBackground("green", "Looks");
  child->SetBackground("missing", "Looks");  // nothing changes
  child->SetBackground("green", "NoGroup");
  auto items = Frame();
  EXPECT_EQ(Builds(*child), (std::vector<int>{2, 1, 1}));
  ASSERT_EQ(items.size(), 2u);  // background under content
  EXPECT_EQ(items[0]->Colors[0], 0xFF00FF00u);
  EXPECT_EQ(child->GetPropertyValue("Background"), "Looks.green");

  // With AlphaHit the brush answers for the points inside.
  child->SetAlphaHit(true);
  child->SetPropertyValue("Background", "Looks.half");
  EXPECT_TRUE(child->HitTest(Vector2(2, 2)));
  EXPECT_FALSE(child->HitTest(Vector2(8, 2)));
  EXPECT_FALSE(child->HitTest(Vector2(-1, 2)));

  // The group goes; the brush the control shows does not.
  ui.GetResourceGroupManager()->DestroyResourceGroup("Looks");
  child->InvalidateRenderCache(false);
  items = Frame();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]->Colors[0], 0xFFFF0000u);
  EXPECT_EQ(child->GetPropertyValue("Background"), "half");

  // A reference that resolves to nothing clears it.
  child->SetPropertyValue("Background", "Looks.half");
  EXPECT_EQ(child->GetBackground(), nullptr);
  EXPECT_EQ(Frame().size(), 1u);
  EXPECT_FALSE(child->HitTest(Vector2(2, 2)));
}

TEST_F(UIControlDrawTest, OpacityMultipliesDownTheTreeAndZeroDrawsNoSubtree) {
  child->SetOpacity(0.25f);
  auto items = Frame();
  ASSERT_EQ(items.size(), 1u);
  const uint32_t quarter = items[0]->Colors[0];
  EXPECT_LT(quarter >> 24, 64u);
  EXPECT_GT(quarter >> 24, 61u);
  // Half under half draws as a quarter.
  root->SetOpacity(0.5f);
  child->SetOpacity(0.5f);
  items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Colors[0], quarter);

  root->SetOpacity(0.0f);
  child->SetOpacity(1.0f);
  EXPECT_TRUE(Frame().empty());
  root->SetOpacity(1.0f);
  child->SetVisibility(Glimmet::Visibility::Hidden);
  EXPECT_TRUE(Frame().empty());
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));
}

TEST_F(UIControlDrawTest, DisablingRequeuesWithTheGreyShaderWithoutRebuilding) {
  Frame();
  child->SetEnable(false, true);
  auto items = Frame();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->ShaderType, Glimmet::IRenderer::UI_GrayShader);
  EXPECT_EQ(Builds(*child), (std::vector<int>{1, 1, 1}));
  child->SetEnable(true, true);
  EXPECT_EQ(Frame()[0]->ShaderType, Glimmet::IRenderer::UI_NormalShader);
}

TEST_F(UIControlDrawTest, AClippingControlPushesItsRectangleOnceAndCutsItsChildren) {
  // Childless: one push, one pop.
  child->SetClip(true);
  Frame();
  ASSERT_EQ(renderer.clipPushes.size(), 1u);
  EXPECT_EQ(renderer.clipPushes[0], Rect(0, 0, 50, 20));
  EXPECT_EQ(renderer.clipPops, 1);

  // A grandchild wholly outside its clipping parent is not queued.
  RefPointer<TestControl> outside(TestControl::Make("outside", 10, 10));
  outside->m_Fill = kRed;
  outside->SetTranslate(60, 0);
  child->AddChildDefault(outside.Get());
  EXPECT_EQ(Frame().size(), 1u);
  outside->SetTranslate(45, 0);
  EXPECT_EQ(Frame().size(), 2u);
  EXPECT_EQ(renderer.clipPushes.size(), 3u);
  EXPECT_EQ(renderer.clipPops, 3);
}

TEST_F(UIControlDrawTest, AHalfTurnedOrMirroredClipStillSpansLeftTopToRightBottom) {
  child->SetClip(true);
  child->SetRotation(Corvane::Degree(180.0f));
  child->SetTranslate(20, 10);
  Frame();
  ASSERT_EQ(renderer.clipPushes.size(), 1u);
  const Rect r = renderer.clipPushes[0];
  EXPECT_NEAR(r.left, 20.0f, 1e-3f);
  EXPECT_NEAR(r.top, 10.0f, 1e-3f);
  EXPECT_NEAR(r.right, 70.0f, 1e-3f);
  EXPECT_NEAR(r.bottom, 30.0f, 1e-3f);

  child->SetRotation(Corvane::Degree(0.0f));
  child->SetScale(-1.0f, 1.0f);
  Frame();
  EXPECT_EQ(renderer.clipPushes[1], Rect(20, 10, 70, 30));
}

TEST_F(UIControlDrawTest, ANegativeRenderSizeHitsNothingAndClipsEverythingAway) {
  // Margins wider than the room leave the child a negative size: its clip
  // is an empty box at its place, as one of size 0 is, never the box its
  // corners span the other way round.
  child->SetHorizontal(Glimmet::ControlLayout::H_STRETCH);
  child->SetMargin(Rect(150, 0, 100, 0));
  child->SetClip(true);
  Frame();
  EXPECT_EQ(child->GetRenderSize().width, -50.0f);
  EXPECT_FALSE(child->HitTest(Vector2(-10, 5)));
  EXPECT_FALSE(child->HitTest(Vector2(10, 5)));
  ASSERT_EQ(renderer.clipPushes.size(), 1u);
  EXPECT_EQ(renderer.clipPushes[0], Rect(150, 0, 150, 0));
}

}  // namespace
