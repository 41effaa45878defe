// Presses, double presses and drags whose script handlers (Preview and
// plain, down, move, up, capture, clicks, the drag's start, over and
// drop), or a script between two inputs, take the pressed control away at
// each step: destroy, take off, move to another desktop or hide it, its
// panel or its desktop.
// Through real Lua and the real binding layer, on a small scene:
//
//   desktop D1: panel P holding T (a button that may be dragged), Z (a box
//   that takes drops); desktop D2, empty.
//
// Once the control has left, the press goes no further with it: nothing
// of the gesture reaches any control after the step that took it away (no
// MouseDown, capture, drag, drop, click, double click or MouseUp, on it or
// on its ancestors), the desktop holds no capture of it, and a destroyed
// desktop's controls hear nothing more. The walk that was under way when
// the handler acted ends as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "GlimmetControlManager.h"
#include "GlimmetDesktop.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "ScriptScene.h"

namespace {

using Glimmet::Desktop;
using Glimmet::UIControl;
using Glimmet::UIEventArgs;

enum Ctl { T, P, Z, D1, D2 };
const std::vector<DesktopTest::ScriptScene::Part> kScene = {
    {"T", "Button", P, 10, 10, 300, 30},   {"P", "Panel", D1, 100, 100, 400, 200}, {"Z", "TextBox", D1, 600, 100, 300, 60},
    {"D1", "Desktop", -1, 0, 0, 0, 0},     {"D2", "Desktop", -1, 0, 0, 0, 0},
};

// The handlers' places: a control's event, or a script between two inputs.
struct Slot {
  const char* on;     // "" for the script
  const char* event;  // the qualified name, or "script"
};
const Slot kSlots[] = {
    {"P", "UIControl::PreviewMouseDownEvent"}, {"P", "UIControl::PreviewGotKeyboardFocusEvent"},
    {"T", "UIControl::MouseDownEvent"},
    {"P", "UIControl::MouseDownEvent"},        {"T", "UIControl::GotMouseCaptureEvent"},
    {"T", "UIControl::MouseMoveEvent"},        {"D1", "Desktop::DragStartEvent"},
    {"P", "UIControl::PreviewMouseUpEvent"},   {"T", "UIControl::MouseClickEvent"},
    {"T", "UIControl::MouseDoubleClickEvent"}, {"T", "UIControl::MouseUpEvent"},
    {"P", "UIControl::MouseUpEvent"},          {"Z", "UIControl::DragEnterEvent"},
    {"D1", "Desktop::DragDropEvent"},
    {"", "script"},
};

// What takes the pressed control away.
const char* const kActions[] = {"destroy T", "remove T", "move T", "hide T", "destroy P",
                                "remove P",  "move P",   "hide P", "destroy D1", "hide D1"};

// The gestures, an input a line: a pointer move, the left button down or
// up, the click clock moving on, and where the script acts.
const std::vector<std::string> kClick = {"move 260 125", "down", "script", "up"};
const std::vector<std::string> kDoubleClick = {"move 260 125", "down", "up", "clock 100", "down", "script", "up"};
const std::vector<std::string> kDrag = {"move 260 125", "down",   "move 262 127", "script",
                                        "move 300 160", "move 700 120", "up"};

const char kScript[] = R"lua(
ui = UISystem.Instance()
W, Take, Pressed = {}, nil, false
-- Only during the press: a move before it is a hover.
function OnSlot() if Take and Pressed then local take = Take; Take = nil; TookAway(); take() end end
function TakeAway(what)
  local verb, name = what:match("(%a+) (%w+)")
  local c = W[name]
  if verb == "destroy" then Forget(name); ui:DestroyControl(c)
  elseif verb == "remove" then c:GetLogicParent():RemoveChild(c)
  elseif verb == "move" then c:GetLogicParent():RemoveChild(c); W.D2:AddChild(c)
  else c.Visibility = Visibility.Hidden end
end
)lua";

// The events of the gesture that may not come once the control left.
const char* const kGestureEvents[] = {"MouseDown", "GotMouseCapture", "MouseClick", "MouseDoubleClick", "MouseUp",
                                      "DragStart",  "DragDrop",        "DragEnter",  "DragLeave"};

struct Heard {
  std::string event;  // "MouseDown"
  std::string control;
  int input;
};

