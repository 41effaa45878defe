// The desktop and the mouse cursor as scripts see them: script handlers of
// the desktop's drag events and of clicks log the input a script drives,
// one of them stopping the bubble; the members only the binding shows. And
// the user-interface core beyond single classes: the down-cast functions and
// IsEqual, the child iterators that have no script form, what a failing
// handler's error names, and what a handler may do to the user interface
// that is running it (close it, drop a control it hands on).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DesktopFixture.h"
#include "GlimmetMouseCursor.h"
#include "GlimmetUIEvent.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"
#include "TestSupport.h"

namespace {

using DesktopTest::DesktopFixture;

class DesktopScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    L = f.ui.GetLuaState();
    Set("desktop", f.desktop.Get());
    Set("window", f.window);
    Set("button", f.button);
    Set("other", f.other);
  }
  void TearDown() override { Glimmet::Script::SetErrorFunction(nullptr); }
  // Controls as the script class of their nearest registered base.
  void Set(const char* name, Glimmet::UIControl* value) {
    Glimmet::Script::Push(L, value);
    lua_setglobal(L, name);
  }
  std::string Result(const std::string& code) { return ResultOf(L, code); }

  DesktopFixture f;
  lua_State* L = nullptr;
};

TEST_F(DesktopScriptTest, ScriptHandlersLogTheInputAScriptDrives) {
  EXPECT_EQ(Result(R"(
    log = {}
    Handlers = {}
    function Handlers:OnClick(args)
      local at = args:GetPosition(args.m_pControl)
      table.insert(log, "click " .. args.m_pControl.Name .. " from " .. args.m_pOriginalControl.Name ..
                        " at " .. at.x .. "," .. at.y)
      args.m_bHandled = true
    end
    function Handlers:OnWindowClick(args) table.insert(log, "window click") end
    function Handlers:OnDrop(args)
      table.insert(log, "drop " .. args.m_pSrcControl.Name .. " on " .. args.m_pDesControl.Name)
    end
    function Handlers:OnStart(args) table.insert(log, "start " .. args.m_pSrcControl.Name) end
    button:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Handlers:OnClick")
    window:SubscribeScriptedEvent("UIControl::MouseClickEvent", "Handlers:OnWindowClick")
    desktop:SubscribeScriptedEvent("Desktop::DragStartEvent", "Handlers:OnStart")
    desktop:SubscribeScriptedEvent("Desktop::DragDropEvent", "Handlers:OnDrop")

    local results = {}
    local function drive(ok) table.insert(results, tostring(ok)) end
    drive(desktop:HandleMouseMove(117, 112))
    drive(desktop:HandleMouseDown(0))
    drive(desktop:HandleMouseUp(0))
    other.AllowDrag = true
    window.AllowDrop = true
    drive(desktop:HandleMouseMove(420, 120))
    drive(desktop:HandleMouseDown(0))
    drive(desktop:HandleMouseMove(440, 140))
    drive(desktop:HandleMouseMove(150, 250))
    drive(desktop:HandleMouseUp(0))
    table.insert(log, "over " .. desktop:GetDragUIControl().Name .. ", keys " .. desktop:GetSystemKeys())
    __result = table.concat(log, "; ") .. " | " .. table.concat(results, " ")
  )"),
            "click button from button at 7,2; start other; drop other on window; over window, keys 0 | "
            "true true true true true true true true");
}

TEST_F(DesktopScriptTest, TheDesktopAndCursorMembersOnlyTheBindingShows) {
  EXPECT_EQ(Result(R"(
    local cursor = MouseCursor.Instance()
    cursor:SetSize(32, 32)
    cursor.HotPoint = Vector2(0.5, 0.5)
    cursor:SetAbsHotPoint(100, 100)
    local t = cursor.Translate
    desktop.IsClickBringToFront = false
    desktop.FocusControl = button
    __result = t.x .. "," .. t.y .. " " .. cursor.AbsHotPoint.x .. " " .. tostring(desktop.IsClickBringToFront) ..
               " " .. desktop.KeyFocusControl.Name .. " " .. tostring(desktop:DoModal("nobody")) .. " " ..
               tostring(desktop:IsHaveDoModal())
  )"),
            "84,84 100 false button false false");
  EXPECT_NE(Result("desktop.Camera = nil").find("read only"), std::string::npos);
  // A control the engine destroyed is an error, not a crash.
  EXPECT_NE(Result(R"(
    local gone = other
    desktop:RemoveChild(other)
    __result = gone.Name
  )").find("error"),
            std::string::npos);
}

