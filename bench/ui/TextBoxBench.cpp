// Typing into a text box against laying the same text out: 10,000
// characters typed through the desktop into a focused 200 x 30 box that is
// emptied every 80 characters (a chat line), each keystroke re-laying the
// line out, against appending each character to a wide string and laying
// it out with the font's own LayoutLabelText. Both use the default font,
// its glyphs cached after the first round.
#include <benchmark/benchmark.h>

#include <string>

#include "GlimmetDesktop.h"
#include "GlimmetFont.h"
#include "GlimmetTextBox.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;

constexpr int kCharacters = 10000;
constexpr int kLineLength = 80;
const Corvane::Rect kRect(0.0f, 0.0f, 200.0f, 30.0f);

char16_t Typed(int i) {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  return char16_t(letters[(i * 7) % 63]);
}

void BM_TextBoxTyping(benchmark::State& state) {
  Glimmet::UISystem ui;
  RefPointer<Glimmet::Desktop> desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop")));
  desktop->SetSize(1024, 768);
  ui.SetActiveDesktop(desktop.Get());
  auto* box = static_cast<Glimmet::TextBox*>(ui.CreateControl("TextBox"));
  box->SetSize(kRect.GetWidth(), kRect.GetHeight());
  desktop->AddChild(box, true);
  desktop->Update(0.0f);
  desktop->SetKeyFocusControl(box);
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      if (i % kLineLength == 0) box->SetText(std::string());
      desktop->HandleKeyChar(Typed(i));
    }
    benchmark::DoNotOptimize(box->GetTextLayout().m_Lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
  ui.SetActiveDesktop(nullptr);
}

void BM_TextBoxTyping_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Glimmet::IFont* font = ui.GetDefaultFont();
  Glimmet::LabelTextSettings settings;
  settings.m_LineGap = 3;
  Glimmet::TextBlockLayout layout;
  std::u16string text;
  for (auto _ : state) {
    for (int i = 0; i < kCharacters; ++i) {
      if (i % kLineLength == 0) text.clear();
      text.push_back(Typed(i));
      layout = font->LayoutLabelText(settings, text, kRect);
    }
    benchmark::DoNotOptimize(layout.m_Lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kCharacters);
}

}  // namespace

BENCHMARK(BM_TextBoxTyping);
BENCHMARK(BM_TextBoxTyping_Baseline);