class PressWorld;
PressWorld* g_World = nullptr;

class PressWorld {
 public:
  PressWorld(Glimmet::UISystem& ui, lua_State* L) : m_L(L), m_Scene(ui, L, kScene) {
    g_World = this;
    Get(T)->SetAllowDrag(true);
    Get(Z)->SetAllowDrop(true);
  }
  ~PressWorld() {
    RunChunk(m_L, "Take, Pressed = nil, false");
    g_World = nullptr;
  }
  PressWorld(const PressWorld&) = delete;
  PressWorld& operator=(const PressWorld&) = delete;

  UIControl* Get(int c) const { return m_Scene.Get(size_t(c)); }
  Desktop* Desk(int c) const { return m_Scene.Desk(size_t(c)); }
  void Forget(const std::string& name) { m_Scene.Forget(name); }

  std::vector<Heard> log;
  int input = 0;
  // The input in whose handler (or before which a script) took the control
  // away, and the first event recorded after: the event it acted in,
  // recorded once its handlers ran. -1 before.
  int takenAt = -1;
  size_t takenFrom = 0;

 private:
  lua_State* m_L;
  DesktopTest::ScriptScene m_Scene;
};

int ForgetFromScript(lua_State* L) {
  if (g_World) g_World->Forget(luaL_checkstring(L, 1));
  return 0;
}

int TookAwayFromScript(lua_State*) {
  if (!g_World) return 0;
  g_World->takenAt = g_World->input;
  g_World->takenFrom = g_World->log.size();
  return 0;
}

// "UIControl::MouseDownEvent" -> "MouseDown".
std::string Short(const std::string& qualified) {
  std::string name = qualified.substr(qualified.find("::") + 2);
  return name.substr(0, name.size() - 5);
}

// Every event of the desktop's class, as it ends (global handlers run after
// a control's own): "MouseDown" and the control it ran on.
class Recorder {
 public:
  explicit Recorder(Glimmet::UISystem& ui) {
    for (const auto& event : Glimmet::UIControlManager::FindEventTable("Desktop")->Entries()) {
      m_Entries.push_back(std::make_unique<Entry>(Entry{Short(event.first)}));
      ui.SubscribeGlobalEvent(event.first, Glimmet::UIEventHandler(m_Entries.back().get(), &Entry::OnEvent));
    }
  }

 private:
  struct Entry {
    std::string name;
    void OnEvent(UIEventArgs* args) {
      if (!g_World) return;
      const auto* control = dynamic_cast<Glimmet::UIControlEventArgs*>(args);
      const UIControl* at = control ? control->m_pControl : nullptr;
      g_World->log.push_back({name, at ? at->GetName() : "-", g_World->input});
    }
  };
  std::vector<std::unique_ptr<Entry>> m_Entries;
};

class DesktopPressRule : public ::testing::Test {
 protected:
  void SetUp() override {
    L = m_UI.GetLuaState();
    ASSERT_EQ(RunChunk(L, kScript), "");
    lua_register(L, "Forget", &ForgetFromScript);
    lua_register(L, "TookAway", &TookAwayFromScript);
    DesktopTest::FakeClock::now = 100000;
    Glimmet::MouseClickTrackerImpl::SetClock(&DesktopTest::FakeClock::Read);
  }
  void TearDown() override { Glimmet::MouseClickTrackerImpl::SetClock(nullptr); }

  // One input of a gesture, through the script's desktop.
  void Input(PressWorld& world, const std::string& input, bool scriptActs) {
    ++world.input;
    std::istringstream words(input);
    std::string verb, x, y;
    words >> verb >> x >> y;
    if (verb == "script") {
      if (scriptActs) RunChunk(L, "OnSlot()");
    } else if (verb == "clock") {
      DesktopTest::FakeClock::now += std::stoi(x);
    } else {
      const std::string call = verb == "down" ? "Pressed = true W.D1:HandleMouseDown(0)"
                               : verb == "up" ? "W.D1:HandleMouseUp(0)"
                                              : "W.D1:HandleMouseMove(" + x + ", " + y + ")";
      EXPECT_EQ(RunChunk(L, call), "") << input;
    }
  }

