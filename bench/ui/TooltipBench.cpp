// Hovering against laying text: the pointer moved over 100 controls with
// tooltip texts, so that the desktop closes one tooltip and opens the next
// each time (filled from the control's text, laid out and docked), against
// the same texts set into one TextElement that is moved beside each
// control. Both use the default font, its glyphs cached after the first
// round.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetTextElement.h"
#include "GlimmetTooltip.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;

constexpr int kControls = 100;

struct Grid {
  explicit Grid(Glimmet::UISystem& ui) : desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop"))) {
    desktop->SetSize(1024.0f, 768.0f);
    ui.SetActiveDesktop(desktop.Get());
    desktop->SetIsShowTooltip(true);
    for (int i = 0; i < kControls; ++i) {
      Glimmet::UIControl* control = ui.CreateControl("Panel");
      control->SetSize(80.0f, 40.0f);
      const Vector2 at(float(i % 10) * 100.0f, float(i / 10) * 70.0f);
      control->SetMargin(Corvane::Rect(at.x, at.y, 0.0f, 0.0f));
      control->SetToolTipText("the tool of slot " + std::to_string(i) + " explains itself");
      desktop->AddChild(control, true);
      centres.push_back(at + Vector2(40.0f, 20.0f));
      texts.push_back(control->GetToolTipText());
    }
    desktop->Update(0.0f);
  }
  ~Grid() {
    if (Glimmet::UISystem* ui = Glimmet::UISystem::Instance()) ui->SetActiveDesktop(nullptr);
  }
  RefPointer<Glimmet::Desktop> desktop;
  std::vector<Vector2> centres;
  std::vector<std::string> texts;
};

void BM_TooltipHover(benchmark::State& state) {
  Glimmet::UISystem ui;
  Grid grid(ui);
  for (auto _ : state) {
    for (const Vector2& at : grid.centres) grid.desktop->HandleMouseMove(at.x, at.y);
  }
  benchmark::DoNotOptimize(grid.desktop->GetSimpleTooltip()->GetWidth());
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_TooltipHover)->Unit(benchmark::kMicrosecond);

void BM_TooltipHover_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  Grid grid(ui);
  const RefPointer<Glimmet::TextElement> text(static_cast<Glimmet::TextElement*>(ui.CreateControl("TextElement")));
  text->SetFontObject(ui.GetDefaultFont());
  for (auto _ : state) {
    for (int i = 0; i < kControls; ++i) {
      text->SetText(grid.texts[size_t(i)]);
      text->SetTranslateVector(grid.centres[size_t(i)] + Vector2(-40.0f, 25.0f));
    }
  }
  benchmark::DoNotOptimize(text->GetWidth());
  state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_TooltipHover_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
