// The focus and the keys against script handlers that do anything while
// they move: small scenes through real Lua and the real binding layer.
//
//   desktop D1                      desktop D2
//     P (panel)  A, B (text boxes)    E (text box)
//     Q (panel)  C
//     D (text box), M (a pop-up menu)
//
// Every trigger moves the focus or the keys from a start to a target (a
// script's FocusControl or KeyFocusControl, a press, a Tab key whose
// Preview handler moves the focus, a press whose PreviewMouseDown handler
// does, a modal opened and pressed, a pop-up menu shown), with handlers on
// the focus and key events of the controls that do nothing, move the focus
// or the keys to a control of either desktop or to none, hide, disable,
// take off or destroy the control, its panel or its desktop, move the
// control or its panel to the other desktop (and then destroy the desktop
// it left), once or every time, one or two deep, and that fail. Every
// control's own events are recorded as they begin, and the rule is
// checked: Got and Lost alternate, starting with Got; right after the move
// (where no handler took a control away, hid or disabled one) and again
// after a frame of the interface (which draws the first desktop only), a
// control's last focus event is Got exactly when it is the focus control
// or one of its ancestors, its last key event Got exactly when it holds
// the keys, only the key holder reads KeyboardFocused, and no hidden or
// disabled control holds the keys; nothing of a destroyed desktop hears
// anything after it, and a control it held that lives on under the other
// desktop hears its lost events all the same; a handler's failure reaches
// the script that moved with the handler's own text. A last move to each
// desktop itself then leaves every other control with a Lost last.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneWarning.h"
#include "GlimmetDesktop.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "ScriptScene.h"