// The same desktop with arguments objects of four classes, for the casts,
// and the clicks and throws of the handler tests.
class UICoreScriptTest : public DesktopScriptTest {
 protected:
  void SetUp() override {
    DesktopScriptTest::SetUp();
    Push("mouse", &mouse);
    Push("press", &press);
    Push("key", &key);
    Push("drag", &drag);
  }
  template <typename T>
  void Push(const char* name, T* value) {
    Glimmet::Script::Push(L, value);
    lua_setglobal(L, name);
  }
  // The description of the Exception `action` throws, with what it printed.
  std::string Thrown(const std::function<void()>& action, std::string* printed = nullptr) {
    testing::internal::CaptureStderr();
    const std::string description = EngineTest::ThrownDescription(action);
    const std::string out = testing::internal::GetCapturedStderr();
    if (printed) *printed = out;
    return description;
  }
  void Click(float x, float y) {
    f.desktop->HandleMouseMove(x, y);
    f.desktop->HandleMouseDown(Glimmet::Mouse::LeftButton);
    f.desktop->HandleMouseUp(Glimmet::Mouse::LeftButton);
  }

  Glimmet::UIMouseEventArgs mouse;
  Glimmet::UIMouseButtonEventArgs press;
  Glimmet::UIKeyEventArgs key;
  Glimmet::UIDragDopEventArgs drag;
};

// Each row casts one value and names what came back: the class scripts see
// it as, or nil.
TEST_F(UICoreScriptTest, CastsGiveTheirObjectOnlyWhenItIsOfTheirClass) {
  ASSERT_EQ(Result(R"(
    image = UISystem.Instance():CreateControl('ImageElement')
    window:AddChild(image)
    red = Converter.String2Brush('GlimmetSystem.Red')
    function Seen(value) return value == nil and 'nil' or class_info(value).name end
  )"),
            "nil");
  const struct {
    const char* cast;
    const char* seen;
  } kRows[] = {
      {"Desktop(desktop)", "Desktop"},
      {"Desktop(button)", "nil"},
      {"Desktop(nil)", "nil"},
      {"ImageElement(image)", "ImageElement"},
      {"ImageElement(window)", "nil"},
      {"UIControl(button)", "UIControl"},
      {"UIControl(image)", "ImageElement"},
      {"Visual(button)", "Visual"},
      {"Visual(nil)", "nil"},
      {"UIMouseButtonEventArgs(press)", "UIMouseButtonEventArgs"},
      {"UIMouseButtonEventArgs(mouse)", "nil"},
      {"UIMouseEventArgs(press)", "UIMouseButtonEventArgs"},
      {"UIKeyEventArgs(mouse)", "nil"},
      {"UIKeyEventArgs(key)", "UIKeyEventArgs"},
      {"UIMouseCursorEventArgs(press)", "UIMouseButtonEventArgs"},
      {"UIMouseCursorEventArgs(key)", "nil"},
      {"UIControlEventArgs(key)", "UIKeyEventArgs"},
      {"UIDragDopEventArgs(drag)", "UIDragDopEventArgs"},
      {"UIDragDopEventArgs(key)", "nil"},
      {"UIVisualEventArgs(drag)", "nil"},
      {"StoryboardKeyFrameArgs(nil)", "nil"},
      {"Brush(red)", "SolidColorBrush"},
      {"SolidColorBrush(red)", "SolidColorBrush"},
      {"TextureBrush(red)", "nil"},
      {"NineGridTextureBrush(nil)", "nil"},
  };
  for (const auto& row : kRows)
    EXPECT_EQ(Result(std::string("__result = Seen(") + row.cast + ")"), row.seen) << row.cast;
  // A cast of its own object gives that very object.
  EXPECT_EQ(Result("__result = tostring(IsEqual(ImageElement(image), image)) .. ' ' .. "
                   "tostring(IsEqual(Visual(button), button)) .. ' ' .. tostring(IsEqual(Desktop(desktop), desktop))"),
            "true true true");
  // Writing through a cast reaches the engine's own arguments object.
  ASSERT_EQ(Result("UIMouseButtonEventArgs(press).m_WheelChange = 2.5 __result = ''"), "");
  EXPECT_EQ(press.m_WheelChange, 2.5f);
  EXPECT_NE(Result("Desktop(7)").find("No matching overload found"), std::string::npos);
}

