// A frame of a clipping ScrollablePanel of 1,000 rows scrolled by one
// SmallChange (its bar's value, the container's offset), updated and drawn,
// against the same rows in a plain Panel inside a clipping Panel, moved by
// the same offset (its Translate): what the scrolled viewport adds to
// moving and drawing content under a clip.
#include <benchmark/benchmark.h>

#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetUISystem.h"
#include "ListOnlyRenderer.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Vector2;

constexpr int kRows = 1000;
constexpr float kRowHeight = 20.0f;
constexpr float kViewWidth = 400.0f;
constexpr float kViewHeight = 600.0f;

struct UI {
  UI() { ui.SetRenderer(&renderer); }
  ~UI() { ui.SetRenderer(nullptr); }
  EngineBench::ListOnlyRenderer renderer;
  Glimmet::UISystem ui;
};

void AddRows(Glimmet::UISystem& ui, Glimmet::UIControl* parent) {
  for (int i = 0; i < kRows; ++i) {
    Glimmet::UIControl* row = ui.CreateControl("Panel");
    row->SetSize(kViewWidth - 20.0f, kRowHeight);
    row->SetMargin(Rect(0.0f, kRowHeight * float(i), 0.0f, 0.0f));
    row->SetPropertyValue("Background", i % 2 ? "GlimmetSystem.Red" : "GlimmetSystem.Blue");
    parent->AddChild(row, true);
  }
}

// Update and draw one frame of the tree, then drop the queued items.
void Frame(UI& ui, Glimmet::UIControl* root) {
  root->Update(0.0f);
  root->Render(1.0f);
  benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
  ui.renderer.ClearRenderList();
}

void BM_ScrolledPanelFrame(benchmark::State& state) {
  UI ui;
  RefPointer<Glimmet::UIControl> root(ui.ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  auto* panel = static_cast<Glimmet::ScrollablePanel*>(ui.ui.CreateControl("ScrollablePanel"));
  panel->SetSize(kViewWidth, kViewHeight);
  panel->SetClip(true);
  root->AddChild(panel, true);
  AddRows(ui.ui, panel);
  Frame(ui, root.Get());
  Frame(ui, root.Get());
  Glimmet::ScrollBar* bar = panel->GetInnerVScrollBar();
  for (auto _ : state) {
    const float next = bar->GetValue() + bar->GetSmallChange();
    bar->SetValue(next > bar->GetMaximum() ? bar->GetMinimum() : next);
    Frame(ui, root.Get());
  }
  benchmark::DoNotOptimize(panel->GetInnerScrolledContainter()->GetContentOffsetPT());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrolledPanelFrame)->Unit(benchmark::kMicrosecond);

// The same rows in a Panel as tall as they are, inside a clipping Panel of
// the view's size, moved up by the offset the scrolled panel reaches at the
// same frame.
void BM_ScrolledPanelFrame_Baseline(benchmark::State& state) {
  UI ui;
  RefPointer<Glimmet::UIControl> root(ui.ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  Glimmet::UIControl* view = ui.ui.CreateControl("Panel");
  view->SetSize(kViewWidth, kViewHeight);
  view->SetClip(true);
  root->AddChild(view, true);
  Glimmet::UIControl* content = ui.ui.CreateControl("Panel");
  content->SetSize(kViewWidth - 20.0f, kRowHeight * kRows);
  view->AddChild(content, true);
  AddRows(ui.ui, content);
  Frame(ui, root.Get());
  Frame(ui, root.Get());
  const float total = kRowHeight * kRows;
  const float span = total - kViewHeight;
  float value = 0.0f;
  for (auto _ : state) {
    value = value + 20.0f > total ? 0.0f : value + 20.0f;
    content->SetTranslateVector(Vector2(0.0f, -value / total * span));
    Frame(ui, root.Get());
  }
  benchmark::DoNotOptimize(content->GetTranslate());
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ScrolledPanelFrame_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
