// Fonts: the base IFont with its style settings, metrics and glyph cache, the
// glyph record, and the text operations every font kind shares: measuring,
// cutting at a width, laying out one line or a block of lines, and drawing
// laid-out text into a control's render cache with outline, shadow and
// underline passes.
//
// Glyphs are made once per code point and kept in the font's cache. Layouts
// hold plain glyph pointers from that cache, so a layout is valid until the
// font's cache is cleared (ClearCodePoint, Recreate, UnLoad, the font
// manager's ResetFont). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneColor.h"
#include "CorvanePrerequisites.h"
#include "CorvaneRect.h"
#include "CorvaneResource.h"
#include "CorvaneVector.h"

namespace Glimmet {

class IFont;
class Image;
class RenderCache;

// The style bits of a font; combined by addition.
struct FontStyle {
  enum TYPE : int { NONE = 0, BOLD = 1, ITALIC = 2, UNDERLINE = 4, STROKE = 8, SHADOW = 16 };
  // Any mix of the styles.
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= 0 && v < 2 * SHADOW; }
};

// One glyph: the image that holds its pixels, how far the pen moves, and
// where the image sits relative to the pen (x from the pen to the image's
// left edge, y from the baseline to its top edge, negative above it).
class FontGlyph : public Corvane::RefObject {
 public:
  // Holds the image in use while the glyph lives (its use count, then Load).
  FontGlyph(Image* image, float advance, const Corvane::Vector2& offset);
  // Gives the image back (use count, then UnLoad).
  ~FontGlyph() override;
  FontGlyph(const FontGlyph&) = delete;
  FontGlyph& operator=(const FontGlyph&) = delete;

  Image* GetImage() const { return m_pImage; }
  // Holds the image alive for the glyph's life too: for an image the glyph
  // does not own (an art font's, filed in a group a script may destroy).
  void HoldImage();
  float GetAdvance() const { return m_Advance; }
  void SetAdvance(float advance) { m_Advance = advance; }
  const Corvane::Vector2& GetOffset() const { return m_Offset; }
  // The image's size as it was once loaded: every text operation reads it
  // for every character.
  float GetImageWidth() const { return m_ImageWidth; }
  float GetImageHeight() const { return m_ImageHeight; }

 private:
  Image* m_pImage;
  // Released after the destructor's body has given the use back.
  Corvane::RefPointer<Image> m_Hold;
  float m_Advance;
  Corvane::Vector2 m_Offset;
  float m_ImageWidth = 0.0f;
  float m_ImageHeight = 0.0f;
};

// One character of a laid-out line: the glyph lives in the font's cache
// (null for a tab the font has no glyph for).
struct GlyphEntry {
  char16_t m_CodePoint = 0;
  FontGlyph* m_pGlyph = nullptr;
};

// One line laid out by IFont::LayoutText.
struct TextLineLayout {
  std::vector<GlyphEntry> m_Glyphs;
  float m_Width = 0.0f;
  float m_Height = 0.0f;
  float m_ScaleX = 1.0f;
  float m_ScaleY = 1.0f;
  // x 0, y the rounded ascender: the baseline below the line's top.
  Corvane::Vector2 m_Origin;
  Corvane::Vector2 m_Position;
  const IFont* m_pFont = nullptr;
};

// One line of a block laid out by IFont::LayoutLabelText.
struct TextLine {
  std::vector<GlyphEntry> m_Glyphs;
  float m_Width = 0.0f;
  float m_Height = 0.0f;
  // x and the baseline's y.
  Corvane::Vector2 m_PenStart;
  // x and the baseline's y minus the ascender.
  Corvane::Vector2 m_TopLeft;
};

struct TextBlockLayout {
  float m_TotalHeight = 0.0f;
  Corvane::Rect m_Rect;
  float m_ScaleX = 1.0f;
  float m_ScaleY = 1.0f;
  const IFont* m_pFont = nullptr;
  std::vector<TextLine> m_Lines;
};

