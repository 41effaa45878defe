// Measuring, cutting, line layout and drawing on a font whose glyphs have
// known sizes: every letter is 10 pixels wide with an advance of 10 (a
// space advances 8), the font is 20 high with an ascender of 16, and the
// pair "AV" kerns by -3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FontFakes.h"
#include "GlimmetFont.h"
#include "GlimmetImage.h"
#include "GlimmetRenderCache.h"

using namespace Glimmet;
using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::WString;

namespace {

using GlimmetTest::FakeFont;

const QuadColor kWhite(Corvane::Color(0xFFFFFFFFu));

TEST(TextMeasure, TabsStopEveryFourSpacesAndKerningCountsInTheWidth) {
  FakeFont font;
  EXPECT_FLOAT_EQ(font.GetTabWidth(1.0f), 32.0f);
  EXPECT_FLOAT_EQ(font.GetTabPos(0.0f, 1.0f, 0.0f), 32.0f);
  EXPECT_FLOAT_EQ(font.GetTabPos(32.0f, 1.0f, 0.0f), 64.0f);  // strictly beyond
  EXPECT_FLOAT_EQ(font.GetTabPos(40.0f, 1.0f, 5.0f), 69.0f);

  // Where no float stop lies beyond x (x or the start infinite or NaN, or
  // so large a tab width no longer moves it), x itself; below that the next
  // stop, however far out.
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, start, want;
  };
  const Case far[] = {
      {inf, 0.0f, inf},          {-inf, 0.0f, -inf},        {0.0f, inf, 0.0f},           {5.0f, -inf, 5.0f},
      {9.2233720e18f, 0.0f, 9.2233720e18f}, {std::numeric_limits<float>::max(), 0.0f, std::numeric_limits<float>::max()},
      {1.0e6f, 0.0f, 1000032.0f}, {-100.0f, 0.0f, 32.0f},
  };
  for (const Case& c : far) EXPECT_EQ(font.GetTabPos(c.x, 1.0f, c.start), c.want) << c.x << " from " << c.start;
  EXPECT_TRUE(std::isnan(font.GetTabPos(nan, 1.0f, 0.0f)));
  EXPECT_EQ(font.GetTabPos(3.0f, 1.0f, nan), 3.0f);

  // "a", tab, "b": b starts at 32 and ends at 42.
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"a\tb", 1.0f), 42.0f);
  TextLineLayout line = font.LayoutText(u"a\tb");
  EXPECT_FLOAT_EQ(line.m_Width, 42.0f);
  ASSERT_EQ(line.m_Glyphs.size(), 3u);
  EXPECT_EQ(line.m_Glyphs[1].m_CodePoint, u'\t');
  EXPECT_EQ(line.m_Glyphs[1].m_pGlyph, nullptr);  // the font has no glyph for a tab
  EXPECT_FLOAT_EQ(line.m_Height, 20.0f);
  EXPECT_FLOAT_EQ(line.m_Origin.y, 16.0f);

  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"AV", 1.0f), 17.0f);
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"AV", 2.0f), 37.0f);
  EXPECT_FLOAT_EQ(font.GetTextExtent(std::string("AV"), 1.0f), 17.0f);
  // Characters the font lacks take no room.
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"A\u4E2DV", 1.0f), 17.0f);
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"", 1.0f), 0.0f);

  // A drawn stroke widens every advance by its strength.
  font.SetStroke(true);
  font.SetStrokeStrength(2);
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"ab", 1.0f), 24.0f);
  font.SetRealStroke(true);
  font.SetShadow(true);
  EXPECT_FLOAT_EQ(font.CalcTextExtent(u"ab", 1.0f), 20.0f);  // a rendered stroke adds nothing, shadow or not
}

TEST(TextMeasure, CuttingKeepsTheRunningWidthStrictlyBelowTheLimit) {
  FakeFont font;
  struct Case {
    const char16_t* text;
    float limit;
    const char16_t* fits;
  };
  const Case cases[] = {
      {u"abc", 30.0f, u"ab"},   // the exact width of all three
      {u"abc", 30.5f, u"abc"},
      {u"abc", 10.0f, u""},     // not even the first
      {u"a\tb", 32.0f, u"a"},   // the tab stop is the limit
      {u"a\tb", 43.0f, u"a\tb"},
      {u"a\u4E2Db", 21.0f, u"a\u4E2Db"},  // a character without a glyph fits anywhere
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(font.GetTextFromLength(c.text, c.limit, 1.0f), WString(c.fits));
    EXPECT_EQ(font.GetTextFromLength(c.text, c.limit, 1.0f) + font.GetTextOutOfLength(c.text, c.limit, 1.0f),
              WString(c.text));
  }
}

