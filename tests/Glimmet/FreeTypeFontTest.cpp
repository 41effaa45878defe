// FreeType fonts over Debian's DejaVu Sans and WenQuanYi Zen Hei: kerning,
// glyph pictures against FreeType's own rendering, cell sizes and page
// placement, and buffers that glyphs must never write outside of. No
// renderer: pages have no texture, their cells still place and measure.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"
#include "GlimmetImage.h"
#include "TestSupport.h"

using namespace Glimmet;
using Corvane::Rect;
using Corvane::Vector2;

namespace {

// MakeFont opens this file unless told otherwise, and ReferenceFace is given the same one, so both
// sides of a comparison read the same outlines.
const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The manager is made anew for each test, so page names that start at Num0 and counts of cached
// glyphs do not depend on which tests ran before.
class FreeTypeFontTest : public testing::Test {
 protected:
  void SetUp() override { m_Manager = std::make_unique<FontManager>(); }

  // Returns a font that is already loaded. Stroke and bold strengths are set on it afterwards,
  // before its first glyph is asked for.
  FreeTypeFont* MakeFont(const std::string& name, int size, int style = FontStyle::NONE, bool antiAliased = true,
                         const std::string& file = kDejaVu) {
    FreeTypeFont* font = m_Manager->CreateFreeTypeFont(name, file, style, antiAliased, size);
    EXPECT_NE(font, nullptr);
    EXPECT_TRUE(font->Load());
    return font;
  }

  // Tests hold raw font pointers and do not delete them; the fonts belong with this manager, which
  // goes at the test's end.
  std::unique_ptr<FontManager> m_Manager;
};

// FreeType's own face at a pixel size, for the values fonts must agree with.
class ReferenceFace {
 public:
  ReferenceFace(const char* file, int size) {
    FT_Init_FreeType(&m_Library);
    FT_New_Face(m_Library, file, 0, &m_Face);
    // FreeType takes sizes in 64ths of a point, and at 72 dots an inch a point is a pixel: 16
    // becomes 1024, which is 16 pixels.
    FT_Set_Char_Size(m_Face, size * 64, size * 64, 72, 72);
  }
  // Closing the library also frees the faces opened from it, so m_Face needs no call of its own,
  // and a pointer from Face() must not outlive this object.
  ~ReferenceFace() { FT_Done_FreeType(m_Library); }
  FT_Face Face() const { return m_Face; }

