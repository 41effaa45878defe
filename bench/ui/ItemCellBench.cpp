// A bar of cooling item cells against their bare sweeps: each frame of
// 1/60 s, 100 cells at cool-down shares spread over the whole turn are
// updated and drawn (the cover rebuilt through the shared sweep, its
// layer's items made and queued), against working the same covers out at
// the same angles with the sweep alone and writing their triangles, moved
// to each cell's place, into one vertex array as a renderer's batch holds
// them. What the pair weighs is what the control adds around the sweep.
#include <benchmark/benchmark.h>

#include <vector>

#include "GlimmetBrush.h"
#include "GlimmetCoolingSweep.h"
#include "GlimmetItemCell.h"
#include "GlimmetRenderCache.h"
#include "GlimmetRenderer.h"
#include "GlimmetUISystem.h"
#include "ListOnlyRenderer.h"

namespace {

using Corvane::RefPointer;
using Glimmet::ItemCell;
using Glimmet::RenderCache;
using Vertex = Glimmet::IRenderer::Vertex;

constexpr float kCellSide = 64.0f;
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no cell ends its cool-down while measured.
constexpr float kCoolingTime = 100000.0f;

// `count` cells of 64 x 64 in a row, cell i a share (i + 0.5) / count into
// its cool-down under a solid brush, each drawn once.
struct Bar {
  EngineBench::ListOnlyRenderer renderer;
  Glimmet::UISystem ui;
  std::vector<RefPointer<ItemCell>> cells;
  explicit Bar(int count) {
    ui.SetRenderer(&renderer);
    for (int i = 0; i < count; ++i) {
      RefPointer<ItemCell> cell(static_cast<ItemCell*>(ui.CreateControl("ItemCell")));
      cell->SetSize(kCellSide, kCellSide);
      cell->SetMargin(Corvane::Rect(kCellSide * float(i), 0.0f, 0.0f, 0.0f));
      cell->SetPropertyValue("CoolingBrush", "GlimmetSystem.Black");
      cell->SetCoolingTime(kCoolingTime);
      cell->StartCooling();
      cell->Update(kCoolingTime * (float(i) + 0.5f) / float(count));
      cell->Render(1.0f);
      cells.push_back(cell);
    }
    renderer.ClearRenderList();
  }
  ~Bar() {
    renderer.ClearRenderList();
    cells.clear();
    ui.SetRenderer(nullptr);
  }
};

void BM_ItemCellCooling(benchmark::State& state) {
  Bar bar(int(state.range(0)));
  for (auto _ : state) {
    for (const RefPointer<ItemCell>& cell : bar.cells) {
      cell->Update(kFrame);
      cell->Render(1.0f);
    }
    benchmark::DoNotOptimize(bar.renderer.GetRenderList().data());
    bar.renderer.ClearRenderList();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ItemCellCooling_Baseline(benchmark::State& state) {
  Bar bar(int(state.range(0)));
  const size_t count = bar.cells.size();
  Glimmet::Brush& brush = *const_cast<Glimmet::Brush*>(bar.cells[0]->GetCoolingBrush());
  const Corvane::Size side(kCellSide, kCellSide);
  const Corvane::QuadColor white;
  std::vector<float> crossTimes;
  for (const RefPointer<ItemCell>& cell : bar.cells) crossTimes.push_back(cell->GetCrossTime());
  const float speed = bar.cells[0]->GetSweepSpeed();
  Glimmet::RenderElementList cover;
  std::vector<Vertex> batch;
  batch.reserve(count * 8 * 3);
  for (auto _ : state) {
    batch.clear();
    for (size_t i = 0; i < count; ++i) {
      crossTimes[i] += kFrame;
      cover.clear();
      Glimmet::DrawCoolingCover(brush, side, white, crossTimes[i] * speed, cover);
      const float left = kCellSide * float(i);
      for (const Glimmet::RenderElement& element : cover) {
        const Corvane::Color* colours[4] = {&element.Colors.LeftTop, &element.Colors.LeftBottom,
                                            &element.Colors.RightTop, &element.Colors.RightBottom};
        for (int slot : Glimmet::RenderElement::kTriangleSlots)
          batch.push_back({element.Positions[slot].x + left, element.Positions[slot].y, 0.0f, 0.0f, 0.0f,
                           colours[slot]->value});
      }
    }
    benchmark::DoNotOptimize(batch.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_ItemCellCooling)->Arg(100);
BENCHMARK(BM_ItemCellCooling_Baseline)->Arg(100);