namespace {

using Glimmet::Desktop;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;

// The scene's controls, in this order everywhere.
enum Ctl { A, B, C, D, P, Q, M, D1, E, D2, kControls };
// The scene, in the order of Ctl: each control's type, parent and place.
const std::vector<DesktopTest::ScriptScene::Part> kScene = {
    {"A", "TextBox", P, 10, 10, 200, 30},    {"B", "TextBox", P, 10, 60, 200, 30},
    {"C", "TextBox", Q, 10, 10, 200, 30},    {"D", "TextBox", D1, 100, 400, 200, 30},
    {"P", "Panel", D1, 100, 100, 300, 200},  {"Q", "Panel", D1, 500, 100, 300, 200},
    {"M", "PopupMenu", D1, 600, 500, 100, 50}, {"D1", "Desktop", -1, 0, 0, 0, 0},
    {"E", "TextBox", D2, 100, 100, 200, 30}, {"D2", "Desktop", -1, 0, 0, 0, 0},
};
const char* Name(int c) { return kScene[size_t(c)].name; }
// Where a press finds each (a panel's own part beside its boxes).
const float kPoint[kControls][2] = {{150, 125}, {150, 175}, {550, 125}, {150, 415}, {380, 280},
                                    {780, 280}, {0, 0},     {900, 700}, {150, 115}, {0, 0}};

bool OnD2(int c) { return c == E || c == D2; }

// The focus and key events, as recorded: Got or Lost, of the focus ('F')
// or the keys ('K').
const char* const kEvents[4] = {"GotF", "LostF", "GotK", "LostK"};
const char* const kEventNames[4] = {"UIControl::GotFocusEvent", "UIControl::LostFocusEvent",
                                    "UIControl::GotKeyboardFocusEvent", "UIControl::LostKeyboardFocusEvent"};

// What the scripted handlers do (the script Act below reads Plan).
const char kScript[] = R"(
ui = UISystem.Instance()
Plan, W, Ran, Nils, Failed, Left = {}, {}, 0, 0, false, {}
-- The desktop a control lies under now (a modal moves a control), else
-- the one it was made on.
local home = {E = "D2", D2 = "D2"}
local function deskName(name)
  local c = W[name]
  if c then
    local top = c
    while top:GetLogicParent() do top = top:GetLogicParent() end
    if top.Name == "D1" or top.Name == "D2" then return top.Name end
  end
  return home[name] or "D1"
end
-- Null for a desktop a handler destroyed: a control that lives on under
-- the other one may still hear its events.
local function desk(name) local d = deskName(name); if not Left[d] then return W[d] end end
local panel = {A = "P", B = "P", C = "Q"}
local function target(on, of)
  if of == "self" then return on end
  if of == "panel" then return panel[on] end
  return deskName(on)
end
function Act(on, ev)
  for _, p in ipairs(Plan) do
    if p.on == on and p.ev == ev and (p.every or p.ran == 0) then
      p.ran = p.ran + 1
      Ran = Ran + 1
      local what, arg = p.act, p.arg
      if what == "focus" or what == "keys" then
        local d = arg == "nil" and desk(on) or desk(arg)
        if arg == "nil" then Nils = Nils + 1 end
        if not d then
        elseif what == "focus" then d.FocusControl = W[arg] else d.KeyFocusControl = W[arg] end
      elseif what ~= "none" then
        local name = target(on, arg)
        local c = name and W[name]
        if c then
          if what == "hide" then c.Visibility = Visibility.Hidden
          elseif what == "disable" then c:SetEnable(false, false)
          elseif what == "remove" then c:GetLogicParent():RemoveChild(c)
          elseif what == "destroy" then Left[name] = true; Forget(name); ui:DestroyControl(c)
          elseif what == "move" or what == "movekill" then
            -- To the other desktop; then the one it left goes.
            local left = deskName(name)
            c:GetLogicParent():RemoveChild(c)
            W[left == "D1" and "D2" or "D1"]:AddChild(c)
            if what == "movekill" then Left[left] = true; Forget(left); ui:DestroyControl(W[left]) end
          end
        end
      end
      if p.fail then Failed = true; error("failed on purpose") end
    end
  end
end
for _, n in ipairs({"A", "B", "C", "D", "P", "Q", "M", "D1", "E", "D2"}) do
  for _, e in ipairs({"GotF", "LostF", "GotK", "LostK"}) do
    _G["On" .. n .. e] = function() Act(n, e) end
  end
end
-- The triggers. Each returns pcall's two results.
function PressAt(d, x, y)
  return pcall(function() d:HandleMouseMove(x, y); d:HandleMouseDown(0); d:HandleMouseUp(0) end)
end
TabTo, PreviewTo = nil, nil
function OnTab() if TabTo then local to = TabTo; TabTo = nil; W.D1.FocusControl = W[to] end end
function OnPreviewDown() if PreviewTo then local to = PreviewTo; PreviewTo = nil; W.D1.FocusControl = W[to] end end
)";

// One recorded event: the control, which of kEvents, and whether its
// desktop was destroyed before it.
struct Heard {
  int control;
  int event;
  bool afterDesktopGone;
};

// A handler of the plan: on `on`'s event `ev` do `act` to `arg`.
struct Step {
  int on;
  int ev;
  std::string act;  // none, focus, keys, hide, disable, remove, destroy, move, movekill
  std::string arg;  // a control's name or "nil"; self, panel or desk
  bool every = false;
  bool fail = false;
};

enum class Trigger { ScriptFocus, ScriptKeys, Press, Tab, PreviewDown, Modal, Popup };
const char* const kTriggers[] = {"script focus", "script keys", "press", "tab", "preview down", "modal", "popup"};

struct Case {
  Trigger trigger;
  int start;   // kControls: nothing has the focus
  int target;  // kControls: none
  std::vector<Step> steps;

  std::string Text() const {
    std::string text = std::string(kTriggers[int(trigger)]) + " from " + (start == kControls ? "-" : Name(start)) +
                       " to " + (target == kControls ? "nil" : Name(target));
    for (const Step& s : steps)
      text += std::string(", ") + Name(s.on) + "." + kEvents[s.ev] + " " + s.act + " " + s.arg +
              (s.every ? " every time" : "") + (s.fail ? " and fail" : "");
    return text;
  }
};

