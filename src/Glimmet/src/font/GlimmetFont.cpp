#include "GlimmetFont.h"

#include <algorithm>
#include <cmath>

#include "CorvaneConverter.h"
#include "CorvaneHotPath.h"
#include "GlimmetImage.h"
#include "GlimmetRenderCache.h"

using Corvane::QuadColor;
using Corvane::Rect;
using Corvane::Vector2;
using Corvane::WString;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(IFont, "IFont", Corvane::IResource::GetStaticType());

namespace {

constexpr char16_t kTab = 9;
constexpr char16_t kLineFeed = 10;
constexpr unsigned kSpace = 32;
// A new glyph cache starts with this many buckets and a load factor of 1.
constexpr size_t kGlyphCacheBuckets = 8;
// The diagonal copies of a drawn outline are fainter than the straight ones.
constexpr float kDiagonalStrokeAlpha = 0.3f;
// Outline passes in drawing order for one distance m: the diagonals first.
constexpr int kStrokeDiagonals[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
constexpr int kStrokeStraights[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Halves away from zero.
float Round(float value) { return std::round(value); }

// Field by field into the list. An entry built aside and pushed is copied
// in by one 16-byte load of its 2- and 8-byte stores, which the processor
// cannot forward from its store buffer: a stall of a dozen cycles on every
// glyph of every text laid out.
inline void AppendGlyph(std::vector<GlyphEntry>& glyphs, char16_t codePoint, FontGlyph* glyph) {
  GlyphEntry& entry = glyphs.emplace_back();
  entry.m_CodePoint = codePoint;
  entry.m_pGlyph = glyph;
}

uint32_t FadeAlpha(uint32_t colour) {
  const uint32_t alpha = uint32_t(float(colour >> 24) * kDiagonalStrokeAlpha);
  return (colour & 0x00FFFFFFu) | (alpha << 24);
}

QuadColor FadeCorners(const QuadColor& c) {
  return QuadColor(FadeAlpha(c.LeftTop.value), FadeAlpha(c.LeftBottom.value), FadeAlpha(c.RightTop.value),
                   FadeAlpha(c.RightBottom.value));
}

bool IsEmpty(const Rect& r) { return !(r.right > r.left) || !(r.bottom > r.top); }

}  // namespace

// --- FontGlyph -------------------------------------------------------------

FontGlyph::FontGlyph(Image* image, float advance, const Vector2& offset)
    : m_pImage(image), m_Advance(advance), m_Offset(offset) {
  if (!m_pImage) return;
  m_pImage->IncRefCount();
  m_pImage->Load();
  m_ImageWidth = m_pImage->GetWidth();
  m_ImageHeight = m_pImage->GetHeight();
}

// Only an image its owners hold by count is joined: one at count 0 belongs to
// an owner that deletes it itself (the image manager's empty image), and a
// hold would make the glyph the one to delete it.
void FontGlyph::HoldImage() {
  if (m_pImage && static_cast<const Corvane::RefObject*>(m_pImage)->GetRefCount() > 0) m_Hold.Reset(m_pImage);
}

FontGlyph::~FontGlyph() {
  if (!m_pImage) return;
  m_pImage->DecRefCount();
  m_pImage->UnLoad();
}

// --- IFont -----------------------------------------------------------------

IFont::IFont(const std::string& name, int style, bool antiAliased, int size)
    : Corvane::IResource(name), m_Style(style), m_FontSize(size), m_bAntiAliased(antiAliased) {
  ResetGlyphCache();
}

IFont::~IFont() = default;

char IFont::ms_NoGlyphTag = 0;

void IFont::ResetGlyphCache() const {
  ++m_GlyphGeneration;
  m_GlyphIndex.clear();
  GlyphCache().swap(m_Glyphs);
  m_Glyphs.max_load_factor(1.0f);
  m_Glyphs.rehash(kGlyphCacheBuckets);
}

void IFont::CacheGlyph(unsigned codePoint, FontGlyph* glyph) const {
  m_Glyphs[int(codePoint)] = glyph;
  IndexGlyph(codePoint, glyph);
}

void IFont::IndexGlyph(unsigned codePoint, FontGlyph* glyph) const {
  if (codePoint > 0xFFFF) return;
  if (m_GlyphIndex.empty()) m_GlyphIndex.resize(256);
  std::unique_ptr<GlyphIndexPage>& page = m_GlyphIndex[codePoint >> 8];
  if (!page) {
    page = std::make_unique<GlyphIndexPage>();
    page->fill(nullptr);
  }
  (*page)[codePoint & 0xFF] = glyph ? glyph : NoGlyph();
}

void IFont::GetKerning(unsigned, unsigned, float& x, float& y) const { x = y = 0.0f; }

FontGlyph* IFont::FindOrCreateGlyph(unsigned codePoint) const {
  const auto found = m_Glyphs.find(int(codePoint));
  if (found != m_Glyphs.end()) return found->second.Get();
  if (!IsCodepointAvailable(codePoint)) return nullptr;
  // The cache is the font's own business: measuring a text fills it.
  FontGlyph* glyph = const_cast<IFont*>(this)->CreateGlyph(codePoint);
  CacheGlyph(codePoint, glyph);
  return glyph;
}

float IFont::GetExtra() const {
  if (GetStroke() && !m_bRealStroke) return float(m_StrokeStrength);
  if (GetStroke()) return 0.0f;
  if (GetShadow()) return float(m_ShadowStrength);
  return 0.0f;
}

float IFont::GetTabWidth(float scale) const {
  if (const FontGlyph* space = GetGlyph(kSpace)) return 4.0f * space->GetAdvance() * scale;
  return float(m_FontSize);
}

float IFont::GetTabPos(float x, float scale, float start) const {
  const float width = GetTabWidth(scale);
  // No stop lies beyond x when the stops do not move forward.
  if (!(width > 0.0f) || !std::isfinite(width)) return x;
  // No stop lies beyond an infinite or undefined x, nor counts from such a
  // start.
  if (!std::isfinite(x) || !std::isfinite(start)) return x;
  double k = std::floor((double(x) - start) / width) + 1.0;
  if (k < 1.0) k = 1.0;
  // Float steps may land on x itself or one stop too far: one step mends
  // either. Far out, where a step no longer moves the float, there is no
  // stop a float tells apart from x.
  if (float(start + k * width) <= x) k += 1.0;
  if (k > 1.0 && float(start + (k - 1.0) * width) > x) k -= 1.0;
  const float stop = float(start + k * width);
  return stop > x && std::isfinite(stop) ? stop : x;
}

float IFont::CalcTextExtent(const WString& text, float scale) const {
  const float extra = GetExtra();
  float right = 0.0f, pen = 0.0f;
  unsigned previous = 0;
  for (const char16_t c : text) {
    if (c == kTab) {
      right = GetTabPos(right, scale, 0.0f);
      pen = GetTabPos(pen, scale, 0.0f);
      continue;
    }
    const FontGlyph* glyph = GetGlyph(c);
    if (!glyph) continue;
    float kx = 0.0f, ky = 0.0f;
    Kerning(previous, c, kx, ky);
    previous = c;
    const float edge = (glyph->GetImageWidth() + glyph->GetOffset().x) * scale + kx + pen;
    if (right < edge) right = edge + extra;
    pen = pen + kx + glyph->GetAdvance() * scale + extra;
  }
  return std::max(right, pen);
}

float IFont::GetTextExtent(const std::string& utf8, float scale) const {
  return CalcTextExtent(Corvane::Converter::String2WString(utf8, Corvane::Converter::CP_UTF8), scale);
}

WString IFont::GetTextFromLength(const WString& text, float width, float scale) const {
  const size_t count = CountTextFromLength(text, 0, width, scale);
  return count == text.size() ? text : text.substr(0, count);
}

size_t IFont::CountTextFromLength(const WString& text, size_t begin, size_t end, float width, float scale) const {
  const float extra = GetExtra();
  float x = 0.0f;
  unsigned previous = 0;
  end = std::min(end, text.size());
  for (size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    if (c == kTab) {
      const float next = GetTabPos(x, scale, 0.0f);
      if (!(next < width)) return i - begin;
      x = next;
      continue;
    }
    const FontGlyph* glyph = GetGlyph(c);
    if (!glyph) continue;
    float kx = 0.0f, ky = 0.0f;
    Kerning(previous, c, kx, ky);
    previous = c;
    const float next = glyph->GetAdvance() * scale + kx + extra + x;
    if (!(next < width)) return i - begin;
    x = next;
  }
  return end > begin ? end - begin : 0;
}

CORVANE_HOT_PATH
bool IFont::LayoutTextFromLength(const WString& text, size_t begin, float width, size_t& count,
                                 TextLineLayout& layout) const {
  // CountTextFromLength's steps at scale 1, and for each character it
  // takes LayoutGlyphs' steps: without tabs both go by the same previous
  // code point, so one kerning serves both. Only the part is looked at for
  // a tab, never the rest of the text: a long text cut into many parts is
  // read once, not once per part. The part's glyphs go after those the
  // layout holds, so a tab leaves them as they were.
  const float scale = 1.0f;
  const float extra = GetExtra();
  std::vector<GlyphEntry>& glyphs = layout.m_Glyphs;
  const size_t held = glyphs.size();
  float x = 0.0f, right = 0.0f, pen = 0.0f;
  unsigned previous = 0;
  size_t i = begin;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == kTab) {
      glyphs.resize(held);
      return false;
    }
    FontGlyph* glyph = GetGlyph(c);
    if (!glyph) continue;
    float kx = 0.0f, ky = 0.0f;
    Kerning(previous, c, kx, ky);
    previous = c;
    const float next = glyph->GetAdvance() * scale + kx + extra + x;
    if (!(next < width)) break;
    x = next;
    AppendGlyph(glyphs, c, glyph);
    right = std::max(right, glyph->GetImageWidth() + glyph->GetOffset().x + kx + pen);
    pen = pen + kx + glyph->GetAdvance();
    right += extra;
    pen += extra;
  }
  glyphs.erase(glyphs.begin(), glyphs.begin() + std::ptrdiff_t(held));
  count = i > begin ? i - begin : 0;
  std::vector<GlyphEntry> part;
  part.swap(glyphs);
  layout = TextLineLayout();
  layout.m_pFont = this;
  layout.m_Glyphs.swap(part);
  if (count == 0) return true;
  layout.m_Height = Round(m_Height);
  layout.m_Origin = Vector2(0.0f, Round(m_Ascender));
  layout.m_Width = std::max(right, pen);
  return true;
}

