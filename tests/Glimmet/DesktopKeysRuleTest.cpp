// Where the keys go once a control cannot hear them: a press, with either
// button, on a control disabled before its press or by a focus handler
// during it, or hidden by one; and a holder the game disables or hides.
// Through real Lua and the real binding layer, on a small scene:
//
//   desktop D1: panel P holding A (a text box that holds the keys at the
//   start), B (a text box), K (a button) and Q (a panel of its own).
//
// The rule, right after the press or the game's change and again after a
// frame of the interface: no disabled or hidden control holds the keys or
// reads KeyboardFocused; a press on a control that cannot take them leaves
// them where they were; and a Tab always reaches the control that kept the
// keys when it can hear it, else the desktop's PreviewKeyDown, and never a
// control that cannot hear it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptScene.h"

namespace {

using Glimmet::Desktop;
using Glimmet::UIControl;

enum Ctl { A, B, K, Q, P, D1, kControls };
const std::vector<DesktopTest::ScriptScene::Part> kScene = {
    {"A", "TextBox", P, 10, 10, 200, 30},  {"B", "TextBox", P, 10, 60, 200, 30},
    {"K", "Button", P, 10, 110, 200, 30},  {"Q", "Panel", P, 10, 160, 200, 80},
    {"P", "Panel", D1, 100, 100, 400, 300}, {"D1", "Desktop", -1, 0, 0, 0, 0},
};
const char* Name(int c) { return kScene[size_t(c)].name; }
// Where a press finds each target (Q's own part below its top).
const float kPoint[kControls][2] = {{150, 125}, {150, 175}, {150, 225}, {150, 300}, {0, 0}, {0, 0}};

const char kScript[] = R"lua(
ui = UISystem.Instance()
Heard, Act = {}, nil
-- What the handler on the planned event does to the target, once.
function OnPlanned() if Act then local act = Act; Act = nil; act() end end
function Change(name, how)
  if how == "disable" then W[name]:SetEnable(false, false) else W[name].Visibility = Visibility.Hidden end
end
-- Who hears a Tab: the desktop's PreviewKeyDown and each control's own
-- KeyDown, and which of them could not hear it.
function OnKey(args) if args.m_VirtualCode == 9 then Heard[#Heard + 1] = args.m_pControl.Name end end
for _, name in ipairs({"A", "B", "K", "Q", "P"}) do
  W[name]:SubscribeScriptedEvent("UIControl::PreviewKeyDownEvent", "OnKey")
end
function Tab()
  Heard = {}
  W.D1:HandleKeyDown(15, 9); W.D1:HandleKeyChar(9); W.D1:HandleKeyUp(15, 9)
  local desktop = false
  for _, name in ipairs(Heard) do desktop = desktop or name == "D1" end
  return desktop, table.concat(Heard, " ")
end
function OnDesktopKey(args) if args.m_VirtualCode == 9 then Heard[#Heard + 1] = "D1" end end
)lua";

// How the target of a press cannot take the keys, or what the game does to
// the holder.
struct Case {
  const char* what;
  int target;          // the pressed control; kControls: no press
  const char* change;  // "disable" or "hide"
  const char* on;      // whose event's handler changes it: "before" (the
                       // game, before the press), "A:LostFocus", "D1:GotFocus",
                       // "P:PreviewMouseDown"
  int changed;         // the control changed (the target, A or P)
  int button;          // 0 left, 1 right
};

class DesktopKeysRule : public ::testing::Test {
 protected:
  void SetUp() override { L = m_UI.GetLuaState(); }

  // The faults of one case, each written out (a few at most).
  int Run(const Case& c) {
    DesktopTest::ScriptScene scene(m_UI, L, kScene);
    EXPECT_EQ(RunChunk(L, kScript), "");
    RunChunk(L, "W.D1:SubscribeScriptedEvent('UIControl::PreviewKeyDownEvent', 'OnDesktopKey')");
    // A holds the keys (and the focus, unless the desktop is to hear
    // GotFocus at the press).
    const std::string on = c.on;
    if (on != "D1:GotFocus") RunChunk(L, "W.D1.FocusControl = W.A");
    RunChunk(L, "W.D1.KeyFocusControl = W.A");
    int faults = 0;
    const auto fault = [&](const std::string& text) {
      ++faults;
      if (m_Printed++ < 20) ADD_FAILURE() << c.what << ": " << text;
    };
    if (scene.Desk(D1)->GetKeyFocusControl() != scene.Get(A)) fault("A does not hold the keys at the start");
    const std::string change = std::string("Change('") + Name(c.changed) + "', '" + c.change + "')";
    if (on == "before") {
      RunChunk(L, change);
    } else {
      const std::string event = on.substr(on.find(':') + 1);
      RunChunk(L, "Act = function() " + change + " end W." + on.substr(0, on.find(':')) +
                      ":SubscribeScriptedEvent('UIControl::" + event + "Event', 'OnPlanned')");
    }
    if (c.target != kControls) {
      const std::string press = "W.D1:HandleMouseMove(" + std::to_string(kPoint[c.target][0]) + ", " +
                                std::to_string(kPoint[c.target][1]) + ") W.D1:HandleMouseDown(" +
                                std::to_string(c.button) + ") W.D1:HandleMouseUp(" + std::to_string(c.button) + ")";
      const std::string error = RunChunk(L, press);
      if (!error.empty()) fault("the press failed: " + error);
      if (ResultOf(L, "__result = tostring(Act == nil)") != "true") fault("the handler never ran");
    }
    Desktop* desktop = scene.Desk(D1);
    // A press on a control that cannot take the keys leaves them where
    // they were: with A, when A can still hear them.
    if (c.target != kControls && c.changed != A && c.changed != P && desktop->GetKeyFocusControl() != scene.Get(A))
      fault(std::string("the keys left A for ") + Described(desktop->GetKeyFocusControl()));
    Check(scene, "right after", fault);
    m_UI.PreUpdate(0.0f);
    Check(scene, "after a frame", fault);
    // Once the frame passed, the holder is one that hears the keys.
    for (int i = 0; i < kControls; ++i) {
      const UIControl* control = scene.Get(size_t(i));
      if (control && control->IsKeyboardFocused() != (control == desktop->GetKeyFocusControl()))
        fault(std::string(Name(i)) + " reads KeyboardFocused " + (control->IsKeyboardFocused() ? "true" : "false") +
              " after a frame, the keys with " + Described(desktop->GetKeyFocusControl()));
    }
    ++m_Cases;
    return faults;
  }

  // No key holder that cannot hear the keys after the step, and a Tab
  // reaches the desktop, and the holder only when it hears it.
  template <typename Fault>
  void Check(const DesktopTest::ScriptScene& scene, const char* when, const Fault& fault) {
    const Desktop* desktop = scene.Desk(D1);
    const UIControl* holder = desktop->GetKeyFocusControl();
    const bool hears = holder && DesktopTest::CanHearKeys(*holder);
    // Right after a change by the game the holder may still be named, but
    // a key goes past it: the frame takes the keys from it.
    if (holder && !hears && std::string(when) != "right after")
      fault(std::string(when) + ": " + Described(holder) + " holds the keys, hidden or disabled");
    const std::string heard = ResultOf(L, "local desktop, who = Tab() __result = tostring(desktop) .. '|' .. who");
    // The desktop hears it, unless the holder, hearing it, is cut off from
    // the desktop by a disabled panel (a key goes up the enabled route).
    if (heard.rfind("true|", 0) != 0 && !hears)
      fault(std::string(when) + ": the Tab missed the desktop (heard by " + heard + ")");
    for (int i = 0; i < kControls; ++i) {
      const UIControl* control = scene.Get(size_t(i));
      const bool reached = (" " + heard.substr(heard.find('|') + 1) + " ").find(std::string(" ") + Name(i) + " ") !=
                           std::string::npos;
      if (i == D1 || !control) continue;
      if (reached && !DesktopTest::CanHearKeys(*control))
        fault(std::string(when) + ": the Tab reached " + Name(i) + ", which cannot hear it");
      if (control == holder && hears && !reached)
        fault(std::string(when) + ": the Tab missed " + Name(i) + ", which holds the keys");
    }
  }

  static std::string Described(const UIControl* control) { return control ? control->GetName() : "nobody"; }

  Glimmet::UISystem m_UI;
  lua_State* L = nullptr;
  int m_Printed = 0;
  int m_Cases = 0;
};

TEST_F(DesktopKeysRule, NoDisabledOrHiddenControlHoldsTheKeysAndATabAlwaysReachesTheDesktop) {
  std::vector<Case> cases;
  // Presses, with either button, on a text box, a button and a panel.
  for (int target : {int(B), int(K), int(Q)}) {
    for (int button : {0, 1}) {
      const auto add = [&](const char* change, const char* on, int changed) {
        cases.push_back({"", target, change, on, changed, button});
      };
      add("disable", "before", target);
      add("disable", "A:LostFocus", target);
      add("disable", "D1:GotFocus", target);
      add("disable", "P:PreviewMouseDown", target);
      add("hide", "A:LostFocus", target);
      add("hide", "D1:GotFocus", target);
    }
  }
  // The game disables or hides the holder, or the panel around it.
  for (const char* change : {"disable", "hide"})
    for (int changed : {int(A), int(P)}) cases.push_back({"", kControls, change, "before", changed, 0});
  int faults = 0;
  for (Case& c : cases) {
    const std::string what = (c.target == kControls ? std::string("the game") : std::string("a press on ") +
                                                                                   Name(c.target) +
                                                                                   (c.button ? " (right)" : " (left)")) +
                             ", " + c.change + " " + Name(c.changed) + " " +
                             (std::string(c.on) == "before" ? "before" : std::string("in ") + c.on);
    c.what = what.c_str();
    faults += Run(c);
  }
  EXPECT_EQ(faults, 0) << m_Cases << " cases";
}

}  // namespace
