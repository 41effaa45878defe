// A frame of 100 marquees (their update and the rebuild of the content layer
// each step dirties) against drawing the same 100 laid-out lines with the
// font's own DrawScrollText at the same offsets into one render cache. Both
// sides use the default font with its glyphs cached after the first round;
// every marquee moves every frame (100 pixels a second at 60 frames).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "GlimmetFont.h"
#include "GlimmetHScrollText.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Rect;

constexpr int kMarquees = 100;
constexpr float kWidth = 320.0f;
constexpr float kHeight = 24.0f;
constexpr float kSpeed = 100.0f;
constexpr float kFrame = 1.0f / 60.0f;

std::string Notice(int i) { return "Notice " + std::to_string(i) + ": the gates open at dawn"; }

void BM_MarqueeFrame(benchmark::State& state) {
  Glimmet::UISystem ui;
  std::vector<RefPointer<Glimmet::HScrollText>> marquees;
  for (int i = 0; i < kMarquees; ++i) {
    marquees.emplace_back(static_cast<Glimmet::HScrollText*>(ui.CreateControl("HScrollText")));
    Glimmet::HScrollText& marquee = *marquees.back();
    marquee.SetSize(kWidth, kHeight);
    marquee.Update(0.0f);
    marquee.SetScrolledSpeed(kSpeed);
    marquee.SetText(Notice(i));
  }
  for (auto _ : state) {
    for (const RefPointer<Glimmet::HScrollText>& marquee : marquees) {
      marquee->Update(kFrame);
      marquee->GetRenderCache()->ClearLayer(Glimmet::RenderCache::Content);
      marquee->BuildContentLayer();
    }
    benchmark::DoNotOptimize(marquees.back()->GetScrolledPos());
  }
  state.SetItemsProcessed(state.iterations() * kMarquees);
}

void BM_MarqueeFrame_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Glimmet::IFont* font = ui.GetDefaultFont();
  std::vector<Glimmet::TextLineLayout> lines;
  for (int i = 0; i < kMarquees; ++i)
    lines.push_back(font->LayoutText(Corvane::Converter::String2WString(Notice(i), 65001)));
  std::vector<float> scrolled(kMarquees, 0.0f);
  Glimmet::RenderCache cache;
  const Corvane::QuadColor white;
  const Rect clip(0.0f, 0.0f, kWidth, kHeight);
  for (auto _ : state) {
    for (size_t i = 0; i < lines.size(); ++i) {
      scrolled[i] += kSpeed * kFrame;
      const float x = kWidth - scrolled[i];
      if (x + lines[i].m_Width < -2.0f * kSpeed) scrolled[i] = 0.0f;
      cache.ClearLayer(Glimmet::RenderCache::Content);
      font->DrawScrollText(clip, cache, lines[i], Corvane::Vector2(x, 2.0f), white);
    }
    benchmark::DoNotOptimize(scrolled.data());
  }
  state.SetItemsProcessed(state.iterations() * kMarquees);
}

}  // namespace

BENCHMARK(BM_MarqueeFrame);
BENCHMARK(BM_MarqueeFrame_Baseline);