// Cutting and laying out in one walk gives what cutting, then laying the
// part out alone gives: the part's length, every glyph, the width with
// kerning and glyphs missing from the font, the height and the baseline. A
// tab in the part stops it untouched.
TEST(TextMeasure, LayingOutWhileCuttingGivesTheCutThenTheLayoutOfThePart) {
  FakeFont font;
  struct Case {
    const char16_t* text;
    size_t begin;
    float limit;
  };
  const Case cases[] = {
      {u"abc", 0, 30.0f},        {u"abc", 0, 30.5f},   {u"abc", 0, 10.0f},   {u"abc", 1, 15.0f},
      {u"AVAVb", 0, 35.0f},      {u"xAVb", 1, 100.0f}, {u"a\u4E2Db", 0, 21.0f}, {u"\u4E2D", 0, 5.0f},
      {u"abcdefgh", 3, 1000.0f}, {u"", 0, 50.0f},      {u"ab", 2, 50.0f},
      // A tab past the cut or before `begin` is no part of it.
      {u"abc\td", 0, 25.0f},     {u"a\tbcd", 2, 25.0f},
  };
  for (const Case& c : cases) {
    const WString text(c.text);
    SCOPED_TRACE(std::to_string(c.begin) + " of '" + std::string(text.begin(), text.end()) + "' below " +
                 std::to_string(c.limit));
    size_t count = 99;
    TextLineLayout line = font.LayoutText(u"stale");
    ASSERT_TRUE(font.LayoutTextFromLength(text, c.begin, c.limit, count, line));
    const size_t cut = font.CountTextFromLength(text, c.begin, c.limit, 1.0f);
    EXPECT_EQ(count, cut);
    GlimmetTest::ExpectSameLine(line, font.LayoutText(text.substr(std::min(c.begin, text.size()), cut)));
  }
  size_t count = 7;
  TextLineLayout line = font.LayoutText(u"ab");
  EXPECT_FALSE(font.LayoutTextFromLength(u"ab\tc", 0, 1000.0f, count, line));
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(line.m_Glyphs.size(), 2u);
  EXPECT_EQ(line.m_Width, font.LayoutText(u"ab").m_Width);
}

TEST(TextBlock, LineFeedsMakeLinesAndATrailingOneEndsWithAnEmptyLine) {
  FakeFont font;
  LabelTextSettings settings;
  settings.m_AlignStyle = LabelTextSettings::Top | LabelTextSettings::Left;
  for (const bool autoNewline : {false, true}) {
    SCOPED_TRACE(autoNewline);
    settings.m_bAutoNewline = autoNewline;
    TextBlockLayout block = font.LayoutLabelText(settings, u"ab\ncd\n", Rect(0, 0, 200, 100));
    ASSERT_EQ(block.m_Lines.size(), 3u);
    EXPECT_FLOAT_EQ(block.m_Lines[0].m_Width, 20.0f);
    EXPECT_TRUE(block.m_Lines[2].m_Glyphs.empty());
    EXPECT_FLOAT_EQ(block.m_TotalHeight, 60.0f);
    EXPECT_EQ(block.m_Rect, Rect(0, 0, 200, 100));

    // A blank line inside the text stays an empty line.
    block = font.LayoutLabelText(settings, u"ab\n\ncd", Rect(0, 0, 200, 100));
    ASSERT_EQ(block.m_Lines.size(), 3u);
    EXPECT_TRUE(block.m_Lines[1].m_Glyphs.empty());
    EXPECT_FLOAT_EQ(block.m_Lines[2].m_PenStart.y, 56.0f);  // 16 + 2 x 20
  }
}

