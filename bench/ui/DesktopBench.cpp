// Input routing and control creation against the obvious code: a press and
// release routed by the desktop down and up a 10-deep route against raising
// the same events on the same controls' handler lists directly, and
// creating an image control by name against constructing it and attaching
// its class tables; picking among a desktop's hundred panels, still or a
// quarter of them moved between picks, against the walk over every child.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <vector>

#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetImageElement.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUISystem.h"

namespace {

using Corvane::RefPointer;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;

constexpr int kDepth = 10;
const char* const kRaisedEvents[] = {
    "UIControl::PreviewMouseDownEvent", "UIControl::PreviewGotKeyboardFocusEvent", "UIControl::GotMouseCaptureEvent",
    "UIControl::MouseDownEvent",        "UIControl::PreviewMouseUpEvent",          "UIControl::MouseClickEvent",
    "UIControl::MouseDoubleClickEvent", "UIControl::MouseUpEvent",                 "UIControl::LostMouseCaptureEvent",
};

struct Counter {
  int64_t calls = 0;
  void OnEvent(UIEventArgs*) { ++calls; }
};

const Glimmet::UIEvent& Event(const char* name) { return *Glimmet::UIEventCatalogue::Find(name); }

// A desktop and nine nested controls, each with a handler of every event a
// press and a release raise; the pointer on the deepest.
struct Route {
  Route() {
    desktop = static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop"));
    UIControl* parent = desktop.Get();
    controls.push_back(parent);
    for (int i = 1; i < kDepth; ++i) {
      UIControl* child = ui.CreateControl("ImageElement");
      child->SetSize(200.0f - float(i), 200.0f - float(i));
      child->SetMargin(Corvane::Rect(1.0f, 1.0f, 0.0f, 0.0f));
      parent->AddChild(child, true);
      controls.push_back(child);
      parent = child;
    }
    for (UIControl* control : controls)
      for (const char* event : kRaisedEvents)
        control->SubscribeEvent(Event(event),
                                Glimmet::UIEventHandlerList{Glimmet::UIEventHandler(&counter, &Counter::OnEvent)});
    desktop->Update(0.0f);
    desktop->HandleMouseMove(20.0f, 20.0f);
  }

  Glimmet::UISystem ui;
  RefPointer<Glimmet::Desktop> desktop;
  // Outermost first.
  std::vector<UIControl*> controls;
  Counter counter;
};

void BM_DesktopPressRelease(benchmark::State& state) {
  Route route;
  for (auto _ : state) {
    route.desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
    route.desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  }
  benchmark::DoNotOptimize(route.counter.calls);
}

// The same handler calls, event by event, in the same order: every element
// for the routed events, the deepest alone for the capture events.
void BM_DesktopPressRelease_Baseline(benchmark::State& state) {
  Route route;
  const Glimmet::UIEvent* events[std::size(kRaisedEvents)];
  for (size_t i = 0; i < std::size(kRaisedEvents); ++i) events[i] = &Event(kRaisedEvents[i]);
  UIControl* target = route.controls.back();
  bool doubleClick = false;
  for (auto _ : state) {
    Glimmet::UIMouseButtonEventArgs args(target);
    for (size_t e = 0; e < std::size(kRaisedEvents); ++e) {
      const bool clickEvent = e == 5 || e == 6;
      if (clickEvent && (e == 6) != doubleClick) continue;
      if (e == 2 || e == 8) {
        target->RaiseEvent(*events[e], &args);
        continue;
      }
      for (UIControl* control : route.controls) {
        args.m_pControl = control;
        control->RaiseEvent(*events[e], &args);
      }
    }
    doubleClick = !doubleClick;
  }
  benchmark::DoNotOptimize(route.counter.calls);
}

BENCHMARK(BM_DesktopPressRelease);
BENCHMARK(BM_DesktopPressRelease_Baseline);

void BM_CreateImageElement(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  for (auto _ : state) {
    const RefPointer<UIControl> control(manager.CreateControl("ImageElement"));
    benchmark::DoNotOptimize(control.Get());
  }
}

void BM_CreateImageElement_Baseline(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  for (auto _ : state) {
    const RefPointer<UIControl> control(new Glimmet::ImageElement);
    control->AttachClassTables();
    benchmark::DoNotOptimize(control.Get());
  }
}

BENCHMARK(BM_CreateImageElement);
BENCHMARK(BM_CreateImageElement_Baseline);

constexpr int kPanels = 100;

// A hundred panels in rows on a desktop, and the points of their centres.
struct Crowd {
  Crowd() : desktop(static_cast<Glimmet::Desktop*>(ui.CreateControl("Desktop"))) {
    desktop->SetSize(1024.0f, 768.0f);
    for (int i = 0; i < kPanels; ++i) {
      UIControl* panel = ui.CreateControl("Panel");
      panel->SetSize(80.0f, 40.0f);
      const Corvane::Vector2 at(float(i % 10) * 100.0f, float(i / 10) * 70.0f);
      panel->SetMargin(Corvane::Rect(at.x, at.y, 0.0f, 0.0f));
      desktop->AddChild(panel, true);
      panels.push_back(panel);
      centres.push_back(at + Corvane::Vector2(40.0f, 20.0f));
    }
    desktop->Update(0.0f);
  }
  ~Crowd() { Glimmet::Visual::SetUsePickReach(true); }

  // Every centre picked once; with `moving`, a quarter of the panels
  // nudged first (and back the next round).
  void Round(bool moving) {
    if (moving) {
      const float nudge = (++rounds & 1) ? 1.0f : -1.0f;
      for (size_t i = rounds & 3; i < panels.size(); i += 4)
        panels[i]->SetTranslate(panels[i]->GetTranslateX() + nudge, 0.0f);
    }
    for (const Corvane::Vector2& at : centres) benchmark::DoNotOptimize(desktop->PickTopControl(at));
  }

  Glimmet::UISystem ui;
  RefPointer<Glimmet::Desktop> desktop;
  std::vector<UIControl*> panels;
  std::vector<Corvane::Vector2> centres;
  size_t rounds = 0;
};

void PickRounds(benchmark::State& state, bool moving, bool plainWalk) {
  Crowd crowd;
  Glimmet::Visual::SetUsePickReach(!plainWalk);
  for (auto _ : state) crowd.Round(moving);
  state.SetItemsProcessed(state.iterations() * kPanels);
}

void BM_PickAmongManyChildren(benchmark::State& state) { PickRounds(state, false, false); }
void BM_PickAmongManyChildren_Baseline(benchmark::State& state) { PickRounds(state, false, true); }
void BM_PickAmongMovingChildren(benchmark::State& state) { PickRounds(state, true, false); }
void BM_PickAmongMovingChildren_Baseline(benchmark::State& state) { PickRounds(state, true, true); }

BENCHMARK(BM_PickAmongManyChildren);
BENCHMARK(BM_PickAmongManyChildren_Baseline);
BENCHMARK(BM_PickAmongMovingChildren);
BENCHMARK(BM_PickAmongMovingChildren_Baseline);

}  // namespace