class FocusWorld;
FocusWorld* g_World = nullptr;

// The scene of one case: made, recorded, checked and taken down.
class FocusWorld {
 public:
  FocusWorld(Glimmet::UISystem& ui, lua_State* L) : m_Scene(ui, L, kScene) {
    g_World = this;
    Get(M)->SetVisibility(Glimmet::Visibility::Hidden);
    // The recorders first, so that each event is recorded as it begins,
    // before any handler of it moves anything.
    for (int c = 0; c < kControls; ++c) {
      for (int e = 0; e < 4; ++e) {
        m_Recorders.push_back(std::make_unique<Recorder>(Recorder{this, c, e}));
        Get(c)->SubscribeScriptEventHandler(kEventNames[e],
                                            {Glimmet::UIEventHandler(m_Recorders.back().get(), &Recorder::OnEvent)});
      }
    }
  }
  ~FocusWorld() { g_World = nullptr; }
  FocusWorld(const FocusWorld&) = delete;
  FocusWorld& operator=(const FocusWorld&) = delete;

  UIControl* Get(int c) const { return m_Scene.Get(size_t(c)); }
  Desktop* Desk(int c) const { return m_Scene.Desk(size_t(c)); }
  bool Destroyed(int c) const { return m_Scene.Destroyed(size_t(c)); }

  // Called by the script's Forget before it destroys a control. A desktop
  // takes what lies under it now (a modal moves a control).
  void Forget(const std::string& name) {
    for (int d : {D1, D2})
      if (name == Name(d))
        for (int i = 0; i < kControls; ++i)
          if (UIControl* control = Get(i); control && Desktop::Of(control) == Get(d)) m_DesktopGone[i] = true;
    m_Scene.Forget(name);
  }
  // Whether the desktop the control lay under was destroyed.
  bool DesktopGone(int c) const { return m_DesktopGone[c]; }

  const std::vector<Heard>& Log() const { return m_Log; }

 private:
  struct Recorder {
    FocusWorld* world;
    int control;
    int event;
    void OnEvent(UIEventArgs*) { world->m_Log.push_back({control, event, world->m_DesktopGone[control]}); }
  };
  DesktopTest::ScriptScene m_Scene;
  std::array<bool, kControls> m_DesktopGone{};
  std::vector<std::unique_ptr<Recorder>> m_Recorders;
  std::vector<Heard> m_Log;
};

int ForgetFromScript(lua_State* L) {
  if (g_World) g_World->Forget(luaL_checkstring(L, 1));
  return 0;
}

// The rule over what the scene recorded since it was made.
class Rule {
 public:
  // `printed` counts the faults written out, over every case: a broken
  // rule writes a few, not thousands.
  Rule(const FocusWorld& world, const std::string& what, int& printed)
      : m_World(world), m_What(what), m_Printed(printed) {}

  // Got and Lost alternate for each control, Got first; nothing of a
  // destroyed desktop after it went. Each event is asked once.
  void Pairs() {
    for (; m_Asked < m_World.Log().size(); ++m_Asked) {
      const Heard& heard = m_World.Log()[m_Asked];
      const int family = heard.event / 2;
      const bool got = heard.event % 2 == 0;
      if (heard.afterDesktopGone) Fault(std::string(Name(heard.control)) + " heard " + kEvents[heard.event] +
                                        " after its desktop was destroyed");
      if (got == m_On[heard.control][family])
        Fault(std::string(Name(heard.control)) + " heard " + kEvents[heard.event] + (got ? " twice" : " without Got"));
      m_On[heard.control][family] = got;
    }
  }

