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
// them where they were; and a Tab always reaches the desktop's
// PreviewKeyDown and the control that kept the keys when it can hear it,
// and never a control that cannot hear it (a panel greyed alone around the
// holder).
//
// Then the games' scenes of the same rule (a table of scripts): a modal
// control, a text box whose key handlers move the keys or hide it, keys a
// script gives to a control that cannot hear them or that a handler takes
// away, a holder gone deaf, a press on a control that was greyed.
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
    // The desktop hears it, also past a panel greyed alone around the
    // holder (the panel, which cannot hear it, is passed over).
    if (heard.rfind("true|", 0) != 0) fault(std::string(when) + ": the Tab missed the desktop (heard by " + heard + ")");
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

// --- the games' scenes ------------------------------------------------------------------------

// A form P with two boxes, a dialog G with its box F and a button K, a tab
// control T whose second page holds E, and a tree R with one row.
enum GameCtl { GA, GB, GP, GF, GK, GG, GE, GT2, GT1, GT, GD1, kGameControls };
const std::vector<DesktopTest::ScriptScene::Part> kGameScene = {
    {"A", "TextBox", GP, 10, 10, 200, 30},      {"B", "TextBox", GP, 10, 60, 200, 30},
    {"P", "Panel", GD1, 100, 100, 300, 120},    {"F", "TextBox", GG, 10, 10, 200, 30},
    {"K", "Button", GG, 10, 60, 100, 30},       {"G", "Panel", GD1, 500, 100, 300, 120},
    {"E", "TextBox", GT2, 10, 10, 100, 30},     {"T2", "TabPage", GT, 0, 0, 0, 0},
    {"T1", "TabPage", GT, 0, 0, 0, 0},          {"T", "TabControl", GD1, 100, 300, 300, 150},
    {"D1", "Desktop", -1, 0, 0, 0, 0},
};

const char kGameScript[] = R"lua(
ui = UISystem.Instance()
Log, Act = {}, nil
local function nm(c) return c and c.Name or "nil" end
function Note(text) Log[#Log + 1] = text end
function OnGotK(a) Note(nm(a.m_pControl) .. "+k") end
function OnLostK(a) Note(nm(a.m_pControl) .. "-k") end
function OnGot(a) Note(nm(a.m_pControl) .. "+f") end
function OnDown(a) Note(nm(a.m_pControl) .. ":down") end
function OnDeskKey(a) Note("D1:" .. a.m_VirtualCode) end
function OnPanelKey(a) Note("P:" .. a.m_VirtualCode) end
function OnDeskChar(a) Note("D1:'" .. string.char(a.m_ScanCode) .. "'") end
function OnAct() if Act then local act = Act; Act = nil; act() end end
for _, n in ipairs({"A", "B", "F", "E", "K", "P", "G", "D1"}) do
  W[n]:SubscribeScriptedEvent("UIControl::GotKeyboardFocusEvent", "OnGotK")
  W[n]:SubscribeScriptedEvent("UIControl::LostKeyboardFocusEvent", "OnLostK")
end
W.D1:SubscribeScriptedEvent("UIControl::PreviewKeyDownEvent", "OnDeskKey")
W.D1:SubscribeScriptedEvent("UIControl::KeyCharEvent", "OnDeskChar")
function Type(s) for i = 1, #s do W.D1:HandleKeyChar(s:byte(i)) end end
-- A key as the window gives it: down, its character, up.
function Key(vk, sc, ch) W.D1:HandleKeyDown(sc, vk); if ch then W.D1:HandleKeyChar(ch) end; W.D1:HandleKeyUp(sc, vk) end
function Press(c)
  local t = c:GetAbsTranslate()
  W.D1:HandleMouseMove(t.x + 5, t.y + 5); W.D1:HandleMouseDown(0); W.D1:HandleMouseUp(0)
end
function Who() return nm(W.D1.KeyFocusControl) end
function Frame() ui:PreUpdate(0) end
-- What was logged since the last call.
function Took() local s = table.concat(Log, " "); Log = {}; return s end
)lua";

struct Scene {
  const char* what;
  const char* script;    // ends in `return <text>`
  const char* expected;  // the text
  const char* warned;    // a warning line it writes, or null
};

