// The game widgets through the real renderer: an item cell's cool-down
// cover uncovering a green icon clockwise, a map's hero arrow turned a
// quarter clockwise, a radar showing the disc of a red and blue map around
// the hero (its edge where the hero's distance to it puts it), and the
// ability chart's triangle shading from a white hub to black tips.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "DesktopPixels.h"
#include "GlimmetCapabilityTable.h"
#include "GlimmetImage.h"
#include "GlimmetItemCell.h"
#include "GlimmetMapControl.h"
#include "PngFiles.h"
#include "TestSupport.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;
using Corvane::Vector2;

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};
constexpr Pixel kWhitePixel = {255, 255, 255};

constexpr uint32_t kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class GameWidgetPixels : public DesktopPixels {
 protected:
  // An opaque PNG of `width` x `height` whose pixel (x, y) is rgb(x, y)
  // (0xRRGGBB), as an image of its own.
  RefPointer<Glimmet::FileImage> Picture(const std::string& name, uint32_t width, uint32_t height,
                                         const std::function<uint32_t(uint32_t, uint32_t)>& rgb) {
    std::vector<uint8_t> rows;
    rows.reserve(size_t(height) * (1 + 4 * width));
    for (uint32_t y = 0; y < height; ++y) {
      rows.push_back(0);
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t c = rgb(x, y);
        rows.insert(rows.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255});
      }
    }
    const std::vector<uint8_t> png = EngineTest::MakePNG(width, height, 8, 6, rows);
    m_WorkDir.Write(name + ".png", std::string(png.begin(), png.end()));
    return RefPointer<Glimmet::FileImage>(new Glimmet::FileImage(Corvane::Rect::ZERO, name, m_WorkDir.File(name + ".png")));
  }
  RefPointer<Glimmet::FileImage> Solid(const std::string& name, uint32_t rgb) {
    return Picture(name, 8, 8, [rgb](uint32_t, uint32_t) { return rgb; });
  }
  void Run(float seconds) {
    for (float t = 0.0f; t < seconds; t += 0.5f) m_DesktopControl->Update(0.5f);
    m_DesktopControl->Update(0.0f);
    Frame();
  }
};

TEST_F(GameWidgetPixels, TheCoolDownUncoversTheIconClockwiseFromTwelve) {
  auto* cell = Add<Glimmet::ItemCell>("ItemCell", 100, 100, 64, 64);
  const RefPointer<Glimmet::FileImage> icon = Solid("potion", kLime);
  cell->SetImageObject(icon.Get());
  cell->SetPropertyValue("CoolingBrush", "GlimmetSystem.Red");
  cell->SetCoolingTime(4.0f);
  cell->StartCooling();
  // The quarters' middles: top-left, top-right, bottom-right, bottom-left.
  const int quarters[4][2] = {{116, 116}, {148, 116}, {148, 148}, {116, 148}};
  struct Step {
    float seconds;  // since the last step
    bool green[4];
  } const steps[] = {
      {0.0f, {false, false, false, false}},
      {1.0f, {false, true, false, false}},
      {1.0f, {false, true, true, false}},
      {2.0f, {true, true, true, true}},
  };
  float at = 0.0f;
  for (const Step& step : steps) {
    Run(step.seconds);
    at += step.seconds;
    for (int q = 0; q < 4; ++q)
      EXPECT_TRUE(PixelNear(ReadPixel(quarters[q][0], quarters[q][1]), step.green[q] ? kLimePixel : kRedPixel))
          << "quarter " << q << " at " << at << " s";
  }
  EXPECT_FALSE(cell->IsinCooling());
  // The cover ends at the cell's edges.
  cell->StartCooling();
  Run(0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(101, 101), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(98, 101), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(165, 162), kClear));
}

