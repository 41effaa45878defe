// The marquee on a font of known sizes (every letter advances 10 pixels, the
// line is 20 high): where it has scrolled to at each update, what of it is
// drawn, when a pass ends, and what restarts it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "FontFakes.h"
#include "GlimmetHScrollText.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::Alignment;
using Glimmet::HScrollText;
using Glimmet::RenderCache;
using Glimmet::RenderElement;
using Glimmet::Visual;

// 100 pixels on the fake font.
const char kTenLetters[] = "abcdefghij";

class Marquee : public ::testing::Test {
 protected:
  void SetUp() override {
    font = new GlimmetTest::FakeFont();
    marquee = static_cast<HScrollText*>(ui.CreateControl("HScrollText"));
    ASSERT_NE(marquee.Get(), nullptr);
    marquee->SetFontObject(font.Get());
    marquee->SetSize(200, 30);
    marquee->SetText(kTenLetters);
  }
  // One frame: the update, then the content layer built afresh; the
  // glyphs it holds.
  std::vector<RenderElement> Frame(float dt) {
    marquee->Update(dt);
    RenderCache& cache = *marquee->GetRenderCache();
    cache.ClearLayer(RenderCache::Content);
    marquee->BuildContentLayer();
    const auto& list = cache.GetElementList(RenderCache::Content);
    return std::vector<RenderElement>(list.begin(), list.end());
  }
  // Frames of `dt` until `seconds` have passed.
  std::vector<RenderElement> RunTo(float seconds, float dt = 0.5f) {
    std::vector<RenderElement> glyphs;
    for (; elapsed < seconds - 1e-3f; elapsed += dt) glyphs = Frame(dt);
    return glyphs;
  }

  Glimmet::UISystem ui;
  RefPointer<GlimmetTest::FakeFont> font;
  RefPointer<HScrollText> marquee;
  float elapsed = 0.0f;
};

TEST_F(Marquee, APassCrossesTheControlPausesAndStartsAgain) {
  // Text 100 wide in 200, 10 pixels a second, a pause of 2 s.
  struct Step {
    float at;
    float pos;
    size_t glyphs;
    float leftmost;  // of the glyphs drawn
  } const steps[] = {
      {0.5f, 5.0f, 1, 195.0f},    // entering at the right edge
      {10.0f, 100.0f, 10, 100.0f},
      {25.0f, 250.0f, 5, 0.0f},   // half past the left edge: the half inside
      {29.5f, 295.0f, 1, 0.0f},
      {30.0f, 300.0f, 0, 0.0f},   // gone
      {32.0f, 320.0f, 0, 0.0f},   // 20 pixels beyond: still pausing
      {32.5f, 0.0f, 0, 0.0f},     // the pass is over: back to the right edge
      {33.0f, 5.0f, 1, 195.0f},
  };
  for (const Step& step : steps) {
    const std::vector<RenderElement> glyphs = RunTo(step.at);
    EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), step.pos) << "at " << step.at;
    ASSERT_EQ(glyphs.size(), step.glyphs) << "at " << step.at;
    if (glyphs.empty()) continue;
    float left = glyphs.front().Positions[0].x, right = left;
    for (const RenderElement& glyph : glyphs)
      for (const Corvane::Vector2& corner : glyph.Positions) {
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
      }
    EXPECT_FLOAT_EQ(left, step.leftmost) << "at " << step.at;
    EXPECT_LE(right, 200.0f) << "at " << step.at;
  }
}

