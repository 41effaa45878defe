/*
 * Builds a small control tree, drives it with input written as text lines and turns what happens
 * into log text that a test can compare. The constructor fixes the clock, places the controls,
 * updates the desktop once and subscribes the log last. Each input line is then parsed and passed
 * to the desktop, whose events reach the log entries while the call runs. The input line with its
 * result and a state line are added only afterwards, so events stand above the input that raised
 * them.
 */
#include "DesktopFixture.h"

#include <gtest/gtest.h>

#include <sstream>

#include "GlimmetControlManager.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUIEvent.h"

namespace DesktopTest {

using Corvane::Rect;
using EngineTest::TestControl;
using Glimmet::Desktop;
using Glimmet::UIControl;

namespace {

// Compared with the full event name, so an entry needs its class prefix to match.
const char* const kQuietEvents[] = {"UIControl::RenderSizeChangedEvent", "UIControl::LayoutEvent",
                                    "Visual::MovedEvent", "Visual::LoadedEvent"};

// The margin's left and top serve as the position within the parent: inner at (10, 10) in panel
// (100, 10) in window (100, 100) starts at (210, 120) on the desktop.
TestControl* Place(UIControl* parent, const std::string& name, float x, float y, float width, float height) {
  TestControl* control = TestControl::Make(name, width, height);
  control->SetMargin(Rect(x, y, 0.0f, 0.0f));
  parent->AddChild(control, true);
  return control;
}

// "Desktop::DragDropEvent" -> "DragDropEvent" -> "DragDrop".
std::string ShortName(const std::string& qualified) {
  std::string name = qualified.substr(qualified.find("::") + 2);
  const std::string suffix = "Event";
  // The strict comparison leaves a bare "Event" whole instead of cutting it to nothing.
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  return name;
}

}  // namespace

std::string NameOf(const Glimmet::Visual* visual) { return visual ? visual->GetName() : "-"; }

void EventLog::Entry::OnEvent(Glimmet::UIEventArgs* args) {
  std::ostringstream line;
  line << ShortName(name);
  if (auto* control = dynamic_cast<Glimmet::UIControlEventArgs*>(args)) {
    line << " @" << NameOf(control->m_pControl) << " from " << NameOf(control->m_pOriginalControl);
    if (auto* button = dynamic_cast<Glimmet::UIMouseButtonEventArgs*>(args)) {
      // A left button or a zero wheel change is not written, so a plain left press reads
      // "MouseDown @button from button".
      if (button->m_MouseKey != Glimmet::Mouse::LeftButton) line << " key " << int(button->m_MouseKey);
      if (button->m_WheelChange != 0.0f) line << " wheel " << button->m_WheelChange;
    }
    if (auto* key = dynamic_cast<Glimmet::UIKeyEventArgs*>(args))
      line << " scan " << key->m_ScanCode << " vkey " << key->m_VirtualCode;
  } else if (auto* drag = dynamic_cast<Glimmet::UIDragDopEventArgs*>(args)) {
    line << " src " << NameOf(drag->m_pSrcControl) << " des " << NameOf(drag->m_pDesControl);
  } else if (auto* tip = dynamic_cast<Glimmet::UITooltipEventArgs*>(args)) {
    line << " @" << NameOf(tip->m_pControl) << " tip " << NameOf(tip->m_pTooltip);
  }
  // The flag is read as this handler runs; a handler that sets it later does not show in this
  // line.
  if (args->m_bHandled) line << " handled";
  log->Add(line.str());
}

void EventLog::Subscribe(Glimmet::UISystem& ui) {
  const Glimmet::UIEventTable* table = Glimmet::UIControlManager::FindEventTable("Desktop");
  for (const auto& event : table->Entries()) {
    bool quiet = false;
    for (const char* name : kQuietEvents) quiet = quiet || event.first == name;
    if (quiet) continue;
    // Held by pointer because the handler below is given the entry's address, which must stay the
    // same when the vector grows.
    m_Entries.push_back(std::unique_ptr<Entry>(new Entry{this, event.first}));
    ui.SubscribeGlobalEvent(event.first, Glimmet::UIEventHandler(m_Entries.back().get(), &Entry::OnEvent));
  }
}

std::string EventLog::Text() const {
  std::string text;
  for (const std::string& line : m_Lines) text += line + "\n";
  return text;
}

std::vector<std::string> EventLog::Events() const {
  std::vector<std::string> events;
  for (const std::string& line : m_Lines) {
    // Skips the input lines (">") and the state lines (leading space) that Run adds.
    if (line.empty() || line[0] == '>' || line[0] == ' ') continue;
    std::istringstream in(line);
    std::string name, at;
    in >> name >> at;
    // "MouseDown @button from button" becomes "MouseDown@button"; a drag line's second word is
    // "src", so its name stands alone.
    events.push_back(at.size() > 1 && at[0] == '@' ? name + at : name);
  }
  return events;
}

DesktopFixture::DesktopFixture() {
  TestControl::Register(*Glimmet::UIControlManager::Instance());
  // The clock is static and keeps its value between fixtures, so each one resets it to the same
  // start.
  FakeClock::now = 100000;
  Glimmet::MouseClickTrackerImpl::SetClock(&FakeClock::Read);
  desktop = Corvane::RefPointer<Desktop>(static_cast<Desktop*>(ui.CreateControl("Desktop")));
  desktop->SetName("desktop");
  window = Place(desktop.Get(), "window", 100, 100, 200, 200);
  button = Place(window, "button", 10, 10, 50, 50);
  panel = Place(window, "panel", 100, 10, 80, 80);
  inner = Place(panel, "inner", 10, 10, 20, 20);
  other = Place(desktop.Get(), "other", 400, 100, 100, 100);
  // Runs before the log subscribes, so events of the setup are not recorded.
  desktop->Update(0.0f);
  log.Subscribe(ui);
}

// The clock was set through a static call and would otherwise stay in place for later tests.
DesktopFixture::~DesktopFixture() { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

TestControl* DesktopFixture::Find(const std::string& name) const {
  // The cast is unchecked: ask only for controls that are a TestControl, as those made by Place
  // are.
  return static_cast<TestControl*>(desktop->GetLogicChildRecursive(name));
}

bool DesktopFixture::Run(const std::string& input) {
  std::istringstream in(input);
  std::string verb;
  in >> verb;
  // Missing numbers stay 0. Key and character codes are read as numbers too ("char 65", not "char
  // A"), and a float holds whole numbers exactly up to 16777216.
  float a = 0.0f, b = 0.0f;
  in >> a >> b;
  bool result = false;
  const auto button = Glimmet::Mouse::MouseButton(int(a));
  if (verb == "move") result = desktop->HandleMouseMove(a, b);
  else if (verb == "down") result = desktop->HandleMouseDown(button);
  else if (verb == "up") result = desktop->HandleMouseUp(button);
  else if (verb == "wheel") result = desktop->HandleMouseWheelChanged(a);
  else if (verb == "keydown") result = desktop->HandleKeyDown(uint32_t(a), uint32_t(b));
  else if (verb == "keyup") result = desktop->HandleKeyUp(uint32_t(a), uint32_t(b));
  else if (verb == "char") result = desktop->HandleKeyChar(uint32_t(a));
  else if (verb == "clock") FakeClock::now += int64_t(a);
  else ADD_FAILURE() << "unknown input " << input;
  // An unknown verb fails the test but is still logged, with "= false".
  if (verb != "clock") log.Add("> " + input + (result ? " = true" : " = false"));
  else log.Add("> " + input);
  log.Add("  " + State());
  return result;
}

void DesktopFixture::RunAll(const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs) Run(input);
}

std::string DesktopFixture::State() const {
  std::ostringstream state;
  // "top" is the desktop's last visual child, so the desktop needs at least one child here.
  state << "over " << NameOf(desktop->GetHaveMouseControl()) << ", focus " << NameOf(desktop->GetFocusControl())
        << ", keys to " << NameOf(desktop->GetKeyFocusControl()) << ", capture "
        << NameOf(desktop->GetCaptureControl()) << ", held " << desktop->GetSystemKeys() << ", top "
        << NameOf(desktop->GetVisualChild(desktop->GetVisualChildrenCount() - 1));
  return state.str();
}

}  // namespace DesktopTest