  // The last events agree with where the focus and the keys are. With
  // `routes` off (a control was disabled, or focus was set to none while
  // the record stands), the focus's ancestors are not asked.
  void Holds(bool routes) {
    Pairs();
    // Where each desktop has the focus and the keys (a handler may leave
    // them on a control it took off).
    std::vector<const UIControl*> focus, keys;
    for (int d : {D1, D2}) {
      if (const Desktop* desktop = m_World.Desk(d); desktop && !m_World.Destroyed(d)) {
        focus.push_back(desktop->GetFocusControl());
        keys.push_back(desktop->GetKeyFocusControl());
      }
    }
    for (int c = 0; c < kControls; ++c) {
      if (m_World.DesktopGone(c) || m_World.Destroyed(c)) continue;
      UIControl* control = m_World.Get(c);
      if (!control) continue;
      const Desktop* desktop = Desktop::Of(control);
      const UIControl* own = desktop ? desktop->GetFocusControl() : nullptr;
      const bool onRoute = std::any_of(focus.begin(), focus.end(), [control](const UIControl* f) {
        return f && (f == control || control->IsVisualChildRecursive(f));
      });
      const bool holdsKeys = std::find(keys.begin(), keys.end(), control) != keys.end();
      // Without the routes (a disabled control takes the focus by a press
      // and hears no GotF): nothing off the route of its desktop's focus
      // has GotF last.
      if (routes ? m_On[c][0] != onRoute : m_On[c][0] && own && !onRoute)
        Fault(std::string(Name(c)) + (m_On[c][0] ? " heard GotF last, off the focus route"
                                                   : " is on the focus route, its last was not GotF"));
      if (m_On[c][1] != holdsKeys)
        Fault(std::string(Name(c)) + (m_On[c][1] ? " heard GotK last, keys elsewhere" : " holds the keys, no GotK"));
      if (control->IsKeyboardFocused() != holdsKeys)
        Fault(std::string(Name(c)) + " reads KeyboardFocused " + (control->IsKeyboardFocused() ? "true" : "false"));
      if (holdsKeys && !DesktopTest::CanHearKeys(*control))
        Fault(std::string(Name(c)) + " holds the keys, hidden or disabled");
    }
  }

  // After a last move to each desktop itself: no control but the
  // desktops has a Got last (one destroyed hears nothing more).
  void AllLost() {
    Pairs();
    for (int c = 0; c < kControls; ++c) {
      if (m_World.DesktopGone(c) || m_World.Destroyed(c) || !m_World.Get(c) || c == D1 || c == D2) continue;
      if (m_On[c][0] || m_On[c][1]) Fault(std::string(Name(c)) + " kept a Got after the focus left for good");
    }
  }

  void Fault(const std::string& text) {
    ++m_Faults;
    if (m_Printed++ < 20) ADD_FAILURE() << m_What << ": " << text << "\n" << Trace();
  }
  int Faults() const { return m_Faults; }

 private:
  std::string Trace() const {
    std::string text;
    for (const Heard& heard : m_World.Log()) text += std::string(Name(heard.control)) + ":" + kEvents[heard.event] + " ";
    return text;
  }

  const FocusWorld& m_World;
  std::string m_What;
  int& m_Printed;
  // Whether each control's last focus and key events were Got, as far as
  // the log was asked.
  std::array<std::array<bool, 2>, kControls> m_On{};
  size_t m_Asked = 0;
  int m_Faults = 0;
};

// A control's event, as a handler's place.
struct Slot {
  int control;
  int event;
  bool operator==(const Slot& other) const { return control == other.control && event == other.event; }
};

class DesktopFocusRule : public ::testing::Test {
 protected:
  void SetUp() override {
    L = m_UI.GetLuaState();
    ASSERT_EQ(RunChunk(L, kScript), "");
    lua_register(L, "Forget", &ForgetFromScript);
    // The failures on purpose are reported where they end; the warnings
    // of a refused control are written once.
    testing::internal::CaptureStderr();
  }
  void TearDown() override {
    testing::internal::GetCapturedStderr();
    Corvane::Warnings::Forget();
  }

