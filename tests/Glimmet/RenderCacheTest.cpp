// The render cache against a renderer that records what is queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "GlimmetRenderCache.h"
#include "GraphicsContextScope.h"
#include "RenderFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Transform2;
using Corvane::Vector2;

namespace {

class RenderCacheTest : public testing::Test {
 protected:

  void AddQuad(int layer, const Rect& rect, uint32_t color) {
    const Vector2 corners[4] = {{rect.left, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.top},
                                {rect.right, rect.bottom}};
    const Vector2 texCoords[4] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    cache.AddElement(layer, corners, texCoords, QuadColor(color), image.Get(), false);
  }

  RecordingRenderer renderer;
  GlimmetTest::GraphicsContextScope context{&renderer};
  FakeTexture texture;
  // Held, as the cache's layers hold what they draw.
  Corvane::RefPointer<FakeImage> image{new FakeImage(&texture)};
  RenderCache cache;
};

TEST_F(RenderCacheTest, OpacityScalesAlphaAsTheSinglePrecisionFactorDoes) {
  struct Case {
    float opacity;
    uint32_t alpha, expected;
  } cases[] = {
      {1.0f, 0x80, 0x80}, {1.5f, 0x80, 0x80}, {0.5f, 255, 126}, {0.5f, 128, 63}, {0.0f, 255, 0}, {-1.0f, 255, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opacity);
    cache.ClearLayer(1);
    renderer.ClearRenderList();
    cache.AddColorElement(1, Rect(0, 0, 10, 10), QuadColor((c.alpha << 24) | 0x123456u), false);
    cache.RebuildLayer(1, c.opacity, 0, nullptr, Transform2::IDENTITY);
    ASSERT_EQ(renderer.GetRenderList().size(), 1u);
    for (uint32_t color : renderer.GetRenderList()[0]->Colors) EXPECT_EQ(color, (c.expected << 24) | 0x123456u);
  }
}

TEST_F(RenderCacheTest, ElementsBecomeTransformedItemsOfTheirKindAtSteppingDepths) {
  cache.SetDepth(0.5f);
  AddQuad(0, Rect(0, 0, 10, 20), 0xFF00FF00u);
  cache.AddColorElement(0, Rect(1, 2, 3, 4), QuadColor(0xFF0000FFu), true);
  const Vector2 points[3] = {{0, 0}, {10, 0}, {10, 10}};
  const Vector2 texCoords[3] = {{1, 1}, {2, 2}, {3, 3}};
  cache.AddTriangleElement(0, points, texCoords, QuadColor(0xFFFFFFFFu, 0xFF000001u, 0xFF000002u, 0xFF000003u),
                           image.Get());
  cache.AddElement(0, points, texCoords, QuadColor(), nullptr, false);  // no image: not added
  ASSERT_EQ(cache.GetElementList(0).size(), 3u);
  // A triangle's slot 2 carries no vertex: zero and white.
  const RenderElement& triangle = cache.GetElementList(0)[2];
  EXPECT_EQ(triangle.Positions[2], Vector2(0, 0));
  EXPECT_EQ(triangle.Colors.RightTop, Corvane::Color(0xFFFFFFFFu));

  const Transform2 moved(2, 0, 0, 2, 100, 50);  // scale 2, then move
  cache.RebuildLayer(0, 1.0f, IRenderer::UI_GrayShader, nullptr, moved);
  const auto& items = cache.GetRenderItems(0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Kind, 9);
  EXPECT_EQ(items[1].Kind, 10);
  EXPECT_EQ(items[2].Kind, 5);
  EXPECT_EQ(items[0].Image, image.Get());
  EXPECT_EQ(items[1].Image, nullptr);
  EXPECT_EQ(items[0].Quad.Corners[3].x, 120.0f);
  EXPECT_EQ(items[0].Quad.Corners[3].y, 90.0f);
  EXPECT_EQ(items[1].Quad.Corners[0].x, 102.0f);  // text passes the renderer's hook unchanged
  EXPECT_FLOAT_EQ(items[0].Quad.Corners[0].z, 0.5f);
  EXPECT_FLOAT_EQ(items[1].Quad.Corners[3].z, 0.499999f);
  EXPECT_FLOAT_EQ(items[2].Quad.Corners[1].z, 0.499998f);
  // The third point of a triangle lies in corner 3, with its coordinate and
  // colour.
  EXPECT_EQ(items[2].Quad.Corners[3].x, 120.0f);
  EXPECT_EQ(items[2].TexCoords[3].x, 3.0f);
  EXPECT_EQ(items[2].Colors[3], 0xFF000003u);
  EXPECT_EQ(items[2].ShaderType, IRenderer::UI_GrayShader);
  EXPECT_EQ(renderer.GetRenderList().size(), 3u);

  cache.SetDepth(0.0f);
  renderer.ClearRenderList();
  cache.RebuildLayer(0, 1.0f, 0, nullptr, moved);
  for (const RenderItem& item : cache.GetRenderItems(0)) EXPECT_EQ(item.Quad.Corners[0].z, 0.0f);
}

// Only an item wholly outside the clip is passed over: one larger than its
// window (a map scrolled in a panel) or across it (a band wider than its
// bar) has no corner inside, and the scissor cuts it to the window.
TEST_F(RenderCacheTest, ClipRectangleCullsOnlyItemsWhollyOutsideIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    Rect box;
    bool queued;
  } cases[] = {
      {Rect(100, 0, 150, 50), false},     // all corners at x >= 100
      {Rect(99, 99, 150, 150), true},     // one corner inside
      {Rect(-50, -50, 200, 200), true},   // over the whole clip, no corner inside
      {Rect(-50, 40, 200, 60), true},     // a band across it, no corner inside
      {Rect(-50, 100, 200, 160), false},  // a band below it
      {Rect(0, 0, nan, 10), false},       // a corner that is no number
  };
  for (const auto& c : cases) AddQuad(2, c.box, 0xFFFFFFFFu);
  const Rect clip(0, 0, 100, 100);
  cache.RebuildLayer(2, 1.0f, 0, &clip, Transform2::IDENTITY);
  std::vector<const RenderItem*> expected;
  for (size_t i = 0; i < std::size(cases); ++i)
    if (cases[i].queued) expected.push_back(&cache.GetRenderItems(2)[i]);
  EXPECT_EQ(std::vector<const RenderItem*>(renderer.GetRenderList().begin(), renderer.GetRenderList().end()), expected);
  EXPECT_EQ(cache.GetRenderItems(2).size(), std::size(cases));  // culled ones stay cached
}