 private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
};

TEST_F(FreeTypeFontTest, KerningIsFreeTypesUnfittedValueAndNoneAfterCodePointZero) {
  FreeTypeFont* font = MakeFont("sans", 16);
  ReferenceFace reference(kDejaVu, 16);
  ASSERT_TRUE(FT_HAS_KERNING(reference.Face()));
  FT_Vector expected;
  // Unfitted kerning is scaled but not rounded to whole pixels. It comes in 64ths of a pixel,
  // hence the divisions by 64 below; the default mode would give a rounded value that differs.
  FT_Get_Kerning(reference.Face(), FT_Get_Char_Index(reference.Face(), 'A'), FT_Get_Char_Index(reference.Face(), 'V'),
                 FT_KERNING_UNFITTED, &expected);
  // With a pair that has no kerning, the comparisons below would pass even if the font ignored
  // kerning.
  ASSERT_NE(expected.x, 0);
  float x = 1, y = 1;
  font->GetKerning('A', 'V', x, y);
  EXPECT_FLOAT_EQ(x, float(expected.x) / 64.0f);
  EXPECT_FLOAT_EQ(y, float(expected.y) / 64.0f);
  font->GetKerning('A', 'V', x, y);  // from the pair cache the second time
  EXPECT_FLOAT_EQ(x, float(expected.x) / 64.0f);
  // x still holds the pair's non-zero kerning here, so the zero expected next has to be written by
  // the call.
  font->GetKerning(0, 'V', x, y);
  EXPECT_EQ(Vector2(x, y), Vector2(0, 0));
  // Measuring counts it.
  const FontGlyph* a = font->GetGlyph('A');
  const FontGlyph* v = font->GetGlyph('V');
  // V starts after A's advance, moved by the kerning. The extent is the farthest of three points:
  // A's picture edge, V's picture edge and the pen after V, since a picture may reach past its
  // advance.
  const float pen = a->GetAdvance() + float(expected.x) / 64.0f;
  const float edge = std::max(a->GetImageWidth() + a->GetOffset().x, pen + v->GetImageWidth() + v->GetOffset().x);
  EXPECT_FLOAT_EQ(font->CalcTextExtent(u"AV", 1.0f), std::max(edge, pen + v->GetAdvance()));
}

TEST_F(FreeTypeFontTest, MetricsComeFromTheScaledFace) {
  FreeTypeFont* font = MakeFont("sans", 16);
  ReferenceFace reference(kDejaVu, 16);
  // y_scale is a 16.16 factor from font units to 64ths of a pixel, so both divisions are needed to
  // get pixels. For a face of 2048 units an em at 16 pixels it is 32768, and 32768 / 65536 / 64 is
  // 1/128 pixel a unit. FreeType's own scaled ascender is rounded to whole pixels and would not
  // match.
  const double scale = double(reference.Face()->size->metrics.y_scale) / 65536.0 / 64.0;
  EXPECT_FLOAT_EQ(font->GetAscender(), float(reference.Face()->ascender * scale));
  EXPECT_FLOAT_EQ(font->GetDescender(), float(reference.Face()->descender * scale));
  EXPECT_FLOAT_EQ(font->GetHeight(), float(reference.Face()->height * scale));
  // The descender is negative below the baseline, so subtracting it adds its depth.
  EXPECT_FLOAT_EQ(font->GetLineHeight(), font->GetAscender() - font->GetDescender());
  EXPECT_GE(font->GetUnderlineThickness(), 1.0f);

  // A new size reaches the metrics through Recreate, glyphs drawn or not.
  const float ascender = font->GetAscender();
  font->SetFontSize(32);
  EXPECT_TRUE(font->Recreate());
  EXPECT_NEAR(font->GetAscender(), 2.0f * ascender, 0.01f);
  // Puts a glyph in the cache before the second Recreate, so the count of 0 at the end shows that
  // Recreate dropped it.
  font->GetGlyph('a');
  font->SetFontSize(16);
  EXPECT_TRUE(font->Recreate());
  EXPECT_FLOAT_EQ(font->GetAscender(), ascender);
  EXPECT_EQ(font->GetCachedGlyphCount(), 0u);
}

TEST_F(FreeTypeFontTest, GlyphPicturesAreFreeTypesBitmapsBottomRowFirst) {
  FreeTypeFont* font = MakeFont("sans", 24);
  GlyphBitmap bitmap;
  ASSERT_TRUE(font->RasterizeGlyph('g', bitmap));

  ReferenceFace reference(kDejaVu, 24);
  // The automatic hinter has to be forced here as well: the face's own hinting can give a bitmap
  // of another size and other coverage.
  ASSERT_EQ(FT_Load_Char(reference.Face(), 'g', FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT), 0);
  const FT_Bitmap& expected = reference.Face()->glyph->bitmap;
  ASSERT_EQ(bitmap.m_Width, int(expected.width));
  ASSERT_EQ(bitmap.m_Rows, int(expected.rows));
  EXPECT_EQ(bitmap.m_Left, reference.Face()->glyph->bitmap_left);
  EXPECT_EQ(bitmap.m_Top, reference.Face()->glyph->bitmap_top);
  // The advance is rounded to the nearest whole pixel: 992 / 64 is 15.5, and (992 + 32) / 64 gives
  // 16.
  EXPECT_FLOAT_EQ(bitmap.m_Advance, float((reference.Face()->glyph->advance.x + 32) / 64));
  for (int r = 0; r < bitmap.m_Rows; ++r) {
    for (int x = 0; x < bitmap.m_Width; ++x) {
      // FreeType's buffer starts with the top row and the font's with the bottom one. With 20
      // rows, r = 0 reads row 19. Rows are stepped by pitch, which need not equal the width.
      const uint32_t coverage = expected.buffer[(expected.rows - 1 - r) * expected.pitch + x];
      // Coverage becomes the alpha over plain white: 0x80 gives 0x80FFFFFF, and an uncovered pixel
      // is 0x00FFFFFF rather than 0.
      ASSERT_EQ(bitmap.m_Pixels[size_t(r) * bitmap.m_Width + x], (coverage << 24) | 0x00FFFFFFu) << r << "," << x;
    }
  }
}

TEST_F(FreeTypeFontTest, BoldItalicMonochromeAndRealStrokeShapeTheGlyph) {
  GlyphBitmap plain, bold, italic, mono, stroked;
  ASSERT_TRUE(MakeFont("plain", 24)->RasterizeGlyph('l', plain));
  FreeTypeFont* heavy = MakeFont("bold", 24, FontStyle::BOLD);
  heavy->SetBoldStrength(128);  // two pixels
  ASSERT_TRUE(heavy->RasterizeGlyph('l', bold));
  ASSERT_TRUE(MakeFont("italic", 24, FontStyle::ITALIC)->RasterizeGlyph('l', italic));
  ASSERT_TRUE(MakeFont("mono", 24, FontStyle::NONE, false)->RasterizeGlyph('l', mono));
  FreeTypeFont* outlined = MakeFont("stroked", 24);
  outlined->SetRealStroke(true);
  outlined->SetStrokeStrength(2);
  outlined->SetStrokeColor(Corvane::Color(0xFF0000FFu));
  ASSERT_TRUE(outlined->RasterizeGlyph('l', stroked));

  // The strength counts 64ths of a pixel: 128 / 64 = 2, added to the picture's width and to the
  // advance alike.
  EXPECT_EQ(bold.m_Width, plain.m_Width + 2);
  EXPECT_FLOAT_EQ(bold.m_Advance, plain.m_Advance + 2);
  // The shear leans the stem: the top row starts right of the bottom row.
  EXPECT_GE(italic.m_Width, plain.m_Width + italic.m_Rows / 2);
  // Without antialiasing a pixel is fully set or wholly zero, colour included, unlike the
  // antialiased picture, whose clear pixels stay white.
  for (uint32_t p : mono.m_Pixels) ASSERT_TRUE(p == 0u || p == 0xFFFFFFFFu);
  // The outline widens the picture on both sides; the bearings stay the
  // plain glyph's, and outline and fill colours are both in it.
  EXPECT_GE(stroked.m_Width, plain.m_Width + 3);
  EXPECT_EQ(stroked.m_Left, plain.m_Left);
  EXPECT_EQ(stroked.m_Top, plain.m_Top);
  bool red = false, white = false;
  for (uint32_t p : stroked.m_Pixels) {
    // Exact matches count fully covered pixels; blended edge pixels are neither colour.
    red |= p == 0xFF0000FFu;
    white |= p == 0xFFFFFFFFu;
  }
  EXPECT_TRUE(red);
  EXPECT_TRUE(white);
}

TEST(FreeTypeFontImageSet, CellSizesAndPlacement) {
  struct Case {
    int width, height, cell;
  };
  // The expected cells are the smallest power of two, from 32 up, that holds the longer side plus
  // a margin of 2 on both sides: 28 + 4 fits 32, 29 + 4 = 33 needs 64, 61 + 4 = 65 needs 128, and
  // 1021 + 4 = 1025 needs 2048.
  const Case cases[] = {{10, 14, 32}, {29, 20, 64}, {28, 28, 32}, {0, 0, 32}, {60, 61, 128}, {1021, 4, 2048}};
  for (const Case& c : cases) EXPECT_EQ(FreeTypeFontImageSet::GetCellSizeFor(c.width, c.height), c.cell);
  EXPECT_EQ(FreeTypeFontImageSet::GetCellsPerRow(32), 32);
  // A page is 1024 pixels wide, so a cell of 2048 does not fit once.
  EXPECT_EQ(FreeTypeFontImageSet::GetCellsPerRow(2048), 0);
  // Cells run along rows: index 33 with 32 a row is row 1, column 1. Below, index 17 with 16 a row
  // lands on the same row and column.
  EXPECT_EQ(FreeTypeFontImageSet::GetCellRect(32, 33), Rect(32, 32, 64, 64));
  EXPECT_EQ(FreeTypeFontImageSet::GetCellRect(64, 17), Rect(64, 64, 128, 128));
  EXPECT_EQ(FreeTypeFontImageSet::GetPageName(32, 1), "FontImageSet32Num1");
}

TEST(FreeTypeFontImageSet, FullPagesStartNewOnesAndOversizedCellsGetNone) {
  FreeTypeFontImageSet set(256);  // 4 x 4 cells a page
  std::vector<MemoryImage*> cells;
  for (int i = 0; i < 17; ++i) cells.push_back(set.AllocGlyphImage());
  EXPECT_EQ(set.GetPageCount(), 2);
  EXPECT_EQ(cells[15]->GetName(), "FontImageSet256Num0Index15");
  // Index 15 of a 4 by 4 page is row 3, column 3, and 3 * 256 = 768.
  EXPECT_EQ(cells[15]->GetCell(), Rect(768, 768, 1024, 1024));
  EXPECT_EQ(cells[16]->GetName(), "FontImageSet256Num1Index0");
  EXPECT_EQ(cells[16]->GetPage(), set.GetPage(0));  // the newest page first
  // A cell given back is handed out before a new one is cut.
  cells[3]->GetPage()->PushFreeCell(cells[3]);
  EXPECT_EQ(set.AllocGlyphImage(), cells[3]);
  cells[3]->GetPage()->PushFreeCell(cells[3]);
  // cells[3] went back just above and is skipped here: a cell pushed twice would be deleted twice
  // by its page.
  for (MemoryImage* cell : cells)
    if (cell != cells[3]) cell->GetPage()->PushFreeCell(cell);  // the pages delete their free cells

  FreeTypeFontImageSet huge(2048);
  EXPECT_EQ(huge.AllocGlyphImage(), nullptr);
  // The request did make a page, but one with room for 0 cells, hence the null above.
  EXPECT_EQ(huge.GetPageCount(), 1);
}

TEST_F(FreeTypeFontTest, GlyphsTakeCellsPlacedInsideAMarginAndFreedCellsAreReused) {
  FreeTypeFont* font = MakeFont("sans", 16);
  FontGlyph* a = font->GetGlyph('a');
  ASSERT_NE(a, nullptr);
  auto* cell = static_cast<MemoryImage*>(a->GetImage());
  EXPECT_EQ(cell->GetName(), "FontImageSet32Num0Index0");
  GlyphBitmap bitmap;
  ASSERT_TRUE(font->RasterizeGlyph('a', bitmap));
  EXPECT_EQ(cell->GetCell(), Rect(2, 2, 2 + bitmap.m_Width, 2 + bitmap.m_Rows));
  // FreeType's top counts upwards from the baseline while the offset's y runs downwards, so the
  // sign turns.
  EXPECT_EQ(a->GetOffset(), Vector2(float(bitmap.m_Left), -float(bitmap.m_Top)));
  EXPECT_FLOAT_EQ(a->GetAdvance(), bitmap.m_Advance);

  // A space has an advance and a cell, but no picture.
  FontGlyph* space = font->GetGlyph(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_GT(space->GetAdvance(), 0.0f);
  EXPECT_EQ(space->GetImageWidth(), 0.0f);
  EXPECT_EQ(font->GetCellCount(), 2u);

  font->ClearCodePoint();
  EXPECT_EQ(font->GetCachedGlyphCount(), 0u);
  EXPECT_EQ(font->GetCellCount(), 0u);
  FontGlyph* b = font->GetGlyph('b');
  ASSERT_NE(b, nullptr);
  auto* reused = static_cast<MemoryImage*>(b->GetImage());
  // Either freed cell may come back first, so the test accepts both. Index 1 starts at x 32, and
  // the margin of 2 makes its picture start at 34.
  EXPECT_TRUE(reused->GetName() == "FontImageSet32Num0Index0" || reused->GetName() == "FontImageSet32Num0Index1");
  EXPECT_FLOAT_EQ(reused->GetCell().left, reused->GetName() == "FontImageSet32Num0Index0" ? 2.0f : 34.0f);
  EXPECT_FLOAT_EQ(reused->GetCell().top, 2.0f);

  // After a reset the pages are made again from page 0.
  m_Manager->ResetFont();
  EXPECT_EQ(m_Manager->GetFontImageSetCount(), 0u);
  EXPECT_EQ(static_cast<MemoryImage*>(font->GetGlyph('c')->GetImage())->GetName(), "FontImageSet32Num0Index0");
}

TEST_F(FreeTypeFontTest, GlyphsTooLargeForAPageAreRefusedBeforeTheyAreRendered) {
  FreeTypeFont* font = MakeFont("huge", 1500);
  EXPECT_EQ(font->GetGlyph('W'), nullptr);
  // A glyph that was refused adds nothing to the extent, not even its advance.
  EXPECT_FLOAT_EQ(font->CalcTextExtent(u"WW", 1.0f), 0.0f);
  FreeTypeFont* bold = MakeFont("bolder", 16, FontStyle::BOLD);
  // In 64ths of a pixel this is 16384 pixels, far wider than a page.
  bold->SetBoldStrength(1 << 20);
  bold->ClearCodePoint();
  EXPECT_EQ(bold->GetGlyph('W'), nullptr);
  FreeTypeFont* outlined = MakeFont("outlined", 16);
  outlined->SetRealStroke(true);
  outlined->SetStrokeStrength(5000);
  GlyphBitmap bitmap;
  // The real stroke cannot be made; the plain glyph stands in.
  ASSERT_TRUE(outlined->RasterizeGlyph('W', bitmap));
  // A plain W at 16 pixels is well below 40 wide, while a stroke of 5000 would make it thousands.
  EXPECT_LT(bitmap.m_Width, 40);
}

TEST_F(FreeTypeFontTest, ChineseTextRendersFromTheDefaultFont) {
  FreeTypeFont* font = m_Manager->GetDefaultFont();
  ASSERT_NE(font, nullptr);
  ASSERT_TRUE(font->IsLoaded());
  EXPECT_EQ(font->GetFontSize(), 16);
  const std::string text = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
  // Two full-width characters at 16 pixels come to about 32; one alone could not pass 24.
  EXPECT_GT(font->GetTextExtent(text, 1.0f), 24.0f);
  FontGlyph* zhong = font->GetGlyph(0x4E2D);
  ASSERT_NE(zhong, nullptr);
  EXPECT_GT(zhong->GetImageWidth(), 8.0f);
  EXPECT_GT(zhong->GetImageHeight(), 8.0f);
  EXPECT_FALSE(font->IsCodepointAvailable(0xE000));  // a private-use point the face lacks
  EXPECT_EQ(font->GetGlyph(0xE000), nullptr);
  EXPECT_EQ(font->GetCachedGlyphCount(), 2u);  // a code point the face lacks is not cached
}

TEST_F(FreeTypeFontTest, BuffersAreNeverWrittenOutside) {
  FreeTypeFont* font = MakeFont("sans", 32, FontStyle::NONE, true);
  // A glyph whose picture starts left of the pen.
  unsigned leaning = 0;
  // Which letter leans left of the pen depends on the face and its hinting, so the first that does
  // is searched for and the test stops if none is found.
  for (unsigned c : {unsigned('j'), unsigned(0xC6), unsigned('y'), unsigned('J')}) {
    GlyphBitmap bitmap;
    if (font->RasterizeGlyph(c, bitmap) && bitmap.m_Left < 0) {
      leaning = c;
      break;
    }
  }
  ASSERT_NE(leaning, 0u);
  // The pitch is wider than the picture, so 8 pixels at the end of each row lie inside the memory
  // yet must stay untouched. The guards cover writes before the first row and after the last.
  const int width = 40, height = 60, pitch = 48, guard = 64;
  std::vector<uint32_t> memory(size_t(guard + pitch * height + guard), 0xDEADBEEFu);
  uint32_t* buffer = memory.data() + guard;
  // Clears just the 40 visible columns; the row ends keep the marker that the last loop looks for.
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) buffer[r * pitch + c] = 0;
  Vector2 advance;
  // The four refusals in turn: a picture starting left of column 0, one running past column 40,
  // one with too few rows above its baseline, and a pitch shorter than the width.
  EXPECT_FALSE(font->RenderGlyphToBuffer(leaning, buffer, width, height, pitch, 0, 40, 0xFF00FF00u, true, advance));
  EXPECT_FALSE(font->RenderGlyphToBuffer('M', buffer, width, height, pitch, 30, 40, 0xFF00FF00u, true, advance));
  EXPECT_FALSE(font->RenderGlyphToBuffer('M', buffer, width, height, pitch, 2, 5, 0xFF00FF00u, true, advance));
  EXPECT_FALSE(font->RenderGlyphToBuffer('M', buffer, width, height, width - 1, 2, 40, 0xFF00FF00u, true, advance));
  ASSERT_TRUE(font->RenderGlyphToBuffer('M', buffer, width, height, pitch, 4, 40, 0xFF00FF00u, true, advance));
  EXPECT_GT(advance.x, 20.0f);
  int drawn = 0;
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) drawn += buffer[r * pitch + c] == 0xFF00FF00u;
  EXPECT_GT(drawn, 50);
  for (int i = 0; i < guard; ++i) {
    ASSERT_EQ(memory[size_t(i)], 0xDEADBEEFu);
    ASSERT_EQ(memory[memory.size() - 1 - size_t(i)], 0xDEADBEEFu);
  }
  for (int r = 0; r < height; ++r)
    for (int c = width; c < pitch; ++c) ASSERT_EQ(buffer[r * pitch + c], 0xDEADBEEFu);
}

}  // namespace