  // Runs one case: the number of faults found. `fired` gets the events
  // the trigger raised, each once.
  int Run(const Case& c, std::vector<Slot>* fired = nullptr) {
    const std::string what = c.Text();
    FocusWorld world(m_UI, L);
    Rule rule(world, what, m_Printed);
    // The start, by a script's move as games do.
    if (c.start != kControls) {
      const std::string d = OnD2(c.start) ? "W.D2" : "W.D1";
      RunChunk(L, d + ".FocusControl = W." + Name(c.start) + " " + d + ".KeyFocusControl = W." + Name(c.start));
    }
    std::string plan = "Plan, Ran, Nils, Failed, TabTo, PreviewTo, Left = {}, 0, 0, false, nil, nil, {} ";
    bool disables = false, takesAway = false, fails = false;
    for (const Step& s : c.steps) {
      plan += std::string("Plan[#Plan + 1] = {on = '") + Name(s.on) + "', ev = '" + kEvents[s.ev] + "', act = '" +
              s.act + "', arg = '" + s.arg + "', every = " + (s.every ? "true" : "false") +
              ", fail = " + (s.fail ? "true" : "false") + ", ran = 0} ";
      plan += std::string("W.") + Name(s.on) + ":SubscribeScriptedEvent('" + kEventNames[s.ev] + "', 'On" +
              Name(s.on) + kEvents[s.ev] + "') ";
      disables = disables || s.act == "disable";
      fails = fails || s.fail;
      takesAway = takesAway || s.act == "remove" || s.act == "destroy" || s.act == "hide" || s.act == "move" ||
                  s.act == "movekill";
    }
    EXPECT_EQ(RunChunk(L, plan), "") << what;
    const size_t before = world.Log().size();
    const std::string error = Fire(c);
    if (fired) {
      for (size_t i = before; i < world.Log().size(); ++i) {
        const Slot slot{world.Log()[i].control, world.Log()[i].event};
        if (std::find(fired->begin(), fired->end(), slot) == fired->end()) fired->push_back(slot);
      }
    }
    const bool nils = Number("Nils") > 0 || c.target == kControls;
    // Right after the move, unless a handler took a control away, hid or
    // disabled one, or a modal took its control out of its panel (the
    // panel loses the focus at the next frame).
    if (!takesAway && !disables && !nils && c.trigger != Trigger::Modal) rule.Holds(true);
    else rule.Pairs();
    // A handler's failure reaches the script that moved with its own text.
    if (Number("Failed") > 0 && error.find("without end") == std::string::npos &&
        (c.trigger == Trigger::ScriptFocus || c.trigger == Trigger::ScriptKeys || c.trigger == Trigger::Press)) {
      if (error.find("failed on purpose") == std::string::npos ||
          error.find("An exception has been thrown") != std::string::npos)
        rule.Fault("the move ended with " + (error.empty() ? std::string("no error") : error));
    }
    // One more frame of the interface, which checks every desktop; only
    // the first is drawn. A failing handler that first runs there (its
    // control leaves the focus or the keys only then) fails the frame.
    Frame(fails, rule);
    rule.Holds(!disables && !nils);
    // Every handler off, and the focus and the keys to each desktop itself.
    RunChunk(L, "Plan = {} "
                "for _, d in ipairs({'D1', 'D2'}) do local x = W[d] "
                "pcall(function() x.FocusControl = x; x.KeyFocusControl = nil end) end");
    rule.AllLost();
    ++m_Cases;
    return rule.Faults();
  }

  // A frame of the interface: its step before the render steps, which
  // checks every desktop's holders, then the active desktop drawn (the
  // other, not drawn, is checked all the same).
  void Frame(bool fails, Rule& rule) {
    try {
      m_UI.PreUpdate(0.0f);
      if (Desktop* desktop = m_UI.GetActiveDesktop()) desktop->RenderClipped(1.0f, nullptr);
    } catch (const std::exception& e) {
      if (!fails) rule.Fault(std::string("the frame failed: ") + e.what());
    }
  }