TEST_F(UICoreScriptTest, CastsTakeTheirClassesGlobalsAndTheClassesStay) {
  EXPECT_EQ(Result(R"(
    local kinds = {}
    for _, name in ipairs({'UIControl', 'Visual', 'Desktop', 'ImageElement', 'UIKeyEventArgs',
                           'UIMouseCursorEventArgs', 'TextureBrush', 'IsEqual'}) do
      table.insert(kinds, type(_G[name]))
    end
    for _, name in ipairs({'UISystem', 'MouseCursor', 'Converter', 'UICamera', 'UIEventArgs'}) do
      table.insert(kinds, name .. ':' .. type(_G[name]))
    end
    __result = table.concat(kinds, ' ') .. ' | ' .. tostring(UISystem.Instance() ~= nil) .. ' ' ..
               tostring(MouseCursor.Instance() ~= nil) .. ' ' .. Converter.Int2String(5) .. ' ' ..
               class_info(button).name .. ' ' .. class_info(desktop).name
  )"),
            "function function function function function function function function "
            "UISystem:userdata MouseCursor:userdata Converter:userdata UICamera:userdata UIEventArgs:userdata | "
            "true true 5 UIControl Desktop");
}

TEST_F(UICoreScriptTest, IsEqualTellsOneControlWhereEqualityRaises) {
  EXPECT_EQ(Result(R"(
    local a = window:GetLogicChild('button')
    local b = desktop:GetLogicChildRecursive('button')
    local ok, err = pcall(function() return a == b end)
    __result = tostring(IsEqual(nil, nil)) .. ' ' .. tostring(IsEqual(a, nil)) .. ' ' .. tostring(IsEqual(a, b)) ..
               ' ' .. tostring(IsEqual(a, window)) .. ' ' .. tostring(ok) .. ' ' .. tostring(err)
  )"),
            "true false true false false No such operator defined");
}

// The guide's comparison snippet, run as written with a control named
// 'ok' in a window, its prints collected.
TEST_F(UICoreScriptTest, TheGuidesComparisonSnippetPrintsWhatItSays) {
  std::string snippet;
  for (const auto& s : EngineTest::ReadDocSnippets(std::string(ENGINE_TEST_DATA_DIR) +
                                                   "/../../../docs/SCRIPT_BINDINGS.md"))
    if (s.language == "lua" && s.text.find("IsEqual(a, b)") != std::string::npos) snippet = s.text;
  ASSERT_FALSE(snippet.empty());
  f.button->SetName("ok");
  EXPECT_EQ(Result("local printed = {} "
                   "print = function(...) local t = {} for i = 1, select('#', ...) do "
                   "t[i] = tostring(select(i, ...)) end table.insert(printed, table.concat(t, ' ')) end\n" +
                   snippet + "\n__result = table.concat(printed, '|')"),
            "true true false|true");
}

TEST_F(UICoreScriptTest, ChildIteratorsStayRegisteredWithoutAScriptForm) {
  EXPECT_EQ(Result(R"(
    local names = {}
    for _, kind in ipairs({'Visual', 'Logic'}) do
      for _, part in ipairs({'Begin', 'End', 'RBegin', 'REnd'}) do
        local name = 'Get' .. kind .. 'Children' .. part
        local ok, err = pcall(function() return window[name](window) end)
        if ok or not string.find(err, 'Trying to use unregistered class', 1, true) then
          table.insert(names, name .. ': ' .. tostring(err))
        end
      end
    end
    __result = #names == 0 and 'all raise' or table.concat(names, '; ')
  )"),
            "all raise");
}