const Scene kScenes[] = {
    // A modal dialog takes the keys from a holder outside it, at once; what
    // is typed meanwhile reaches no box (a key-down the desktop), and
    // UndoModal gives them back.
    {"a modal control and the keys",
     "W.D1.KeyFocusControl = W.A; Type('a'); Took(); W.D1:DoModal(W.G)\n"
     "local r = Who() .. '|' .. Took(); Key(9, 15, 9); Type('b'); r = r .. '|' .. W.A.Text .. '|' .. Took()\n"
     "W.D1:UndoModal(); r = r .. '|' .. Who() .. '|' .. Took(); Type('c')\n"
     "return r .. '|' .. W.A.Text",
     "nil|A-k|a|D1:9|A|A+k|ac", nullptr},
    // A press inside the dialog gives its box the keys; once the dialog
    // goes, the box that cannot hear them any more gives them back.
    {"a press inside the modal control, then UndoModal",
     "W.D1.KeyFocusControl = W.A; W.D1:DoModal(W.G); Took(); Press(W.F); Type('f')\n"
     "local r = Who() .. '|' .. W.F.Text .. '|' .. Took(); W.D1:UndoModal()\n"
     "return r .. '|' .. Who() .. '|' .. Took()",
     "F|f|F+k|A|F-k A+k", nullptr},
    // Two modal controls: undoing the lower one hands its holder on to the
    // top one's end; ClearAllModal gives the keys back the same way.
    {"modal controls undone out of order, and cleared",
     "W.D1.KeyFocusControl = W.A; W.D1:DoModal(W.G); W.D1:DoModal(W.T); W.D1:UndoModal(W.G); Took()\n"
     "local r = Who(); W.D1:UndoModal(); r = r .. '|' .. Who() .. '|' .. Took()\n"
     "W.D1:DoModal(W.G); W.D1:ClearAllModal(); return r .. '|' .. Who() .. '|' .. Took()",
     "nil|A|A+k|A|A-k A+k", nullptr},
    // A script gives the keys to a control outside the modal one: refused.
    {"keys given outside the modal control",
     "W.D1:DoModal(W.G); W.D1.KeyFocusControl = W.A; return Who() .. '|' .. Took()", "nil|",
     "KeyFocusControl = TextBox 'A': it lies outside the modal Panel 'G'; the keys stay where they are"},
    // Keys given to a box not shown are refused at once, with a warning
    // (shown first, the box takes them); a tab page that is not the active
    // one is not shown either, though it is Visible.
    {"keys given to a hidden box",
     "W.P.Visibility = Visibility.Hidden; W.D1.KeyFocusControl = W.A; local r = Who()\n"
     "W.P.Visibility = Visibility.Visible; W.D1.KeyFocusControl = W.A; return r .. '|' .. Who()",
     "nil|A", "KeyFocusControl = TextBox 'A': it is not shown (show it first); the keys stay where they are"},
    {"keys given to a box on a tab page not shown",
     "W.T.ActiveTabPageIndex = 1; W.D1.KeyFocusControl = W.E; local r = Who() .. ' ' .. tostring(W.T2:IsVisible())\n"
     "W.T.ActiveTabPageIndex = 0; W.D1.KeyFocusControl = W.E; Type('e'); return r .. '|' .. Who() .. ' ' .. W.E.Text",
     "nil true|E e", "KeyFocusControl = TextBox 'E': it is not shown (show it first)"},
    // A script's move whose old holder's handler takes the new one away.
    {"the old holder's handler disables the new one",
     "W.D1.KeyFocusControl = W.A; Took(); Act = function() W.B.Enable = false end\n"
     "W.A:SubscribeScriptedEvent('UIControl::LostKeyboardFocusEvent', 'OnAct'); W.D1.KeyFocusControl = W.B\n"
     "return Who() .. '|' .. Took()", "nil|A-k", nullptr},
    {"the old holder's handler hides the new one",
     "W.D1.KeyFocusControl = W.A; Took(); Act = function() W.B.Visibility = Visibility.Hidden end\n"
     "W.A:SubscribeScriptedEvent('UIControl::LostKeyboardFocusEvent', 'OnAct'); W.D1.KeyFocusControl = W.B\n"
     "return Who() .. '|' .. Took()", "nil|A-k", nullptr},
    {"the old holder's handler removes the new one",
     "W.D1.KeyFocusControl = W.A; Took(); Act = function() W.P:RemoveChild(W.B) end\n"
     "W.A:SubscribeScriptedEvent('UIControl::LostKeyboardFocusEvent', 'OnAct'); W.D1.KeyFocusControl = W.B\n"
     "return Who() .. '|' .. Took()", "nil|A-k", nullptr},
    // A holder gone deaf: its characters reach no one, in the frame it went
    // deaf and after it alike; its key-downs reach the desktop alone.
    {"a holder disabled while the player types",
     "W.D1.KeyFocusControl = W.A; Type('h'); Took(); W.A.Enable = false; Type('m'); Key(13, 28)\n"
     "local r = Took(); Frame(); Type('m'); Key(13, 28); return W.A.Text .. '|' .. r .. '|' .. Who() .. '|' .. Took()",
     "h|D1:13|nil|A-k D1:13", nullptr},
    // A panel greyed alone around the holder: the holder and the desktop
    // hear the key, the panel does not.
    {"a holder in a panel greyed alone",
     "W.D1.KeyFocusControl = W.A; W.P:SetEnable(false, false); Took()\n"
     "W.P:SubscribeScriptedEvent('UIControl::PreviewKeyDownEvent', 'OnPanelKey'); Key(27, 1); local r = Took()\n"
     "Type('z'); return r .. '|' .. W.A.Text", "D1:27|z", nullptr},
    // A greyed button pressed takes the pointer focus without GotFocus;
    // pressed again once enabled, its route hears GotFocus.
    {"a greyed button pressed, then enabled and pressed",
     "for _, n in ipairs({'K', 'G', 'D1'}) do W[n]:SubscribeScriptedEvent('UIControl::GotFocusEvent', 'OnGot') end\n"
     "W.D1.FocusControl = W.F; Took(); W.K.Enable = false; Press(W.K); local r = Took()\n"
     "W.K.Enable = true; Press(W.K); return r .. '|' .. Took() .. '|' .. tostring(W.D1.FocusControl.Name)",
     "|D1+f G+f K+f F-k K+k|K", nullptr},
    // A focus handler of the press disables the pressed button: it hears
    // no MouseDown, as one disabled before it; the panel around it hears
    // the press, as around one disabled before it.
    {"a button disabled by the press's focus handler",
     "W.K:SubscribeScriptedEvent('UIControl::MouseDownEvent', 'OnDown'); W.G:SubscribeScriptedEvent('UIControl::MouseDownEvent', 'OnDown')\n"
     "W.D1.FocusControl = W.F; Act = function() W.K.Enable = false end\n"
     "W.F:SubscribeScriptedEvent('UIControl::LostFocusEvent', 'OnAct'); Took(); Press(W.K)\n"
     "return tostring(W.K.Enable) .. '|' .. Took()", "false|G:down", nullptr},
};