WString IFont::GetTextOutOfLength(const WString& text, float width, float scale) const {
  return text.substr(GetTextFromLength(text, width, scale).size());
}

CORVANE_HOT_PATH
void IFont::LayoutGlyphs(const WString& text, size_t begin, size_t end, bool tabResetsKerning,
                         std::vector<GlyphEntry>& glyphs, float& width) const {
  const float extra = GetExtra();
  float right = 0.0f, pen = 0.0f;
  unsigned previous = 0;
  glyphs.reserve(glyphs.size() + (end - begin));
  for (size_t i = begin; i < end; ++i) {
    const char16_t c = text[i];
    if (c == kTab) {
      right = GetTabPos(right, 1.0f, 0.0f);
      pen = GetTabPos(pen, 1.0f, 0.0f);
      AppendGlyph(glyphs, c, GetGlyph(c));
      if (tabResetsKerning) previous = 0;
      continue;
    }
    FontGlyph* glyph = GetGlyph(c);
    if (!glyph) continue;
    AppendGlyph(glyphs, c, glyph);
    float kx = 0.0f, ky = 0.0f;
    Kerning(previous, c, kx, ky);
    previous = c;
    right = std::max(right, glyph->GetImageWidth() + glyph->GetOffset().x + kx + pen);
    pen = pen + kx + glyph->GetAdvance();
    right += extra;
    pen += extra;
  }
  width = std::max(right, pen);
}

