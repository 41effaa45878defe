// The two mini-maps on images of known size (no pixels needed): the fit of
// the full-screen and 1:1 modes, where the hero's icon goes and when it
// hides, the radar's centre, fan and icon, what each change rebuilds, and
// the images' uses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetMapControl.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::MapControl;
using Glimmet::RadarMapControl;
using Glimmet::RenderCache;
using Glimmet::RenderElement;
using Glimmet::UIControl;

constexpr float kPi = 3.14159265f;

// Builds one layer afresh as drawing would and returns its elements.
std::vector<RenderElement> Layer(UIControl& control, int layer) {
  RenderCache& cache = *control.GetRenderCache();
  // Without the clear, elements of an earlier build would stay in the list and the size checks
  // would count them too.
  cache.ClearLayer(layer);
  if (layer == RenderCache::Background) control.BuildBackgroundLayer();
  else if (layer == RenderCache::Content) control.BuildContentLayer();
  else control.BuildOverlayLayer();
  const auto& list = cache.GetElementList(layer);
  // A copy, so that the result stays valid when a later call clears and refills the same layer.
  return std::vector<RenderElement>(list.begin(), list.end());
}

// The icon's corners (left-top, left-bottom, right-bottom, right-top) from
// its two triangles, whose points sit in slots 0, 1 and 3.
std::vector<Vector2> IconCorners(const std::vector<RenderElement>& icon) {
  // A hidden icon leaves its layer empty, and the empty result here lets callers tell that from a
  // drawn one.
  if (icon.size() != 2) return {};
  return {icon[0].Positions[0], icon[0].Positions[1], icon[0].Positions[3], icon[1].Positions[3]};
}

// The middle of the left-top to right-bottom diagonal, which stays the centre when the icon is
// turned. Without an icon it gives (-1, -1), which matches none of the places the tests expect.
Vector2 IconCentre(const std::vector<RenderElement>& icon) {
  const std::vector<Vector2> c = IconCorners(icon);
  return c.empty() ? Vector2(-1, -1) : (c[0] + c[2]) * 0.5f;
}

// The tolerance of 1e-3 absorbs the rounding of scaled and rotated floats; `what` names the
// failing case in a loop.
void ExpectNear(const Vector2& got, const Vector2& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
}

class Maps : public testing::Test {
 protected:
  void SetUp() override {
    m_UI.CreateFileImage("wide", "wide.png", Rect(0, 0, 400, 200));
    m_UI.CreateFileImage("tall", "tall.png", Rect(0, 0, 200, 400));
    m_UI.CreateFileImage("small", "small.png", Rect(0, 0, 100, 50));
    m_UI.CreateFileImage("big", "big.png", Rect(0, 0, 1024, 1024));
    m_UI.CreateFileImage("huge", "huge.png", Rect(0, 0, 1000, 500));
    m_UI.CreateFileImage("arrow", "arrow.png", Rect(0, 0, 16, 8));
    m_UI.CreateFileImage("none", "none.png", Rect(0, 0, 0, 0));
  }
  // The cast is unchecked, so `type` must name the very class given as Control. The update at the
  // end applies the size before a test sets any image, and the returned RefPointer keeps the
  // control alive for the test.
  template <class Control>
  RefPointer<Control> Make(const char* type, float width, float height) {
    RefPointer<Control> control(static_cast<Control*>(m_UI.CreateControl(type)));
    control->SetSize(width, height);
    control->Update(0.0f);
    return control;
  }

  // Declared before m_UI, so it is constructed first and destroyed after it.
  Glimmet::ImageManager m_Images;
  Glimmet::UISystem m_UI;
};

