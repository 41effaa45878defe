// The marquee, the reel and the touch trail drawn through the real renderer:
// a marquee half past its left edge shows its colour only inside its own
// rectangle, a reel at rest shows the chosen item centred, and a trail along
// a line covers the line and nothing MaxWidth + 2 pixels beside it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "DesktopPixels.h"
#include "GLFixture.h"
#include "GlimmetDesktop.h"
#include "GlimmetHScrollText.h"
#include "GlimmetImage.h"
#include "GlimmetScrollLottery.h"
#include "GlimmetTouchTail.h"
#include "GlimmetUISystem.h"
#include "PngFiles.h"
#include "TestSupport.h"

namespace GlimmetTest {
namespace {

using Corvane::RefPointer;

constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kWhitePixel = {255, 255, 255};

// A PNG of opaque vertical bands (0xRRGGBB each, left first), each
// `bandWidth` wide and `height` high, in `dir`.
void WriteBandsPng(const EngineTest::TempDir& dir, const std::string& path, const std::vector<uint32_t>& bands,
                   uint32_t bandWidth, uint32_t height) {
  std::vector<uint8_t> rows;
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(0);
    for (uint32_t rgb : bands) {
      for (uint32_t x = 0; x < bandWidth; ++x) {
        rows.push_back(uint8_t(rgb >> 16));
        rows.push_back(uint8_t(rgb >> 8));
        rows.push_back(uint8_t(rgb));
        rows.push_back(255);
      }
    }
  }
  const std::vector<uint8_t> png = EngineTest::MakePNG(uint32_t(bands.size()) * bandWidth, height, 8, 6, rows);
  dir.Write(path, std::string(png.begin(), png.end()));
}

// A square PNG of one opaque colour.
void WriteSolidPng(const EngineTest::TempDir& dir, const std::string& path, uint32_t rgb, uint32_t side = 8) {
  WriteBandsPng(dir, path, {rgb}, side, side);
}

bool IsRed(const Pixel& p) { return p.r > 150 && p.g < 80 && p.b < 80; }

class AnimatedPixels : public DesktopPixels {};

TEST_F(AnimatedPixels, AMarqueeHalfPastItsLeftEdgeIsRedOnlyInsideItself) {
  auto* marquee = Add<Glimmet::HScrollText>("HScrollText", 100, 100, 200, 40);
  marquee->SetTextColor(Corvane::QuadColor(Corvane::Color(0xFF0000FFu)));
  marquee->SetText("MMMMMMMMMMMMMMMMMMMM");
  const float width = marquee->GetLineLayout().m_Width;
  ASSERT_GT(width, 100.0f);
  // At 25 s the text is half past the left edge.
  marquee->SetScrolledSpeed((200.0f + width / 2) / 25.0f);
  for (int i = 0; i < 50; ++i) m_DesktopControl->Update(0.5f);
  ASSERT_NEAR(marquee->GetScrolledPos(), 200.0f + width / 2, 0.01f);
  Frame();
  int inside = 0;
  for (int y = 90; y < 150; ++y)
    for (int x = 0; x < 320; ++x) {
      if (!IsRed(ReadPixel(x, y))) continue;
      const bool within = x >= 100 && x < 300 && y >= 100 && y < 140;
      EXPECT_TRUE(within) << x << "," << y;
      if (!within) return;
      ++inside;
    }
  EXPECT_GT(inside, 50);
}

TEST_F(AnimatedPixels, AReelAtRestShowsTheChosenItemCentred) {
  WriteSolidPng(m_WorkDir, "red.png", 0xFF0000);
  WriteSolidPng(m_WorkDir, "lime.png", 0x00FF00);
  WriteSolidPng(m_WorkDir, "blue.png", 0x0000FF);
  auto* reel = Add<Glimmet::ScrollLottery>("ScrollLottery", 300, 100, 60, 40);
  reel->SetItemSize(Corvane::Size(40, 30));
  for (const char* name : {"red", "lime", "blue"}) {
    const RefPointer<Glimmet::FileImage> image(
        new Glimmet::FileImage(Corvane::Rect::ZERO, name, m_WorkDir.File(std::string(name) + ".png")));
    reel->PushImage(image.Get());
  }
  reel->StartMove();
  for (int i = 0; i < 8; ++i) m_DesktopControl->Update(250.0f);
  reel->StopMove(1);
  for (int i = 0; i < 2000 && reel->GetIsMoving(); ++i) m_DesktopControl->Update(16.0f);
  ASSERT_FALSE(reel->GetIsMoving());
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(330, 120), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(311, 106), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(305, 120), kClear));  // beside the centred item
  EXPECT_TRUE(PixelNear(ReadPixel(330, 102), kClear));
}

TEST_F(AnimatedPixels, ATrailAlongALineCoversItAndNothingBesideIt) {
  WriteSolidPng(m_WorkDir, "trail.png", 0xFFFFFF, 16);
  auto* trail = Add<Glimmet::TouchTail>("TouchTail", 0, 0, float(kWidth), float(kHeight));
  trail->SetImageObject(m_WorkDir.File("trail.png"));
  for (int x = 100; x <= 500; x += 20) trail->Push(Corvane::Vector2(float(x), 300.0f));
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(300, 300), kWhitePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(300, 293), kWhitePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(300, 300 + 12), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(300, 300 - 12), kClear));
}

TEST_F(AnimatedPixels, ATrailShowsTheAreaOfItsImageItWasGiven) {
  // Red, lime and blue bands; the trail takes the lime one.
  WriteBandsPng(m_WorkDir, "bands.png", {0xFF0000, 0x00FF00, 0x0000FF}, 16, 16);
  auto* trail = Add<Glimmet::TouchTail>("TouchTail", 0, 0, float(kWidth), float(kHeight));
  trail->SetImage(m_WorkDir.File("bands.png"), Corvane::Rect(16, 0, 32, 16));
  for (int x = 100; x <= 500; x += 20) trail->Push(Corvane::Vector2(float(x), 300.0f));
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(300, 300), kLimePixel));
  EXPECT_TRUE(PixelNear(ReadPixel(310, 296), kLimePixel));
}

}  // namespace
}  // namespace GlimmetTest