TEST_F(Marquee, SpeedPauseAndTextDecideWhenItRestarts) {
  // No pause: the pass ends as soon as the text has left.
  marquee->SetIntervalTime(0.0f);
  RunTo(30.0f);
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 300.0f);
  RunTo(30.5f);
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 0.0f);

  // The same text keeps the place; another one restarts; so does Reset.
  RunTo(35.0f);
  marquee->SetText(kTenLetters);
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 45.0f);
  marquee->SetText("klmnopqrst");
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 0.0f);
  RunTo(37.0f);
  marquee->Reset();
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 0.0f);

  // Steps are never below a pixel: 0.05 s at 10 pixels a second moves
  // nothing until the second frame passes one pixel.
  RunTo(37.05f, 0.05f);
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 0.0f);
  RunTo(37.15f, 0.05f);
  EXPECT_NEAR(marquee->GetScrolledPos(), 1.5f, 1e-4f);

  // A negative speed gathers nothing and never moves; values that are no
  // number are refused.
  marquee->SetScrolledSpeed(-10.0f);
  RunTo(60.0f);
  EXPECT_NEAR(marquee->GetScrolledPos(), 1.5f, 1e-4f);
  marquee->SetScrolledSpeed(std::numeric_limits<float>::quiet_NaN());
  marquee->SetIntervalTime(std::numeric_limits<float>::infinity());
  marquee->SetScrolledPos(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(marquee->GetScrolledSpeed(), -10.0f);
  EXPECT_FLOAT_EQ(marquee->GetIntervalTime(), 0.0f);
  EXPECT_NEAR(marquee->GetScrolledPos(), 1.5f, 1e-4f);
}

TEST_F(Marquee, ItAsksForUpdatesOnlyWhileItHasText) {
  Frame(0.5f);
  EXPECT_TRUE(marquee->HasFlag(Visual::FLAG_NEEDS_UPDATE));
  marquee->SetText("");
  Frame(0.5f);
  EXPECT_FALSE(marquee->HasFlag(Visual::FLAG_NEEDS_UPDATE));
  EXPECT_TRUE(Frame(0.5f).empty());
}

TEST_F(Marquee, TheLineSitsByAlignmentAndAColourChangeKeepsThePlace) {
  // Glyph tops lie 2 below the line's top (ascender 16, glyphs 14 high).
  struct Case {
    Alignment::TYPE alignment;
    float lineTop;
  } const cases[] = {{Alignment::Top, 0.0f}, {Alignment::Center, 5.0f}, {Alignment::Bottom, 10.0f},
                     {Alignment::Left, 0.0f}};
  RunTo(10.0f);
  for (const Case& c : cases) {
    marquee->SetAlignment(c.alignment);
    const std::vector<RenderElement> glyphs = Frame(0.0f);
    ASSERT_FALSE(glyphs.empty());
    EXPECT_FLOAT_EQ(glyphs.front().Positions[0].y, c.lineTop + 2.0f) << c.alignment;
  }
  marquee->SetTextColor(Corvane::QuadColor(Corvane::Color(0xFF0000FFu)));
  EXPECT_FLOAT_EQ(marquee->GetScrolledPos(), 100.0f);
  EXPECT_EQ(Frame(0.0f).front().Colors, Corvane::QuadColor(Corvane::Color(0xFF0000FFu)));
}

TEST(MarqueeRows, FilesReachFiveRowsButNotTheAlignment) {
  Glimmet::UISystem ui;
  const RefPointer<HScrollText> marquee(static_cast<HScrollText*>(ui.CreateControl("HScrollText")));
  ASSERT_NE(marquee.Get(), nullptr);
  struct Case {
    const char* row;
    const char* text;
    const char* reads;
  } const cases[] = {
      {"Text", "走马灯", "走马灯"},
      {"TextColor", "0xff00ff00", "0xff00ff00"},
      {"ScrolledSpeed", "12.5", "12.50"},
      {"IntervalTime", "0", "0.00"},
  };
  for (const Case& c : cases) {
    marquee->SetPropertyValue(c.row, c.text);
    EXPECT_EQ(marquee->GetPropertyValue(c.row), c.reads) << c.row;
  }
  EXPECT_EQ(marquee->GetPropertyTable()->Find("Alignment"), nullptr);
  EXPECT_NE(marquee->GetPropertyTable()->Find("Font"), nullptr);
  marquee->SetPropertyValue("Alignment", "Bottom");
  EXPECT_EQ(marquee->GetAlignment(), Alignment::Center);
}

}  // namespace