// The fit takes the smaller of the two axis ratios and centres what is left over. For "wide",
// min(300/400, 300/200) = 0.75 gives 300 x 150 with (300 - 150) / 2 = 75 above it, and the hero at
// (200, 100) lands on (200 * 0.75, 100 * 0.75 + 75) = (150, 150). "small" shows that the fit also
// enlarges: its scale is 3, so (50, 0) goes to (150, 75).
TEST_F(Maps, FullScreenFitsAndCentresTheMap) {
  struct Case {
    const char* map;
    Rect destination;
    Vector2 hero, heroAt;
  } const cases[] = {
      {"wide", Rect(0, 75, 300, 225), Vector2(200, 100), Vector2(150, 150)},
      {"tall", Rect(75, 0, 225, 300), Vector2(0, 400), Vector2(75, 300)},
      {"small", Rect(0, 75, 300, 225), Vector2(50, 0), Vector2(150, 75)},
  };
  for (const Case& c : cases) {
    RefPointer<MapControl> map = Make<MapControl>("MapControl", 300, 300);
    map->SetPropertyValue("BackgroundImage", c.map);
    map->SetPropertyValue("HeroImage", "arrow");
    map->SetHeroPosition(c.hero);
    map->Update(0.0f);
    EXPECT_EQ(map->GetDestination(), c.destination) << c.map;
    EXPECT_EQ(map->GetMapOffset(), Vector2(c.destination.left, c.destination.top)) << c.map;
    const std::vector<RenderElement> background = Layer(*map, RenderCache::Background);
    ASSERT_EQ(background.size(), 1u) << c.map;
    EXPECT_EQ(background[0].Positions[0], Vector2(c.destination.left, c.destination.top)) << c.map;
    EXPECT_EQ(background[0].Positions[3], Vector2(c.destination.right, c.destination.bottom)) << c.map;
    // Texture coordinates are compared in pixels of the source rectangle, not as fractions from 0
    // to 1.
    EXPECT_EQ(background[0].TexCoords[3], Vector2(map->GetSource().right, map->GetSource().bottom)) << c.map;
    // The icon at its own size, whatever the scale.
    const std::vector<RenderElement> icon = Layer(*map, RenderCache::Content);
    ExpectNear(IconCentre(icon), c.heroAt, c.map);
    ExpectNear(IconCorners(icon)[2] - IconCorners(icon)[0], Vector2(16, 8), c.map);
  }
  RefPointer<MapControl> map = Make<MapControl>("MapControl", 300, 300);
  map->SetPropertyValue("BackgroundImage", "wide");
  map->Update(0.0f);
  EXPECT_FLOAT_EQ(map->GetMapScale(), 0.75f);
  // A new size is fitted at the next update.
  map->SetSize(600, 600);
  // The scale becomes min(600/400, 600/200) = 1.5, so the map is 600 x 300 with 150 free above and
  // below.
  map->Update(0.0f);
  EXPECT_EQ(map->GetDestination(), Rect(0, 150, 600, 450));
}

