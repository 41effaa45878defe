// Cooling buttons against their brush alone: 1,000 cooling buttons at
// angles spread over the whole turn, each overlay layer emptied and its
// cover drawn again, against emptying the same layers and handing the same
// triangles, worked out beforehand, to the brush's DrawClipped. What the
// pair weighs is the sweep's own work: the octant and its edge point.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "GlimmetBrush.h"
#include "GlimmetCoolingButton.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using Glimmet::CoolingButton;
using Glimmet::RenderCache;

constexpr int kButtons = 1000;

// 1,000 buttons of 64 x 64, button i a share i / 1000 into a cool-down of
// 10 s under a solid brush.
struct Buttons {
  Glimmet::UISystem ui;
  std::vector<RefPointer<CoolingButton>> buttons;
  Buttons() {
    for (int i = 0; i < kButtons; ++i) {
      RefPointer<CoolingButton> button(static_cast<CoolingButton*>(ui.CreateControl("CoolingButton")));
      button->SetRenderSize(Corvane::Size(64.0f, 64.0f));
      button->SetPropertyValue("CoolingBrush", "GlimmetSystem.Black");
      button->SetCoolingTime(10.0f);
      button->StartCooling();
      button->Update(10.0f * float(i) / kButtons);
      buttons.push_back(button);
    }
  }
};

void BM_CoolingSweep(benchmark::State& state) {
  Buttons set;
  for (auto _ : state) {
    for (const RefPointer<CoolingButton>& button : set.buttons) {
      button->GetRenderCache()->ClearLayer(RenderCache::Overlay);
      button->BuildOverlayLayer();
    }
    benchmark::DoNotOptimize(set.buttons.back()->GetRenderCache()->GetElementList(RenderCache::Overlay).size());
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

void BM_CoolingSweep_Baseline(benchmark::State& state) {
  Buttons set;
  // Each button's triangles as its own overlay holds them.
  std::vector<std::vector<std::array<Vector2, 3>>> triangles(kButtons);
  for (int i = 0; i < kButtons; ++i) {
    CoolingButton& button = *set.buttons[size_t(i)];
    button.BuildOverlayLayer();
    for (const Glimmet::RenderElement& element : button.GetRenderCache()->GetElementList(RenderCache::Overlay)) {
      std::array<Vector2, 3> points;
      for (int p = 0; p < 3; ++p) points[size_t(p)] = element.Positions[Glimmet::RenderElement::kTriangleSlots[p]];
      triangles[size_t(i)].push_back(points);
    }
  }
  Glimmet::Brush* brush = const_cast<Glimmet::Brush*>(set.buttons[0]->GetCoolingBrush());
  const Corvane::Rect rect(0.0f, 0.0f, 64.0f, 64.0f);
  for (auto _ : state) {
    for (int i = 0; i < kButtons; ++i) {
      CoolingButton& button = *set.buttons[size_t(i)];
      RenderCache& cache = *button.GetRenderCache();
      cache.ClearLayer(RenderCache::Overlay);
      Glimmet::RenderElementList& list = cache.GetElementList(RenderCache::Overlay);
      for (const std::array<Vector2, 3>& t : triangles[size_t(i)])
        brush->DrawClipped(rect, button.GetVertexColor(), t[0], t[1], t[2], list);
    }
    benchmark::DoNotOptimize(set.buttons.back()->GetRenderCache()->GetElementList(RenderCache::Overlay).size());
  }
  state.SetItemsProcessed(state.iterations() * kButtons);
}

}  // namespace

BENCHMARK(BM_CoolingSweep);
BENCHMARK(BM_CoolingSweep_Baseline);