TEST(TextBlock, AutomaticBreaksCutWhereTheWidthIsReachedAndGiveUpWhenNothingFits) {
  FakeFont font;
  LabelTextSettings settings;
  settings.m_AlignStyle = LabelTextSettings::Top | LabelTextSettings::Left;
  settings.m_bAutoNewline = true;
  TextBlockLayout block = font.LayoutLabelText(settings, u"abcdefg", Rect(0, 0, 35, 100));
  ASSERT_EQ(block.m_Lines.size(), 3u);  // abc, def, g: spaces or not, the width decides
  EXPECT_EQ(block.m_Lines[0].m_Glyphs.size(), 3u);
  EXPECT_EQ(block.m_Lines[2].m_Glyphs.size(), 1u);

  block = font.LayoutLabelText(settings, u"abc", Rect(0, 0, 5, 100));
  EXPECT_FLOAT_EQ(block.m_TotalHeight, 0.0f);
  EXPECT_EQ(block.m_Rect, Rect::ZERO);
  for (const TextLine& line : block.m_Lines) EXPECT_EQ(line.m_PenStart, Vector2(0, 0));

  EXPECT_TRUE(font.LayoutLabelText(settings, u"", Rect(0, 0, 50, 50)).m_Lines.empty());
  EXPECT_TRUE(font.LayoutLabelText(settings, u"abc", Rect::ZERO).m_Lines.empty());
}

