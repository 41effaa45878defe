// The desktop's input routing, event for event: each case drives a small
// desktop with lines of input and compares the log of the events raised
// (control, origin, handled flag) and the state after each line with its
// checked-in copy in data/desktop_input/.
//
// To accept a change on purpose: GLIMMET_UPDATE_GOLDEN=1 build/bin/test_Glimmet
// --gtest_filter='DesktopInputLog.*', then review the files' diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "GlimmetDesktop.h"
#include "TestSupport.h"

namespace {

using DesktopTest::DesktopFixture;

const std::string kLogDir = std::string(ENGINE_TEST_DATA_DIR) + "/desktop_input/";

struct Case {
  const char* name;
  // Changes to the standard desktop before the input.
  std::function<void(DesktopFixture&)> setUp;
  std::vector<std::string> inputs;
};

// Marks the event handled on the control it reaches.
struct Handling {
  void OnEvent(Glimmet::UIEventArgs* args) { args->m_bHandled = true; }
};
Handling g_Handling;

void HandleOn(Glimmet::UIControl* control, const char* event) {
  control->SubscribeScriptEventHandler(event, Glimmet::UIEventHandlerList{
                                                  Glimmet::UIEventHandler(&g_Handling, &Handling::OnEvent)});
}

// The point of the button is (115, 115) on the desktop, of the inner
// control (215, 125), of the other window (420, 120); (600, 600) is bare
// desktop.
const Case kCases[] = {
    {"press_on_disabled_control",
     [](DesktopFixture& f) {
       f.desktop->SetFocusControl(f.other);
       f.button->SetEnable(false, true);
     },
     {"move 115 115", "down 0", "up 0"}},
    {"press_in_disabled_container", [](DesktopFixture& f) { f.panel->SetEnable(false, false); },
     {"move 215 125", "down 0", "up 0"}},
    // Greyed with the container around it: the window above both hears the
    // press, the move under it and the wheel.
    {"press_move_and_wheel_on_disabled_control_in_disabled_container",
     [](DesktopFixture& f) {
       f.panel->SetEnable(false, false);
       f.inner->SetEnable(false, false);
     },
     {"move 215 125", "down 0", "move 230 140", "up 0", "wheel -1"}},
    {"double_click_within_330ms_and_a_third_press_anew",
     nullptr,
     {"move 115 115", "down 0", "up 0", "clock 330", "down 0", "up 0", "clock 100", "down 0", "up 0"}},
    {"no_double_click_at_340ms", nullptr, {"move 115 115", "down 0", "up 0", "clock 340", "down 0", "up 0"}},
    {"release_off_the_click_square_or_over_another_control",
     nullptr,
     {"move 115 115", "down 0", "move 126 115", "up 0", "clock 1000", "move 115 115", "down 0", "move 420 120",
      "up 0"}},
    {"handled_preview_mouse_up_keeps_the_capture", [](DesktopFixture& f) { HandleOn(f.window, "UIControl::PreviewMouseUpEvent"); },
     {"move 115 115", "down 0", "up 0", "move 420 120", "move 116 116"}},
    {"hover_follows_moves_and_releases",
     nullptr,
     {"move 115 115", "move 150 250", "move 420 120", "move 600 600", "move 115 115", "down 1", "move 420 120",
      "up 1", "move 600 600"}},
    {"both_shifts_and_the_other_pairs",
     nullptr,
     {"keydown 42 16", "keydown 54 16", "keyup 42 16", "keyup 54 16", "keydown 29 17", "keydown 157 17",
      "keyup 157 17", "keyup 29 17", "keydown 56 18", "keyup 184 18", "keyup 56 18"}},
    {"keys_without_focus_then_with_it",
     nullptr,
     {"keydown 30 65", "char 97", "keyup 30 65", "move 115 115", "down 0", "up 0", "keydown 30 65", "char 97",
      "keyup 30 65"}},
    {"wheel_reaches_the_enabled_route", [](DesktopFixture& f) { f.panel->SetEnable(false, false); },
     {"move 215 125", "wheel -1", "move 600 600", "wheel 2"}},
    {"buttons_are_held_wherever_they_went_down",
     nullptr,
     {"move 600 600", "down 1", "move 610 610", "down 0", "up 1", "up 0", "move 115 115", "down 2", "move 600 600",
      "up 2"}},
    {"another_button_goes_to_the_capture_which_ends_with_the_last_release",
     nullptr,
     {"move 115 115", "down 0", "move 420 120", "down 1", "up 1", "move 116 116", "up 0", "move 420 120", "down 1",
      "move 115 115", "down 0", "up 1", "up 0"}},
    {"a_drag_ends_at_the_left_release_after_a_right_click",
     [](DesktopFixture& f) {
       f.button->SetAllowDrag(true);
       f.other->SetAllowDrop(true);
     },
     {"move 115 115", "down 0", "move 130 130", "move 420 120", "down 1", "move 600 600", "up 1", "move 430 130",
      "up 0"}},

    {"wheel_over_disabled_control", [](DesktopFixture& f) { f.button->SetEnable(false, true); },
     {"move 115 115", "wheel -1"}},
    {"press_brings_the_window_to_the_front_and_moves_focus",
     nullptr,
     {"move 115 115", "down 0", "up 0", "move 420 120", "down 0", "up 0", "move 215 125", "down 2", "up 2",
      "move 115 115", "down 0", "up 0"}},
};

class DesktopInputLog : public ::testing::TestWithParam<Case> {};

TEST_P(DesktopInputLog, EventsMatchTheCheckedInLog) {
  const Case& c = GetParam();
  DesktopFixture f;
  if (c.setUp) c.setUp(f);
  f.log.Clear();
  f.RunAll(c.inputs);
  const std::string path = kLogDir + c.name + ".log";
  const char* update = std::getenv("GLIMMET_UPDATE_GOLDEN");
  if (update && *update) {
    std::ofstream(path, std::ios::binary) << f.log.Text();
    return;
  }
  EXPECT_EQ(f.log.Text(), EngineTest::ReadFile(path))
      << "If the change is meant, regenerate with GLIMMET_UPDATE_GOLDEN=1 and review the file's diff.";
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopInputLog, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
