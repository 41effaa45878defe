// Labels against the font alone: 1,000 labels of 16 characters given new
// texts (UTF-8, as scripts and layouts give them), laid out and their
// content layers built, against laying out and drawing the same wide texts
// with the font's own LayoutLabelText and DrawLayoutText into one render
// cache. Both sides use the default font, its glyphs cached after the first
// round, and alternate between two sets of texts so that every text is new.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "GlimmetFont.h"
#include "GlimmetLabel.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Rect;

constexpr int kLabels = 1000;
constexpr int kTextLength = 16;
const Rect kRect(0.0f, 0.0f, 200.0f, 24.0f);

// Two sets of 1,000 texts of 16 letters and digits, every one different.
struct Texts {
  std::vector<std::string> utf8[2];
  std::vector<Corvane::WString> wide[2];
  Texts() {
    const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int set = 0; set < 2; ++set)
      for (int i = 0; i < kLabels; ++i) {
        std::string text;
        for (int c = 0; c < kTextLength; ++c) text += letters[(i * 7 + c * 13 + set * 29) % 62];
        utf8[set].push_back(text);
        wide[set].push_back(Corvane::Converter::String2WString(text, 65001));
      }
  }
};

const Texts& TheTexts() {
  static const Texts texts;
  return texts;
}

void BM_LabelLayout(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Texts& texts = TheTexts();
  std::vector<RefPointer<Glimmet::Label>> labels;
  for (int i = 0; i < kLabels; ++i) {
    labels.emplace_back(static_cast<Glimmet::Label*>(ui.CreateControl("Label")));
    labels.back()->SetRenderSize(kRect.GetSize());
  }
  int set = 0;
  for (auto _ : state) {
    set ^= 1;
    for (int i = 0; i < kLabels; ++i) {
      Glimmet::Label& label = *labels[size_t(i)];
      label.SetText(texts.utf8[set][size_t(i)]);
      label.GetRenderCache()->ClearLayer(Glimmet::RenderCache::Content);
      label.BuildContentLayer();
    }
    benchmark::DoNotOptimize(labels.back()->GetTextLayout().m_Lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}

void BM_LabelLayout_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Texts& texts = TheTexts();
  const Glimmet::IFont* font = ui.GetDefaultFont();
  Glimmet::RenderCache cache;
  Glimmet::LabelTextSettings settings;
  settings.m_LineGap = 3;
  const Corvane::QuadColor white;
  Glimmet::TextBlockLayout layout;
  int set = 0;
  for (auto _ : state) {
    set ^= 1;
    for (int i = 0; i < kLabels; ++i) {
      layout = font->LayoutLabelText(settings, texts.wide[set][size_t(i)], kRect);
      cache.ClearLayer(Glimmet::RenderCache::Content);
      font->DrawLayoutText(kRect, cache, layout, Corvane::Vector2(0.0f, 0.0f), white);
    }
    benchmark::DoNotOptimize(layout.m_Lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kLabels);
}

}  // namespace

BENCHMARK(BM_LabelLayout);
BENCHMARK(BM_LabelLayout_Baseline);