  // The events the gesture raises with no handler, from its first press.
  std::vector<Heard> Plain(const std::vector<std::string>& gesture) {
    PressWorld world(m_UI, L);
    DesktopTest::FakeClock::now += 10000;
    size_t pressed = 0;
    for (const std::string& input : gesture) {
      if (input == "down" && !pressed) pressed = world.log.size();
      Input(world, input, false);
    }
    return std::vector<Heard>(world.log.begin() + long(pressed), world.log.end());
  }

  // Plays the gesture with the action in the slot's handler; the faults
  // found. The handler must run where the gesture raises its event.
  int Play(const std::vector<std::string>& gesture, const Slot& slot, const std::string& action,
           const std::vector<Heard>& plain, const std::string& what) {
    PressWorld world(m_UI, L);
    DesktopTest::FakeClock::now += 10000;
    RunChunk(L, "Take = function() TakeAway('" + action + "') end");
    if (*slot.on) RunChunk(L, std::string("W.") + slot.on + ":SubscribeScriptedEvent('" + slot.event + "', 'OnSlot')");
    int faults = 0;
    const auto fault = [&](const std::string& text) {
      ++faults;
      if (m_Printed++ < 20) ADD_FAILURE() << what << ": " << text << "\n" << Trace(world);
    };
    for (const std::string& input : gesture) {
      if (!world.Desk(D1)) break;
      Input(world, input, !*slot.on);
      // A script between two inputs leaves the capture to the next input.
      const bool handled = input != "script" && input.rfind("clock", 0) != 0;
      if (handled && world.takenAt >= 0 && world.Desk(D1) && world.Desk(D1)->GetCaptureControl() == world.Get(T))
        fault("the desktop keeps the capture of T after " + input);
    }
    const std::string event = *slot.on ? Short(slot.event) : "";
    const bool raised = !*slot.on || std::any_of(plain.begin(), plain.end(), [&](const Heard& heard) {
      return heard.event == event && (heard.control == slot.on || heard.control == "-");
    });
    if (raised && world.takenAt < 0) fault("the handler never ran");
    // Nothing of the press after the step that took the control away (the
    // walk it acted in ends as it was), and nothing of a later press on it;
    // nothing at all once the desktop was destroyed.
    if (world.takenAt >= 0) {
      int nextPress = int(gesture.size()) + 1;
      for (int i = world.takenAt; i < int(gesture.size()); ++i)
        if (gesture[size_t(i)] == "down") nextPress = std::min(nextPress, i + 1);
      for (size_t i = world.takenFrom; i < world.log.size(); ++i) {
        const Heard& heard = world.log[i];
        if (heard.input == world.takenAt && heard.event == event) continue;
        bool ofPress = action == "destroy D1" || (heard.event == "MouseMove" && heard.control == "T");
        for (const char* pressEvent : kGestureEvents) ofPress = ofPress || heard.event == pressEvent;
        if (ofPress && (heard.input < nextPress || heard.control == "T"))
          fault(heard.event + " @" + heard.control + " once T was taken away");
      }
    }
    ++m_Cases;
    return faults;
  }

  static std::string Trace(const PressWorld& world) {
    std::string text;
    int input = 0;
    for (const Heard& heard : world.log) {
      if (heard.input != input) text += "| ";
      input = heard.input;
      text += heard.event + "@" + heard.control + " ";
    }
    return text + "(taken at input " + std::to_string(world.takenAt) + ")";
  }

  Glimmet::UISystem m_UI;
  Recorder m_Recorder{m_UI};
  lua_State* L = nullptr;
  int m_Printed = 0;
  int m_Cases = 0;
};

const struct {
  const char* name;
  const std::vector<std::string>& inputs;
  const char* does;  // what the gesture raises with no handler
} kGestures[] = {{"click", kClick, "MouseClick"}, {"double click", kDoubleClick, "MouseDoubleClick"},
                 {"drag", kDrag, "DragDrop"}};

TEST_F(DesktopPressRule, AControlTakenAwayAtAnyStepOfItsPressIsNeitherDraggedNorClicked) {
  int faults = 0;
  for (const auto& gesture : kGestures) {
    const std::vector<Heard> plain = Plain(gesture.inputs);
    EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [&](const Heard& heard) { return heard.event == gesture.does; }))
        << gesture.name;
    for (const Slot& slot : kSlots)
      for (const char* action : kActions)
        faults += Play(gesture.inputs, slot, action, plain,
                       std::string(gesture.name) + ", " + (*slot.on ? slot.on : "a script") + " " + slot.event + ": " +
                           action);
  }
  EXPECT_EQ(faults, 0) << m_Cases << " cases";
}