TEST(TextBlock, AlignmentPlacesEveryLine) {
  FakeFont font;
  LabelTextSettings settings;
  settings.m_LineGap = 4;
  const Rect rect(10, 20, 110, 120);  // 100 x 100
  struct Case {
    int align;
    float x0, y0;  // first line "ab" (width 20): pen start
    float x1;      // second line "abcd" (width 40)
  };
  // Two lines with gap 4 at height 20: total height 44.
  const Case cases[] = {
      {LabelTextSettings::Top | LabelTextSettings::Left, 10, 36, 10},
      {LabelTextSettings::Middle | LabelTextSettings::Center, 50, 64, 40},  // 36 + (100 - 44) / 2
      {LabelTextSettings::Bottom | LabelTextSettings::Right, 90, 92, 70},   // round(100 + 36 - 44)
      {LabelTextSettings::Top | LabelTextSettings::Justified, 0, 36, 0},
      {LabelTextSettings::Left, 10, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    settings.m_AlignStyle = c.align;
    const TextBlockLayout block = font.LayoutLabelText(settings, u"ab\nabcd", rect);
    ASSERT_EQ(block.m_Lines.size(), 2u);
    EXPECT_FLOAT_EQ(block.m_TotalHeight, 44.0f);
    EXPECT_EQ(block.m_Lines[0].m_PenStart, Vector2(c.x0, c.y0));
    EXPECT_EQ(block.m_Lines[0].m_TopLeft, Vector2(c.x0, c.y0 - 16.0f));
    EXPECT_FLOAT_EQ(block.m_Lines[1].m_PenStart.x, c.x1);
    if (c.align & (LabelTextSettings::Top | LabelTextSettings::Middle | LabelTextSettings::Bottom)) {
      EXPECT_FLOAT_EQ(block.m_Lines[1].m_PenStart.y, c.y0 + 24.0f);
    }
  }
}

// The quads a draw added, as (left, top) corners in order.
std::vector<Vector2> Corners(RenderCache& cache, int layer) {
  std::vector<Vector2> corners;
  for (const RenderElement& e : cache.GetElementList(layer)) corners.push_back(e.Positions[0]);
  return corners;
}

TEST(TextDraw, StrokeShadowAndPlainGlyphsGiveThePassesInOrder) {
  struct Case {
    bool stroke, realStroke, shadow;
    int strength;
    size_t perGlyph;
  };
  const Case cases[] = {
      {true, false, false, 2, 17},  // 8 at distance 2, 8 at distance 1, the glyph
      {true, true, false, 2, 1},
      {true, false, true, 1, 9},    // the stroke wins over the shadow
      {false, false, true, 2, 3},
      {false, false, false, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perGlyph);
    FakeFont font;
    font.SetStroke(c.stroke);
    font.SetRealStroke(c.realStroke);
    font.SetShadow(c.shadow);
    font.SetStrokeStrength(c.strength);
    font.SetShadowStrength(c.strength);
    font.SetStrokeColor(Corvane::Color(0xFF0000FFu));
    const TextLineLayout line = font.LayoutText(u"ab");
    RenderCache cache;
    font.DrawText(cache, RenderCache::Overlay, line, Vector2(0, 0), kWhite);
    const RenderElementList& elements = cache.GetElementList(RenderCache::Overlay);
    ASSERT_EQ(elements.size(), 2 * c.perGlyph);
    EXPECT_EQ(elements[c.perGlyph - 1].Colors, kWhite);  // each glyph after its passes
    for (const RenderElement& e : elements) EXPECT_TRUE(e.IsText);
    if (c.stroke && !c.realStroke && c.strength == 2) {
      // Diagonals at a third of the alpha, then the straight copies.
      EXPECT_EQ(elements[0].Colors.LeftTop.value, 0x4C0000FFu);
      EXPECT_EQ(elements[4].Colors.LeftTop.value, 0xFF0000FFu);
      const std::vector<Vector2> at = Corners(cache, RenderCache::Overlay);
      EXPECT_EQ(at[0], Vector2(-2, 0));   // glyph top is 16 - 14 = 2
      EXPECT_EQ(at[2], Vector2(2, 4));
      EXPECT_EQ(at[8], Vector2(-1, 1));
      EXPECT_EQ(at[16], Vector2(0, 2));
      EXPECT_EQ(at[33], Vector2(12, 2));  // advance 10 plus the stroke's 2
    }
  }
}

TEST(TextDraw, PenFollowsTabsAndKerningAndTheUnderlineRunsToTheEnd) {
  FakeFont font;
  font.SetStroke(false);
  font.SetUnderLine(true);
  RenderCache cache;
  font.DrawText(cache, RenderCache::Background, font.LayoutText(u"A\tAVb"), Vector2(3.4f, 0), kWhite);
  const RenderElementList& e = cache.GetElementList(RenderCache::Background);
  ASSERT_EQ(e.size(), 5u);  // four glyphs and the underline
  EXPECT_FLOAT_EQ(e[0].Positions[0].x, 3.0f);  // the start is rounded
  EXPECT_FLOAT_EQ(e[1].Positions[0].x, 35.4f);  // tab stops count from the unrounded start
  // Kerning moves the glyph after the pair: V stays, b comes 3 nearer.
  EXPECT_FLOAT_EQ(e[2].Positions[0].x, 45.4f);
  EXPECT_FLOAT_EQ(e[3].Positions[0].x, 52.4f);
  EXPECT_EQ(e[4].Kind, RenderElement::ColorQuad);
  EXPECT_FLOAT_EQ(e[4].Positions[0].x, 3.4f);
  EXPECT_FLOAT_EQ(e[4].Positions[2].x, 62.4f);
  EXPECT_FLOAT_EQ(e[4].Positions[0].y, 18.0f);  // baseline 16 + underline position 2
  EXPECT_FLOAT_EQ(e[4].Positions[1].y, 19.0f);

  RenderCache empty;
  font.DrawText(empty, RenderCache::Background, font.LayoutText(u""), Vector2(0, 0), kWhite);
  EXPECT_TRUE(empty.GetElementList(RenderCache::Background).empty());
}

TEST(TextDraw, ClippedDrawsCutQuadsAndTheirTexturesAndSkipWhatIsOutside) {
  FakeFont font;
  font.SetStroke(false);
  LabelTextSettings settings;
  settings.m_AlignStyle = LabelTextSettings::Top | LabelTextSettings::Left;
  const TextBlockLayout block = font.LayoutLabelText(settings, u"abc", Rect(0, 0, 100, 40));
  RenderCache cache;
  // Glyphs at x 0-10, 10-20, 20-30, y 2-16; the clip cuts the second in half.
  font.DrawLayoutText(Rect(0, 0, 15, 40), cache, block, Vector2(0, 0), kWhite);
  const RenderElementList& e = cache.GetElementList(RenderCache::Content);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_FLOAT_EQ(e[1].Positions[2].x, 15.0f);
  EXPECT_FLOAT_EQ(e[1].TexCoords[2].x, 5.0f);
  EXPECT_FLOAT_EQ(e[1].TexCoords[3].y, 14.0f);

  RenderCache scrolled;
  font.DrawScrollText(Rect(0, 0, 100, 10), scrolled, font.LayoutText(u"a"), Vector2(0, 0), kWhite);
  const RenderElementList& s = scrolled.GetElementList(RenderCache::Content);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_FLOAT_EQ(s[0].Positions[1].y, 10.0f);
  EXPECT_FLOAT_EQ(s[0].TexCoords[0].y, 0.0f);
  EXPECT_FLOAT_EQ(s[0].TexCoords[1].y, 8.0f);
}

}  // namespace
