// A line added to a full, shown chat log: a clipping RichTextBox keeping
// 1,000 lines (LogicMaxLine and VisualMaxLine), filled to its cap with the
// chat text of a room and drawn, gets one more line by tag text, and the
// frame's update arranges it (the oldest line goes, the view follows the
// end). The baseline is the same log keeping 10 lines: an add costs what the
// new line costs, whatever the number of lines kept. What is timed is the
// add and the update; each frame is then drawn untimed, so that every add
// finds the log as a game's next frame finds it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "GlimmetRichTextBox.h"
#include "GlimmetUISystem.h"
#include "ListOnlyRenderer.h"

namespace {

using Corvane::RefPointer;

struct ChatLog {
  explicit ChatLog(int kept) {
    ui.SetRenderer(&renderer);
    root = ui.CreateControl("Panel");
    root->SetSize(960.0f, 640.0f);
    box = static_cast<Glimmet::RichTextBox*>(ui.CreateControl("RichTextBox"));
    box->SetSize(590.0f, 390.0f);
    box->SetClip(true);
    box->SetLogicMaxLine(kept);
    box->SetVisualMaxLine(kept);
    root->AddChild(box, true);
    for (int i = 0; i < kept; ++i) AddLine();
    Update();
    Draw();
  }
  ~ChatLog() {
    root.Reset();
    ui.SetRenderer(nullptr);
  }
  // A line as a chat room's bot sends it: a line break, a coloured name and
  // the message.
  void AddLine() {
    ++lines;
    box->Parser("<m><br/><color value='0xff40c0ff'>bot</color>: message " + std::to_string(lines % 100000) +
                " of the room</m>");
  }
  void Update() { root->Update(0.016f); }
  // Draws the frame, then drops the queued items.
  void Draw() {
    root->Render(1.0f);
    benchmark::DoNotOptimize(renderer.GetRenderList().data());
    renderer.ClearRenderList();
  }

  EngineBench::ListOnlyRenderer renderer;
  Glimmet::UISystem ui;
  RefPointer<Glimmet::UIControl> root;
  Glimmet::RichTextBox* box = nullptr;
  int lines = 0;
};

void AddToFullLog(benchmark::State& state, int kept) {
  ChatLog log(kept);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    log.AddLine();
    log.Update();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    log.Draw();
  }
  benchmark::DoNotOptimize(log.box->GetContentBottom());
  state.SetItemsProcessed(state.iterations());
}

void BM_RichTextAddToFullLog(benchmark::State& state) { AddToFullLog(state, 1000); }
BENCHMARK(BM_RichTextAddToFullLog)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RichTextAddToFullLog_Baseline(benchmark::State& state) { AddToFullLog(state, 10); }
BENCHMARK(BM_RichTextAddToFullLog_Baseline)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