TEST_F(RenderCacheTest, RenderLayerRequeuesTheKeptItemsAndRefreshesOnlyWhatChanged) {
  AddQuad(1, Rect(0, 0, 10, 10), 0xFF336699u);
  AddQuad(1, Rect(10, 0, 20, 10), 0x80336699u);
  cache.RebuildLayer(1, 1.0f, 0, nullptr, Transform2::IDENTITY);
  const std::vector<RenderItem*> first = renderer.GetRenderList();
  RenderItem* kept = &const_cast<RenderItem&>(cache.GetRenderItems(1)[0]);
  kept->Colors[0] = 0x01020304u;  // marks whether the item is touched

  renderer.ClearRenderList();
  cache.RenderLayer(1.0f, 0, 1, nullptr);
  EXPECT_EQ(renderer.GetRenderList(), first);
  EXPECT_EQ(kept->Colors[0], 0x01020304u);

  cache.RenderLayer(1.0f, IRenderer::UI_GrayShader, 1, nullptr);  // shader only
  EXPECT_EQ(kept->ShaderType, IRenderer::UI_GrayShader);
  EXPECT_EQ(kept->Colors[0], 0x01020304u);

  cache.RenderLayer(0.5f, IRenderer::UI_GrayShader, 1, nullptr);  // opacity: colours from the elements
  EXPECT_EQ(kept->Colors[0], 0x7E336699u);
  EXPECT_EQ(cache.GetRenderItems(1)[1].Colors[2], 0x3F336699u);
  EXPECT_EQ(renderer.GetRenderList().size(), 6u);
}