// --- disabled controls and drags --------------------------------------------------------------

// A slot S (a button) with its icon I, a box X with text, a box F that
// holds the focus, and a tree R whose one row the script adds.
enum DragCtl { DS, DI, DX, DF, DR, DD1 };
const std::vector<DesktopTest::ScriptScene::Part> kDragScene = {
    {"S", "Button", DD1, 100, 100, 100, 100},  {"I", "ImageElement", DS, 10, 10, 50, 50},
    {"X", "TextBox", DD1, 100, 300, 300, 30},  {"F", "TextBox", DD1, 500, 300, 200, 30},
    {"R", "TreeView", DD1, 500, 50, 300, 200}, {"D1", "Desktop", -1, 0, 0, 0, 0},
};

const char kDragScript[] = R"lua(
Heard, Act = {}, nil
function OnStart(a) local s = UIDragDopEventArgs(a).m_pSrcControl; Heard[#Heard + 1] = "drag " .. (s and s.Name or "?") end
function OnDown(a) Heard[#Heard + 1] = a.m_pControl.Name .. ":down" end
function OnAct() if Act then local act = Act; Act = nil; act() end end
W.D1:SubscribeScriptedEvent("Desktop::DragStartEvent", "OnStart")
W.S:SubscribeScriptedEvent("UIControl::MouseDownEvent", "OnDown")
W.F:SubscribeScriptedEvent("UIControl::LostFocusEvent", "OnAct")
W.X.Text = "hello world"
Row = UISystem.Instance():CreateControl("TreeViewItem")
Row.Name = "row"
Row:AddString("Ash Drake", QuadColor(Color(255, 255, 255, 255)), nil)
W.R:AddChild(Row)
W.D1.FocusControl = W.F
W.D1:Update(0)
-- A left press at the control's left top corner (a few units in), moved
-- well away, released.
function Drag(c)
  local t = c:GetAbsTranslate()
  local x, y = t.x + 5, t.y + 5
  W.D1:HandleMouseMove(x, y); W.D1:HandleMouseDown(0)
  for i = 1, 4 do W.D1:HandleMouseMove(x + 20 * i, y + 2 * i) end
  W.D1:HandleMouseUp(0)
  return table.concat(Heard, " ")
end
)lua";

// A press drags the control that allows it among those it lands in, the
// pressed one first (a row's caption drags the row, a slot's icon the
// slot, an icon that allows dragging itself); a control disabled before or
// during its press hears no MouseDown and drags nothing, not even a
// selection of its text.
// Each case on a scene of its own: its script's __result against what it
// should have heard.
struct SceneCase {
  const char* what;
  const char* script;
  const char* heard;
};
void ExpectEachHeard(const std::vector<DesktopTest::ScriptScene::Part>& parts, const char* setUp,
                     const std::vector<SceneCase>& cases) {
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.what);
    Glimmet::UISystem ui;
    lua_State* L = ui.GetLuaState();
    DesktopTest::ScriptScene scene(ui, L, parts);
    ASSERT_EQ(RunChunk(L, setUp), "");
    EXPECT_EQ(ResultOf(L, c.script), c.heard);
  }
}

TEST(DesktopDisabledPress, DragsTheControlThatAllowsItAndNothingFromADisabledOne) {
  ExpectEachHeard(kDragScene, kDragScript, {
      {"the slot pressed on its icon", "W.S.AllowDrag = true; __result = Drag(W.I)", "S:down drag S"},
      {"an icon that drags itself", "W.S.AllowDrag = true; W.I.AllowDrag = true; __result = Drag(W.I)", "S:down drag I"},
      {"a row pressed on its caption", "Row.AllowDrag = true; __result = Drag(Row)", "drag row"},
      {"a greyed slot", "W.S.AllowDrag = true; W.S.Enable = false; __result = Drag(W.I)", ""},
      {"a slot greyed by the press's focus handler",
       "W.S.AllowDrag = true; Act = function() W.S.Enable = false end; __result = Drag(W.S)", ""},
      {"a greyed box's text", "W.X.Enable = false; Drag(W.X); __result = '[' .. W.X:GetSelectedText() .. ']'", "[]"},
      {"a box's text", "Drag(W.X); __result = tostring(#W.X:GetSelectedText() > 0)", "true"},
  });
}


