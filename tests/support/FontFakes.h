// A font whose glyphs have known sizes, needing no font file: every letter
// is 10 pixels wide with an advance of 10 (a space advances 8), the font is
// 20 high with an ascender of 16, and the pair "AV" kerns by -3.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlimmetFont.h"
#include "GlimmetImage.h"

namespace GlimmetTest {

class SizedGlyphImage : public Glimmet::Image {
 public:
  SizedGlyphImage(float width, float height) : Image("glyph"), m_Size(width, height) {}
  bool Load() override {
    SetLoaded(true);
    return true;
  }
  void UnLoad() override { SetLoaded(false); }
  Corvane::Size GetSize() const override { return m_Size; }
  void GetTexture(Glimmet::ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, Glimmet::PixelFormat) override {}
  void LoadToMemory(Glimmet::PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

 private:
  Corvane::Size m_Size;
};

class FakeFont : public Glimmet::IFont {
 public:
  FakeFont() : IFont("fake", Glimmet::FontStyle::NONE, true, 16) {
    m_Ascender = 16.0f;
    m_Descender = -4.0f;
    m_Height = 20.0f;
    m_UnderlinePosition = 2.0f;
    m_UnderlineThickness = 1.0f;
  }
  ~FakeFont() override { ResetGlyphCache(); }

  bool Load() override { return true; }
  void UnLoad() override {}
  bool Recreate() override { return true; }
  void ClearCodePoint() override { ResetGlyphCache(); }
  bool IsCodepointAvailable(unsigned c) const override { return c == ' ' || (c >= 'A' && c <= 'z'); }
  bool RenderGlyphToBuffer(unsigned, uint32_t*, int, int, int, int, int, uint32_t, bool, Corvane::Vector2&) override {
    return false;
  }
  void GetKerning(unsigned previous, unsigned c, float& x, float& y) const override {
    x = (previous == 'A' && c == 'V') ? -3.0f : 0.0f;
    y = 0.0f;
  }
  Glimmet::FontGlyph* CreateGlyph(unsigned c) override {
    const bool space = c == ' ';
    m_Images.push_back(std::make_unique<SizedGlyphImage>(space ? 0.0f : 10.0f, space ? 0.0f : 14.0f));
    return new Glimmet::FontGlyph(m_Images.back().get(), space ? 8.0f : 10.0f, Corvane::Vector2(0.0f, -14.0f));
  }

 private:
  std::vector<std::unique_ptr<SizedGlyphImage>> m_Images;
};

// A line laid out some other way against the font's own layout of the same
// text: every glyph, the width, height, baseline, place, scales and font.
inline void ExpectSameLine(const Glimmet::TextLineLayout& line, const Glimmet::TextLineLayout& alone) {
  ASSERT_EQ(line.m_Glyphs.size(), alone.m_Glyphs.size());
  for (size_t i = 0; i < alone.m_Glyphs.size(); ++i) {
    EXPECT_EQ(line.m_Glyphs[i].m_CodePoint, alone.m_Glyphs[i].m_CodePoint) << i;
    EXPECT_EQ(line.m_Glyphs[i].m_pGlyph, alone.m_Glyphs[i].m_pGlyph) << i;
  }
  EXPECT_EQ(line.m_Width, alone.m_Width);
  EXPECT_EQ(line.m_Height, alone.m_Height);
  EXPECT_EQ(line.m_Origin, alone.m_Origin);
  EXPECT_EQ(line.m_Position, alone.m_Position);
  EXPECT_EQ(line.m_ScaleX, alone.m_ScaleX);
  EXPECT_EQ(line.m_ScaleY, alone.m_ScaleY);
  EXPECT_EQ(line.m_pFont, alone.m_pFont);
}

}  // namespace GlimmetTest