// How a label lays its text out: the alignment bits (1 left, 2 centre,
// 4 right, 8 justified, 16 top, 32 middle, 64 bottom), automatic line
// breaks at the rectangle's width, and the gap between lines in pixels.
struct LabelTextSettings {
  enum Align : int {
    Left = 1,
    Center = 2,
    Right = 4,
    Justified = 8,
    Top = 16,
    Middle = 32,
    Bottom = 64,
  };

  int m_AlignStyle = Middle | Left;
  bool m_bAutoNewline = false;
  int m_LineGap = 0;
};

class IFont : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // Fonts live on the main thread: held by RefPointer without locked counts.
  static constexpr bool kCountedOnOneThread = true;

  static constexpr int DEFAULT_BOLD_STRENGTH = 30;

  IFont(const std::string& name, int style, bool antiAliased, int size);
  ~IFont() override;

  // Sizes the font again after a change of size or italics; true when the
  // font is usable.
  virtual bool Recreate() = 0;
  // Drops every cached glyph; glyphs are made again on next use.
  virtual void ClearCodePoint() = 0;
  // The kerning between two code points in pixels; (0, 0) here.
  virtual void GetKerning(unsigned previous, unsigned codePoint, float& x, float& y) const;
  virtual bool IsCodepointAvailable(unsigned codePoint) const = 0;
  // Draws one glyph into a 32-bit buffer of `pitch` pixels a row; false,
  // touching nothing, when it would not fit. `advance` receives the pen's
  // move. Nothing in the engine calls it: it is there for tools and
  // scripts that compose pictures.
  virtual bool RenderGlyphToBuffer(unsigned codePoint, uint32_t* buffer, int bufferWidth, int bufferHeight,
                                   int pitch, int x, int y, uint32_t colour, bool solid,
                                   Corvane::Vector2& advance) = 0;
  // A new glyph for the code point, or null when the font cannot make one.
  virtual FontGlyph* CreateGlyph(unsigned codePoint) = 0;
  // The width of the text at the scale.
  virtual float CalcTextExtent(const Corvane::WString& text, float scale) const;

  // The cached glyph (a cached null too); else, when the font has the code
  // point, a new glyph, cached whatever CreateGlyph gives. A code point the
  // font lacks is not cached and is asked again each time.
  FontGlyph* GetGlyph(unsigned codePoint) const {
    // Every text operation asks once per character: cached glyphs of the
    // 16-bit range are found through a two-level index without hashing.
    if (codePoint <= 0xFFFF && !m_GlyphIndex.empty()) {
      if (const GlyphIndexPage* page = m_GlyphIndex[codePoint >> 8].get()) {
        FontGlyph* glyph = (*page)[codePoint & 0xFF];
        if (glyph) return glyph == NoGlyph() ? nullptr : glyph;
      }
    }
    return FindOrCreateGlyph(codePoint);
  }
  size_t GetCachedGlyphCount() const { return m_Glyphs.size(); }
  // Changes whenever the glyph cache is emptied: a layout made at another
  // generation holds glyphs that are gone.
  uint32_t GetGlyphGeneration() const { return m_GlyphGeneration; }

  // Settings. Nothing here re-renders: size and italics take effect after
  // Recreate; bold, bold strength, anti-aliasing and the real stroke reach
  // glyphs made after ClearCodePoint; underline, shadow and the drawn stroke
  // act when text is drawn.
  int GetFontSize() const { return m_FontSize; }
  void SetFontSize(int size) { m_FontSize = size; }
  bool GetBold() const { return HasStyle(FontStyle::BOLD); }
  void SetBold(bool on) { SetStyle(FontStyle::BOLD, on); }
  int GetBoldStrength() const { return m_BoldStrength; }
  void SetBoldStrength(int strength) { m_BoldStrength = strength; }
  bool GetItalic() const { return HasStyle(FontStyle::ITALIC); }
  void SetItalic(bool on) { SetStyle(FontStyle::ITALIC, on); }
  bool GetUnderLine() const { return HasStyle(FontStyle::UNDERLINE); }
  void SetUnderLine(bool on) { SetStyle(FontStyle::UNDERLINE, on); }
  bool GetStroke() const { return HasStyle(FontStyle::STROKE); }
  void SetStroke(bool on) { SetStyle(FontStyle::STROKE, on); }
  const Corvane::QuadColor& GetStrokeColor() const { return m_StrokeColor; }
  void SetStrokeColor(const Corvane::Color& colour) { m_StrokeColor = Corvane::QuadColor(colour); }
  void SetStrokeColorValue(const Corvane::QuadColor& colours) { m_StrokeColor = colours; }
  int GetStrokeStrength() const { return m_StrokeStrength; }
  // Values not above 0 are ignored.
  void SetStrokeStrength(int strength) {
    if (strength > 0) m_StrokeStrength = strength;
  }
  bool GetShadow() const { return HasStyle(FontStyle::SHADOW); }
  void SetShadow(bool on) { SetStyle(FontStyle::SHADOW, on); }
  const Corvane::QuadColor& GetShadowColor() const { return m_ShadowColor; }
  void SetShadowColor(const Corvane::Color& colour) { m_ShadowColor = Corvane::QuadColor(colour); }
  void SetShadowColorValue(const Corvane::QuadColor& colours) { m_ShadowColor = colours; }
  int GetShadowStrength() const { return m_ShadowStrength; }
  // Values not above 0 are ignored.
  void SetShadowStrength(int strength) {
    if (strength > 0) m_ShadowStrength = strength;
  }
  bool GetAntiAliased() const { return m_bAntiAliased; }
  void SetAntiAliased(bool on) { m_bAntiAliased = on; }
  // The outline rendered into the glyph images instead of drawn as passes.
  bool GetRealStroke() const { return m_bRealStroke; }
  void SetRealStroke(bool on) { m_bRealStroke = on; }
  int GetStyle() const { return m_Style; }

  // Metrics in pixels at the font size.
  float GetAscender() const { return m_Ascender; }
  float GetDescender() const { return m_Descender; }
  float GetHeight() const { return m_Height; }
  float GetUnderlinePosition() const { return m_UnderlinePosition; }
  float GetUnderlineThickness() const { return m_UnderlineThickness; }
  // Ascender minus descender.
  float GetLineHeight() const { return m_Ascender - m_Descender; }
  float GetLineSpacing(float scale, float extra) const { return m_Height * scale + extra; }
  float GetFontHeight(float scale) const { return m_Height * scale; }
  float GetBaseline(float scale) const { return m_Ascender * scale; }

  // Measuring and cutting.
  float GetTextExtent(const std::string& utf8, float scale) const;
  float GetTextExtent(const Corvane::WString& text, float scale) const { return CalcTextExtent(text, scale); }
  // The longest leading part whose running width stays below the width.
  Corvane::WString GetTextFromLength(const Corvane::WString& text, float width, float scale) const;
  // That part's length for the text from `begin` on (measured as if it
  // started there), without copying it.
  size_t CountTextFromLength(const Corvane::WString& text, size_t begin, float width, float scale) const {
    return CountTextFromLength(text, begin, text.size(), width, scale);
  }
  // The same for the part up to `end` (at most the text's size): a walk
  // never reads past it, so cutting a long text into lines reads each
  // character once.
  size_t CountTextFromLength(const Corvane::WString& text, size_t begin, size_t end, float width,
                             float scale) const;
  // CountTextFromLength at scale 1 and LayoutText of that part at once:
  // the part's length into `count` and its line into `layout` (whose
  // glyph list is reused), each the same as the two give, from one walk
  // over the glyphs. False, leaving both, for a part that would hold a tab
  // (measuring and laying out treat a tab apart): the two then do it. A
  // tab past the cut is never read.
  bool LayoutTextFromLength(const Corvane::WString& text, size_t begin, float width, size_t& count,
                            TextLineLayout& layout) const;
  // The rest of the text after that part.
  Corvane::WString GetTextOutOfLength(const Corvane::WString& text, float width, float scale) const;
  // What the drawn stroke or shadow adds to every advance.
  float GetExtra() const;
  // Four space advances at the scale; the font size when there is no space.
  float GetTabWidth(float scale) const;
  // The first start + k x tab width (k = 1, 2, ...) beyond x.
  float GetTabPos(float x, float scale, float start) const;

  // Laying out.
  TextLineLayout LayoutText(const Corvane::WString& text) const;
  TextBlockLayout LayoutLabelText(const LabelTextSettings& settings, const Corvane::WString& text,
                                  const Corvane::Rect& rect) const;

  // Drawing into a render cache: a block into the content layer, clipped; one
  // line into the given layer, unclipped; one line into the content layer,
  // clipped.
  void DrawLayoutText(const Corvane::Rect& clip, RenderCache& cache, const TextBlockLayout& layout,
                      const Corvane::Vector2& offset, const Corvane::QuadColor& colours) const;
  void DrawText(RenderCache& cache, int layer, const TextLineLayout& layout, const Corvane::Vector2& position,
                const Corvane::QuadColor& colours) const;
  void DrawScrollText(const Corvane::Rect& clip, RenderCache& cache, const TextLineLayout& layout,
                      const Corvane::Vector2& position, const Corvane::QuadColor& colours) const;

 protected:
  using GlyphCache = std::unordered_map<int, Corvane::RefPointer<FontGlyph>>;

  bool HasStyle(int bit) const { return (m_Style & bit) != 0; }
  void SetStyle(int bit, bool on) { m_Style = on ? (m_Style | bit) : (m_Style & ~bit); }
  // Empties the glyph cache and gives it its first bucket count again.
  void ResetGlyphCache() const;
  // Stores a glyph for a code point, replacing what was cached.
  void CacheGlyph(unsigned codePoint, FontGlyph* glyph) const;
  // GetKerning without the call when the font has no kerning at all.
  void Kerning(unsigned previous, unsigned codePoint, float& x, float& y) const {
    if (m_bHasKerning)
      GetKerning(previous, codePoint, x, y);
    else
      x = y = 0.0f;
  }

  mutable GlyphCache m_Glyphs;
  mutable uint32_t m_GlyphGeneration = 0;
  // False only for a font whose GetKerning answers (0, 0) for every pair.
  bool m_bHasKerning = true;
  float m_Ascender = 0.0f;
  float m_Descender = 0.0f;
  float m_Height = 0.0f;
  float m_UnderlinePosition = 0.0f;
  float m_UnderlineThickness = 0.0f;
  int m_Style;
  int m_FontSize;
  int m_BoldStrength = DEFAULT_BOLD_STRENGTH;
  Corvane::QuadColor m_StrokeColor{Corvane::Color(0xFF000000u)};
  int m_StrokeStrength = 1;
  Corvane::QuadColor m_ShadowColor{Corvane::Color(0xFF000000u)};
  int m_ShadowStrength = 1;
  bool m_bAntiAliased;
  bool m_bRealStroke = false;

 private:
  using GlyphIndexPage = std::array<FontGlyph*, 256>;
  // Marks a code point cached without a glyph in the index.
  static FontGlyph* NoGlyph() { return reinterpret_cast<FontGlyph*>(&ms_NoGlyphTag); }
  FontGlyph* FindOrCreateGlyph(unsigned codePoint) const;
  void IndexGlyph(unsigned codePoint, FontGlyph* glyph) const;

  static char ms_NoGlyphTag;
  // 256 pages of 256 code points over the cache, made as they are touched.
  mutable std::vector<std::unique_ptr<GlyphIndexPage>> m_GlyphIndex;

  // Lays out the characters [begin, end) as one line; a tab resets the
  // previous code point only when `tabResetsKerning`.
  void LayoutGlyphs(const Corvane::WString& text, size_t begin, size_t end, bool tabResetsKerning,
                    std::vector<GlyphEntry>& glyphs, float& width) const;
  // Draws one line of glyphs, with their passes and the underline.
  void DrawGlyphLine(RenderCache& cache, int layer, const std::vector<GlyphEntry>& glyphs, float lineStart,
                     float x0, float y0, float scaleX, float scaleY, const Corvane::Rect* clip,
                     bool tabResetsKerning, const Corvane::QuadColor& colours) const;
};

}  // namespace Glimmet
