// The touch trail: which points a push adds (smoothed or plain, within the
// limit), how they age, and the ribbon a recording renderer is handed for
// them: two pointed ends and a quad between every two inner points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "GlimmetTouchTail.h"
#include "GlimmetUISystem.h"
#include "../RenderFakes.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::RenderItem;
using Glimmet::TouchTail;

class Trail : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.SetRenderer(&renderer);
    tail = static_cast<TouchTail*>(ui.CreateControl("TouchTail"));
    ASSERT_NE(tail.Get(), nullptr);
    tail->SetSize(400, 300);
  }
  void TearDown() override {
    tail.Reset();
    ui.SetRenderer(nullptr);
  }
  // One frame through the renderer: the ribbon's triangles and quads.
  struct Pieces {
    int triangles = 0, quads = 0;
    std::vector<RenderItem> items;
  };
  Pieces Frame(float dt) {
    tail->Update(dt);
    renderer.ClearRenderList();
    tail->Render(1.0f);
    Pieces pieces;
    for (const RenderItem* item : renderer.GetRenderList()) {
      if (item->IsSpecial()) continue;
      ++((item->Kind & RenderItem::KIND_TRIANGLE_BIT) ? pieces.triangles : pieces.quads);
      pieces.items.push_back(*item);
    }
    return pieces;
  }
  std::vector<float> Xs() const {
    std::vector<float> xs;
    for (const TouchTail::Point& point : tail->GetPoints()) xs.push_back(point.position.x);
    return xs;
  }

  GlimmetTest::RecordingRenderer renderer;
  Glimmet::UISystem ui;
  RefPointer<TouchTail> tail;
};

TEST_F(Trail, APushFillsAGapWiderThanTheSmoothingDistance) {
  struct Case {
    bool smooth;
    int interpolate;
    float to;
    std::vector<float> added;  // x of the points after the one at 0
  } const cases[] = {
      {true, 10, 25.0f, {25.0f / 3, 50.0f / 3, 25.0f}},
      {true, 10, 9.0f, {9.0f}},
      {true, 10, 10.0f, {5.0f, 10.0f}},
      {false, 10, 25.0f, {25.0f}},
      // Nothing to fill in steps of: the push is plain.
      {true, 0, 25.0f, {25.0f}},
      {true, -5, 25.0f, {25.0f}},
  };
  for (const Case& c : cases) {
    tail->Reset();
    tail->SetSmooth(c.smooth);
    tail->SetInterpolateDis(c.interpolate);
    tail->Push(Vector2(0, 0));
    Frame(0.1f);
    tail->Push(Vector2(c.to, 0));
    std::vector<float> xs = Xs();
    ASSERT_EQ(xs.size(), c.added.size() + 1) << c.smooth << " " << c.interpolate << " " << c.to;
    for (size_t i = 0; i < c.added.size(); ++i) EXPECT_NEAR(xs[i + 1], c.added[i], 1e-4f) << i;
    // The newest point is the push, at full life.
    EXPECT_FLOAT_EQ(tail->GetPoints().back().life, 0.5f);
  }
  // The smoothed points' lives run up from the older point's to full.
  tail->Reset();
  tail->SetSmooth(true);
  tail->SetInterpolateDis(10);
  tail->Push(Vector2(0, 0));
  Frame(0.2f);  // the first point has 0.3 left
  tail->Push(Vector2(25, 0));
  ASSERT_EQ(tail->GetPoints().size(), 4u);
  EXPECT_NEAR(tail->GetPoints()[1].life, 0.3f + 0.2f / 3, 1e-5f);
  EXPECT_NEAR(tail->GetPoints()[2].life, 0.3f + 0.4f / 3, 1e-5f);
}

TEST_F(Trail, OnlyTheNewestPointLimitPointsAreKeptOrEvenMade) {
  for (int i = 0; i < 41; ++i) tail->Push(Vector2(float(i), 0));
  ASSERT_EQ(tail->GetPoints().size(), 40u);
  EXPECT_FLOAT_EQ(tail->GetPoints().front().position.x, 1.0f);

  // A far push: a billion-pixel gap at 1 pixel a point makes only the 40
  // points that stay, the newest at the push.
  tail->Reset();
  tail->SetSmooth(true);
  tail->SetInterpolateDis(1);
  tail->Push(Vector2(0, 0));
  tail->Push(Vector2(1e9f, 0));
  ASSERT_EQ(tail->GetPoints().size(), 40u);
  EXPECT_FLOAT_EQ(tail->GetPoints().back().position.x, 1e9f);

  tail->Pop(100);
  EXPECT_TRUE(tail->GetPoints().empty());
  tail->Push(Vector2(std::numeric_limits<float>::quiet_NaN(), 0));
  tail->Push(Vector2(0, std::numeric_limits<float>::infinity()));
  EXPECT_TRUE(tail->GetPoints().empty());
}