TEST_F(Maps, OneToOneShowsPixelsOfTheMapOnlyAndHidesAnIconThatLeavesThem) {
  struct Case {
    const char* map;
    Rect source, destination;
  } const cases[] = {
      // The offset the fit left, (0, 75), would run the source past the
      // 200 rows: it is held inside, and a map smaller than the control is
      // not stretched.
      {"wide", Rect(0, 0, 300, 200), Rect(0, 0, 300, 200)},
      {"small", Rect(0, 0, 100, 50), Rect(0, 0, 100, 50)},
      {"tall", Rect(0, 0, 200, 300), Rect(0, 0, 200, 300)},
      {"big", Rect(0, 0, 300, 300), Rect(0, 0, 300, 300)},
      {"huge", Rect(0, 75, 300, 375), Rect(0, 0, 300, 300)},
  };
  for (const Case& c : cases) {
    RefPointer<MapControl> map = Make<MapControl>("MapControl", 300, 300);
    map->SetPropertyValue("BackgroundImage", c.map);
    // This update, still in full-screen mode, is what leaves the offset that the 1:1 mode then
    // starts from; switching before it would test a different start. For "huge" the fit is 0.3, so
    // 300 x 150 at (0, 75), and the 1:1 source begins at row 75 because 75 + 300 still lies within
    // its 500 rows. For "tall" the offset (75, 0) is pulled back to 0, as its whole width of 200
    // is shown.
    map->Update(0.0f);
    map->SetPropertyValue("FullScreen", "false");
    map->Update(0.0f);
    EXPECT_EQ(map->GetSource(), c.source) << c.map;
    EXPECT_EQ(map->GetDestination(), c.destination) << c.map;
    EXPECT_EQ(map->GetMapScale(), 1.0f) << c.map;
  }
  // The huge map, 1:1, the source from (0, 75): the 16 x 8 icon shows one
  // pixel per unit, and disappears with one corner out.
  RefPointer<MapControl> map = Make<MapControl>("MapControl", 300, 300);
  map->SetPropertyValue("BackgroundImage", "huge");
  map->SetPropertyValue("HeroImage", "arrow");
  map->Update(0.0f);
  map->SetFullScreen(false);
  map->Update(0.0f);
  // The place in the control is the hero's position less (0, 75), and the icon reaches 8 to either
  // side and 4 up and down. The left and top edges count as inside, the right and bottom ones as
  // outside: at x = 291 the right side is at 299 and shows, at 292 it is at 300 and hides; at y =
  // 79 the top is at 0 and shows, at 78 it is at -1 and hides.
  struct Hero {
    Vector2 at;
    bool shown;
    Vector2 centre;
  } const heroes[] = {
      {{100, 200}, true, {100, 125}}, {{291, 104}, true, {291, 29}}, {{292, 104}, false, {}},
      {{100, 78}, false, {}},         {{100, 79}, true, {100, 4}},   {{8, 370}, true, {8, 295}},
      {{8, 371}, false, {}},          {{7, 200}, false, {}},
  };
  for (const Hero& hero : heroes) {
    // No update follows: the icon's place is worked out when the content layer is built.
    map->SetHeroPosition(hero.at);
    const std::vector<RenderElement> icon = Layer(*map, RenderCache::Content);
    EXPECT_EQ(icon.size(), hero.shown ? 2u : 0u) << hero.at.x << "," << hero.at.y;
    if (hero.shown) ExpectNear(IconCentre(icon), hero.centre, "1:1 icon");
  }
}

TEST_F(Maps, TheIconTurnsClockwiseAndNeedsBothImages) {
  RefPointer<MapControl> map = Make<MapControl>("MapControl", 300, 300);
  map->SetPropertyValue("HeroImage", "arrow");
  map->SetHeroPosition(Vector2(200, 100));
  map->Update(0.0f);
  EXPECT_TRUE(Layer(*map, RenderCache::Content).empty()) << "no map";
  map->SetPropertyValue("BackgroundImage", "none");  // no size: no map either
  // An image of size 0 x 0 must end in an empty destination and no elements, although a fit would
  // have to divide by its size.
  map->Update(0.0f);
  EXPECT_EQ(map->GetDestination(), Rect(0, 0, 0, 0));
  EXPECT_TRUE(Layer(*map, RenderCache::Background).empty());
  EXPECT_TRUE(Layer(*map, RenderCache::Content).empty());
  map->SetPropertyValue("BackgroundImage", "wide");
  // The text reads back rounded to two decimals, but the angle drawn keeps its precision: with
  // 1.57 the corners below would be off by about 0.006, more than ExpectNear allows.
  map->SetPropertyValue("HeroDirection", "1.5707963");
  EXPECT_EQ(map->GetPropertyValue("HeroDirection"), "1.57");
  map->Update(0.0f);
  // A quarter turn clockwise: the left-top corner goes to the right-top.
  const std::vector<Vector2> corners = IconCorners(Layer(*map, RenderCache::Content));
  ASSERT_EQ(corners.size(), 4u);
  // The centre is (150, 150) and the unturned corner lies at (-8, -4) from it. With y pointing
  // down, a clockwise quarter turn takes (x, y) to (-y, x), here (4, -8), hence (154, 142).
  ExpectNear(corners[0], Vector2(154, 142), "left-top");
  ExpectNear(corners[2], Vector2(146, 158), "right-bottom");
  map->SetHeroImage(nullptr);
  EXPECT_TRUE(Layer(*map, RenderCache::Content).empty());
}