// A level map (a touch panel M of levels, L2 greyed, L3 greyed inside a
// group G greyed alone) and a list S (a scrolled panel, its row R1
// greyed); a box F holds the keys.
enum MapCtl { ML1, ML2, MG, ML3, MM, MR1, MR2, MS, MF, MD1 };
const std::vector<DesktopTest::ScriptScene::Part> kMapScene = {
    {"L1", "Button", MM, 10, 10, 80, 80},      {"L2", "Button", MM, 10, 100, 80, 80},
    {"G", "Panel", MM, 10, 190, 280, 400},     {"L3", "Button", MG, 0, 0, 80, 80},
    {"M", "TouchScrollPanel", MD1, 100, 100, 300, 200},
    {"R1", "Button", MS, 0, 0, 150, 100},      {"R2", "Button", MS, 0, 100, 150, 300},
    {"S", "ScrollablePanel", MD1, 500, 100, 200, 200},
    {"F", "TextBox", MD1, 100, 400, 200, 30},  {"D1", "Desktop", -1, 0, 0, 0, 0},
};

const char kMapScript[] = R"lua(
Heard = {}
function OnHeard(a) Heard[#Heard + 1] = a.m_pControl.Name end
for _, name in ipairs({"L2", "L3", "R1"}) do
  W[name].Enable = false
  for _, event in ipairs({"MouseDownEvent", "MouseUpEvent", "MouseClickEvent", "MouseWheelEvent"}) do
    W[name]:SubscribeScriptedEvent("UIControl::" .. event, "OnHeard")
  end
end
W.G:SetEnable(false, false)
W.D1.KeyFocusControl = W.F
W.D1:Update(0); W.D1:Update(0)
Map, List = TouchScrollPanel(W.M), ScrollablePanel(W.S)
local function Centre(c) local t = c:GetAbsTranslate(); return t.x + 40, t.y + 40 end
-- A finger pressed on the control, pulled up 150 units, lifted.
function Drag(c)
  local x, y = Centre(c)
  W.D1:HandleMouseMove(x, y); W.D1:HandleMouseDown(0)
  for i = 1, 10 do W.D1:HandleMouseMove(x, y - 15 * i) end
  W.D1:HandleMouseUp(0)
  return Map.VScrollPos
end
function Wheel(c)
  W.D1:HandleMouseMove(Centre(c)); W.D1:HandleMouseWheelChanged(-1)
  return List:GetInnerScrolledContainter().ContentOffsetPT.y
end
function Click(c)
  W.D1:HandleMouseMove(Centre(c)); W.D1:HandleMouseDown(0); W.D1:HandleMouseUp(0)
end
-- What the greyed controls heard, and who holds the keys.
function After() return "|" .. table.concat(Heard, " ") .. "|" .. tostring(W.D1.KeyFocusControl.Name) end
)lua";

// A press, a drag or a wheel notch on a greyed control reaches the enabled
// controls above it, as one on their bare part: the map scrolls under a
// drag from a locked level (one in a greyed group too), the list under the
// wheel over a greyed row. The greyed control itself hears nothing, and the
// keys stay where they were.
TEST(DesktopDisabledPress, ThePanelsAroundAGreyedControlHearItsPressDragAndWheel) {
  ExpectEachHeard(kMapScene, kMapScript, {
      {"a drag from an open level", "__result = tostring(Drag(W.L1) > 0) .. After()", "true||L1"},
      {"a drag from a locked level", "__result = tostring(Drag(W.L2) > 0) .. After()", "true||F"},
      {"a drag from a locked level in a greyed group", "__result = tostring(Drag(W.L3) > 0) .. After()", "true||F"},
      {"the wheel over a greyed row", "__result = tostring(Wheel(W.R1) > 0) .. After()", "true||F"},
      {"a click on a locked level", "Click(W.L2); __result = tostring(Map.VScrollPos) .. After()", "0||F"},
  });
}

}  // namespace
