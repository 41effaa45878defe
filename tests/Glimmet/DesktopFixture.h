// A small desktop for the input tests, driven by lines of input and logging
// every routed event it raises (through global handlers) with the control
// it ran on, the control where it arose and the handled flag. The click
// clock is the test's own.
//
//   desktop 1024 x 768
//     window (100, 100) 200 x 200
//       button (10, 10) 50 x 50
//       panel (100, 10) 80 x 80
//         inner (10, 10) 20 x 20
//     other (400, 100) 100 x 100
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "TestControl.h"

namespace DesktopTest {

// The click tracker's clock.
struct FakeClock {
  static inline int64_t now = 0;
  static int64_t Read() { return now; }
};

class EventLog {
 public:
  // Global handlers for every event of the desktop's class but those of
  // layout and movement, which every frame raises.
  void Subscribe(Glimmet::UISystem& ui);
  void Add(const std::string& line) { m_Lines.push_back(line); }
  const std::vector<std::string>& Lines() const { return m_Lines; }
  std::string Text() const;
  void Clear() { m_Lines.clear(); }
  // The event names logged, in order ("MouseDown@button"), for short checks.
  std::vector<std::string> Events() const;

 private:
  struct Entry {
    EventLog* log;
    std::string name;
    void OnEvent(Glimmet::UIEventArgs* args);
  };
  std::vector<std::unique_ptr<Entry>> m_Entries;
  std::vector<std::string> m_Lines;
};

class DesktopFixture {
 public:
  DesktopFixture();
  ~DesktopFixture();

  // One input line, logged with its result: "move x y", "down b", "up b",
  // "wheel d", "keydown scan vkey", "keyup scan vkey", "char c" or
  // "clock ms" (the clock moves on).
  bool Run(const std::string& input);
  void RunAll(const std::vector<std::string>& inputs);
  // The desktop's interaction state, as one log line.
  std::string State() const;
  // A control of the tree by name.
  EngineTest::TestControl* Find(const std::string& name) const;

  Glimmet::UISystem ui;
  EventLog log;
  Corvane::RefPointer<Glimmet::Desktop> desktop;
  EngineTest::TestControl *window, *button, *panel, *inner, *other;
};

// The name of a control for logs: "-" for none.
std::string NameOf(const Glimmet::Visual* visual);

}  // namespace DesktopTest