TEST_F(GameWidgetPixels, TheHeroArrowTurnsClockwise) {
  auto* map = Add<Glimmet::MapControl>("MapControl", 20, 20, 300, 300);
  // A 40 x 20 white map fitted to 300 wide: 7.5 units a pixel, rows 75 to
  // 225; an arrow 16 x 8, red tail, blue head pointing right.
  const RefPointer<Glimmet::FileImage> white = Picture("plain", 40, 20, [](uint32_t, uint32_t) { return kWhite; });
  const RefPointer<Glimmet::FileImage> arrow =
      Picture("arrow", 16, 8, [](uint32_t x, uint32_t) { return x < 8 ? kRed : kBlue; });
  map->SetBackgroundImage(white.Get());
  map->SetHeroImage(arrow.Get());
  map->SetHeroPosition(Vector2(20, 10));  // the control's centre, (170, 170)
  Run(0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(175, 170), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(164, 170), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(170, 176), kWhitePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(170, 92), kClear));  // above the fitted map
  EXPECT_TRUE(PixelNear(ReadPixel(170, 97), kWhitePixel));
  map->SetPropertyValue("HeroDirection", "1.5707963");
  Run(0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(170, 175), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(170, 164), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(176, 170), kWhitePixel));
}

TEST_F(GameWidgetPixels, TheRadarShowsTheDiscAroundTheHero) {
  auto* radar = Add<Glimmet::RadarMapControl>("RadarMapControl", 400, 20, 128, 128);
  const RefPointer<Glimmet::FileImage> map =
      Picture("halves", 1024, 1024, [](uint32_t x, uint32_t) { return x < 512 ? kRed : kBlue; });
  radar->SetBackgroundImage(map.Get());
  radar->SetRadius(100);
  radar->SetHeroPosition(Vector2(500, 300));
  Run(0.0f);
  // The map's edge 12 pixels right of the hero lies at 64 + 12 x 64 / 100.
  const int row = 20 + 64;
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 70, row), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 73, row), kBluePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 2, row), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 125, row), kBluePixel));
  for (const auto& corner : {std::pair<int, int>{401, 21}, {526, 21}, {401, 146}, {526, 146}})
    EXPECT_TRUE(PixelNear(ReadPixel(corner.first, corner.second), kClear)) << corner.first << "," << corner.second;
  // Twice the zoom: 64 + 12 x 64 / 200 = 67.84.
  radar->SetZoom(2);
  Run(0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 66, row), kRedPixel));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 69, row), kBluePixel));
  // A hero left of the map: the radar stays on its edge, the icon moves to
  // (32, 64).
  radar->SetZoom(1);
  const RefPointer<Glimmet::FileImage> icon = Solid("hero", kLime);
  radar->SetHeroImage(icon.Get());
  radar->SetHeroPosition(Vector2(-50, 300));
  Run(0.0f);
  EXPECT_EQ(radar->GetRadarCenter(), Vector2(0, 300));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 32, row), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(400 + 64, row), kRedPixel));
}

TEST_F(GameWidgetPixels, TheChartShadesFromAWhiteHubToBlackTips) {
  auto* chart = Add<Glimmet::CapabilityTable>("CapabilityTable", 600, 300, 200, 200);
  Run(0.0f);
  const Pixel hub = ReadPixel(700, 399);
  EXPECT_GT(hub.r, 230);
  EXPECT_GT(hub.g, 230);
  EXPECT_GT(hub.b, 230);
  const Pixel tip = ReadPixel(700, 305);
  EXPECT_LT(tip.r, 30);
  EXPECT_LT(tip.b, 30);
  // Inside near the tips' edge, outside beyond the tips.
  EXPECT_LT(ReadPixel(700, 447).g, 40);
  EXPECT_TRUE(PixelNear(ReadPixel(700, 453), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(700, 296), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(640, 320), kClear));
  EXPECT_LT(ReadPixel(782, 446).g, 40);
  EXPECT_TRUE(PixelNear(ReadPixel(792, 449), kClear));
  // Four colours for three lengths: nothing.
  chart->SetColorList("0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff");
  Run(0.0f);
  EXPECT_TRUE(PixelNear(ReadPixel(700, 399), kClear));
}

}  // namespace
}  // namespace GlimmetTest