TEST_F(UICoreScriptTest, AFailingHandlersErrorNamesTheHandlerAndTheEvent) {
  ASSERT_EQ(Result("T = {} button:SubscribeScriptedEvent('UIControl::MouseClickEvent', 'T:Missing') __result = ''"),
            "");
  std::string printed;
  const std::string thrown = Thrown([&] { Click(117, 112); }, &printed);
  EXPECT_NE(thrown.find("'T:Missing'"), std::string::npos) << thrown;
  EXPECT_NE(thrown.find("'UIControl::MouseClickEvent'"), std::string::npos) << thrown;
  // Nothing is written on the way; the report, written where the failure
  // ends, names what is missing and where the engine called it.
  EXPECT_EQ(printed, "");
  EXPECT_EQ(Glimmet::Script::ErrorReportFor(thrown),
            "no function 'Missing' in the table 'T', in the handler 'T:Missing' of UIControl::MouseClickEvent");
  // A global handler names its event the same way.
  ASSERT_EQ(Result("UISystem.Instance():SubscribeGlobalScriptedEvent('UIControl::MouseClickEvent', 'Nowhere') "
                   "button:UnSubscribeScriptedEvent('UIControl::MouseClickEvent', 'T:Missing') __result = ''"),
            "");
  DesktopTest::FakeClock::now += 1000;  // a click of its own, not a double click
  const std::string global = Thrown([&] { Click(117, 112); });
  EXPECT_NE(global.find("event handler 'Nowhere' of 'UIControl::MouseClickEvent'"), std::string::npos) << global;
}

// Closing the user interface from a handler would close the script state
// under the handler: it is a script error, and nothing is closed.
TEST_F(UICoreScriptTest, DestroyFromAClickHandlerIsAScriptErrorAndTheNextFrameRuns) {
  ASSERT_EQ(Result(R"(
    log = ''
    function OnClick(args)
      local ok, err = pcall(function() UISystem.Instance():Destroy() end)
      log = log .. tostring(ok) .. ' ' .. err
      UISystem.Instance():Destroy()
    end
    button:SubscribeScriptedEvent('UIControl::MouseClickEvent', 'OnClick')
    __result = ''
  )"),
            "");
  const std::string thrown = Thrown([&] { Click(117, 112); });
  EXPECT_NE(thrown.find("UISystem::Destroy: a script of the user interface's state is running"), std::string::npos)
      << thrown;
  const std::string log = Result("__result = log");
  EXPECT_EQ(log.rfind("false ", 0), 0u) << log;
  EXPECT_NE(log.find("UISystem::Destroy: a script of the user interface's state is running"), std::string::npos)
      << log;
  // Nothing was closed: the same state, the same desktop, the next frame.
  EXPECT_EQ(f.ui.GetLuaState(), L);
  EXPECT_EQ(f.Find("button"), f.button);
  f.ui.PreUpdate(0.016f);
  f.ui.Update(0.016f);
  EXPECT_EQ(Result("__result = window:GetLogicChild('button').Name"), "button");
  // Outside any script the user interface closes as before.
  f.ui.Destroy();
  EXPECT_EQ(f.ui.GetLuaState(), nullptr);
}