  // The case's trigger; the error it ended with, if any.
  std::string Fire(const Case& c) {
    const std::string to = c.target == kControls ? "nil" : std::string("W.") + Name(c.target);
    const std::string name = c.target == kControls ? "none" : Name(c.target);
    const std::string d = c.target != kControls && OnD2(c.target) ? "W.D2" : "W.D1";
    const auto press = [](const std::string& desktop, float x, float y) {
      return "ok, err = PressAt(" + desktop + ", " + std::to_string(x) + ", " + std::to_string(y) + ") ";
    };
    const float* at = c.target == kControls ? kPoint[D1] : kPoint[c.target];
    std::string code;
    switch (c.trigger) {
      case Trigger::ScriptFocus: code = "ok, err = pcall(function() W.D1.FocusControl = " + to + " end) "; break;
      case Trigger::ScriptKeys: code = "ok, err = pcall(function() W.D1.KeyFocusControl = " + to + " end) "; break;
      case Trigger::Press: code = press(d, at[0], at[1]); break;
      case Trigger::Tab:
        code = "TabTo = '" + name + "' W.D1:SubscribeScriptedEvent('UIControl::PreviewKeyDownEvent', 'OnTab') "
                                    "ok, err = pcall(function() W.D1:HandleKeyDown(15, 9) end) ";
        break;
      case Trigger::PreviewDown:
        code = "PreviewTo = '" + name + "' W.D1:SubscribeScriptedEvent('UIControl::PreviewMouseDownEvent', 'OnPreviewDown') " +
               press("W.D1", kPoint[D][0], kPoint[D][1]);
        break;
      case Trigger::Modal: {
        // The modal control stands at its margin on the desktop.
        const float x = c.target == kControls ? kPoint[D1][0] : kScene[size_t(c.target)].x + 5;
        const float y = c.target == kControls ? kPoint[D1][1] : kScene[size_t(c.target)].y + 5;
        code = "pcall(function() W.D1:DoModal(" + to + ") W.D1:Update(0) end) " + press("W.D1", x, y);
        break;
      }
      case Trigger::Popup: code = "ok, err = pcall(function() W.M:Show(" + to + ") end) "; break;
    }
    code += "__result = ok and '' or tostring(err)";
    return ResultOf(L, code);
  }

  double Number(const char* global) {
    lua_getglobal(L, global);
    const double value = lua_isboolean(L, -1) ? lua_toboolean(L, -1) : lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }

  Glimmet::UISystem m_UI;
  lua_State* L = nullptr;
  int m_Printed = 0;
  int m_Cases = 0;
};

// What a handler on `slot` may do: nothing; move the focus (on a focus
// event) or the keys (on a key event) to each control of either desktop
// or to none, once or every time, and the other of the two once; hide,
// disable, take off or destroy the control, its panel or its desktop; and
// some of these, then fail.
std::vector<Step> HandlersOn(const Slot& slot) {
  const bool focusEvent = slot.event < 2;
  const std::string move = focusEvent ? "focus" : "keys";
  const bool desktop = slot.control == D1 || slot.control == D2;
  const bool inPanel = kScene[size_t(slot.control)].parent == P || kScene[size_t(slot.control)].parent == Q;
  std::vector<Step> steps;
  const auto add = [&](const std::string& act, const std::string& arg, bool every = false, bool fail = false) {
    steps.push_back({slot.control, slot.event, act, arg, every, fail});
  };
  add("none", "", false, true);
  for (const char* to : {"A", "B", "C", "D", "P", "E", "nil"}) {
    add(move, to);
    add(move, to, true);
  }
  add(focusEvent ? "keys" : "focus", "C");
  for (const char* act : {"hide", "disable", "remove", "destroy", "move", "movekill"}) {
    const std::string verb = act;
    const bool moving = verb == "remove" || verb == "move" || verb == "movekill";
    for (const char* of : {"self", "panel", "desk"}) {
      const std::string what = of;
      if ((what == "panel" && !inPanel) || (what == "self" && desktop && moving) || (what == "desk" && moving))
        continue;
      add(act, of);
    }
  }
  add(move, "B", false, true);
  add("destroy", "self", false, true);
  return steps;
}