// The renderer's list outlives its draw, and the cache's items are listed
// by address: a cache that goes, or a layer that outgrows its room, takes
// what the list may hold of them off it. Everything listed afterwards is
// the witness or a live item of the cache, and the list draws.
TEST_F(RenderCacheTest, ItemsLeaveTheListWhenTheCacheGoesOrALayerOutgrowsThem) {
  struct Case {
    const char* name;
    std::function<void(std::unique_ptr<RenderCache>&, RenderItem&)> act;
    size_t listed;
  };
  auto fill = [this](RenderCache& owner, int count) {
    owner.ClearLayer(1);
    const Vector2 texCoords[4] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    for (int i = 0; i < count; ++i) {
      const Vector2 corners[4] = {{float(i), 0}, {float(i), 8}, {float(i) + 8, 0}, {float(i) + 8, 8}};
      owner.AddElement(1, corners, texCoords, QuadColor(0xFF0000FFu), image.Get(), false);
    }
    owner.RebuildLayer(1, 1.0f, 0, nullptr, Transform2::IDENTITY);
  };
  const Case cases[] = {
      {"the cache goes after queuing", [](auto& owner, RenderItem&) { owner.reset(); }, 1},
      {"the cache goes with its items aside after a clear",
       [](auto& owner, RenderItem&) {
         owner->ClearLayer(1);
         owner.reset();
       },
       1},
      {"the layer grows past its room and is queued again", [&](auto& owner, RenderItem&) { fill(*owner, 40); },
       41},
      {"the cache goes after the list was emptied and refilled",
       [&](auto& owner, RenderItem& witness) {
         renderer.ClearRenderList();
         renderer.AddRenderItem(&witness);
         owner.reset();
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.ClearRenderList();
    auto owner = std::make_unique<RenderCache>();
    RenderItem witness = MakeQuad(Rect(0, 0, 4, 4), 0.0f, 0);
    renderer.AddRenderItem(&witness);
    fill(*owner, 3);
    renderer.Render();
    c.act(owner, witness);
    const std::vector<RenderItem*> listed = renderer.GetRenderList();
    EXPECT_EQ(listed.size(), c.listed);
    for (const RenderItem* item : listed) {
      const std::vector<RenderItem>* items = owner ? &owner->GetRenderItems(1) : nullptr;
      EXPECT_TRUE(item == &witness || (items && item >= items->data() && item < items->data() + items->size()));
    }
    renderer.flushes.clear();
    renderer.Render();
    ASSERT_EQ(renderer.flushes.size(), 1u);
    EXPECT_EQ(renderer.flushes[0].vertices.size(), 6 * c.listed);
  }
}

// A clear gives back the image holds the fill before it did not take again,
// and the image may go with them while the renderer's list still holds
// items made from it: those a first clear set aside, or the tail a smaller
// rebuild left. No listed item names the image once it went, the layer's
// current items stay listed, and the list draws.
TEST_F(RenderCacheTest, NoListedItemNamesAnImageItsLayerGaveBack) {
  auto fill = [](RenderCache& owner, Image* shown, int count) {
    const Vector2 texCoords[4] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    for (int i = 0; i < count; ++i) {
      const Vector2 corners[4] = {{float(i), 0}, {float(i), 8}, {float(i) + 8, 0}, {float(i) + 8, 8}};
      owner.AddElement(1, corners, texCoords, QuadColor(0xFF0000FFu), shown, false);
    }
  };
  auto rebuild = [](RenderCache& owner) { owner.RebuildLayer(1, 1.0f, 0, nullptr, Transform2::IDENTITY); };
  struct Case {
    const char* name;
    std::function<void(RenderCache&)> act;
  };
  const Case cases[] = {
      {"cleared twice",
       [](RenderCache& owner) {
         owner.ClearLayer(1);
         owner.ClearLayer(1);
       }},
      {"cleared, refilled with another image, cleared again unbuilt",
       [&](RenderCache& owner) {
         owner.ClearLayer(1);
         fill(owner, image.Get(), 3);
         owner.ClearLayer(1);
       }},
      {"rebuilt with fewer items of another image, then cleared",
       [&](RenderCache& owner) {
         owner.ClearLayer(1);
         fill(owner, image.Get(), 1);
         rebuild(owner);
         owner.ClearLayer(1);
         fill(owner, image.Get(), 1);
         rebuild(owner);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer.ClearRenderList();
    RenderCache owner;
    RenderItem witness = MakeQuad(Rect(0, 0, 4, 4), 0.0f, 0);
    renderer.AddRenderItem(&witness);
    Corvane::RefPointer<FakeImage> gone(new FakeImage(&texture));
    Corvane::LifetimeWatch* watch = gone->WatchLifetime();
    fill(owner, gone.Get(), 3);
    rebuild(owner);
    gone.Reset();  // the layer's hold is the last
    c.act(owner);
    EXPECT_FALSE(watch->IsAlive());
    watch->ReleaseHolder();
    const std::vector<RenderItem*> listed = renderer.GetRenderList();
    EXPECT_EQ(listed.front(), &witness);
    for (const RenderItem* item : listed) EXPECT_TRUE(item == &witness || item->Image == image.Get());
    const std::vector<RenderItem>& current = owner.GetRenderItems(1);
    for (const RenderItem& item : current)
      EXPECT_NE(std::find(listed.begin(), listed.end(), &item), listed.end());
    renderer.Render();
  }
  renderer.ClearRenderList();
}

// A layer redrawn over the items of earlier frames, which keeps those made
// from the same element with the same transform, opacity, shader type and
// depth, must queue exactly what a new cache queues for the last frame
// alone, whatever came before it.
TEST(RenderCacheRedraw, KeptItemsEqualAFreshBuildOfTheLastFrame) {
  RecordingRenderer renderer;
  GlimmetTest::GraphicsContextScope context{&renderer};
  FakeTexture texture;
  Corvane::RefPointer<FakeImage> image{new FakeImage(&texture)};
  const Transform2 moved(1, 0, 0, 1, 5, 7);
  // Three triangles and a textured quad; `shift` moves the last triangle.
  auto fill = [&](RenderCache& cache, float shift) {
    const Vector2 texCoords[4] = {{0, 0}, {0, 16}, {16, 0}, {16, 16}};
    for (int i = 0; i < 3; ++i) {
      const Vector2 points[3] = {{0, 0}, {10, float(i)}, {float(i) + (i == 2 ? shift : 0.0f), 10}};
      cache.AddTriangleElement(1, points, texCoords, QuadColor(0xFF000000u | uint32_t(i)), image.Get());
    }
    cache.AddColorElement(1, Rect(0, 0, 4, 4), QuadColor(0x80FFFFFFu), false);
  };
  auto frame = [&](RenderCache& cache, float shift, float opacity, int shader, const Transform2& transform) {
    cache.ClearLayer(1);
    fill(cache, shift);
    cache.RebuildLayer(1, opacity, shader, nullptr, transform);
  };
  struct Case {
    const char* name;
    std::function<void(RenderCache&)> before;
  } const cases[] = {
      {"one element moved", [&](RenderCache& c) { frame(c, 3.0f, 1.0f, 0, Transform2::IDENTITY); }},
      {"other opacity", [&](RenderCache& c) { frame(c, 0.0f, 0.5f, 0, Transform2::IDENTITY); }},
      {"other shader type", [&](RenderCache& c) { frame(c, 0.0f, 1.0f, 1, Transform2::IDENTITY); }},
      {"other transform", [&](RenderCache& c) { frame(c, 0.0f, 1.0f, 0, moved); }},
      {"stepped depth",
       [&](RenderCache& c) {
         c.SetDepth(0.5f);
         frame(c, 0.0f, 1.0f, 0, Transform2::IDENTITY);
         c.SetDepth(0.0f);
       }},
      {"recoloured by a later queue",
       [&](RenderCache& c) {
         frame(c, 0.0f, 1.0f, 0, Transform2::IDENTITY);
         c.RenderLayer(0.25f, 1, 1, nullptr);
       }},
      {"list emptied behind the cache",
       [&](RenderCache& c) {
         frame(c, 0.0f, 1.0f, 0, Transform2::IDENTITY);
         c.GetElementList(1).clear();
         fill(c, 9.0f);
       }},
      {"cleared twice",
       [&](RenderCache& c) {
         frame(c, 0.0f, 1.0f, 0, Transform2::IDENTITY);
         c.ClearLayer(1);
         fill(c, 9.0f);
       }},
      {"fewer elements", [&](RenderCache& c) {
         c.ClearLayer(1);
         const Vector2 points[3] = {{0, 0}, {10, 0}, {0, 10}};
         const Vector2 texCoords[3] = {{0, 0}, {0, 16}, {16, 0}};
         c.AddTriangleElement(1, points, texCoords, QuadColor(), image.Get());
         c.RebuildLayer(1, 1.0f, 0, nullptr, Transform2::IDENTITY);
       }},
  };
  auto queued = [&](RenderCache& cache) {
    renderer.ClearRenderList();
    frame(cache, 0.0f, 1.0f, 0, Transform2::IDENTITY);
    std::vector<RenderItem> items;
    for (const RenderItem* item : renderer.GetRenderList()) items.push_back(*item);
    return items;
  };
  RenderCache fresh;
  const std::vector<RenderItem> expected = queued(fresh);
  ASSERT_EQ(expected.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderCache cache;
    c.before(cache);
    const std::vector<RenderItem> items = queued(cache);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(items[i].Kind, expected[i].Kind);
      EXPECT_EQ(items[i].ShaderType, expected[i].ShaderType);
      EXPECT_EQ(items[i].Image, expected[i].Image);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(items[i].Quad.Corners[k].x, expected[i].Quad.Corners[k].x) << k;
        EXPECT_EQ(items[i].Quad.Corners[k].y, expected[i].Quad.Corners[k].y) << k;
        EXPECT_EQ(items[i].Quad.Corners[k].z, expected[i].Quad.Corners[k].z) << k;
        EXPECT_EQ(items[i].Colors[k], expected[i].Colors[k]) << k;
        EXPECT_EQ(items[i].TexCoords[k], expected[i].TexCoords[k]) << k;
      }
    }
  }
}

}  // namespace
