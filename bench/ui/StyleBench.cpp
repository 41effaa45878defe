// Styles against the obvious code: a style document of 1,000 styles loaded
// into the style group (the guarded parse, then every style read) against
// TinyXML parsing the same text; and a watched property set under a style's
// four triggers of two conditions each against a hand-written observer
// making the same comparisons and sets.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>

#include "CorvaneResourceGroup.h"
#include "GlimmetDesktop.h"
#include "GlimmetStyleInstance.h"
#include "GlimmetStyleManager.h"
#include "GlimmetUISystem.h"

namespace {

constexpr int kStyles = 1000;

// Styles as a game's files hold them: values for the control, a created
// child and one trigger of two conditions and two setters.
std::string StyleDocument() {
  std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Styles>\n";
  for (int i = 0; i < kStyles; ++i) {
    const std::string n = std::to_string(i);
    text += "  <Style Name=\"style" + n + "\" TargetType=\"UIControl\">\n"
            "    <This Opacity=\"0.75\" Background=\"GlimmetSystem.Red\" Margin=\"L:2 T:2 R:2 B:2\"/>\n"
            "    <ImageElement Name=\"icon" + n + "\" Size=\"W:32 H:32\"/>\n"
            "    <Triggers><Trigger>\n"
            "      <Conditions><Condition Property=\"Visibility\" Value=\"Hidden\" SourceName=\"This\"/>"
            "<Condition Property=\"Tag\" Value=\"1\" SourceName=\"icon" + n + "\"/></Conditions>\n"
            "      <Setters><Setter Property=\"Opacity\" Value=\"1\" TargetName=\"icon" + n + "\"/>"
            "<Setter Property=\"Tag\" Value=\"2\" TargetName=\"This\"/></Setters>\n"
            "    </Trigger></Triggers>\n"
            "  </Style>\n";
  }
  return text + "</Styles>\n";
}

void BM_LoadStyles(benchmark::State& state) {
  const std::string text = StyleDocument();
  Glimmet::UISystem ui;
  Corvane::ResourceGroup& group = ui.GetStyleManager()->GetStyleGroup();
  for (auto _ : state) {
    group.DestroyAllResource();
    if (!ui.LoadStyleXMLFromMemory(text.c_str()) || group.GetResourceCount() != kStyles)
      state.SkipWithError("the styles did not load");
  }
}
BENCHMARK(BM_LoadStyles)->Unit(benchmark::kMillisecond);

void BM_LoadStyles_Baseline(benchmark::State& state) {
  const std::string text = StyleDocument();
  for (auto _ : state) {
    TiXmlDocument document;
    document.Parse(text.c_str());
    benchmark::DoNotOptimize(document.RootElement());
  }
}
BENCHMARK(BM_LoadStyles_Baseline)->Unit(benchmark::kMillisecond);

// A desktop with its class tables, as the factories make controls.
class BenchControl : public Glimmet::Desktop {
 public:
  BenchControl() { AttachClassTables(); }
};

constexpr int kSets = 100000;
const char* const kTags[] = {"0", "1", "2", "3"};

// Trigger i: Tag is "i" and Visibility is "Visible" set TagExt to "i".
std::string TriggerStyle() {
  std::string text = "<Style Name='watch' TargetType='UIControl'><Triggers>";
  for (const char* tag : kTags)
    text += std::string("<Trigger><Conditions><Condition Property='Tag' Value='") + tag +
            "' SourceName='This'/><Condition Property='Visibility' Value='Visible' SourceName='This'/>"
            "</Conditions><Setters><Setter Property='TagExt' Value='" + tag +
            "' TargetName='This'/></Setters></Trigger>";
  return text + "</Triggers></Style>";
}

void SetTags(benchmark::State& state, BenchControl& control) {
  for (auto _ : state) {
    for (int i = 0; i < kSets; ++i) control.SetPropertyValue("Tag", kTags[i & 3]);
    if (control.GetPropertyValue("TagExt") != kTags[(kSets - 1) & 3]) state.SkipWithError("no trigger ran");
  }
  state.SetItemsProcessed(state.iterations() * kSets);
}

void BM_StyleTriggers(benchmark::State& state) {
  Glimmet::UISystem ui;
  ui.LoadStyleFromString(TriggerStyle());
  Corvane::RefPointer<BenchControl> control(new BenchControl);
  if (!ui.GetStyleInstanceManager()->ApplyStyle(control.Get(), "watch")) state.SkipWithError("not applied");
  SetTags(state, *control);
  ui.GetStyleInstanceManager()->Clear();
}
BENCHMARK(BM_StyleTriggers)->Unit(benchmark::kMillisecond);

// The same evaluation written by hand: one observer entry per condition on
// Tag, each comparing the texts of every trigger and setting TagExt.
struct HandTrigger {
  BenchControl* control;
  void OnChanged(Glimmet::UIPropertySet*, Glimmet::UIProperty*) {
    for (const char* tag : kTags)
      if (control->GetPropertyValue("Tag") == tag && control->GetPropertyValue("Visibility") == "Visible")
        control->SetPropertyValue("TagExt", tag);
  }
};

void BM_StyleTriggers_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  Corvane::RefPointer<BenchControl> control(new BenchControl);
  HandTrigger trigger{control.Get()};
  Glimmet::UIPropertySet::ObserverList observer{Glimmet::UIPropertySet::Observer(&trigger, &HandTrigger::OnChanged)};
  for (const char* name : {"Tag", "Visibility"})
    for (int i = 0; i < 4; ++i) control->AddPropertyObserver(*control->FindProperty(name), observer);
  SetTags(state, *control);
  control->RemoveAllPropertyHandlers();
}
BENCHMARK(BM_StyleTriggers_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