TEST_F(Trail, PointsAgeOutAndTheUpdatesStopWithThem) {
  for (int i = 0; i < 5; ++i) tail->Push(Vector2(10.0f * i, 0));
  for (int i = 0; i < 3; ++i) Frame(0.125f);
  EXPECT_EQ(tail->GetPoints().size(), 5u);
  EXPECT_TRUE(tail->HasFlag(Glimmet::Visual::FLAG_NEEDS_UPDATE));
  Frame(0.125f);  // 0.5 s: every life is spent
  EXPECT_TRUE(tail->GetPoints().empty());
  EXPECT_FALSE(tail->HasFlag(Glimmet::Visual::FLAG_NEEDS_UPDATE));
}

TEST_F(Trail, TheRibbonHasTwoEndsAndAQuadPerInnerGap) {
  tail->SetImageObject("trail.png");
  EXPECT_EQ(tail->GetArea(), Corvane::Rect(0, 0, 64, 32));  // the whole (fake) texture
  struct Case {
    int points;
    int triangles, quads;
  } const cases[] = {{2, 0, 0}, {3, 2, 0}, {4, 2, 1}, {10, 2, 7}};
  for (const Case& c : cases) {
    tail->Reset();
    for (int i = 0; i < c.points; ++i) tail->Push(Vector2(100.0f + 20.0f * i, 150.0f));
    const Pieces pieces = Frame(0.0f);
    EXPECT_EQ(pieces.triangles, c.triangles) << c.points;
    EXPECT_EQ(pieces.quads, c.quads) << c.points;
  }
  // Along a line to the right the ribbon is 2 x MaxWidth across at a point
  // of full life, half that at half life, and shows the area's middle half
  // between the inner points.
  tail->Reset();
  tail->Push(Vector2(100, 150));
  tail->Push(Vector2(120, 150));
  tail->Push(Vector2(140, 150));
  Frame(0.25f);
  tail->Push(Vector2(160, 150));
  tail->Push(Vector2(180, 150));
  const Pieces pieces = Frame(0.0f);
  ASSERT_EQ(pieces.quads, 2);
  const RenderItem& older = pieces.items[1];  // from half-life 120 to half-life 140
  const RenderItem& newer = pieces.items[2];  // from half-life 140 to full-life 160
  EXPECT_FLOAT_EQ(older.Quad.Corners[0].y, 145.0f);
  EXPECT_FLOAT_EQ(older.Quad.Corners[1].y, 155.0f);
  EXPECT_FLOAT_EQ(newer.Quad.Corners[2].y, 140.0f);
  EXPECT_FLOAT_EQ(newer.Quad.Corners[3].y, 160.0f);
  EXPECT_FLOAT_EQ(newer.TexCoords[0].x, 16.0f);
  EXPECT_FLOAT_EQ(newer.TexCoords[3].x, 48.0f);

  // No life to divide by: no width, and nothing that is no number.
  tail->SetMaxLife(0.0f);
  EXPECT_FLOAT_EQ(tail->HalfWidth(0.0f), 0.0f);
  tail->SetMaxLife(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(tail->GetMaxLife(), 0.0f);
  tail->Push(Vector2(200, 150));
  for (const RenderItem& item : Frame(0.0f).items)
    for (const Corvane::Vector3& corner : item.Quad.Corners)
      EXPECT_TRUE(std::isfinite(corner.x) && std::isfinite(corner.y));
}

TEST_F(Trail, TheSameImageAndAreaChangeNothing) {
  tail->SetImage("trail.png", Corvane::Rect(0, 0, 32, 32));
  Frame(0.0f);
  tail->SetImage("trail.png", Corvane::Rect(0, 0, 32, 32));
  EXPECT_FALSE(tail->HasFlag(Glimmet::UIControl::FLAG_BACKGROUND_DIRTY));
  tail->SetImage("trail.png", Corvane::Rect(8, 0, 32, 32));
  EXPECT_TRUE(tail->HasFlag(Glimmet::UIControl::FLAG_BACKGROUND_DIRTY));
  EXPECT_EQ(tail->GetArea(), Corvane::Rect(8, 0, 32, 32));
  tail->SetImageObject("");
  EXPECT_EQ(tail->GetImage(), "");
}

}  // namespace
