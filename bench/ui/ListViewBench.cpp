// One page turn of a ListView, updated frame by frame (60 a second) to its
// end and drawn every frame, then its page change delivered, against the
// same three pages as plain panels in a clipping panel, moved to the same
// offsets and drawn. The argument is the view's page count: a turn moves
// only the three pages in its holders, so it should cost the same for 100
// pages or 10,000. The indicator row is hidden on the view: it holds one
// box per page by design, and drawing 10,000 boxes is the row's cost, not
// the turn's.
#include <benchmark/benchmark.h>

#include <vector>

#include "GlimmetListView.h"
#include "GlimmetUISystem.h"
#include "ListOnlyRenderer.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;

constexpr float kWidth = 400.0f;
constexpr float kHeight = 300.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kPageTime = 0.5f;
// A step takes half the page time.
constexpr int kFramesPerTurn = int(kPageTime * 0.5f / kFrame) + 1;

struct UI {
  UI() { ui.SetRenderer(&renderer); }
  ~UI() { ui.SetRenderer(nullptr); }
  EngineBench::ListOnlyRenderer renderer;
  Glimmet::UISystem ui;
};

// A page as a help book has them: a background and four rows.
Glimmet::UIControl* MakePage(Glimmet::UISystem& ui, int i) {
  Glimmet::UIControl* page = ui.CreateControl("Panel");
  page->SetHorizontal(Glimmet::ControlLayout::H_STRETCH);
  page->SetVertical(Glimmet::ControlLayout::V_STRETCH);
  page->SetPropertyValue("Background", i % 2 ? "GlimmetSystem.Navy" : "GlimmetSystem.DarkGreen");
  for (int r = 0; r < 4; ++r) {
    Glimmet::UIControl* row = ui.CreateControl("Panel");
    row->SetSize(kWidth - 40.0f, 40.0f);
    row->SetMargin(Rect(20.0f, 20.0f + 60.0f * float(r), 0.0f, 0.0f));
    row->SetPropertyValue("Background", "GlimmetSystem.Goldenrod");
    page->AddChild(row, true);
  }
  return page;
}

void Frame(UI& ui, Glimmet::UIControl* root, float dt) {
  ui.ui.PreUpdate(dt);
  root->Update(dt);
  root->Render(1.0f);
  benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
  ui.renderer.ClearRenderList();
}

void BM_ListViewTurn(benchmark::State& state) {
  UI ui;
  RefPointer<Glimmet::UIControl> root(ui.ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  auto* view = static_cast<Glimmet::ListView*>(ui.ui.CreateControl("ListView"));
  view->SetSize(kWidth, kHeight);
  view->SetClip(true);
  view->SetShowPageBrush(false);
  view->SetScrollPageTime(kPageTime);
  root->AddChild(view, true);
  for (int i = 0; i < int(state.range(0)); ++i) view->AddChild(MakePage(ui.ui, i), true);
  Frame(ui, root.Get(), 0.0f);
  Frame(ui, root.Get(), 0.0f);
  for (auto _ : state) {
    view->TurnPageBack();
    for (int f = 0; f < kFramesPerTurn; ++f) Frame(ui, root.Get(), kFrame);
    // The page change goes out at the next frame.
    Frame(ui, root.Get(), 0.0f);
  }
  benchmark::DoNotOptimize(view->GetActivePageIndex());
}
BENCHMARK(BM_ListViewTurn)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Three page panels side by side in a clipping panel, each frame placed
// where the view's holders stand at the same frame.
void BM_ListViewTurn_Baseline(benchmark::State& state) {
  UI ui;
  RefPointer<Glimmet::UIControl> root(ui.ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  Glimmet::UIControl* view = ui.ui.CreateControl("Panel");
  view->SetSize(kWidth, kHeight);
  view->SetClip(true);
  root->AddChild(view, true);
  std::vector<Glimmet::UIControl*> pages;
  for (int i = 0; i < 3; ++i) {
    pages.push_back(MakePage(ui.ui, i));
    view->AddChild(pages.back(), true);
  }
  Frame(ui, root.Get(), 0.0f);
  Frame(ui, root.Get(), 0.0f);
  const float stepTime = kPageTime * 0.5f;
  for (auto _ : state) {
    float elapsed = 0.0f;
    for (int f = 0; f < kFramesPerTurn; ++f) {
      elapsed += kFrame;
      const float t = elapsed / stepTime;
      const float x = t >= 1.0f ? 0.0f : -t * kWidth;
      for (int i = 0; i < 3; ++i) pages[size_t(i)]->SetTranslateX(x + float(i - 1) * kWidth);
      Frame(ui, root.Get(), kFrame);
    }
    Frame(ui, root.Get(), 0.0f);
  }
  benchmark::DoNotOptimize(pages.front()->GetTranslateX());
}
BENCHMARK(BM_ListViewTurn_Baseline)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