// The centre is the hero's position clamped to the map, and the icon shows how far the hero is
// from that centre. With radius 100 and zoom 1, 100 map pixels span the control's half size of 64:
// the hero at (-50, 300) has its centre at (0, 300) and its icon at 64 - 50 * 0.64 = 32. At (1100,
// 1060) the distance (76, 36) gives (64 + 48.64, 64 + 23.04).
TEST_F(Maps, TheRadarCentresOnTheHeroClampedIntoTheMap) {
  RefPointer<RadarMapControl> radar = Make<RadarMapControl>("RadarMapControl", 128, 128);
  EXPECT_EQ(radar->GetPropertyValue("Zoom"), "1.00");
  EXPECT_EQ(radar->GetPropertyValue("Radius"), "0.00");
  radar->SetPropertyValue("BackgroundImage", "big");
  radar->SetPropertyValue("HeroImage", "arrow");
  radar->SetPropertyValue("HeroPosition", "X:500 Y:300");
  EXPECT_TRUE(Layer(*radar, RenderCache::Content).empty()) << "Radius 0 shows no icon";
  radar->SetRadius(100);
  struct Case {
    Vector2 hero, centre;
    bool shown;
    Vector2 icon;
  } const cases[] = {
      {{500, 300}, {500, 300}, true, {64, 64}},
      {{-50, 300}, {0, 300}, true, {32, 64}},
      {{1100, 1060}, {1024, 1024}, true, {112.64f, 87.04f}},
      {{-100, 300}, {0, 300}, false, {}},  // |d| = rz: outside
  };
  for (const Case& c : cases) {
    radar->SetHeroPosition(c.hero);
    EXPECT_EQ(radar->GetRadarCenter(), c.centre) << c.hero.x;
    const std::vector<RenderElement> icon = Layer(*radar, RenderCache::Content);
    EXPECT_EQ(icon.size(), c.shown ? 2u : 0u) << c.hero.x;
    if (c.shown) ExpectNear(IconCentre(icon), c.icon, "radar icon");
  }
  // Without a map the centre stays where it was.
  radar->SetBackgroundImage(nullptr);
  // The centre expected next is the one the last case above left, so that case has to stay last.
  radar->SetHeroPosition(Vector2(700, 700));
  EXPECT_EQ(radar->GetRadarCenter(), Vector2(0, 300));
}

// The 32 triangles are four quarters of eight slices, each pi / 16 wide, with one slice of every
// quarter in turn. Triangle 5, for example, is in quarter 1 and its second slice, from 101.25 to
// 112.5 degrees.
TEST_F(Maps, TheRadarFanInterleavesItsQuartersAndFollowsTheEllipse) {
  RefPointer<RadarMapControl> radar = Make<RadarMapControl>("RadarMapControl", 128, 64);
  EXPECT_TRUE(Layer(*radar, RenderCache::Background).empty());
  radar->SetPropertyValue("BackgroundImage", "big");
  radar->SetHeroPosition(Vector2(500, 300));
  radar->SetRadius(50);
  radar->SetZoom(2);
  const std::vector<RenderElement> fan = Layer(*radar, RenderCache::Background);
  ASSERT_EQ(fan.size(), 32u);
  const float step = kPi / 16;
  for (size_t k = 0; k < fan.size(); ++k) {
    const RenderElement& t = fan[k];
    const int quarter = int(k % 4), i = int(k / 4) + 1;
    const float to = quarter * kPi / 2 + i * step, from = to - step;
    const std::string what = "triangle " + std::to_string(k);
    ExpectNear(t.Positions[0], Vector2(64, 32), what);
    // Slot 1 holds the slice's later angle and slot 3 the earlier one. The sine is subtracted
    // because y grows downwards, and the half sizes 64 and 32 make the outline an ellipse.
    ExpectNear(t.Positions[1], Vector2(64 + 64 * std::cos(to), 32 - 32 * std::sin(to)), what);
    ExpectNear(t.Positions[3], Vector2(64 + 64 * std::cos(from), 32 - 32 * std::sin(from)), what);
    ExpectNear(t.TexCoords[0], Vector2(500, 300), what);
    // On the map the outline is a circle of radius times zoom, 50 * 2 = 100 pixels, so a larger
    // zoom takes in more of the map.
    ExpectNear(t.TexCoords[1], Vector2(500 + 100 * std::cos(to), 300 - 100 * std::sin(to)), what);
  }
}

