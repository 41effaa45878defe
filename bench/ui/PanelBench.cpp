// The layout panels against the obvious code: a StackPanel and a WrapPanel
// of 1,000 children each arranged again with their spacing toggled, so that
// every child but the first moves, against a plain loop computing the same
// rectangles from the same children's declared sizes into a flat vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "GlimmetStackPanel.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

constexpr int kChildren = 1000;

struct Panels {
  explicit Panels(Glimmet::UISystem& ui)
      : stack(static_cast<Glimmet::StackPanel*>(ui.CreateControl("StackPanel"))),
        wrap(static_cast<Glimmet::WrapPanel*>(ui.CreateControl("WrapPanel"))) {
    stack->SetSize(400.0f, 20000.0f);
    stack->SetBorder(Rect(2.0f, 2.0f, 2.0f, 2.0f));
    wrap->SetSize(960.0f, 4000.0f);
    wrap->SetOrientation(Glimmet::Orientation::Horizontal);
    for (int i = 0; i < kChildren; ++i) {
      Glimmet::UIControl* row = ui.CreateControl("Panel");
      row->SetSize(float(100 + i % 50), float(10 + i % 7));
      stack->AddChild(row, true);
      Glimmet::UIControl* tag = ui.CreateControl("Panel");
      tag->SetSize(float(30 + i % 40), float(12 + i % 5));
      wrap->AddChild(tag, true);
    }
    stack->arrange();
    wrap->arrange();
  }
  RefPointer<Glimmet::StackPanel> stack;
  RefPointer<Glimmet::WrapPanel> wrap;
};

void BM_PanelArrange(benchmark::State& state) {
  Glimmet::UISystem ui;
  Panels panels(ui);
  float space = 5.0f;
  for (auto _ : state) {
    space = space == 5.0f ? 6.0f : 5.0f;
    panels.stack->SetSpace(space);
    panels.wrap->SetHSpace(space);
    panels.wrap->SetVSpace(space);
    panels.stack->arrange();
    panels.wrap->arrange();
  }
  benchmark::DoNotOptimize(panels.wrap->GetLogicChild(kChildren / 2)->GetLayoutPoint());
  state.SetItemsProcessed(state.iterations() * 2 * kChildren);
}
BENCHMARK(BM_PanelArrange)->Unit(benchmark::kMicrosecond);

// The same rectangles: the stack's column with the children's own
// horizontal placement, the wrap panel's rows with the line alignment left
// out (None), read from the same children.
void BM_PanelArrange_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  Panels panels(ui);
  std::vector<Glimmet::UIControl*> rows, tags;
  for (int i = 0; i < kChildren; ++i) {
    rows.push_back(panels.stack->GetLogicChild(i));
    tags.push_back(panels.wrap->GetLogicChild(i));
  }
  std::vector<std::pair<Vector2, Size>> places(2 * kChildren);
  const Size stackSize = panels.stack->GetRenderSize();
  const Rect border = panels.stack->GetBorder();
  const float limitX = panels.wrap->GetRenderSize().width;
  float space = 5.0f;
  for (auto _ : state) {
    space = space == 5.0f ? 6.0f : 5.0f;
    float y = border.top;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Size& declared = rows[i]->GetSize();
      Vector2 at;
      Size size;
      Glimmet::UIControl::ComputeLayoutRect(rows[i], Rect(0.0f, 0.0f, stackSize.width, declared.height),
                                            declared.width, declared.height, at, size);
      places[i] = {Vector2(at.x, y), Size(size.width, declared.height)};
      y += declared.height + space;
    }
    float x = 0.0f, top = 0.0f, line = 0.0f;
    for (size_t i = 0; i < tags.size(); ++i) {
      const Size& declared = tags[i]->GetSize();
      if (x + declared.width > limitX) {
        x = 0.0f;
        top += line + space;
        line = 0.0f;
      }
      places[kChildren + i] = {Vector2(x, top), declared};
      x += declared.width + space;
      line = std::max(line, declared.height);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(places[kChildren + kChildren / 2].first);
  state.SetItemsProcessed(state.iterations() * 2 * kChildren);
}
BENCHMARK(BM_PanelArrange_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
