// Layouts whose cost must grow with what they hold, not faster: each pair
// is run at two sizes, and a ratio that stays the same from the small size
// to the large one shows the layout linear like its baseline.
//
// - A label wrapping a long text (64 KiB and 1 MiB of words, 200 pixels
//   wide) against the font laying the same characters out as one line: the
//   wrap measures each line where it stands, never the rest of the text.
// - A rich-text box given the same text (it keeps its 30 newest rows)
//   against the font counting where rows of that width would be cut: the
//   box cuts in place and makes no row past the ones it keeps.
// - A tree of 1,000 and 10,000 items (100 branches of items under items)
//   in its first frame against a stack panel of as many panels in its
//   first frame: the tree arranges each stack once a frame, not once per
//   item.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneStringUtil.h"
#include "GlimmetFont.h"
#include "GlimmetLabel.h"
#include "GlimmetRichTextBox.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTreeView.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Corvane::WString;

constexpr float kWidth = 200.0f;

// Words separated by spaces, `bytes` long (one byte a character); the
// second text has other words, so that setting it is a change.
std::string Words(size_t bytes, int shift) {
  const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dogs"};
  std::string text;
  text.reserve(bytes + 8);
  for (int i = shift; text.size() < bytes; ++i) text += std::string(words[i % 8]) + " ";
  text.resize(bytes);
  return text;
}

WString Wide(const std::string& text) { return Corvane::Converter::String2WString(text, 65001); }

void BM_LabelWrapsLongText(benchmark::State& state) {
  Glimmet::UISystem ui;
  const WString texts[2] = {Wide(Words(size_t(state.range(0)), 0)), Wide(Words(size_t(state.range(0)), 1))};
  const RefPointer<Glimmet::Label> label(static_cast<Glimmet::Label*>(ui.CreateControl("Label")));
  label->SetAutoNewLine(true);
  label->SetRenderSize(Corvane::Size(kWidth, 40.0f));
  int which = 0;
  for (auto _ : state) {
    which ^= 1;
    label->SetWideText(texts[which]);
    benchmark::DoNotOptimize(label->GetTextLayout().m_Lines.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_LabelWrapsLongText_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const WString texts[2] = {Wide(Words(size_t(state.range(0)), 0)), Wide(Words(size_t(state.range(0)), 1))};
  const Glimmet::IFont* font = ui.GetDefaultFont();
  int which = 0;
  for (auto _ : state) {
    which ^= 1;
    const Glimmet::TextLineLayout line = font->LayoutText(texts[which]);
    benchmark::DoNotOptimize(line.m_Glyphs.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_RichTextCutsLongText(benchmark::State& state) {
  Glimmet::UISystem ui;
  const std::string text = Words(size_t(state.range(0)), 0);
  const RefPointer<Glimmet::RichTextBox> box(static_cast<Glimmet::RichTextBox*>(ui.CreateControl("RichTextBox")));
  box->SetSize(kWidth, 200.0f);
  for (auto _ : state) {
    // Emptying the box is no part of laying the text out.
    state.PauseTiming();
    box->Clear();
    state.ResumeTiming();
    box->AddText(text, Corvane::QuadColor(), nullptr);
    box->ForceLayout();
    benchmark::DoNotOptimize(box->GetContentBottom());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_RichTextCutsLongText_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const std::string text = Words(size_t(state.range(0)), 0);
  const Glimmet::IFont* font = ui.GetDefaultFont();
  const RefPointer<Glimmet::RichTextBox> box(static_cast<Glimmet::RichTextBox*>(ui.CreateControl("RichTextBox")));
  box->SetSize(kWidth, 200.0f);
  box->ForceLayout();
  // The room a row of the box has.
  const float room = box->GetInnerScrolledContainter()->GetRenderSize().width;
  for (auto _ : state) {
    // The text is converted as the box converts it.
    const WString wide = Corvane::StringUtil::Utf8ToUtf16(text);
    size_t rows = 0;
    for (size_t at = 0; at < wide.size(); ++rows) {
      const size_t count = font->CountTextFromLength(wide, at, room, 1.0f);
      if (count == 0) break;
      at += count;
    }
    benchmark::DoNotOptimize(rows);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A tree of `count` items: 100 top items, each holding the next ones in a
// chain two deep, every caption a 60 x 20 brush element, all spread.
void BuildTree(Glimmet::UISystem& ui, Glimmet::TreeView& tree, int count) {
  std::vector<Glimmet::TreeViewItem*> items;
  for (int i = 0; i < count; ++i) {
    auto* item = static_cast<Glimmet::TreeViewItem*>(ui.CreateControl("TreeViewItem"));
    item->AddBrush(nullptr, 60.0f, 20.0f);
    const int branch = count / 100;
    if (i % branch == 0) tree.AddChild(item, true);
    else items[size_t(i - i % branch)]->AddChild(item, true);
    items.push_back(item);
  }
  tree.SetSpreadAll(true);
}

void BM_TreeViewFirstFrame(benchmark::State& state) {
  Glimmet::UISystem ui;
  const RefPointer<Glimmet::UIControl> root(ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  for (auto _ : state) {
    state.PauseTiming();
    root->RemoveAllChildren();
    auto* tree = static_cast<Glimmet::TreeView*>(ui.CreateControl("TreeView"));
    tree->SetSize(300.0f, 400.0f);
    root->AddChild(tree, true);
    BuildTree(ui, *tree, int(state.range(0)));
    state.ResumeTiming();
    root->Update(0.0f);
    benchmark::DoNotOptimize(tree->GetContentBounds());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TreeViewFirstFrame_Baseline(benchmark::State& state) {
  Glimmet::UISystem ui;
  const RefPointer<Glimmet::UIControl> root(ui.CreateControl("Panel"));
  root->SetSize(960.0f, 640.0f);
  for (auto _ : state) {
    state.PauseTiming();
    root->RemoveAllChildren();
    auto* stack = static_cast<Glimmet::StackPanel*>(ui.CreateControl("StackPanel"));
    stack->SetSize(300.0f, 400.0f);
    root->AddChild(stack, true);
    for (int i = 0; i < int(state.range(0)); ++i) {
      Glimmet::UIControl* panel = ui.CreateControl("Panel");
      panel->SetSize(60.0f, 20.0f);
      stack->AddChild(panel, true);
    }
    state.ResumeTiming();
    root->Update(0.0f);
    benchmark::DoNotOptimize(stack->GetRenderSize());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LabelWrapsLongText)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelWrapsLongText_Baseline)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCutsLongText)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RichTextCutsLongText_Baseline)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewFirstFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeViewFirstFrame_Baseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