TEST_F(Maps, EachRadarChangeRebuildsWhatItMoves) {
  RefPointer<RadarMapControl> radar = Make<RadarMapControl>("RadarMapControl", 128, 128);
  radar->SetPropertyValue("BackgroundImage", "big");
  radar->SetPropertyValue("HeroImage", "arrow");
  radar->SetRadius(100);
  // The flags have to be read before the draw, which clears them; that way a step sees only what
  // its own change marked.
  auto dirty = [&] {
    const uint64_t flags = radar->GetClassFlags() & UIControl::FLAG_LAYERS_DIRTY;
    radar->Draw(1.0f, nullptr);  // builds and clears
    return flags;
  };
  // Throws away the marks left by the set-up above.
  dirty();
  struct Step {
    const char* row;
    const char* value;
    uint64_t dirty;
  } const steps[] = {
      {"HeroPosition", "X:500 Y:300", UIControl::FLAG_LAYERS_DIRTY},   // inside: the radar re-centres
      {"HeroPosition", "X:-10 Y:300", UIControl::FLAG_LAYERS_DIRTY},   // onto the edge
      {"HeroPosition", "X:-30 Y:300", UIControl::FLAG_CONTENT_DIRTY},  // further out: the icon only
      {"HeroDirection", "1.00", UIControl::FLAG_CONTENT_DIRTY},
      {"HeroDirection", "1.00", 0},
      {"Zoom", "2", UIControl::FLAG_LAYERS_DIRTY},
      {"WayPointImage", "arrow", UIControl::FLAG_OVERLAY_DIRTY},
  };
  // The steps build on one another: -30 marks the icon alone because -10 had already put the
  // centre on the edge, and the second "1.00" marks nothing because the value is the same.
  for (const Step& step : steps) {
    radar->SetPropertyValue(step.row, step.value);
    EXPECT_EQ(dirty(), step.dirty) << step.row << " " << step.value;
  }
  // The way point image marks the overlay for rebuilding, yet the layer has no elements once
  // built.
  EXPECT_TRUE(Layer(*radar, RenderCache::Overlay).empty());
}

TEST_F(Maps, BothMapsGiveTheirImagesUsesBackWhenTheyGo) {
  Glimmet::Image* big = m_UI.FindImage("big");
  Glimmet::Image* arrow = m_UI.FindImage("arrow");
  for (const char* type : {"MapControl", "RadarMapControl"}) {
    RefPointer<UIControl> map(m_UI.CreateControl(type));
    for (const char* row : {"BackgroundImage", "HeroImage", "WayPointImage"})
      map->SetPropertyValue(row, std::string(row) == "BackgroundImage" ? "big" : "arrow");
    // The plain pointers held by the test are not counted. The arrow has two uses, as hero and as
    // way point.
    EXPECT_EQ(big->GetRefCount(), 1) << type;
    EXPECT_EQ(arrow->GetRefCount(), 2) << type;
    EXPECT_EQ(map->GetPropertyValue("WayPointImage"), "arrow") << type;
    // An unknown name does not keep the old image: the property falls back to the empty image and
    // the arrow loses one use.
    map->SetPropertyValue("HeroImage", "no such image");
    EXPECT_EQ(map->GetPropertyValue("HeroImage"), m_Images.GetEmptyImage()->GetName()) << type;
    EXPECT_EQ(arrow->GetRefCount(), 1) << type;
    // Drops the last reference, and with the control its remaining uses go. The counts must be
    // back at 0 for the second type to start from the same state.
    map.Reset();
    EXPECT_EQ(big->GetRefCount(), 0) << type;
    EXPECT_EQ(arrow->GetRefCount(), 0) << type;
  }
}

}  // namespace