TextLineLayout IFont::LayoutText(const WString& text) const {
  TextLineLayout layout;
  layout.m_pFont = this;
  if (text.empty()) return layout;
  layout.m_Height = Round(m_Height);
  layout.m_Origin = Vector2(0.0f, Round(m_Ascender));
  LayoutGlyphs(text, 0, text.size(), true, layout.m_Glyphs, layout.m_Width);
  return layout;
}

TextBlockLayout IFont::LayoutLabelText(const LabelTextSettings& settings, const WString& text,
                                       const Rect& rect) const {
  TextBlockLayout layout;
  layout.m_pFont = this;
  if (text.empty() || rect == Rect::ZERO) return layout;

  const float lineHeight = Round(m_Height);
  const float rectWidth = rect.GetWidth();
  size_t index = 0;
  // The next line feed, looked for once per paragraph, not once per line
  // the paragraph wraps into.
  size_t feed = text.find(kLineFeed);
  for (;;) {
    if (feed < index) feed = text.find(kLineFeed, index);
    size_t end = feed == WString::npos ? text.size() : feed;
    // A blank line is an empty line, not a line where nothing fits.
    if (settings.m_bAutoNewline && end > index) {
      // Measured in place: copying the rest of the text for every line made
      // a long text's layout quadratic.
      const size_t fits = CountTextFromLength(text, index, end, rectWidth, 1.0f);
      if (fits == 0) {
        // Not even one character fits: the lines so far stay, unplaced.
        layout.m_Rect = Rect::ZERO;
        return layout;
      }
      end = index + fits;
    }
    TextLine line;
    line.m_Height = lineHeight;
    LayoutGlyphs(text, index, end, false, line.m_Glyphs, line.m_Width);
    layout.m_Lines.push_back(std::move(line));
    index = end;
    if (index < text.size() && text[index] == kLineFeed) {
      // A text that ends with a line feed ends with an empty line.
      ++index;
      continue;
    }
    if (index >= text.size()) break;
  }

  const float gap = float(settings.m_LineGap);
  const float total = float(layout.m_Lines.size()) * (gap + m_Height) - gap;
  const int align = settings.m_AlignStyle;
  for (size_t k = 0; k < layout.m_Lines.size(); ++k) {
    TextLine& line = layout.m_Lines[k];
    const float running = m_Ascender + rect.top + float(k) * (gap + m_Height);
    float x = 0.0f, y = 0.0f;
    if (align & LabelTextSettings::Left)
      x = Round(rect.left);
    else if (align & LabelTextSettings::Center)
      x = Round(rect.left + (rectWidth - line.m_Width) * 0.5f);
    else if (align & LabelTextSettings::Right)
      x = Round(rect.right - line.m_Width);
    if (align & LabelTextSettings::Top)
      y = Round(running);
    else if (align & LabelTextSettings::Middle)
      y = Round(running + (rect.GetHeight() - total) * 0.5f);
    else if (align & LabelTextSettings::Bottom)
      y = Round(rect.GetHeight() + running - total);
    line.m_PenStart = Vector2(x, y);
    line.m_TopLeft = Vector2(x, y - m_Ascender);
  }
  layout.m_TotalHeight = total;
  layout.m_Rect = rect;
  return layout;
}

