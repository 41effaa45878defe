// Data exchange against the obvious code: UpdateDataBind over 1,000
// unchanged int bindings of controls' "Tag" against a loop that formats
// each int and compares it with the control's text of the property.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "GlimmetControlManager.h"
#include "GlimmetImageManager.h"
#include "GlimmetUIControl.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::UIControl;

constexpr int kBindings = 1000;

struct Controls {
  Controls() {
    Glimmet::UIControlManager::RegisterProperties("UIControl");
    for (int i = 0; i < kBindings; ++i) {
      controls.emplace_back(new UIControl);
      // Controls made with new, not by name through CreateControl, need their class tables
      // attached by hand.
      controls.back()->AttachClassTables();
      // The control's text and the bound integer start out as the same number, so neither side
      // finds a difference to carry over.
      controls.back()->SetPropertyValue("Tag", Corvane::Converter::Int2String(i));
      values.push_back(i);
    }
  }
  std::vector<RefPointer<UIControl>> controls;
  // Bindings hold the addresses of these elements, so the vector must not grow once they are made;
  // it is filled completely in the constructor.
  std::vector<int32_t> values;
};

void BM_UpdateDataBind(benchmark::State& state) {
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Controls c;
  for (int i = 0; i < kBindings; ++i)
    ui.BindClientByName(Glimmet::DDXTYPE::DDX_INT, &c.values[i], sizeof(int32_t), c.controls[i].Get(), "Tag");
  for (auto _ : state) ui.UpdateDataBind();
}

void BM_UpdateDataBind_Baseline(benchmark::State& state) {
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  Controls c;
  // One lookup serves all the controls, since they are of the same class, and it stays outside the
  // timed loop.
  const Glimmet::UIProperty* tag = c.controls[0]->FindProperty("Tag");
  for (auto _ : state) {
    for (int i = 0; i < kBindings; ++i) {
      const std::string text = Corvane::Converter::Int2String(c.values[i]);
      // The values never change while timed, so the cost is the formatting, the read and the
      // comparison, not the write.
      if (c.controls[i]->GetPropertyValueByProperty(*tag) != text)
        c.controls[i]->SetPropertyValueByProperty(*tag, text);
    }
  }
}

}  // namespace

BENCHMARK(BM_UpdateDataBind);
BENCHMARK(BM_UpdateDataBind_Baseline);