// A handler hands a control on through the drag arguments and lets it go:
// later handlers (the fixture's global log among them) still read it, and
// once the raise ends the field no longer names it.
TEST_F(UICoreScriptTest, AControlAHandlerWritesIntoTheDragArgumentsLivesUntilTheRaiseEnds) {
  const int before = Glimmet::Visual::GetTotalCount();
  ASSERT_EQ(Result(R"(
    log = ''
    function Hand(args)
      kept = args
      args.m_pDesControl = other
      args.m_pSrcControl = other
      desktop:RemoveChild(other)
      other = nil
    end
    function Read(args) log = log .. args.m_pDesControl.Name .. ' ' .. args.m_pSrcControl.Name end
    desktop:SubscribeScriptedEvent('Desktop::DragStartEvent', 'Hand')
    desktop:SubscribeScriptedEvent('Desktop::DragStartEvent', 'Read')
    desktop:DoDragDrop(button)
    __result = log .. ' | ' .. tostring(kept.m_pDesControl) .. ' ' .. tostring(kept.m_pSrcControl)
  )"),
            "other other | nil nil");
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before - 1);
  // A control the engine holds anyway stays named.
  EXPECT_EQ(Result("function Point(args) args.m_pDesControl = window end "
                   "desktop:SubscribeScriptedEvent('Desktop::DragDropCancelEvent', 'Point') "
                   "desktop:CancelDragDrop() __result = kept.m_pDesControl.Name"),
            "window");
}

// A drag started while another is under way (a game that swaps what is
// carried, from the drag's start or over a bag) ends the first with a
// cancel naming its source before the second starts, so every drag ends
// with a drop or a cancel. The cancel's handlers have their way: a drag
// they start is the one under way, and a control they destroy is dragged
// no more; nothing they do leaves the desktop reading a dead control.
TEST(DesktopScriptDrag, ASecondDragEndsTheFirstWithACancelWhateverItsHandlersDo) {
  const char* const handlers = R"(
    ui = UISystem.Instance()
    other.AllowDrag = true
    window.AllowDrop = true
    log = {}
    local function name(c) return c and c.Name or "-" end
    function Log(line) log[#log + 1] = line end
    function OnStart(a) Log("start:" .. name(a.m_pSrcControl)); if OnStartDo then OnStartDo(a) end end
    function OnEnter(a) Log("enter:" .. name(a.m_pSrcControl)); if OnEnterDo then OnEnterDo(a) end end
    function OnDrop(a) Log("drop:" .. name(a.m_pSrcControl) .. ">" .. name(a.m_pDesControl)) end
    function OnCancel(a) Log("cancel:" .. name(a.m_pSrcControl)); if OnCancelDo then OnCancelDo(a) end end
    desktop:SubscribeScriptedEvent("Desktop::DragStartEvent", "OnStart")
    desktop:SubscribeScriptedEvent("Desktop::DragDropEvent", "OnDrop")
    desktop:SubscribeScriptedEvent("Desktop::DragDropCancelEvent", "OnCancel")
    window:SubscribeScriptedEvent("UIControl::DragEnterEvent", "OnEnter")
    function DragOtherOntoWindow()                     -- the player's hand
      desktop:HandleMouseMove(420, 120)
      desktop:HandleMouseDown(0)
      desktop:HandleMouseMove(440, 140)
      desktop:HandleMouseMove(150, 250)
      desktop:HandleMouseUp(0)
    end
  )";
  const struct {
    const char* what;
    const char* code;  // the handlers' doings, then the drags
    const char* events;
  } cases[] = {
      {"from the first drag's start",
       "function OnStartDo(a) if a.m_pSrcControl.Name == 'other' then desktop:DoDragDrop(button) end end "
       "DragOtherOntoWindow()",
       "start:other cancel:other start:button enter:button drop:button>window"},
      {"from a bag's drag enter",
       "function OnEnterDo(a) if a.m_pSrcControl.Name == 'other' then desktop:DoDragDrop(button) end end "
       "DragOtherOntoWindow()",
       "start:other enter:other cancel:other start:button drop:button>window"},
      {"by a script, twice", "desktop:DoDragDrop(other) desktop:DoDragDrop(button)",
       "start:other cancel:other start:button"},
      {"the cancel's handler starts a drag of its own, which stands",
       "function OnCancelDo(a) if a.m_pSrcControl.Name == 'other' then desktop:DoDragDrop(panel) end end "
       "desktop:DoDragDrop(other) desktop:DoDragDrop(button)",
       "start:other cancel:other start:panel"},
      {"the cancel's handler destroys the first source",
       "function OnCancelDo(a) if a.m_pSrcControl.Name == 'other' then ui:DestroyControl(a.m_pSrcControl) end end "
       "desktop:DoDragDrop(other) desktop:DoDragDrop(button) "
       "Log('other usable ' .. tostring(pcall(function() return other.Name end)))",
       "start:other cancel:other start:button other usable false"},
      {"the cancel's handler destroys the control the second drag carries",
       "function OnCancelDo(a) if a.m_pSrcControl.Name == 'other' then ui:DestroyControl(button) end end "
       "desktop:DoDragDrop(other) desktop:DoDragDrop(button)",
       "start:other cancel:other"},
      {"the cancel's handler destroys the desktop",
       "ui:AddDesktop(desktop) function OnCancelDo(a) ui:DestroyControl(desktop) end "
       "desktop:DoDragDrop(other) desktop:DoDragDrop(button)",
       "start:other cancel:other"},
  };
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DesktopFixture f;
    lua_State* L = f.ui.GetLuaState();
    for (const auto& [global, control] : {std::pair<const char*, Glimmet::UIControl*>{"desktop", f.desktop.Get()},
                                          {"window", f.window},
                                          {"button", f.button},
                                          {"panel", f.panel},
                                          {"other", f.other}}) {
      Glimmet::Script::Push(L, control);
      lua_setglobal(L, global);
    }
    EXPECT_EQ(ResultOf(L, std::string(handlers) + c.code + " __result = table.concat(log, ' ')"), c.events);
    // Whatever drag is left ends as any does, and a second cancel finds none.
    const bool dragging = f.desktop->IsDragging();
    EXPECT_EQ(ResultOf(L, "log = {} desktop:CancelDragDrop() desktop:CancelDragDrop() __result = #log"),
              dragging ? "1" : "0");
    EXPECT_FALSE(f.desktop->IsDragging());
  }
  Glimmet::Script::SetErrorFunction(nullptr);
}