void IFont::DrawGlyphLine(RenderCache& cache, int layer, const std::vector<GlyphEntry>& glyphs, float lineStart,
                          float x0, float y0, float scaleX, float scaleY, const Rect* clip, bool tabResetsKerning,
                          const QuadColor& colours) const {
  // An empty layout draws nothing, not even an underline.
  if (glyphs.empty()) return;
  const float extra = GetExtra();
  const bool drawStroke = GetStroke() && !m_bRealStroke;
  const bool drawShadow = !drawStroke && GetShadow();
  const QuadColor fadedStroke = drawStroke ? FadeCorners(m_StrokeColor) : QuadColor();
  float pen = x0;
  unsigned previous = 0;

  for (const GlyphEntry& entry : glyphs) {
    if (entry.m_CodePoint == kTab) {
      pen = GetTabPos(pen, scaleX, lineStart);
      if (tabResetsKerning) previous = 0;
      continue;
    }
    const FontGlyph* glyph = entry.m_pGlyph;
    if (!glyph) continue;
    float kx = 0.0f, ky = 0.0f;
    Kerning(previous, entry.m_CodePoint, kx, ky);
    previous = entry.m_CodePoint;

    const float imageWidth = glyph->GetImageWidth();
    const float imageHeight = glyph->GetImageHeight();
    Rect quad;
    quad.left = glyph->GetOffset().x * scaleX + pen;
    quad.right = quad.left + imageWidth * scaleX;
    quad.top = glyph->GetOffset().y * scaleY + y0;
    quad.bottom = quad.top + imageHeight * scaleY;

    Rect texture(0.0f, 0.0f, imageWidth, imageHeight);
    bool visible = true;
    if (clip) {
      const Rect inside = Rect::Intersection(quad, *clip);
      visible = !IsEmpty(inside) && !IsEmpty(quad);
      if (visible) {
        const float sx = imageWidth / quad.GetWidth();
        const float sy = imageHeight / quad.GetHeight();
        texture = Rect((inside.left - quad.left) * sx, (inside.top - quad.top) * sy, (inside.right - quad.left) * sx,
                       (inside.bottom - quad.top) * sy);
      }
    }
    const Vector2 texCoords[4] = {Vector2(texture.left, texture.top), Vector2(texture.left, texture.bottom),
                                  Vector2(texture.right, texture.top), Vector2(texture.right, texture.bottom)};
    Image* image = glyph->GetImage();
    // One copy of the glyph, moved by (dx, dy) and cut by the clip.
    auto add = [&](float dx, float dy, const QuadColor& c) {
      Rect at = quad;
      at.Offset(dx, dy);
      if (clip) {
        at = Rect::Intersection(at, *clip);
        if (IsEmpty(at)) return;
      }
      const Vector2 corners[4] = {Vector2(at.left, at.top), Vector2(at.left, at.bottom), Vector2(at.right, at.top),
                                  Vector2(at.right, at.bottom)};
      cache.AddElement(layer, corners, texCoords, c, image, true);
    };
    if (visible) {
      if (drawStroke) {
        for (int m = m_StrokeStrength; m >= 1; --m) {
          for (const auto& d : kStrokeDiagonals) add(float(d[0] * m), float(d[1] * m), fadedStroke);
          for (const auto& d : kStrokeStraights) add(float(d[0] * m), float(d[1] * m), m_StrokeColor);
        }
      } else if (drawShadow) {
        for (int i = 1; i <= m_ShadowStrength; ++i) add(float(i), float(i), m_ShadowColor);
      }
      add(0.0f, 0.0f, colours);
    }
    pen = quad.left + Round(glyph->GetAdvance() * scaleX - glyph->GetOffset().x * scaleX + kx + extra);
  }

  if (GetUnderLine()) {
    Rect bar(lineStart, y0 + m_UnderlinePosition, pen, y0 + m_UnderlinePosition + m_UnderlineThickness);
    if (clip) bar = Rect::Intersection(bar, *clip);
    if (!clip || !IsEmpty(bar)) cache.AddColorElement(layer, bar, colours, true);
  }
}

