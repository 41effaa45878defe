// Tag text against the font alone: 2 KiB of chat text with a colour or a
// font every few words, parsed into a 300-pixel rich-text box and laid out
// into rows (an element per run, a row control per line), against the
// font's own LayoutLabelText of the same characters broken at the same
// width. Both sides use the default font, its glyphs cached after the first
// round; the box is emptied between rounds with the clock stopped.
#include <benchmark/benchmark.h>

#include <string>

#include "CorvaneConverter.h"
#include "GlimmetFont.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetUISystem.h"

namespace {

constexpr float kWidth = 300.0f;
constexpr size_t kTextBytes = 2048;

// The tag text and the characters it shows.
struct Chat {
  std::string tags;
  Corvane::WString plain;
  Chat() {
    const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs", "and", "runs"};
    const char* const colours[] = {"0xffff0000", "0xff00ff00", "0xff4080ff", "0xffffff00"};
    std::string shown;
    tags = "<chat>";
    for (int i = 0; tags.size() < kTextBytes; ++i) {
      std::string run;
      for (int w = 0; w < 3; ++w) run += std::string(words[(i * 3 + w) % 10]) + " ";
      shown += run;
      // A colour every few words, and now and then the default font by name.
      if (i % 4 == 3)
        tags += "<font value='no such font'>" + run + "</font>";
      else
        tags += std::string("<color value='") + colours[i % 4] + "'>" + run + "</color>";
    }
    tags += "</chat>";
    plain = Corvane::Converter::String2WString(shown, 65001);
  }
};

const Chat& TheChat() {
  static const Chat chat;
  return chat;
}

void BM_RichTextParse(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Chat& chat = TheChat();
  const Corvane::RefPointer<Glimmet::RichTextBox> box(
      static_cast<Glimmet::RichTextBox*>(ui.CreateControl("RichTextBox")));
  box->SetSize(kWidth, 200.0f);
  box->SetVisualMaxLine(1000);
  box->SetLogicMaxLine(1000);
  for (auto _ : state) {
    // Emptying the box is no part of parsing and laying out.
    state.PauseTiming();
    box->Clear();
    state.ResumeTiming();
    box->Parser(chat.tags);
    box->ForceLayout();
    benchmark::DoNotOptimize(box->GetContentBottom());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chat.tags.size()));
}

void BM_RichTextParse_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const Chat& chat = TheChat();
  const Glimmet::IFont* font = ui.GetDefaultFont();
  Glimmet::LabelTextSettings settings;
  settings.m_AlignStyle = Glimmet::LabelTextSettings::Left | Glimmet::LabelTextSettings::Top;
  settings.m_bAutoNewline = true;
  settings.m_LineGap = 5;
  const Corvane::Rect rect(0.0f, 0.0f, kWidth, 100000.0f);
  Glimmet::TextBlockLayout layout;
  for (auto _ : state) {
    layout = font->LayoutLabelText(settings, chat.plain, rect);
    benchmark::DoNotOptimize(layout.m_Lines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chat.tags.size()));
}

}  // namespace

BENCHMARK(BM_RichTextParse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RichTextParse_Baseline)->Unit(benchmark::kMicrosecond);
