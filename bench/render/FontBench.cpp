// Text in the default font (WenQuanYi Zen Hei, 16 pixels): measuring cached
// characters against a loop over a map of advances, laying out a block of
// mixed text against the obvious loop that breaks lines by those advances,
// and making glyphs on first use against FreeType loading and rendering the
// same characters. No renderer: glyph pages have no texture here, so the
// first-use figure leaves the upload out.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "CorvaneOperationSystem.h"
#include "GlimmetFontManager.h"
#include "GlimmetFreeTypeFont.h"

using namespace Glimmet;
using Corvane::WString;

namespace {

// The user interface's font manager when one exists, else one of its own.
class Fonts {
 public:
  Fonts() {
    m_Manager = FontManager::Instance();
    if (!m_Manager) {
      m_Own = std::make_unique<FontManager>();
      m_Manager = m_Own.get();
    }
  }
  FreeTypeFont* Default() const { return m_Manager->GetDefaultFont(); }

 private:
  FontManager* m_Manager = nullptr;
  std::unique_ptr<FontManager> m_Own;
};

// Latin words, Chinese characters, digits and punctuation, with line feeds.
WString MixedText(size_t units) {
  static const char16_t kPieces[][12] = {u"Level ", u"\u6218\u6597", u" 42, ", u"\u4EFB\u52A1\u5B8C\u6210",
                                          u"gold!\n", u"\u7ECF\u9A8C", u"AVATAR ", u"\u4F60\u597D\uFF0C"};
  WString text;
  for (size_t i = 0; text.size() < units; ++i) text += kPieces[i % 8];
  text.resize(units);
  return text;
}

std::unordered_map<char16_t, float> AdvanceMap(const IFont* font, const WString& text) {
  std::unordered_map<char16_t, float> advances;
  for (char16_t c : text)
    if (const FontGlyph* glyph = font->GetGlyph(c)) advances[c] = glyph->GetAdvance();
  return advances;
}

void BM_CalcTextExtent(benchmark::State& state) {
  Fonts fonts;
  const IFont* font = fonts.Default();
  const WString text = MixedText(1000);
  font->CalcTextExtent(text, 1.0f);  // every glyph cached
  for (auto _ : state) benchmark::DoNotOptimize(font->CalcTextExtent(text, 1.0f));
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_CalcTextExtent);

void BM_CalcTextExtent_Baseline(benchmark::State& state) {
  Fonts fonts;
  const WString text = MixedText(1000);
  const std::unordered_map<char16_t, float> advances = AdvanceMap(fonts.Default(), text);
  for (auto _ : state) {
    float width = 0.0f;
    for (char16_t c : text) {
      const auto found = advances.find(c);
      if (found != advances.end()) width += found->second;
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_CalcTextExtent_Baseline);

// About 2 KiB of text, broken at 300 pixels.
constexpr size_t kLayoutUnits = 1024;
constexpr float kLayoutWidth = 300.0f;

void BM_LayoutLabelText(benchmark::State& state) {
  Fonts fonts;
  const IFont* font = fonts.Default();
  const WString text = MixedText(kLayoutUnits);
  LabelTextSettings settings;
  settings.m_AlignStyle = LabelTextSettings::Top | LabelTextSettings::Center;
  settings.m_bAutoNewline = true;
  const Corvane::Rect rect(0, 0, kLayoutWidth, 2000);
  font->CalcTextExtent(text, 1.0f);
  for (auto _ : state) benchmark::DoNotOptimize(font->LayoutLabelText(settings, text, rect));
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_LayoutLabelText);

void BM_LayoutLabelText_Baseline(benchmark::State& state) {
  Fonts fonts;
  const IFont* font = fonts.Default();
  const WString text = MixedText(kLayoutUnits);
  const std::unordered_map<char16_t, float> advances = AdvanceMap(font, text);
  struct Entry {
    char16_t c;
    float x;
  };
  for (auto _ : state) {
    std::vector<std::vector<Entry>> lines(1);
    std::vector<float> widths(1, 0.0f);
    for (char16_t c : text) {
      if (c == u'\n') {
        lines.emplace_back();
        widths.push_back(0.0f);
        continue;
      }
      const auto found = advances.find(c);
      if (found == advances.end()) continue;
      if (widths.back() + found->second >= kLayoutWidth) {
        lines.emplace_back();
        widths.push_back(0.0f);
      }
      lines.back().push_back(Entry{c, widths.back()});
      widths.back() += found->second;
    }
    // Centre every line.
    std::vector<float> starts;
    for (float w : widths) starts.push_back(float(int((kLayoutWidth - w) * 0.5f + 0.5f)));
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(starts);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_LayoutLabelText_Baseline);

// 64 Chinese characters, made anew each time.
WString FirstUseText() {
  WString text;
  for (char16_t c = 0x4E00; text.size() < 64; c += 7) text += c;
  return text;
}

void BM_FirstUseGlyph(benchmark::State& state) {
  Fonts fonts;
  FreeTypeFont* font = fonts.Default();
  const WString text = FirstUseText();
  for (auto _ : state) {
    state.PauseTiming();
    font->ClearCodePoint();
    state.ResumeTiming();
    for (char16_t c : text) benchmark::DoNotOptimize(font->GetGlyph(c));
  }
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_FirstUseGlyph)->Unit(benchmark::kMicrosecond);

void BM_FirstUseGlyph_Baseline(benchmark::State& state) {
  std::string path;
  Corvane::OperationSystem::GetSystemPath(path);
  path += FontManager::DEFAULT_FONT_FILE;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face)) {
    state.SkipWithError("the default font cannot be opened");
    return;
  }
  FT_Set_Char_Size(face, 16 * 64, 16 * 64, 72, 72);
  const WString text = FirstUseText();
  for (auto _ : state)
    for (char16_t c : text) benchmark::DoNotOptimize(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_FORCE_AUTOHINT));
  state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
  FT_Done_FreeType(library);
}
BENCHMARK(BM_FirstUseGlyph_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