void IFont::DrawLayoutText(const Rect& clip, RenderCache& cache, const TextBlockLayout& layout,
                           const Vector2& offset, const QuadColor& colours) const {
  for (const TextLine& line : layout.m_Lines) {
    const float start = offset.x + line.m_PenStart.x;
    DrawGlyphLine(cache, RenderCache::Content, line.m_Glyphs, start, Round(start),
                  Round(line.m_PenStart.y + offset.y), layout.m_ScaleX, layout.m_ScaleY, &clip, false, colours);
  }
}

void IFont::DrawText(RenderCache& cache, int layer, const TextLineLayout& layout, const Vector2& position,
                     const QuadColor& colours) const {
  DrawGlyphLine(cache, layer, layout.m_Glyphs, position.x, Round(position.x),
                Round(m_Ascender * layout.m_ScaleY + position.y), layout.m_ScaleX, layout.m_ScaleY, nullptr, true,
                colours);
}

void IFont::DrawScrollText(const Rect& clip, RenderCache& cache, const TextLineLayout& layout,
                           const Vector2& position, const QuadColor& colours) const {
  DrawGlyphLine(cache, RenderCache::Content, layout.m_Glyphs, position.x, Round(position.x),
                Round(m_Ascender * layout.m_ScaleY + position.y), layout.m_ScaleX, layout.m_ScaleY, &clip, false,
                colours);
}

}  // namespace Glimmet
