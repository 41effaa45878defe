// The element controls through the real renderer: an image element
// stretches its picture over its size, and a row shows its brushes Space
// apart, bottom-aligned.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DesktopPixels.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetImageElement.h"
#include "LuaTestSupport.h"
#include "GlimmetBrush.h"
#include "PngFiles.h"
#include "TestSupport.h"

namespace GlimmetTest {
namespace {

constexpr Pixel kRedPixel = {255, 0, 0};
constexpr Pixel kLimePixel = {0, 255, 0};
constexpr Pixel kBluePixel = {0, 0, 255};
constexpr Pixel kWhitePixel = {255, 255, 255};
// A picture of 2 x 2 stretched 32 times blends a little even at the middle
// of each quarter.
constexpr int kStretchTolerance = 8;

// 2 x 2: red top left, lime top right, blue bottom left, white bottom right.
void WriteFourColourPng(const EngineTest::TempDir& dir, const std::string& path) {
  // Each value is packed as 0xRRGGBB and the table is indexed row first, so colours[0][1] is the
  // top right.
  const uint32_t colours[2][2] = {{0xFF0000, 0x00FF00}, {0x0000FF, 0xFFFFFF}};
  std::vector<uint8_t> rows;
  for (uint32_t y = 0; y < 2; ++y) {
    // A PNG scanline starts with a filter byte, and 0 means unfiltered. Each row is therefore 1 +
    // 2 * 4 = 9 bytes, 18 in all.
    rows.push_back(0);
    for (uint32_t x = 0; x < 2; ++x) {
      // The cast keeps the low byte of each shift, so 0x00FF00 gives 0, 255, 0, followed by an
      // opaque alpha.
      rows.push_back(uint8_t(colours[y][x] >> 16));
      rows.push_back(uint8_t(colours[y][x] >> 8));
      rows.push_back(uint8_t(colours[y][x]));
      rows.push_back(255);
    }
  }
  // Bit depth 8 with colour type 6 is RGBA, which has to match the four bytes pushed per pixel
  // above.
  const std::vector<uint8_t> png = EngineTest::MakePNG(2, 2, 8, 6, rows);
  dir.Write(path, std::string(png.begin(), png.end()));
}

class ElementPixels : public DesktopPixels {
 protected:
  // Hides both base overloads. The base draws without updating, so changes made to a control after
  // Add, which runs its own update, get one here before the draw.
  void Frame() {
    m_DesktopControl->Update(0.0f);
    DesktopPixels::Frame();
  }
};

TEST_F(ElementPixels, AnImageElementStretchesItsPictureOverItsSize) {
  WriteFourColourPng(m_WorkDir, "four.png");
  ASSERT_NE(m_UI->CreateFileImage("four", m_WorkDir.File("four.png")), nullptr);
  auto* image = Add<Glimmet::ImageElement>("ImageElement", 100, 50, 64, 64);
  image->SetAutoSize(false);
  image->SetImage("four");
  ASSERT_NE(image->GetImage(), nullptr);
  EXPECT_EQ(image->GetSize(), Corvane::Size(64, 64));
  Frame();
  // The picture covers x 100 to 164 and y 50 to 114, so the quarters' middles lie 16 and 48 in
  // from its corner. The last two probes sit 4 pixels outside its left and right edges.
  struct Probe {
    int x, y;
    Pixel colour;
  } const probes[] = {
      {116, 66, kRedPixel},  {148, 66, kLimePixel}, {116, 98, kBluePixel},
      {148, 98, kWhitePixel}, {96, 80, kClear},      {168, 80, kClear},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(PixelNear(ReadPixel(p.x, p.y), p.colour, kStretchTolerance)) << p.x << "," << p.y;
}

TEST_F(ElementPixels, AnImageElementAScriptPutsOnTheDesktopIsDrawn) {
  WriteFourColourPng(m_WorkDir, "four.png");
  ASSERT_NE(m_UI->CreateFileImage("four", m_WorkDir.File("four.png")), nullptr);
  // The script finds its parent through GetActiveDesktop, so this has to come before the chunk
  // runs.
  m_UI->SetActiveDesktop(m_DesktopControl.Get());
  ASSERT_EQ(RunChunk(m_UI->GetLuaState(), R"(
    local ui = UISystem.Instance()
    local image = ui:CreateControl("ImageElement")
    image:SetImage("four")
    image.AutoSize = false
    image:SetSize(64, 64)
    image.Margin = Rect(300, 200, 0, 0)
    ui:GetActiveDesktop():AddChild(image)
  )"),
            "");
  Frame();
  EXPECT_TRUE(PixelNear(ReadPixel(316, 216), kRedPixel, kStretchTolerance));
  EXPECT_TRUE(PixelNear(ReadPixel(348, 248), kWhitePixel, kStretchTolerance));
  // The picture ends at x = 300 + 64 = 364, which leaves this probe 16 pixels past it.
  EXPECT_TRUE(PixelNear(ReadPixel(380, 216), kClear));
}

TEST_F(ElementPixels, ARowShowsItsBrushesSpaceApartOnItsBottom) {
  ASSERT_NE(m_UI->CreateResourceGroup("Swatches"), nullptr);
  // Here red is the low byte, the reverse of the 0xRRGGBB values used for the PNG.
  Glimmet::Brush* red = m_UI->CreateSolidColorBrush("Swatches", "Red", Corvane::QuadColor(Corvane::Color(0xFF0000FFu)));
  Glimmet::Brush* lime =
      m_UI->CreateSolidColorBrush("Swatches", "Lime", Corvane::QuadColor(Corvane::Color(0xFF00FF00u)));
  ASSERT_NE(red, nullptr);
  ASSERT_NE(lime, nullptr);
  auto* row = Add<Glimmet::CombinedElement>("CombinedElement", 200, 100, 1, 1);
  row->SetSpace(5.0f);
  row->AddBrush(red, 20.0f, 20.0f);
  row->AddBrush(lime, 10.0f, 10.0f);
  Frame();
  // Red fills x 200 to 220 and y 100 to 120. After the gap of 5, lime fills x 225 to 235 and,
  // resting on the same bottom, y 110 to 120. The clear probes are above lime, in the gap, and
  // beyond the row's end.
  struct Probe {
    int x, y;
    Pixel colour;
  } const probes[] = {
      {210, 110, kRedPixel}, {230, 115, kLimePixel}, {230, 105, kClear}, {222, 115, kClear}, {238, 115, kClear},
  };
  for (const Probe& p : probes) EXPECT_TRUE(PixelNear(ReadPixel(p.x, p.y), p.colour)) << p.x << "," << p.y;
}

}  // namespace
}  // namespace GlimmetTest