// A pair of script handlers that pass the keys (or the pointer focus) round
// for ever: the lost handler takes them back, the got handler passes them
// on, each move with its lost event. The round ends in a script error that
// says so, well before the script's calls would nest too deep, and a plain
// move afterwards leaves the keys with one control.
TEST_F(DesktopScriptTest, HandlersThatPassTheFocusRoundForEverEndInAScriptError) {
  for (const char* kind : {"Keyboard", ""}) {
    SCOPED_TRACE(*kind ? "keys" : "pointer focus");
    const std::string setter = *kind ? "desktop.KeyFocusControl" : "desktop.FocusControl";
    ASSERT_EQ(Result(setter + " = button\n" +
                     "calls = 0\n"
                     "function TakeBack() calls = calls + 1; " + setter + " = button end\n"
                     "function PassOn() calls = calls + 1; " + setter + " = window end\n"
                     "button:SubscribeScriptedEvent('UIControl::Lost" + kind + "FocusEvent', 'TakeBack')\n"
                     "button:SubscribeScriptedEvent('UIControl::Got" + kind + "FocusEvent', 'PassOn')\n"
                     "local ok, err = pcall(function() " + setter + " = other end)\n"
                     "__result = tostring(ok) .. ' ' .. tostring(err:find('round without end', 1, true) ~= nil)"),
              "false true");
    // A few rounds, each with its lost and got events.
    EXPECT_GT(std::stoi(Result("__result = tostring(calls)")), 16);
    ASSERT_EQ(Result("button:UnSubscribeScriptedEvent('UIControl::Lost" + std::string(kind) +
                     "FocusEvent', 'TakeBack')\n"
                     "button:UnSubscribeScriptedEvent('UIControl::Got" + kind + "FocusEvent', 'PassOn')\n" +
                     setter + " = other\n"
                     "__result = desktop.KeyFocusControl.Name"),
              "other");
    const std::vector<Glimmet::UIControl*> controls = {f.desktop.Get(), f.window, f.button, f.panel, f.inner, f.other};
    for (Glimmet::UIControl* control : controls)
      EXPECT_EQ(control->IsKeyboardFocused(), control == f.other) << control->GetName();
  }
}

}  // namespace
