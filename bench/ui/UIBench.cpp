// The property and event system against the obvious code: a vector
// property set and read by name through a class table of a button's size
// against sscanf/snprintf on a field behind an std::unordered_map, and a
// click raised on a control to three native handlers against a loop over
// std::vector<std::function>.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CorvaneVector.h"
#include "GlimmetControlManager.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "GlimmetUIValue.h"

namespace {

using Corvane::Vector2;

const char* const kTexts[2] = {"X:1.500000 Y:2.500000", "X:3.250000 Y:4.750000"};

// An element with one bound vector property, attached to a table that also
// holds every descriptor of a button (the size of a real control's table).
class Element : public Glimmet::UIPropertySet, public Glimmet::UIEventSet, public Corvane::RefObject {
 public:
  static Glimmet::BoundUIProperty& Translate() {
    static Glimmet::BoundUIProperty property("Element", "Translate", "Vector2", nullptr, "", true, "");
    return property;
  }

  Element() {
    Translate().BindOperations(
        &Glimmet::UIValueOps<Glimmet::UIValue::Vector2, &Element::GetTranslate, &Element::SetTranslate>);
    static Glimmet::UIPropertyTable table;
    if (table.Size() == 0) {
      RegisterProperty(&Translate(), &table);
      Glimmet::UIControlManager::RegisterProperties("Button", &table);
    }
    SetPropertyTable(&table);
    SetEventTable(Glimmet::UIControlManager::GetEventTable("Button"));
  }

  const Vector2& GetTranslate() const { return m_Translate; }
  void SetTranslate(const Vector2& v) {
    if (v == m_Translate) return;
    m_Translate = v;
    NotifyPropertyObservers(Translate());
  }

 protected:
  Corvane::RefObject* GetRefObject() override { return this; }

 private:
  Vector2 m_Translate;
};

void BM_PropertyByName(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  Corvane::RefPointer<Element> element(new Element);
  const std::string name = "Translate";
  size_t i = 0;
  for (auto _ : state) {
    element->SetPropertyValue(name, kTexts[i++ & 1]);
    std::string text = element->GetPropertyValue(name);
    benchmark::DoNotOptimize(text);
  }
}

void BM_PropertyByName_Baseline(benchmark::State& state) {
  std::unordered_map<std::string, Vector2> fields;
  for (size_t i = 0; i < 60; ++i) fields["Field" + std::to_string(i)] = Vector2();
  fields["Translate"] = Vector2();
  const std::string name = "Translate";
  size_t i = 0;
  for (auto _ : state) {
    Vector2& field = fields.find(name)->second;
    Vector2 v;
    std::sscanf(kTexts[i++ & 1], "X:%f Y:%f", &v.x, &v.y);
    if (!(v == field)) field = v;
    char buffer[128];
    const Vector2& read = fields.find(name)->second;
    const int n = std::snprintf(buffer, sizeof(buffer), "X:%f Y:%f", double(read.x), double(read.y));
    std::string text(buffer, size_t(n));
    benchmark::DoNotOptimize(text);
  }
}

struct Counters {
  int64_t clicks = 0;
  int64_t handled = 0;
  int64_t seen = 0;
  void OnClick(Glimmet::UIEventArgs*) { ++clicks; }
  void OnHandled(Glimmet::UIEventArgs* args) { handled += args->m_bHandled; }
  void OnSeen(Glimmet::UIEventArgs* args) {
    seen += static_cast<Glimmet::UIControlEventArgs*>(args)->m_pControl != nullptr;
  }
};

void BM_RaiseEvent(benchmark::State& state) {
  Glimmet::UIControlManager manager;
  // As in the running game: global handlers exist, for other events.
  Glimmet::GlobalEventHandler global;
  Counters counters;
  global.Subscribe("UIControl::GotKeyboardFocusEvent", {Glimmet::UIEventHandler(&counters, &Counters::OnSeen)});
  global.Subscribe("UIControl::LostKeyboardFocusEvent", {Glimmet::UIEventHandler(&counters, &Counters::OnSeen)});
  // A control with a button's events: kept alive through its handlers as
  // every element is.
  Corvane::RefPointer<Glimmet::UIControl> element(new Glimmet::UIControl);
  element->SetEventTable(Glimmet::UIControlManager::GetEventTable("Button"));
  const Glimmet::UIEvent& click = *Glimmet::UIEventCatalogue::Find("Button::ClickEvent");
  element->SubscribeEvent(click, {Glimmet::UIEventHandler(&counters, &Counters::OnClick),
                                  Glimmet::UIEventHandler(&counters, &Counters::OnHandled),
                                  Glimmet::UIEventHandler(&counters, &Counters::OnSeen)});
  for (auto _ : state) {
    Glimmet::UIControlEventArgs args;
    element->RaiseEvent(click, &args);
  }
  benchmark::DoNotOptimize(counters);
}

void BM_RaiseEvent_Baseline(benchmark::State& state) {
  Counters counters;
  std::vector<std::function<void(Glimmet::UIEventArgs*)>> handlers = {
      [&](Glimmet::UIEventArgs* a) { counters.OnClick(a); },
      [&](Glimmet::UIEventArgs* a) { counters.OnHandled(a); },
      [&](Glimmet::UIEventArgs* a) { counters.OnSeen(a); }};
  benchmark::DoNotOptimize(handlers);
  for (auto _ : state) {
    Glimmet::UIControlEventArgs args;
    for (const auto& handler : handlers) handler(&args);
  }
  benchmark::DoNotOptimize(counters);
}

}  // namespace

BENCHMARK(BM_PropertyByName);
BENCHMARK(BM_PropertyByName_Baseline);
BENCHMARK(BM_RaiseEvent);
BENCHMARK(BM_RaiseEvent_Baseline);
