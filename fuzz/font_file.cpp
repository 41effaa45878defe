// Font files: the bytes of a file a game ships as its font, opened through
// FreeType as a font file on disk is, then sized, measured, laid out and
// rendered in every glyph mode (plain, bold, italic, one-bit, rendered
// outline) and drawn into a buffer.
//
// Input: the whole input is the font file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "FuzzSupport.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"

namespace {

const char16_t kText[] = u"AVa g\t\u4E2D\u6587 01\n\u00C6j";

void Exercise(Glimmet::FreeTypeFont* font) {
  if (!font->Load()) return;
  const Corvane::WString text(kText);
  font->CalcTextExtent(text, 1.5f);
  Glimmet::LabelTextSettings settings;
  settings.m_bAutoNewline = true;
  font->LayoutLabelText(settings, text, Corvane::Rect(0, 0, 64, 64));
  for (char16_t c : text) {
    Glimmet::GlyphBitmap bitmap;
    font->RasterizeGlyph(c, bitmap);
    if (bitmap.m_Pixels.size() != size_t(bitmap.m_Width) * size_t(bitmap.m_Rows)) __builtin_trap();
  }
  std::vector<uint32_t> buffer(48 * 40, 0u);
  Corvane::Vector2 advance;
  font->RenderGlyphToBuffer('A', buffer.data(), 40, 40, 48, 0, 30, 0xFFFFFFFFu, false, advance);
  font->RenderGlyphToBuffer(0x4E2D, buffer.data(), 40, 40, 48, 3, 39, 0xFFFFFFFFu, true, advance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Glimmet::FontManager* const manager = new Glimmet::FontManager();
  // Read from the disk by its absolute name, as a game's font file is.
  const std::string path = FuzzSupport::WriteInput("input.font", data, size);

  struct Style {
    int style, size;
    bool antiAliased, realStroke;
  };
  const Style styles[] = {
      {Glimmet::FontStyle::NONE, 16, true, false},
      {Glimmet::FontStyle::BOLD | Glimmet::FontStyle::ITALIC, 24, true, false},
      {Glimmet::FontStyle::NONE, 13, false, false},
      {Glimmet::FontStyle::STROKE, 20, true, true},
  };
  try {
    for (const Style& s : styles) {
      Glimmet::FreeTypeFont* font = manager->CreateFreeTypeFont("input", path, s.style, s.antiAliased, s.size);
      if (!font) break;
      font->SetRealStroke(s.realStroke);
      Exercise(font);
      manager->GetFontGroup()->DestroyAllResource();
    }
  } catch (const Corvane::Exception&) {
    // Refused: a file without a Unicode map, a pixel mode pages cannot take.
  }
  manager->GetFontGroup()->DestroyAllResource();
  manager->ResetFont();
  return 0;
}
