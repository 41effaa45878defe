// The image control through the real renderer: a four-colour picture shows
// each quarter in its place, swapping the left and right corners of its
// base shape mirrors it, and a file with no picture leaves the control
// empty (no stand-in texture), its size as it was, with a line in the log.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneLog.h"
#include "DesktopPixels.h"
#include "GlimmetSpriteUI.h"
#include "PngFiles.h"
#include "TestSupport.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};
constexpr Pixel kWhitePixel = {255, 255, 255};

// 64 x 32: red top left, lime top right, blue bottom left, white bottom
// right.
void WriteQuadrantPng(const EngineTest::TempDir& dir, const std::string& path) {
  const uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
  std::vector<uint8_t> rows;
  for (uint32_t y = 0; y < 32; ++y) {
    rows.push_back(0);
    for (uint32_t x = 0; x < 64; ++x) {
      const uint32_t rgb = colours[y / 16][x / 32];
      rows.push_back(uint8_t(rgb >> 16));
      rows.push_back(uint8_t(rgb >> 8));
      rows.push_back(uint8_t(rgb));
      rows.push_back(255);
    }
  }
  const std::vector<uint8_t> png = EngineTest::MakePNG(64, 32, 8, 6, rows);
  dir.Write(path, std::string(png.begin(), png.end()));
}

std::vector<std::string> g_Lines;
void Keep(const std::string& line) { g_Lines.push_back(line); }

class SpriteUIPixels : public DesktopPixels {
 protected:
  Glimmet::SpriteUI* Add(float x, float y) {
    return DesktopPixels::Add<Glimmet::SpriteUI>("SpriteUI", x, y, 1.0f, 1.0f);
  }
  void Frame() {
    m_DesktopControl->Update(0.0f);
    DesktopPixels::Frame();
  }
};

TEST_F(SpriteUIPixels, EachQuarterInPlaceAndMirroredBySwappedCorners) {
  WriteQuadrantPng(m_WorkDir, "quarters.png");
  Glimmet::SpriteUI* sprite = Add(10, 20);
  sprite->SetImage(m_WorkDir.File("quarters.png"));
  ASSERT_EQ(sprite->GetSize(), Corvane::Size(64, 32));
  struct Probe {
    int x, y;
    Pixel plain, mirrored;
  } const probes[] = {
      {26, 28, kRedPixel, kLimePixel},    {58, 28, kLimePixel, kRedPixel},  {26, 44, kBluePixel, kWhitePixel},
      {58, 44, kWhitePixel, kBluePixel},  {12, 22, kRedPixel, kLimePixel},  {72, 50, kWhitePixel, kBluePixel},
      {8, 30, kClear, kClear},            {76, 30, kClear, kClear},         {40, 54, kClear, kClear},
  };
  Frame();
  for (const Probe& p : probes) EXPECT_TRUE(PixelNear(ReadPixel(p.x, p.y), p.plain)) << p.x << "," << p.y;
  sprite->SetBaseShape(Corvane::Vector2(64, 0), Corvane::Vector2(64, 32), Corvane::Vector2(0, 0),
                       Corvane::Vector2(0, 32));
  Frame();
  for (const Probe& p : probes) EXPECT_TRUE(PixelNear(ReadPixel(p.x, p.y), p.mirrored)) << p.x << "," << p.y;
}

TEST_F(SpriteUIPixels, AFileWithNoPictureLeavesTheControlEmpty) {
  m_WorkDir.Write("broken.png", "not a picture");
  Glimmet::SpriteUI* sprite = Add(100, 100);
  sprite->SetSize(40, 40);
  g_Lines.clear();
  Corvane::LogFront::SetSink(&Keep);
  sprite->SetImage(m_WorkDir.File("missing.png"));
  sprite->SetImage(m_WorkDir.File("broken.png"));
  Corvane::LogFront::SetSink(nullptr);
  EXPECT_EQ(sprite->GetImage(), nullptr);
  EXPECT_EQ(sprite->GetSize(), Corvane::Size(40, 40));
  // The loader's cause, then the control's consequence, for each file.
  int empties = 0;
  for (const std::string& line : g_Lines)
    if (line.find("SpriteUI") != std::string::npos && line.find("stays empty") != std::string::npos) ++empties;
  EXPECT_EQ(empties, 2);
  EXPECT_NE(g_Lines.back().find("broken.png"), std::string::npos) << g_Lines.back();
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(101, 101), kClear));
  EXPECT_TRUE(PixelNear(ReadPixel(120, 120), kClear));
}

}  // namespace
}  // namespace GlimmetTest
