// Controls against the obvious code: a frame of 1,000 clean controls (each
// with a cached nine-piece background) against queuing the same items from a
// flat vector, the user interface's whole Render of them on a desktop
// against the renderer's Render of the same items, and arranging 1,000
// children against the placement rule in a plain loop over the same
// children.
#include <benchmark/benchmark.h>

#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetRenderCache.h"
#include "GlimmetRenderer.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"
#include "ListOnlyRenderer.h"

namespace {

using Corvane::Rect;
using Corvane::RefPointer;
using Corvane::Size;
using Corvane::Vector2;

constexpr int kControls = 1000;

// A control that looks like most: a background of nine pieces over its
// rectangle, as a nine-grid brush draws it.
class PanelControl : public Glimmet::UIControl {
 public:
  void BuildBackgroundLayer() override {
    const Size& size = GetRenderSize();
    const float xs[4] = {0.0f, 2.0f, size.width - 2.0f, size.width};
    const float ys[4] = {0.0f, 2.0f, size.height - 2.0f, size.height};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column)
        GetRenderCache()->AddColorElement(Glimmet::RenderCache::Background,
                                          Rect(xs[column], ys[row], xs[column + 1], ys[row + 1]),
                                          Corvane::QuadColor(0xFF0000FFu), false);
  }
};

// One user interface for the process, drawing to the list-only renderer.
struct UI {
  UI() { ui.SetRenderer(&renderer); }
  ~UI() { ui.SetRenderer(nullptr); }
  EngineBench::ListOnlyRenderer renderer;
  Glimmet::UISystem ui;
};

UI& GetUI() {
  static UI ui;
  return ui;
}

// 1,000 controls of varied margins and alignments in a 960 x 640 root.
RefPointer<Glimmet::UIControl> MakeTree() {
  RefPointer<Glimmet::UIControl> root(new PanelControl);
  root->SetSize(960.0f, 640.0f);
  static const int kHorizontal[] = {Glimmet::ControlLayout::H_LEFT, Glimmet::ControlLayout::H_RIGHT,
                                    Glimmet::ControlLayout::H_CENTER, Glimmet::ControlLayout::H_STRETCH};
  static const int kVertical[] = {Glimmet::ControlLayout::V_TOP, Glimmet::ControlLayout::V_BOTTOM,
                                  Glimmet::ControlLayout::V_CENTER, Glimmet::ControlLayout::V_STRETCH};
  for (int i = 0; i < kControls; ++i) {
    auto* child = new PanelControl;
    child->SetSize(float(10 + i % 30), float(8 + i % 20));
    child->SetMargin(Rect(float(i % 7), float(i % 5), float(i % 3), float(i % 11)));
    child->SetHorizontal(kHorizontal[i % 4]);
    child->SetVertical(kVertical[(i / 4) % 4]);
    root->AddChildDefault(child);
  }
  root->Update(0.0f);
  return root;
}

void BM_ControlFrame(benchmark::State& state) {
  UI& ui = GetUI();
  RefPointer<Glimmet::UIControl> root = MakeTree();
  root->Render(1.0f);
  ui.renderer.ClearRenderList();
  for (auto _ : state) {
    root->Render(1.0f);
    benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
    ui.renderer.ClearRenderList();
  }
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_ControlFrame)->Unit(benchmark::kMicrosecond);

void BM_ControlFrame_Baseline(benchmark::State& state) {
  UI& ui = GetUI();
  RefPointer<Glimmet::UIControl> root = MakeTree();
  root->Render(1.0f);
  // The same items, queued from a flat vector.
  std::vector<Glimmet::RenderItem*> items(ui.renderer.GetRenderList().begin(), ui.renderer.GetRenderList().end());
  ui.renderer.ClearRenderList();
  for (auto _ : state) {
    for (Glimmet::RenderItem* item : items) ui.renderer.AddRenderItem(item);
    benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
    ui.renderer.ClearRenderList();
  }
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_ControlFrame_Baseline)->Unit(benchmark::kMicrosecond);

// The 1,000 controls on the active desktop, drawn by UISystem::Render: the
// desktop's walk, the cursor and the renderer's pass over the list.
RefPointer<Glimmet::Desktop> MakeDesktop(UI& ui) {
  RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.ui.CreateControl("Desktop")));
  desktop->SetSize(960.0f, 640.0f);
  desktop->AddChildDefault(MakeTree().Get());
  ui.ui.AddDesktop(desktop.Get());
  ui.ui.SwitchToDesktop(ui.ui.GetDesktopCount() - 1);
  desktop->Update(0.0f);
  ui.ui.Render();
  return desktop;
}

void BM_UISystemRender(benchmark::State& state) {
  UI& ui = GetUI();
  RefPointer<Glimmet::Desktop> desktop = MakeDesktop(ui);
  for (auto _ : state) {
    ui.ui.Render();
    benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
  }
  ui.ui.DestroyControl(desktop.Get());
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_UISystemRender)->Unit(benchmark::kMicrosecond);

void BM_UISystemRender_Baseline(benchmark::State& state) {
  UI& ui = GetUI();
  RefPointer<Glimmet::Desktop> desktop = MakeDesktop(ui);
  // The same items, queued from a flat vector and rendered.
  std::vector<Glimmet::RenderItem*> items(ui.renderer.GetRenderList().begin(), ui.renderer.GetRenderList().end());
  for (auto _ : state) {
    ui.renderer.ClearRenderList();
    for (Glimmet::RenderItem* item : items) ui.renderer.AddRenderItem(item);
    ui.renderer.Render();
    benchmark::DoNotOptimize(ui.renderer.GetRenderList().data());
  }
  ui.renderer.ClearRenderList();
  ui.ui.DestroyControl(desktop.Get());
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_UISystemRender_Baseline)->Unit(benchmark::kMicrosecond);

void BM_Arrange(benchmark::State& state) {
  GetUI();
  RefPointer<Glimmet::UIControl> root = MakeTree();
  for (auto _ : state) root->arrange();
  benchmark::DoNotOptimize(static_cast<Glimmet::UIControl*>(root->GetLogicChild(kControls / 2))->GetLayoutPoint());
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_Arrange)->Unit(benchmark::kMicrosecond);

// The placement rule alone over the same children, each with its own
// margin, alignment and Size, the results into a flat vector: what arrange
// adds is the walk, the flags and the comparisons with the old place.
void BM_Arrange_Baseline(benchmark::State& state) {
  GetUI();
  RefPointer<Glimmet::UIControl> root = MakeTree();
  std::vector<Glimmet::UIControl*> children;
  for (int i = 0; i < root->GetLogicChildrenCount(); ++i) children.push_back(root->GetLogicChild(i));
  std::vector<std::pair<Vector2, Size>> places(children.size());
  const Size& room = root->GetRenderSize();
  const Rect available(0.0f, 0.0f, room.width, room.height);
  for (auto _ : state) {
    for (size_t i = 0; i < children.size(); ++i) {
      Vector2 position;
      Size size;
      const Size& desired = children[i]->GetSize();
      Glimmet::UIControl::ComputeLayoutRect(children[i], available, desired.width, desired.height, position, size);
      places[i] = {position, size};
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(places[kControls / 2].first);
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_Arrange_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
