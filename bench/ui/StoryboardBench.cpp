// Resource files and storyboards against the obvious code: loading a
// resource text of 1,000 brushes and 100 storyboards against TinyXML
// parsing the same text, and one manager update of 1,000 instances blending
// opacity against a loop of the same Interpolation and Set calls.
#include <benchmark/benchmark.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "GlimmetControlManager.h"
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;

constexpr int kBrushes = 1000;
constexpr int kStoryboards = 100;
constexpr int kInstances = 1000;
// A sixtieth of a second: 0.4 frames at 24 per second.
constexpr float kFrameSeconds = 1.0f / 60.0f;

class BenchControl : public Glimmet::UIControl {
 public:
  static constexpr const char* kTypeName = "StoryboardBenchControl";
  static const Corvane::ClassType* Type() {
    static const Corvane::ClassType type(kTypeName, sizeof(BenchControl), UIControl::GetStaticClassType());
    return &type;
  }
  const Corvane::ClassType* GetClassType() const override { return Type(); }
  static void Register(Glimmet::UIControlManager& manager) {
    Glimmet::UIControlManager::RegisterProperties("UIControl", Glimmet::UIControlManager::GetPropertyTable(kTypeName));
    Glimmet::UIControlManager::RegisterEvents("UIControl", Glimmet::UIControlManager::GetEventTable(kTypeName));
    manager.RegisterFactory(kTypeName, []() -> Glimmet::UIControl* { return new BenchControl; });
  }
};

// Five brush kinds in turn, then the storyboards, in one group.
std::string ResourceText() {
  std::string text = "<Resource><Images/><Group Name=\"Bench\">";
  for (int i = 0; i < kBrushes; ++i) {
    const std::string name = "b" + std::to_string(i);
    switch (i % 5) {
      case 0: text += "<SolidColorBrush Name=\"" + name + "\" Color=\"LT:0xff0000ff LB:0xff00ff00 RT:0xffff0000 RB:0xffffffff\"/>"; break;
      case 1: text += "<TextureBrush Name=\"" + name + "\" Image=\"icon\"/>"; break;
      case 2: text += "<CenterStretchBrush Name=\"" + name + "\" Image=\"icon\" HeaderLength=\"4.5\" TailerLength=\"4.5\" Orientation=\"Vertical\" Flip=\"true\"/>"; break;
      case 3: text += "<NineGridTextureBrush Name=\"" + name + "\" Image=\"icon\" Margin=\"L:4 T:4 R:4 B:4\" Border=\"L:1 T:1 R:1 B:1\"/>"; break;
      default: text += "<ClipTextureBrush Name=\"" + name + "\" Image=\"icon\" StepOrientation=\"Clockwise\"/>"; break;
    }
  }
  for (int i = 0; i < kStoryboards; ++i) {
    text += "<Storyboard Name=\"s" + std::to_string(i) + "\" TargetType=\"Visual\" Cycle=\"true\">";
    for (int k = 0; k < 4; ++k)
      text += "<KeyFrame KeyTime=\"" + std::to_string(k * 12) +
              "\" InterpolationType=\"Spline\" P1=\"X:0.4 Y:0\" P2=\"X:0.6 Y:1\">"
              "<Property Name=\"Opacity\" Value=\"" + std::to_string(k % 2) + "\"/>"
              "<Property Name=\"Translate\" Value=\"X:" + std::to_string(k) + " Y:0\"/></KeyFrame>";
    text += "</Storyboard>";
  }
  return text + "</Group></Resource>";
}

void BM_LoadResourceXMLFromMemory(benchmark::State& state) {
  Glimmet::UISystem ui;
  const std::string text = ResourceText();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ui.LoadResourceXMLFromMemory(text.c_str()));
    state.PauseTiming();
    ui.GetResourceGroupManager()->DestroyAllResourceGroup();
    state.ResumeTiming();
  }
}

void BM_LoadResourceXMLFromMemory_Baseline(benchmark::State& state) {
  const std::string text = ResourceText();
  for (auto _ : state) {
    // Parsed and freed, as the engine's load does with its document.
    TiXmlDocument document;
    document.Parse(text.c_str());
    benchmark::DoNotOptimize(document.RootElement());
  }
}

// Visuals and one storyboard blending opacity from 0 to 1 over 2,400
// frames: every update of the benchmark lands between the two key frames.
struct Playing {
  Glimmet::UISystem ui;
  RefPointer<Glimmet::Storyboard> storyboard{new Glimmet::Storyboard("Fade")};
  std::vector<RefPointer<Glimmet::Visual>> visuals;

  Playing() {
    BenchControl::Register(*Glimmet::UIControlManager::Instance());
    storyboard->SetTargetType("Visual");
    Glimmet::StoryboardKeyFrame first, last;
    first.interpolation = Glimmet::InterpolationType::Spline;
    first.p1 = Corvane::Vector2(0.0f, 0.0f);
    first.p2 = Corvane::Vector2(1.0f, 1.0f);
    first.properties["Opacity"] = "0";
    last.keyTime = 2400;
    last.properties["Opacity"] = "1";
    storyboard->AddKeyFrame(first);
    storyboard->AddKeyFrame(last);
    ui.GetResourceGroupManager()->CreateResourceGroup("Bench")->AddResource(storyboard.Get());
    for (int i = 0; i < kInstances; ++i)
      visuals.emplace_back(Glimmet::UIControlManager::Instance()->CreateControl(BenchControl::kTypeName));
  }
};

void BM_StoryboardInstanceManagerUpdate(benchmark::State& state) {
  Playing playing;
  for (auto& visual : playing.visuals) visual->SetStoryboard("Bench.Fade");
  Glimmet::StoryboardInstanceManager* manager = Glimmet::StoryboardInstanceManager::Instance();
  int updates = 0;
  for (auto _ : state) {
    manager->Update(kFrameSeconds);
    // Back to the start before the segment ends, outside the timing.
    if (++updates == 5000) {
      state.PauseTiming();
      for (auto& visual : playing.visuals) visual->GetStoryboardInstance()->Play();
      updates = 0;
      state.ResumeTiming();
    }
  }
}

void BM_StoryboardInstanceManagerUpdate_Baseline(benchmark::State& state) {
  Playing playing;
  const Glimmet::UIProperty* opacity = playing.visuals.front()->FindProperty("Opacity");
  // The same texts the instances blend between: the first key frame's
  // value as the visual gives it back, and the last key frame's.
  for (auto& visual : playing.visuals) opacity->Set(visual.Get(), "0");
  const std::string from = opacity->Get(playing.visuals.front().Get()), to = "1";
  float elapsed = 0.0f;
  int updates = 0;
  for (auto _ : state) {
    elapsed += kFrameSeconds;
    const float ratio = float(int(elapsed * 24.0f)) / 2400.0f;
    for (auto& visual : playing.visuals) opacity->Set(visual.Get(), opacity->Interpolation(from, to, ratio));
    if (++updates == 5000) updates = 0, elapsed = 0.0f;
  }
}

BENCHMARK(BM_LoadResourceXMLFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadResourceXMLFromMemory_Baseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoryboardInstanceManagerUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoryboardInstanceManagerUpdate_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