TEST_F(DesktopFocusRule, EveryTriggerFromEveryStartToEveryTargetWithoutHandlers) {
  int faults = 0;
  for (int t = 0; t <= int(Trigger::Popup); ++t)
    for (int start : {int(kControls), int(A), int(C), int(D), int(P), int(E)})
      for (int target : {int(A), int(B), int(C), int(D), int(P), int(Q), int(E), int(D1), int(kControls)})
        faults += Run({Trigger(t), start, target, {}});
  EXPECT_EQ(faults, 0);
}

// Each move of the table above, from a start in a panel, in the other
// panel, on a panel and from none, with one handler on each event the
// move raises doing each of its things.
class DesktopFocusRuleOneHandler : public DesktopFocusRule {
 protected:
  int RunTriggers(std::initializer_list<Trigger> triggers) {
    int faults = 0;
    for (const Trigger trigger : triggers) {
      for (int start : {int(kControls), int(A), int(C), int(P)}) {
        for (int target : {int(A), int(B), int(C), int(D), int(P), int(E), int(kControls)}) {
          const Case scene{trigger, start, target, {}};
          std::vector<Slot> fired;
          faults += Run(scene, &fired);
          for (const Slot& slot : fired)
            for (const Step& step : HandlersOn(slot)) faults += Run({trigger, start, target, {step}});
        }
      }
    }
    return faults;
  }
};

TEST_F(DesktopFocusRuleOneHandler, OfAScriptsMoves) {
  EXPECT_EQ(RunTriggers({Trigger::ScriptFocus, Trigger::ScriptKeys, Trigger::Tab}), 0) << m_Cases << " cases";
}

TEST_F(DesktopFocusRuleOneHandler, OfPressesModalsAndPopups) {
  EXPECT_EQ(RunTriggers({Trigger::Press, Trigger::PreviewDown, Trigger::Modal, Trigger::Popup}), 0)
      << m_Cases << " cases";
}

// Two deep: a handler moves the focus or the keys, and a handler on an
// event that move raises moves them on, takes a control away or fails.
// A scene's own handler fails first: the handler's move and the second's
// failure then run while the scene's move holds that failure, and the
// move the handler made completes all the same.
TEST_F(DesktopFocusRule, AHandlerOnAnEventAnotherHandlersMoveRaises) {
  int faults = 0;
  const int lostFocus = 1, lostKeys = 3;  // of kEvents
  const Step lostFocusFails{A, lostFocus, "none", "", false, true};
  const Step lostKeysFails{A, lostKeys, "none", "", false, true};
  const Case scenes[] = {{Trigger::ScriptFocus, A, C, {}},
                         {Trigger::ScriptKeys, A, C, {}},
                         {Trigger::Press, A, C, {}},
                         {Trigger::Press, A, B, {}},
                         {Trigger::ScriptFocus, kControls, A, {}},
                         {Trigger::ScriptFocus, A, C, {lostFocusFails}},
                         {Trigger::ScriptKeys, A, C, {lostKeysFails}},
                         {Trigger::Press, A, C, {lostFocusFails}},
                         {Trigger::Press, A, C, {lostKeysFails}}};
  for (const Case& scene : scenes) {
    const auto withSceneSteps = [&scene](std::initializer_list<Step> more) {
      std::vector<Step> steps = scene.steps;
      steps.insert(steps.end(), more);
      return Case{scene.trigger, scene.start, scene.target, steps};
    };
    std::vector<Slot> fired;
    Run(scene, &fired);
    for (const Slot& first : fired) {
      // The scene's handler fails there before any other could move.
      if (std::any_of(scene.steps.begin(), scene.steps.end(),
                      [&first](const Step& s) { return s.on == first.control && s.ev == first.event; }))
        continue;
      const bool focusEvent = first.event < 2;
      for (const char* to : {"A", "C", "D", "E", "nil"}) {
        const Step one{first.control, first.event, focusEvent ? "focus" : "keys", to};
        std::vector<Slot> then;
        faults += Run(withSceneSteps({one}), &then);
        for (const Slot& second : then) {
          if (second == first) continue;
          const std::string move = second.event < 2 ? "focus" : "keys";
          for (const Step& two : {Step{second.control, second.event, move, "B"},
                                  Step{second.control, second.event, move, to},
                                  Step{second.control, second.event, "destroy", "self"},
                                  Step{second.control, second.event, "remove", "panel"},
                                  Step{second.control, second.event, "destroy", "desk"},
                                  Step{second.control, second.event, second.control == D1 || second.control == D2 ? "none" : "movekill", "self"},
                                  Step{second.control, second.event, "none", "", false, true}})
            faults += Run(withSceneSteps({one, two}));
        }
      }
    }
  }
  EXPECT_EQ(faults, 0) << m_Cases << " cases";
}