class DesktopKeysScene : public ::testing::Test {
 protected:
  void SetUp() override { L = m_UI.GetLuaState(); }

  Glimmet::UISystem m_UI;
  lua_State* L = nullptr;
};

TEST_F(DesktopKeysScene, EveryRoadOfTheKeysAsksWhoCanHearThem) {
  for (const Scene& c : kScenes) {
    SCOPED_TRACE(c.what);
    DesktopTest::ScriptScene scene(m_UI, L, kGameScene);
    ASSERT_EQ(RunChunk(L, kGameScript), "");
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const std::string result = ResultOf(L, std::string("__result = (function()\n") + c.script + "\nend)()");
    const std::string said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.expected);
    if (c.warned) {
      EXPECT_NE(said.find(c.warned), std::string::npos) << said;
    } else {
      EXPECT_EQ(said.find("warning:"), std::string::npos) << said;
    }
  }
}

// A box acts on a key its own handler let through only while, after the
// handler, it still holds the keys and can hear them: a login form's Tab
// that moves the keys, a chat's Enter that sends and hides the chat. The
// key's character and a key-down alike; a handled key-down still edits a
// box that keeps the keys.
TEST_F(DesktopKeysScene, ABoxEditsWithAKeyOnlyWhileItStillHoldsAndHearsTheKeys) {
  const struct {
    const char* key;  // what the player types
    const char* event;
  } keys[] = {{"Key(13, 28, 13)", "KeyDownEvent"}, {"Key(9, 15, 9)", "KeyDownEvent"},
              {"Key(8, 14)", "KeyDownEvent"},      {"Type('x')", "KeyCharEvent"},
              {"Key(13, 28, 13)", "PreviewKeyDownEvent"}};
  const struct {
    const char* act;
    bool edits;
  } acts[] = {{"", true},
              {"a.m_bHandled = true", true},
              {"W.D1.KeyFocusControl = W.B", false},
              {"W.P.Visibility = Visibility.Hidden", false},
              {"W.A.Visibility = Visibility.Hidden", false},
              {"W.A.Enable = false", false},
              {"W.P:RemoveChild(W.A)", false},
              {"W.D1:DoModal(W.G)", false}};
  for (const auto& key : keys) {
    for (const auto& act : acts) {
      // A handled preview stops the key before the box: it never edits then.
      const bool previewHandled = std::string(key.event) == "PreviewKeyDownEvent" && std::string(act.act).find("Handled") != std::string::npos;
      SCOPED_TRACE(std::string(key.key) + " in " + key.event + ": " + act.act);
      DesktopTest::ScriptScene scene(m_UI, L, kGameScene);
      ASSERT_EQ(RunChunk(L, kGameScript), "");
      const std::string result = ResultOf(
          L, std::string("W.A.Text = 'ab'; W.D1.KeyFocusControl = W.A\n"
                         "function OnKeyAct(a) if Act then local act = Act; Act = nil; act(a) end end\n"
                         "Act = function(a) ") + act.act + " end\n"
                         "W.A:SubscribeScriptedEvent('UIControl::" + key.event + "', 'OnKeyAct')\n" + key.key +
              "\n__result = W.A.Text .. '|' .. W.B.Text");
      const bool edited = result.substr(0, result.find('|')) != "ab";
      EXPECT_EQ(edited, act.edits && !previewHandled) << result;
      EXPECT_EQ(result.substr(result.find('|')), "|") << result;
    }
  }
}

}  // namespace
