// Brushes and the element lists they fill: the geometry, texture coordinates
// and colours of every kind, hit positions, image use counts and lifetimes,
// and the nine-grid cache. Images are made in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "GlimmetBrush.h"
#include "GlimmetCenterStretchBrush.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetNineGridTextureBrush.h"
#include "GlimmetRenderElement.h"

namespace {

using namespace Glimmet;
using Corvane::Color;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

// The packed value keeps alpha in the top byte and red in the lowest, so 0xFF0000FF is opaque red,
// the same colour as Color(255, 0, 0, 255).
const Color kRed(0xFF0000FFu), kGreen(0xFF00FF00u), kBlue(0xFFFF0000u), kWhite(0xFFFFFFFFu);
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// An image of a given size that counts its loads and records where it was
// asked for alpha.
class TestImage : public Image {
 public:
  // Paired with the destructor, so ms_Live is the number of test images still alive at any moment.
  TestImage(const std::string& name, float width, float height) : Image(name), m_Width(width), m_Height(height) {
    ++ms_Live;
  }
  ~TestImage() override { --ms_Live; }
  // Counts each call and not just the first, so a brush that loads its image twice shows up as
  // loads == 2.
  bool Load() override {
    ++loads;
    SetLoaded(true);
    return true;
  }
  // The count goes up on each call, but the loaded flag falls only once the use count is below 1.
  // An image that another user still needs therefore stays loaded.
  void UnLoad() override {
    ++unloads;
    if (GetRefCount() < 1) SetLoaded(false);
  }
  Corvane::Size GetSize() const override { return Corvane::Size(m_Width, m_Height); }
  // With a zero offset the texture coordinates in the elements stay plain image pixels, which lets
  // the tests compare them with the image size directly.
  void GetTexture(ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadToMemory(PixelFormat, void*, unsigned, unsigned) override {}
  // Answers true whatever the point, so a miss reported by a brush must have been decided before
  // the image was asked.
  bool AlphaHit(const Vector2& point) override {
    asked.push_back(point);
    return true;
  }

  int loads = 0, unloads = 0;
  std::vector<Vector2> asked;
  // Shared by the whole test program, not reset between tests. An image leaked by one test would
  // also fail the check after each later one.
  static inline int ms_Live = 0;

 private:
  float m_Width, m_Height;
};

// A brush of the given kind over a fresh image of the given size; both are
// held by the test.
template <typename B, typename... A>
RefPointer<B> Over(const RefPointer<TestImage>& image, A... args) {
  // The extra arguments follow the two strings of the constructor, so each brush kind can take its
  // own margins, lengths or orientation. The brush comes back with its image set but not loaded.
  RefPointer<B> brush(new B("brush", "", args...));
  brush->SetImage(image.Get());
  return brush;
}

// The returned pointer is the first holder of the new image. Images made here share one name, so
// the tests tell them apart by address.
RefPointer<TestImage> MakeImage(float width, float height) { return new TestImage("image", width, height); }

// The element's rectangle from its corners (left-top and right-bottom).
Rect PositionRect(const RenderElement& e) {
  // Slots run left-top, left-bottom, right-top, right-bottom, so 0 and 3 span the rectangle.
  // QuadColor takes its four colours in the same order.
  return Rect(e.Positions[0].x, e.Positions[0].y, e.Positions[3].x, e.Positions[3].y);
}
Rect TexelRect(const RenderElement& e) {
  return Rect(e.TexCoords[0].x, e.TexCoords[0].y, e.TexCoords[3].x, e.TexCoords[3].y);
}
// A quad's four corners must agree with its two extreme ones.
void ExpectAxisAligned(const RenderElement& e) {
  // Slot 1 must share its x with slot 0 and its y with slot 3, and slot 2 the other way round.
  // PositionRect and TexelRect read slots 0 and 3 alone, so a wrong middle slot would pass
  // unnoticed without this check.
  EXPECT_EQ(e.Positions[1], Vector2(e.Positions[0].x, e.Positions[3].y));
  EXPECT_EQ(e.Positions[2], Vector2(e.Positions[3].x, e.Positions[0].y));
  EXPECT_EQ(e.TexCoords[1], Vector2(e.TexCoords[0].x, e.TexCoords[3].y));
  EXPECT_EQ(e.TexCoords[2], Vector2(e.TexCoords[3].x, e.TexCoords[0].y));
}

std::string Describe(const Rect& r) {
  return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + ")";
}

class BrushTest : public testing::Test {
 protected:
  // Runs after the locals of the test body are gone. An image still alive here means that a brush,
  // list or group kept a hold it should have dropped.
  void TearDown() override { EXPECT_EQ(TestImage::ms_Live, 0); }
};

TEST_F(BrushTest, TypeRecordsFormTheBrushChain) {
  struct Case {
    const Corvane::ResourceType* type;
    const char* name;
    const char* parent;
  } cases[] = {
      {Brush::GetStaticType(), "Brush", "IResource"},
      {SolidColorBrush::GetStaticType(), "SolidColorBrush", "Brush"},
      {TextureBrush::GetStaticType(), "TextureBrush", "Brush"},
      {ClipTextureBrush::GetStaticType(), "ClipTextureBrush", "TextureBrush"},
      {CenterStretchBrush::GetStaticType(), "CenterStretchBrush", "TextureBrush"},
      {NineGridTextureBrush::GetStaticType(), "NineGridTextureBrush", "TextureBrush"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.type->GetTypeName(), c.name);
    // Stops the test before the next line reads through a null parent.
    ASSERT_NE(c.type->GetParent(), nullptr) << c.name;
    EXPECT_STREQ(c.type->GetParent()->GetTypeName(), c.parent);
  }
  RefPointer<TestImage> image = MakeImage(4, 4);
  // The kind check climbs from the object's own type through its parents, so a grid is a texture
  // brush and a brush, but not the clip brush beside it in the tree.
  RefPointer<NineGridTextureBrush> grid = Over<NineGridTextureBrush>(image, Rect(), Rect());
  EXPECT_TRUE(grid->IsKindOf(TextureBrush::GetStaticType()));
  EXPECT_TRUE(grid->IsKindOf(Brush::GetStaticType()));
  EXPECT_FALSE(grid->IsKindOf(ClipTextureBrush::GetStaticType()));
  EXPECT_FALSE(image->IsKindOf(Brush::GetStaticType()));
}

TEST_F(BrushTest, SolidBrushesDrawTheirOwnColoursTintedByTheVertexColours) {
  SolidColorBrush brush("solid", QuadColor(kRed, kGreen, kBlue, kWhite));
  RenderElementList list;
  // The default QuadColor leaves the colours unchanged when used as a tint, so what comes out is
  // the brush's own four colours.
  brush.Draw(Rect(1, 2, 3, 4), QuadColor(), list);
  brush.Draw(Rect(5, 5, 5, 5), QuadColor(), list);  // an empty one still draws
  ASSERT_EQ(list.size(), 2u);
  const RenderElement& e = list[0];
  EXPECT_EQ(e.Kind, RenderElement::ColorQuad);
  EXPECT_EQ(e.Colors, QuadColor(kRed, kGreen, kBlue, kWhite));
  // Each channel scaled by the vertex colour's, corner by corner, rounded.
  list.clear();
  const Color half(128, 128, 128, 128), redTint(255, 0, 0, 255);
  // Traced corner by corner: red times half gives 255 * 128 / 255 = 128 in red and alpha; green
  // times the red tint leaves only alpha; blue times white stays blue; white takes over its tint,
  // including an alpha of 0.
  brush.Draw(Rect(1, 2, 3, 4), QuadColor(half, redTint, kWhite, Color(255, 255, 0, 0)), list);
  EXPECT_EQ(list[0].Colors, QuadColor(Color(128, 0, 0, 128), Color(0, 0, 0, 255), kBlue, Color(255, 255, 0, 0)));
  list.clear();
  brush.Draw(Rect(1, 2, 3, 4), QuadColor(kBlue), list);
  EXPECT_EQ(PositionRect(e), Rect(1, 2, 3, 4));
  ExpectAxisAligned(e);
  EXPECT_EQ(e.Image, nullptr);
  EXPECT_FALSE(e.IsText);
  // A solid brush has no image to look up, so it reports a hit even for an empty rectangle and a
  // NaN coordinate.
  EXPECT_TRUE(brush.AlphaHitTest(Rect(0, 0, 0, 0), Vector2(kNaN, 5)));

  // Clipped: the brush's gradient at each vertex, one channel per byte,
  // truncated; vertices in slots 0, 3 and 1, slot 2 zero and white.
  SolidColorBrush corner("corner", QuadColor(kRed, kBlue, kBlue, kBlue));
  list.clear();
  // The rectangle is split along the diagonal from left-top to right-bottom. (50, 50) lies halfway
  // along it, between red and blue: 255 * 0.5 = 127.5, cut to 127 in both channels. The third
  // vertex sits on the left-bottom corner and takes its blue unchanged.
  corner.DrawClipped(Rect(0, 0, 100, 100), QuadColor(), Vector2(0, 0), Vector2(50, 50), Vector2(0, 100), list);
  ASSERT_EQ(list.size(), 1u);
  const RenderElement& t = list[0];
  EXPECT_EQ(t.Kind, RenderElement::ColorTriangle);
  EXPECT_EQ(t.Positions[0], Vector2(0, 0));
  EXPECT_EQ(t.Positions[3], Vector2(50, 50));
  EXPECT_EQ(t.Positions[1], Vector2(0, 100));
  EXPECT_EQ(t.Colors.LeftTop, kRed);
  EXPECT_EQ(t.Colors.RightBottom, Color(127, 0, 127, 255));
  EXPECT_EQ(t.Colors.LeftBottom, kBlue);
  EXPECT_EQ(t.Positions[2], Vector2(0, 0));
  EXPECT_EQ(t.Colors.RightTop, kWhite);

  // A zero-area rectangle gives the third corner's colour, not a division.
  const QuadColor four(kRed, kGreen, kBlue, kWhite);
  // The flag picks the half of the rectangle: true is the one that holds the right-top corner,
  // false the one with the left-bottom. Their third corners are right-bottom, white here, and
  // left-bottom, green.
  EXPECT_EQ(Brush::CornerColorIn(true, Rect(0, 0, 0, 0), four, Vector2(0, 0)), kWhite);
  EXPECT_EQ(Brush::CornerColorIn(false, Rect(0, 0, 0, 0), four, Vector2(0, 0)), kGreen);
  // C++ leaves the conversion of NaN to an integer undefined, so the function has to settle the
  // case itself. The alpha byte pins the result at 0.
  EXPECT_EQ(Brush::CornerColor(Rect(0, 0, 10, 10), QuadColor(kRed, kGreen, kBlue, kWhite), Vector2(kNaN, 1)).value
                >> 24,
            0u);

  SolidColorBrush uniform("uniform", QuadColor(kGreen));
  list.clear();
  uniform.DrawClipped(Rect(0, 0, 10, 10), QuadColor(), Vector2(1, 1), Vector2(9, 9), Vector2(1, 9), list);
  // The colours use the same slots as the positions, so the white of the unused slot 2 appears as
  // the third colour, RightTop.
  EXPECT_EQ(list[0].Colors, QuadColor(kGreen, kGreen, kWhite, kGreen));
  // Clipped and tinted: the tinted corners' gradient at each vertex.
  list.clear();
  SolidColorBrush white("white", QuadColor(kWhite));
  // The vertices are the left-top, right-bottom and left-bottom corners themselves, so the
  // expected colours are the tint's corner values with no blending between them.
  white.DrawClipped(Rect(0, 0, 100, 100), QuadColor(kRed, kBlue, kRed, kBlue), Vector2(0, 0), Vector2(100, 100),
                    Vector2(0, 100), list);
  EXPECT_EQ(list[0].Colors.LeftTop, kRed);
  EXPECT_EQ(list[0].Colors.RightBottom, kBlue);
  EXPECT_EQ(list[0].Colors.LeftBottom, kBlue);
}

TEST_F(BrushTest, TextureBrushesStretchTheWholeImage) {
  RefPointer<TestImage> image = MakeImage(64, 32);
  RefPointer<TextureBrush> brush = Over<TextureBrush>(image);
  RenderElementList list;
  const QuadColor tint(kRed, kGreen, kBlue, kWhite);
  // Both sides are zero, so nothing is added. This differs from the solid brush, which still
  // appends an element for an empty rectangle.
  brush->Draw(Rect(10, 20, 10, 20), tint, list);
  EXPECT_TRUE(list.empty());
  brush->Draw(Rect(10, 20, 10, 50), tint, list);  // zero width alone still draws
  brush->Draw(Rect(0, 0, 200, 100), tint, list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(PositionRect(list[0]), Rect(10, 20, 10, 50));
  const RenderElement& e = list[1];
  EXPECT_EQ(e.Kind, RenderElement::TexturedQuad);
  EXPECT_EQ(e.Image, image.Get());
  EXPECT_EQ(e.Colors, tint);
  // Given in image pixels and in slot order, so a 64 x 32 image ends at (64, 32) and not at (1,
  // 1). The hit test uses fractions from 0 to 1 instead.
  const Vector2 texels[4] = {{0, 0}, {0, 32}, {64, 0}, {64, 32}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(e.TexCoords[i], texels[i]) << i;

  list.clear();
  // The second vertex is at half the width and half the height, so its texel is (64 / 2, 32 / 2) =
  // (32, 16), stored in slot 3. The third is on the left-bottom corner and gets (0, 32).
  brush->DrawClipped(Rect(0, 0, 200, 100), QuadColor(kRed, kBlue, kBlue, kBlue), Vector2(0, 0), Vector2(100, 50),
                     Vector2(0, 100), list);
  ASSERT_EQ(list.size(), 1u);
  const RenderElement& t = list[0];
  EXPECT_EQ(t.Kind, RenderElement::TexturedTriangle);
  EXPECT_EQ(t.TexCoords[3], Vector2(32, 16));
  EXPECT_EQ(t.TexCoords[1], Vector2(0, 32));
  EXPECT_EQ(t.Colors.LeftTop, kRed);
  EXPECT_EQ(t.Colors.RightBottom, Color(127, 0, 127, 255));
  EXPECT_EQ(t.Colors.RightTop, kWhite);
  // An empty rectangle adds no triangle either, so the count stays at 1.
  brush->DrawClipped(Rect(3, 3, 3, 3), tint, Vector2(), Vector2(), Vector2(), list);
  EXPECT_EQ(list.size(), 1u);
  // A rectangle of zero width keeps the triangle at the image's edge.
  brush->DrawClipped(Rect(0, 0, 0, 10), tint, Vector2(0, 0), Vector2(0, 5), Vector2(0, 10), list);
  ASSERT_EQ(list.size(), 2u);
  // The second vertex is 5 down a height of 10, so its row is 32 * 0.5 = 16. Across the zero width
  // the answer is 0, where a plain division would give 0 / 0.
  EXPECT_EQ(list[1].TexCoords[3], Vector2(0, 16));
}

TEST_F(BrushTest, ClipBrushesCutTheImageByOrientation) {
  RefPointer<TestImage> image = MakeImage(100, 20);
  struct Case {
    // Kept as an int so the table can also list 7 and -1, which name no orientation.
    int orientation;
    Rect target;
    // Right2Left hides the share left / right of the image: 70 / 100 of 100 pixels, so the visible
    // part begins at 70. Bottom2Top does the same with top / bottom: 15 / 20 of 20 pixels gives
    // 15. Left2Right with a 30 wide target shows pixels 0 to 30.
    Rect texels;
  } cases[] = {
      {StepOrientation::Left2Right, Rect(0, 0, 30, 20), Rect(0, 0, 30, 20)},
      {StepOrientation::Right2Left, Rect(70, 0, 100, 20), Rect(70, 0, 100, 20)},
      {StepOrientation::Top2Bottom, Rect(0, 0, 100, 5), Rect(0, 0, 100, 5)},
      {StepOrientation::Bottom2Top, Rect(0, 15, 100, 20), Rect(0, 15, 100, 20)},
      // The sweeps and unknown values show the whole image.
      {StepOrientation::Clockwise, Rect(0, 0, 30, 20), Rect(0, 0, 100, 20)},
      {StepOrientation::CounterClockwise, Rect(0, 0, 30, 20), Rect(0, 0, 100, 20)},
      {7, Rect(0, 0, 30, 20), Rect(0, 0, 100, 20)},
      {-1, Rect(0, 0, 30, 20), Rect(0, 0, 100, 20)},
      // A rectangle ending at 0 hides nothing rather than dividing by it.
      {StepOrientation::Right2Left, Rect(-30, 0, 0, 20), Rect(0, 0, 100, 20)},
      {StepOrientation::Bottom2Top, Rect(0, -5, 100, 0), Rect(0, 0, 100, 20)},
  };
  for (const Case& c : cases) {
    RefPointer<ClipTextureBrush> brush =
        Over<ClipTextureBrush>(image, static_cast<StepOrientation::TYPE>(c.orientation));
    RenderElementList list;
    brush->Draw(c.target, QuadColor(), list);
    ASSERT_EQ(list.size(), 1u) << c.orientation;
    EXPECT_EQ(PositionRect(list[0]), c.target) << c.orientation;
    EXPECT_EQ(TexelRect(list[0]), c.texels) << c.orientation << " " << Describe(TexelRect(list[0]));
    ExpectAxisAligned(list[0]);
    // Clip brushes add nothing for a clipped triangle, whatever the orientation, so the list keeps
    // just the quad from Draw.
    brush->DrawClipped(c.target, QuadColor(), Vector2(), Vector2(1, 1), Vector2(0, 1), list);
    EXPECT_EQ(list.size(), 1u);
  }
}

TEST_F(BrushTest, HitPositionsMapIntoTheImageAndOddOnesAreNoHit) {
  RefPointer<TestImage> image = MakeImage(100, 20);
  RefPointer<TextureBrush> texture = Over<TextureBrush>(image);
  // Right2Left divides by the rectangle's right edge and not by its width: for 50 to 100 the point
  // 25 gives 25 / 100 = 0.25. With the right edge at 0 there is nothing to divide by, and the
  // answer is no hit.
  RefPointer<ClipTextureBrush> right = Over<ClipTextureBrush>(image, StepOrientation::Right2Left);
  RefPointer<ClipTextureBrush> sweep = Over<ClipTextureBrush>(image, StepOrientation::Clockwise);
  // The margin is 10, 5, 20, 5 and the border 3 on each side. The middle maps by share: x = 95 is
  // (95 - 10) / 170 = 0.5 of the way, so 10 + 0.5 * 70 = 45 of 100 pixels, or 0.45. The border is
  // drawn but not hit, as the point at x = -2 shows.
  RefPointer<NineGridTextureBrush> grid = Over<NineGridTextureBrush>(image, Rect(10, 5, 20, 5), Rect(3, 3, 3, 3));
  // Header 10 and tailer 20. At width 25 the middle is gone and the tailer is squeezed into 10 to
  // 25, so 17.5 is halfway through it: 80 + 0.5 * 20 = 90 pixels, or 0.9.
  RefPointer<CenterStretchBrush> bar = Over<CenterStretchBrush>(image, 10.0f, 20.0f, Orientation::Horizontal, false);
  RefPointer<CenterStretchBrush> flipped =
      Over<CenterStretchBrush>(image, 10.0f, 20.0f, Orientation::Horizontal, true);
  RefPointer<CenterStretchBrush> column = Over<CenterStretchBrush>(image, 5.0f, 5.0f, Orientation::Vertical, false);
  struct Case {
    const char* what;
    Brush* brush;
    Rect rect;
    Vector2 point;
    bool hit;
    // The point the image should be asked about, as a fraction of its size. Rows without a hit
    // leave it at the default, as it is not read for them.
    Vector2 asked;
  } cases[] = {
      {"texture", texture.Get(), Rect(0, 0, 200, 40), Vector2(100, 10), true, Vector2(0.5f, 0.25f)},
      {"texture outside", texture.Get(), Rect(0, 0, 200, 40), Vector2(201, 10), false, Vector2()},
      {"texture negative", texture.Get(), Rect(0, 0, 200, 40), Vector2(-1, 10), false, Vector2()},
      {"texture no width", texture.Get(), Rect(0, 0, 0, 40), Vector2(0, 10), false, Vector2()},
      {"texture NaN", texture.Get(), Rect(0, 0, 200, 40), Vector2(kNaN, 10), false, Vector2()},
      {"right to left", right.Get(), Rect(50, 0, 100, 20), Vector2(25, 10), true, Vector2(0.25f, 0.5f)},
      {"right to left at 0", right.Get(), Rect(-50, 0, 0, 20), Vector2(25, 10), false, Vector2()},
      {"sweep", sweep.Get(), Rect(0, 0, 50, 40), Vector2(25, 10), true, Vector2(0.5f, 0.25f)},
      {"grid left band", grid.Get(), Rect(0, 0, 200, 40), Vector2(5, 2), true, Vector2(0.05f, 0.1f)},
      {"grid middle", grid.Get(), Rect(0, 0, 200, 40), Vector2(95, 20), true, Vector2(0.45f, 0.5f)},
      {"grid right band", grid.Get(), Rect(0, 0, 200, 40), Vector2(190, 38), true, Vector2(0.9f, 0.9f)},
      {"grid border", grid.Get(), Rect(0, 0, 200, 40), Vector2(-2, 20), false, Vector2()},
      {"bar header", bar.Get(), Rect(0, 0, 200, 40), Vector2(5, 10), true, Vector2(0.05f, 0.25f)},
      {"bar middle", bar.Get(), Rect(0, 0, 200, 40), Vector2(95, 10), true, Vector2(0.45f, 0.25f)},
      {"bar tailer", bar.Get(), Rect(0, 0, 200, 40), Vector2(190, 10), true, Vector2(0.9f, 0.25f)},
      {"bar short", bar.Get(), Rect(0, 0, 25, 40), Vector2(17.5f, 10), true, Vector2(0.9f, 0.25f)},
      {"bar shorter than header", bar.Get(), Rect(0, 0, 5, 40), Vector2(2.5f, 10), true, Vector2(0.05f, 0.25f)},
      {"bar empty", bar.Get(), Rect(0, 0, 0, 40), Vector2(0, 10), false, Vector2()},
      {"flipped middle", flipped.Get(), Rect(0, 0, 130, 40), Vector2(65, 10), true, Vector2(0.45f, 0.25f)},
      {"flipped end", flipped.Get(), Rect(0, 0, 130, 40), Vector2(115, 10), true, Vector2(0.9f, 0.25f)},
      {"flipped window", flipped.Get(), Rect(0, 0, 50, 40), Vector2(25, 10), true, Vector2(0.45f, 0.25f)},
      {"column", column.Get(), Rect(0, 0, 50, 20), Vector2(25, 10), true, Vector2(0.5f, 0.5f)},
  };
  for (const Case& c : cases) {
    // The brushes in the table share one image, so the points left by the row before must go
    // first.
    image->asked.clear();
    EXPECT_EQ(c.brush->AlphaHitTest(c.rect, c.point), c.hit) << c.what;
    // The image would have answered true, so an empty list proves that the brush turned the point
    // down by itself.
    if (!c.hit) {
      EXPECT_TRUE(image->asked.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(image->asked.size(), 1u) << c.what;
    EXPECT_NEAR(image->asked[0].x, c.asked.x, 1e-5) << c.what;
    EXPECT_NEAR(image->asked[0].y, c.asked.y, 1e-5) << c.what;
  }
}

TEST_F(BrushTest, CentreStretchCutsHeaderMiddleAndTailer) {
  // The same cuts along x with a 100 x 20 image and along y with a
  // 20 x 100 one; orientations other than 1 cut along y.
  RefPointer<TestImage> wide = MakeImage(100, 20), tall = MakeImage(20, 100);
  // One expected element along the cutting axis: from and to in the target, imageFrom and imageTo
  // in image pixels.
  struct Piece {
    float from, to, imageFrom, imageTo;
  };
  struct Case {
    // Without flip the ends keep their size and the middle stretches: 200 - 10 - 20 = 170. With
    // flip the middle keeps its 70 pixels and the ends share the rest: (130 - 70) / 2 = 30 each. A
    // flipped target shorter than the middle shows a centred window of it: 10 + (70 - 50) / 2 =
    // 20, so 20 to 70.
    bool flip;
    float start, length;
    std::vector<Piece> pieces;
  } cases[] = {
      {false, 0, 200, {{0, 10, 0, 10}, {10, 180, 10, 80}, {180, 200, 80, 100}}},
      {false, 5, 200, {{5, 15, 0, 10}, {15, 185, 10, 80}, {185, 205, 80, 100}}},
      {false, 0, 25, {{0, 10, 0, 10}, {10, 25, 80, 100}}},
      {false, 0, 8, {{0, 8, 0, 10}}},
      {true, 0, 130, {{0, 30, 0, 10}, {30, 100, 10, 80}, {100, 130, 80, 100}}},
      {true, 5, 130, {{5, 35, 0, 10}, {35, 105, 10, 80}, {105, 135, 80, 100}}},
      {true, 0, 50, {{0, 50, 20, 70}}},
  };
  const QuadColor tint(kRed, kGreen, kBlue, kWhite);
  for (const Case& c : cases) {
    for (int orientation : {int(Orientation::Horizontal), int(Orientation::Vertical), 7}) {
      const bool horizontal = orientation == Orientation::Horizontal;
      const std::string what =
          std::to_string(c.length) + (c.flip ? " flipped, orientation " : ", orientation ") + std::to_string(orientation);
      // The tall image swaps the two sides, so header 10, tailer 20 and middle 70 hold along y as
      // well and one table serves both axes.
      RefPointer<CenterStretchBrush> brush = Over<CenterStretchBrush>(
          horizontal ? wide : tall, 10.0f, 20.0f, static_cast<Orientation::TYPE>(orientation), c.flip);
      // Builds a rectangle from a range on the cutting axis and an extent across it: 40 for the
      // target, 20 for the texels.
      const auto span = [horizontal](float from, float to, float across) {
        return horizontal ? Rect(from, 0, to, across) : Rect(0, from, across, to);
      };
      RenderElementList list;
      brush->Draw(span(c.start, c.start + c.length, 40), tint, list);
      // Pieces left without room are not emitted, so the count matters as much as the positions.
      // Stopping on a mismatch also keeps the loop below inside the table.
      ASSERT_EQ(list.size(), c.pieces.size()) << what;
      for (size_t i = 0; i < list.size(); ++i) {
        const Piece& p = c.pieces[i];
        EXPECT_EQ(PositionRect(list[i]), span(p.from, p.to, 40)) << what << ", piece " << i;
        EXPECT_EQ(TexelRect(list[i]), span(p.imageFrom, p.imageTo, 20)) << what << ", piece " << i;
        ExpectAxisAligned(list[i]);
        // Each piece carries the four tint colours unchanged, so the gradient starts afresh in
        // each one. The nine-grid instead spreads it over the outer rectangle.
        EXPECT_EQ(list[i].Colors, tint);
      }
    }
  }
}

TEST_F(BrushTest, NineGridBuildsItsGridFromMarginBorderAndImage) {
  RefPointer<TestImage> image = MakeImage(64, 64);
  struct Case {
    Rect border;
    // Four grid lines bound three cells per axis. The border moves the outer lines outwards, from
    // 0 to -4 and from 200 to 204, and widens the image bands to margin plus border: 8 + 4 = 12,
    // and 64 - 12 = 52. The image is square, so one set of texels serves both axes.
    float columns[4], rows[4], texels[4];
  } cases[] = {
      {Rect(0, 0, 0, 0), {0, 8, 192, 200}, {0, 8, 92, 100}, {0, 8, 56, 64}},
      {Rect(4, 4, 4, 4), {-4, 8, 192, 204}, {-4, 8, 92, 104}, {0, 12, 52, 64}},
  };
  for (const Case& c : cases) {
    RefPointer<NineGridTextureBrush> brush = Over<NineGridTextureBrush>(image, Rect(8, 8, 8, 8), c.border);
    RenderElementList list;
    brush->Draw(Rect(0, 0, 200, 100), QuadColor(kRed, kGreen, kBlue, kWhite), list);
    ASSERT_EQ(list.size(), 9u);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Cells are appended row by row from the top, so index 4 is the middle and 0, 2, 6 and 8
        // are the corners.
        const RenderElement& e = list[size_t(row * 3 + column)];
        EXPECT_EQ(e.Kind, RenderElement::TexturedQuad);
        EXPECT_EQ(e.Image, image.Get());
        EXPECT_EQ(PositionRect(e), Rect(c.columns[column], c.rows[row], c.columns[column + 1], c.rows[row + 1]))
            << row << "," << column;
        EXPECT_EQ(TexelRect(e), Rect(c.texels[column], c.texels[row], c.texels[column + 1], c.texels[row + 1]))
            << row << "," << column;
        ExpectAxisAligned(e);
      }
    }
    // The outer corners take the four colours; the grid points between
    // take the gradient over the outer rectangle.
    EXPECT_EQ(list[0].Colors.LeftTop, kRed);
    EXPECT_EQ(list[2].Colors.RightTop, kBlue);
    EXPECT_EQ(list[6].Colors.LeftBottom, kGreen);
    EXPECT_EQ(list[8].Colors.RightBottom, kWhite);
    // Includes the border, so with a border of 4 the gradient runs from -4 to 204 and not from 0
    // to 200.
    const Rect outer(c.columns[0], c.rows[0], c.columns[3], c.rows[3]);
    const QuadColor colors(kRed, kGreen, kBlue, kWhite);
    // Points on the top edge are coloured from the right-top half of the split rectangle and
    // points on the left edge from the left-bottom half. Inner points go through CornerColor,
    // which takes no such flag.
    EXPECT_EQ(list[0].Colors.RightTop, Brush::CornerColorIn(true, outer, colors, Vector2(c.columns[1], c.rows[0])));
    EXPECT_EQ(list[0].Colors.LeftBottom,
              Brush::CornerColorIn(false, outer, colors, Vector2(c.columns[0], c.rows[1])));
    EXPECT_EQ(list[4].Colors.LeftTop, Brush::CornerColor(outer, colors, Vector2(c.columns[1], c.rows[1])));
  }

  // Insets wider than the target overlap, as the formulas say.
  RefPointer<NineGridTextureBrush> wide = Over<NineGridTextureBrush>(image, Rect(30, 30, 30, 30), Rect());
  RenderElementList list;
  wide->Draw(Rect(0, 0, 40, 40), QuadColor(), list);
  ASSERT_EQ(list.size(), 9u);
  // The left line is at 30 and the right one at 40 - 30 = 10, so the middle cell comes out
  // reversed. The insets are not clamped, and the nine elements are still emitted.
  EXPECT_EQ(PositionRect(list[4]), Rect(30, 30, 10, 10));
}

TEST_F(BrushTest, NineGridCacheFollowsRectangleColoursMarginAndImage) {
  RefPointer<TestImage> image = MakeImage(64, 64);
  RefPointer<NineGridTextureBrush> brush = Over<NineGridTextureBrush>(image, Rect(8, 8, 8, 8), Rect());
  RenderElementList list;
  brush->Draw(Rect(0, 0, 0, 0), QuadColor(kRed, kGreen, kBlue, kWhite), list);
  EXPECT_TRUE(list.empty());
  EXPECT_FALSE(brush->HasGrid());  // an empty target allocates nothing

  const QuadColor unequal(kRed, kGreen, kBlue, kWhite), other(kBlue, kGreen, kRed, kWhite);
  const Rect rect(0, 0, 200, 100);
  // Unequal colours build once; equal ones on every draw.
  brush->Draw(rect, unequal, list);
  EXPECT_TRUE(brush->HasGrid());
  EXPECT_FALSE(brush->IsCacheDirty());
  brush->Draw(rect, unequal, list);
  EXPECT_FALSE(brush->IsCacheDirty());
  // Equal colours leave the cache marked dirty after the draw. That is why the blue draw below
  // shows its own colour and not the green kept from this one.
  brush->Draw(rect, QuadColor(kGreen), list);
  EXPECT_TRUE(brush->IsCacheDirty());
  EXPECT_EQ(list.back().Colors, QuadColor(kGreen));
  brush->Draw(rect, QuadColor(kBlue), list);
  EXPECT_EQ(list.back().Colors, QuadColor(kBlue));
  EXPECT_TRUE(brush->IsCacheDirty());

  // Each of these shows at the next draw.
  brush->Draw(rect, unequal, list);
  brush->Draw(rect, other, list);
  EXPECT_EQ(list.back().Colors.RightBottom, kWhite);
  // Draws append without clearing, so size() - 9 is the first cell of the latest draw and back()
  // its last. Both colour sets end in white at the right-bottom, so it is this left-top corner
  // that tells them apart.
  EXPECT_EQ(list[list.size() - 9].Colors.LeftTop, kBlue);
  brush->SetMargin(Rect(16, 16, 16, 16));
  EXPECT_TRUE(brush->IsCacheDirty());
  brush->Draw(rect, other, list);
  EXPECT_EQ(PositionRect(list[list.size() - 9]), Rect(0, 0, 16, 16));
  brush->SetBorder(Rect(2, 2, 2, 2));
  brush->Draw(rect, other, list);
  // The border moves the outer edge to -2 while the inner line stays at the margin of 16.
  EXPECT_EQ(PositionRect(list[list.size() - 9]), Rect(-2, -2, 16, 16));
  brush->Draw(Rect(0, 0, 100, 100), other, list);
  // The new rectangle alone forces a rebuild. Its last cell starts at 100 - 16 = 84 and ends at
  // 100 + 2 = 102.
  EXPECT_EQ(PositionRect(list.back()), Rect(84, 84, 102, 102));
  RefPointer<TestImage> larger = MakeImage(128, 64);
  brush->SetImage(larger.Get());
  EXPECT_TRUE(brush->IsCacheDirty());
  brush->Draw(Rect(0, 0, 100, 100), other, list);
  // The image band is margin plus border, 16 + 2 = 18, so the last cell starts at 128 - 18 = 110
  // and 64 - 18 = 46. Texels kept from the 64 wide image would start at 46 in x too.
  EXPECT_EQ(TexelRect(list.back()), Rect(110, 46, 128, 64));
  EXPECT_EQ(list.back().Image, larger.Get());
}

TEST_F(BrushTest, OddLengthsMarginsAndBordersNeverFail) {
  RefPointer<TestImage> image = MakeImage(64, 64);
  RefPointer<TestImage> empty = MakeImage(0, 0);
  // Zero, negative, huge, NaN and infinite values serve as lengths, margins, borders, rectangle
  // edges and points alike.
  const float odd[] = {0.0f, -5.0f, 1e30f, -1e30f, kNaN, std::numeric_limits<float>::infinity()};
  std::vector<RefPointer<Brush>> brushes;
  for (const RefPointer<TestImage>& picture : {image, empty}) {
    for (float v : odd) {
      // The temporary pointer lives until the end of the statement, so the brush is still held
      // when the vector takes its own hold.
      brushes.push_back(Over<NineGridTextureBrush>(picture, Rect(v, 8, v, 8), Rect(v, v, 0, v)).Get());
      brushes.push_back(Over<CenterStretchBrush>(picture, v, 10.0f, Orientation::Horizontal, true).Get());
      brushes.push_back(Over<CenterStretchBrush>(picture, 10.0f, v, Orientation::Vertical, false).Get());
      brushes.push_back(Over<ClipTextureBrush>(picture, StepOrientation::Bottom2Top).Get());
      brushes.push_back(Over<TextureBrush>(picture).Get());
    }
  }
  RenderElementList list;
  for (const RefPointer<Brush>& brush : brushes) {
    for (float v : odd) {
      for (const Rect& rect : {Rect(0, 0, v, 10), Rect(v, v, v, v), Rect(0, v, 10, 0), Rect(0, 0, 100, 50)}) {
        brush->Draw(rect, QuadColor(kRed, kGreen, kBlue, kWhite), list);
        brush->DrawClipped(rect, QuadColor(kRed), Vector2(v, 0), Vector2(1, v), Vector2(0, 1), list);
        // The answer is not checked: for such input it is enough that the call returns.
        brush->AlphaHitTest(rect, Vector2(v, 1));
        brush->AlphaHitTest(rect, Vector2(1, 1));
      }
    }
  }
  EXPECT_GT(list.size(), 0u);
  // Even with odd numbers the kind must stay one of the two textured ones, because a renderer
  // picks its path from it.
  for (const RenderElement& e : list) EXPECT_TRUE(e.Kind == RenderElement::TexturedQuad || e.Kind == RenderElement::TexturedTriangle);
}

TEST_F(BrushTest, LoadAndSetImageKeepUseCountsBalanced) {
  // The brush falls back to this manager's "Empty" image, so the manager must exist before a brush
  // is given null. As the first local it is also destroyed last.
  ImageManager images;
  RefPointer<TestImage> first = MakeImage(8, 8), second = MakeImage(8, 8);
  RefPointer<TextureBrush> brush = Over<TextureBrush>(first);

  // Unloaded: the image changes hands without loading anything.
  brush->SetImage(second.Get());
  brush->SetImage(first.Get());
  EXPECT_EQ(first->loads + second->loads, 0);
  // Loading twice takes a single use: the count and the image's own load counter both stay at 1.
  EXPECT_TRUE(brush->Load());
  EXPECT_TRUE(brush->Load());
  EXPECT_EQ(first->GetRefCount(), 1);
  EXPECT_EQ(first->loads, 1);
  brush->SetImage(first.Get());  // the same image touches nothing
  EXPECT_EQ(first->GetRefCount(), 1);
  // On a loaded brush the use moves with the image: the old one is given back and unloads, the new
  // one is taken and loads.
  brush->SetImage(second.Get());
  EXPECT_EQ(first->GetRefCount(), 0);
  EXPECT_EQ(first->unloads, 1);
  EXPECT_EQ(second->GetRefCount(), 1);
  EXPECT_EQ(second->loads, 1);

  // No image stands for the "Empty" one, never for null.
  brush->SetImage(nullptr);
  EXPECT_EQ(brush->GetImage(), images.GetEmptyImage());
  EXPECT_EQ(second->GetRefCount(), 0);
  brush->SetImage(second.Get());
  brush->SetImageByName("no such image");
  EXPECT_EQ(brush->GetImage(), images.GetEmptyImage());
  brush->SetImage(second.Get());

  // A flag set by a script does not unbalance the count.
  brush->SetLoaded(false);
  // The brush already has its use of the image although its flag says otherwise. Taking a second
  // one here would leave the count at 1 after the unload.
  brush->Load();
  EXPECT_EQ(second->GetRefCount(), 1);
  brush->UnLoad();
  brush->UnLoad();
  EXPECT_EQ(second->GetRefCount(), 0);
  brush->SetLoaded(true);
  // The reverse case: the flag says loaded but no use is held, so unloading must not push the
  // count below 0.
  brush->UnLoad();
  EXPECT_EQ(second->GetRefCount(), 0);

  // A loaded brush destroyed gives its use back.
  brush->Load();
  EXPECT_EQ(second->GetRefCount(), 1);
  brush.Reset();
  EXPECT_EQ(second->GetRefCount(), 0);
  // The test still holds the image, so it can be asked after the brush has gone. It is alive but
  // no longer loaded.
  EXPECT_FALSE(second->IsLoaded());
}

TEST_F(BrushTest, GroupsDestroyOnlyWhatNobodyHolds) {
  // Declared outside the block so that it outlives both groups.
  RefPointer<TextureBrush> held;
  {
    Corvane::ResourceGroup images("images"), brushes("brushes");
    auto* image = new TestImage("picture", 16, 16);
    images.AddResource(image);
    auto* brush = new TextureBrush("brush", "");
    brush->SetImage(image);
    brush->Load();
    brushes.AddResource(brush);
    held = brush;
    // The group lets go of the image, but the brush still holds it, so one image stays alive.
    images.DestroyResource("picture");
    EXPECT_EQ(TestImage::ms_Live, 1);
    // The groups go; the held brush and its image stay usable.
  }
  RenderElementList list;
  held->Draw(Rect(0, 0, 10, 10), QuadColor(), list);
  ASSERT_EQ(list.size(), 1u);
  // The brush kept its use as well as its hold, so the image is not just alive but still loaded.
  EXPECT_TRUE(list[0].Image->IsLoaded());
  held.Reset();
  EXPECT_EQ(TestImage::ms_Live, 1);  // the list holds what it draws
  list.clear();
  list.clear();  // the fill after the first clear did not draw it again
  EXPECT_EQ(TestImage::ms_Live, 0);

  // A brush in static storage is never deleted by its group.
  static SolidColorBrush permanent("permanent", QuadColor(kRed), Brush::StaticLifetime());
  {
    Corvane::ResourceGroup system("system");
    system.AddResource(&permanent);
    RefPointer<Brush> holder(&permanent);
  }
  // The group and the pointer have both let go, and the count left over belongs to the brush
  // itself. At zero it would be deleted, although it never came from new. The group pointer must
  // be cleared too, or it would point at a destroyed group.
  EXPECT_EQ(permanent.GetRefCount(), 1);
  EXPECT_EQ(permanent.GetGroup(), nullptr);
}

TEST_F(BrushTest, ElementListsHoldTheirImagesAndTakeTheirOwnElements) {
  RefPointer<TestImage> a = MakeImage(4, 4), b = MakeImage(4, 4);
  RenderElementList list;
  RenderElement element;
  // The element's pointer takes no hold of its own. Just the list does, which is why the life
  // count below is 2: the test's pointer and the list.
  element.Image = a.Get();
  list.push_back(element);
  list.push_back(element);
  element.Image = b.Get();
  list.push_back(element);
  element.IsText = true;  // glyph images belong to their font
  element.Image = a.Get();
  list.push_back(element);
  // The second element with image a adds no further hold, so three textured elements with two
  // images give 2.
  EXPECT_EQ(list.GetHoldCount(), 2u);
  // The hold is the image's life, not its use.
  EXPECT_EQ(static_cast<Corvane::RefObject*>(a.Get())->GetRefCount(), 2);
  // Called on the image itself, GetRefCount is the use count. The life count is reached through
  // the cast to RefObject.
  EXPECT_EQ(a->GetRefCount(), 0);

  // Appending an element of the list itself survives the list's growth.
  while (list.size() < 200) list.push_back(list[list.size() / 2]);
  // Element 199 was copied from index 199 / 2 = 99. The argument is a reference into the list's
  // own storage, so it must be read before growth moves that storage.
  EXPECT_EQ(list[199].Image, list[99].Image);
  const auto life = [](const RefPointer<TestImage>& image) {
    return static_cast<Corvane::RefObject*>(image.Get())->GetRefCount();
  };

  // A refill takes back the holds of the fill before without a count; what
  // it does not draw again goes at the clear after it.
  list.clear();
  EXPECT_EQ(list.GetHoldCount(), 0u);
  // Clearing does not release the two holds at once but sets them aside for the next fill.
  EXPECT_EQ(list.GetSpareHoldCount(), 2u);
  element.IsText = false;
  list.push_back(element);
  EXPECT_EQ(life(a), 2);
  // The new element took a's hold back from the spares, so b's is the one left. The next clear
  // releases b, while a becomes a spare and keeps its count.
  EXPECT_EQ(list.GetSpareHoldCount(), 1u);
  list.clear();
  EXPECT_EQ(life(b), 1);
  EXPECT_EQ(life(a), 2);

  // The source has no elements at this point, just a spare hold on a. The copy needs a hold of its
  // own, because clearing the source next drops that spare.
  RenderElementList copy = list;
  copy.push_back(element);
  list.clear();
  a.Reset();
  b.Reset();
  EXPECT_EQ(TestImage::ms_Live, 1);  // the copy holds a
  RenderElementList moved = std::move(copy);
  // The move hands over the holds and must leave none behind, or the image would be released
  // twice.
  EXPECT_EQ(copy.GetHoldCount() + copy.GetSpareHoldCount(), 0u);
  EXPECT_EQ(moved.GetHoldCount(), 1u);
  // Assigning over the list drops its last hold, and with it the last image.
  moved = RenderElementList();
  EXPECT_EQ(TestImage::ms_Live, 0);
}

}  // namespace