// A focused control the game itself moves to the other desktop between
// frames (a chat box that follows the player to another screen), with its
// panel or alone, or takes off every desktop; the screen switched to the
// other desktop or not, which then focuses a box of its own or nothing;
// the desktop it left destroyed afterwards or not. Whichever desktop the
// frame draws, the control hears its lost events by the next frame, only
// the other desktop's key holder reads KeyboardFocused, and nothing of a
// destroyed desktop hears anything after it.
TEST_F(DesktopFocusRule, AHolderTheGameMovesElsewhereGivesUpWhateverDesktopDraws) {
  RunChunk(L, R"lua(
function GameMove(start, what, to, focusE, switch, kill)
  local panel = {A = "P", B = "P", C = "Q"}
  local name = what == "panel" and panel[start] or start
  local c = W[name]
  if switch then ui:SwitchToDesktop(W.D2) end
  c:GetLogicParent():RemoveChild(c)
  if to then W.D2:AddChild(c) end
  if focusE then W.D2.FocusControl = W.E end
  if kill then Forget("D1"); ui:DestroyControl(W.D1) end
end
)lua");
  int faults = 0;
  for (int start : {int(A), int(C), int(D), int(P)}) {
    for (const char* what : {"self", "panel"}) {
      if (std::string(what) == "panel" && (start == D || start == P)) continue;
      for (bool to : {true, false}) {
        for (bool focusE : {false, true}) {
          for (bool switchTo : {true, false}) {
            for (bool kill : {false, true}) {
              const std::string text = std::string("game moves ") + what + " of " + Name(start) +
                                       (to ? " to D2" : " off") + (focusE ? ", D2 focuses E" : "") +
                                       (switchTo ? ", D2 shown" : "") + (kill ? ", D1 destroyed" : "");
              FocusWorld world(m_UI, L);
              Rule rule(world, text, m_Printed);
              RunChunk(L, std::string("W.D1.FocusControl = W.") + Name(start) + " W.D1.KeyFocusControl = W." +
                              Name(start));
              const std::string error =
                  ResultOf(L, std::string("local ok, err = pcall(GameMove, '") + Name(start) + "', '" + what + "', " +
                                  (to ? "true" : "false") + ", " + (focusE ? "true" : "false") + ", " +
                                  (switchTo ? "true" : "false") + ", " + (kill ? "true" : "false") +
                                  ") __result = ok and '' or tostring(err)");
              if (!error.empty()) rule.Fault("the game's move failed: " + error);
              rule.Pairs();
              Frame(false, rule);
              rule.Holds(true);
              m_UI.SetActiveDesktop(world.Desk(D1));
              faults += rule.Faults();
              ++m_Cases;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(faults, 0) << m_Cases << " cases";
}

}  // namespace
