// The property and event system as scripts see it, in a real main state
// with every engine binding and the fixture element: script handlers of
// properties and events, lists changed by the handlers themselves, muting,
// bare names, errors, the arguments objects and their fields, and what the
// descriptors and converters answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIEvent.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "TestSupport.h"
#include "UIFixtures.h"

namespace {

using Glimmet::LuaScriptVM;
using UITest::FixtureElement;

class UIScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    vm = new LuaScriptVM(Glimmet::CreateLuaState());
    L = vm->GetLuaState();
    UITest::RegisterFixture(L);
    SetGlobal("element", element.Get());
    SetGlobal("other", static_cast<Glimmet::UIPropertySet*>(&other));
    SetGlobal("clickEvent", &FixtureElement::ClickEvent());
  }
  void TearDown() override {
    delete vm;
    Glimmet::Script::SetErrorFunction(nullptr);
  }
  template <typename T>
  void SetGlobal(const char* name, T* value) {
    Glimmet::Script::Push(L, value);
    lua_setglobal(L, name);
  }
  std::string Run(const std::string& code) { return RunChunk(L, code); }
  std::string Result(const std::string& code) { return ResultOf(L, code); }
  // The description of the Exception a raise throws (the message it prints
  // is not wanted here).
  std::string Thrown(const std::function<void()>& raise) {
    testing::internal::CaptureStderr();
    const std::string description = EngineTest::ThrownDescription(raise);
    testing::internal::GetCapturedStderr();
    return description;
  }

  Glimmet::GlobalEventHandler global;
  Corvane::RefPointer<FixtureElement> element{new FixtureElement};
  UITest::OtherElement other;
  LuaScriptVM* vm = nullptr;
  lua_State* L = nullptr;
};

TEST_F(UIScriptTest, PropertyHandlersGetTheSetAndTheDescriptor) {
  ASSERT_EQ(Run(R"(
    Watch = {}
    function Watch:OnChange(set, descriptor)
      seen = (seen or '') .. class_info(set).name .. ' ' .. descriptor:GetName() .. '=' ..
             set:GetPropertyValue(descriptor) .. ' ' .. tostring(self == Watch) .. ';'
    end
    element:SubscribeScriptedProperty('Value', 'Watch:OnChange')
    element:SubscribeScriptedProperty('Value', 'Watch:OnChange')
    element:SubscribeScriptedProperty('Valu', 'Watch:OnChange')
    element:SetPropertyValue('Value', '12')
    element:SetPropertyValue('Value', '12')
    element:SetPropertyMuteFlag(true)
    element:SetPropertyValue('Value', '13')
    element:SetPropertyMuteFlag(false)
    __result = seen .. ' ' .. element:GetScriptedPropertyHandler('Valu') .. ' ' .. element:GetPropertyValue('Value')
  )"),
            "");
  EXPECT_EQ(Result(""), "FixtureElement Value=12 true; Watch:OnChange 13");
}

TEST_F(UIScriptTest, HandlersMayUnsubscribeThemselvesAndOthersMidCall) {
  ASSERT_EQ(Run(R"(
    log = ''
    function First(args)
      log = log .. 'first;'
      element:UnSubscribeScriptedEvent('FixtureElement::ClickEvent', 'Second')
      element:UnSubscribeScriptedEvent('FixtureElement::ClickEvent', 'First')
    end
    function Second(args) log = log .. 'second;' end
    function Third(args) log = log .. 'third;' element:RemoveAllEventHandler() end
    function Fourth(args) log = log .. 'fourth;' end
    for _, f in ipairs({'First', 'Second', 'Third', 'Fourth'}) do
      element:SubscribeScriptedEvent('FixtureElement::ClickEvent', f)
    end
    element:Click()
    element:Click()
    function OnValue(set, d) log = log .. 'value;' set:UnSubscribeScriptedProperty('Value', 'OnValue') end
    element:SubscribeScriptedProperty('Value', 'OnValue')
    element:SetPropertyValue('Value', '1')
    element:SetPropertyValue('Value', '2')
    __result = log
  )"),
            "");
  EXPECT_EQ(Result(""), "first;third;value;");
}

TEST_F(UIScriptTest, HandledStopsNoHandlerAndMutingSilencesGlobals) {
  global.SubscribeScripted("FixtureElement::ClickEvent", "Global");
  global.SubscribeScripted("ClickEvent", "Bare");
  ASSERT_EQ(Run(R"(
    log = ''
    function Mark(args) log = log .. 'mark;' args.m_bHandled = true end
    function After(args) log = log .. 'after:' .. tostring(args.m_bHandled) .. ';' end
    function Global(args) log = log .. 'global:' .. tostring(args.m_bHandled) .. ';' end
    function Bare(args) log = log .. 'bare;' end
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'Mark')
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'After')
    element:SubscribeScriptedEvent('ClickEvent', 'Bare')
    element:Click()
    element:SetEventMuteFlag(true)
    element:Click()
    __result = log .. ' ' .. tostring(element:IsHaveScriptedEvent('ClickEvent')) .. ' ' ..
               tostring(element:IsHaveScriptedEvent(clickEvent)) .. ' ' .. tostring(element:IsEventMute())
  )"),
            "");
  EXPECT_EQ(Result(""), "mark;after:true;global:true; true true true");
}

TEST_F(UIScriptTest, AScriptErrorLeavesAsExceptionWithTheListsWhole) {
  ASSERT_EQ(Run(R"(
    log = ''
    fail = true
    function Failing(args) log = log .. 'failing;' if fail then error('boom') end end
    function Next(args) log = log .. 'next;' end
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'Failing')
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'Next')
  )"),
            "");
  // The handler after the failing one still runs; the failure goes on once
  // the walk is done.
  EXPECT_NE(Thrown([&] { element->Click(); }).find("boom"), std::string::npos);
  ASSERT_EQ(Run("fail = false"), "");
  element->Click();
  EXPECT_EQ(Result("__result = log"), "failing;next;failing;next;");
  EXPECT_EQ(lua_gettop(L), 0);
}

// A script finalizer that fails while the engine prepares a scripted
// handler's call (its name looked up: an allocation) fails what raised the
// call with its error, and the handler walk's hold on the element ends: the
// element is not kept for ever. The next raise calls the handlers.
TEST_F(UIScriptTest, AFinalizerFailingWhileAHandlerCallIsPreparedEndsTheWalk) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run(R"(
    log = ''
    function OnValue(set, d) log = log .. 'value;' end
    function OnClick(args) log = log .. 'click;' end
    element:SubscribeScriptedProperty('Value', 'OnValue')
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'OnClick')
    setValue = element.SetPropertyValue
    click = element.Click
  )"),
            "");
  const int32_t counts = element->GetRefCount();
  for (const char* call : {"setValue, element, 'Value', '5'", "click, element"}) {
    SCOPED_TRACE(call);
    ASSERT_EQ(Run(std::string("ArmFinalizer(function() error('wrapper finalizer failed') end); armedProxy = nil;"
                              " local ok, err = pcall(") +
                  call + "); DisarmFinalizer(); okText = tostring(ok); errText = tostring(err)"),
              "");
    EXPECT_EQ(Result("__result = okText"), "false");
    const std::string error = Result("__result = errText");
    EXPECT_NE(error.find("test:1: wrapper finalizer failed"), std::string::npos) << error;
    EXPECT_EQ(element->GetRefCount(), counts);
  }
  ASSERT_EQ(Run("log = ''; element:SetPropertyValue('Value', '6'); element:Click()"), "");
  EXPECT_EQ(Result("__result = log"), "value;click;");
  EXPECT_EQ(lua_gettop(L), 0);
}

// A script finalizer that fails at an allocation the engine makes to call a
// scripted handler (the event's arguments pushed) fails the call that raised
// it with the finalizer's own error, as any Lua error inside the engine's own
// work does, not as a failure of the handler, which never ran. The finalizer
// is armed to fail at the n-th allocation, n counting up until the raise
// makes no more; the last ones, inside the handler's call (Lua collects as a
// call returns), are the handler's failure and hold the finalizer's error.
TEST_F(UIScriptTest, AFinalizerFailingAsAHandlerCallIsMadeReachesTheScriptWithItsOwnText) {
  ASSERT_EQ(Run(R"(
    function OnClick() end
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'OnClick')
    function Arm(n)
      left = 0  -- a wrapper of the last round goes quietly
      collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000) collectgarbage()
      left = n
      local function fail()
        if left <= 0 then return end
        left = left - 1
        if left == 0 then error('the finalizer fails') end
        getmetatable(newproxy(true)).__gc = fail
      end
      getmetatable(newproxy(true)).__gc = fail
    end
    function Disarm() left = 0 collectgarbage('setpause', 200) collectgarbage('setstepmul', 200) end
    errors = {}
    for n = 1, 50 do
      local click = element.Click
      Arm(n)
      local ok, err = pcall(click, element)
      Disarm()
      if ok then break end
      errors[#errors + 1] = tostring(err)
    end
    for _, e in ipairs(errors) do assert(e:find('the finalizer fails', 1, true), e) end
  )"),
            "");
  EXPECT_EQ(Result("__result = tostring(tostring(errors[1]):match('^test:%d+: the finalizer fails$') ~= nil)"), "true")
      << Result("__result = table.concat(errors, '\\n')");
}

TEST_F(UIScriptTest, ArgumentsKeptByAScriptAreDeadAfterTheRaise) {
  ASSERT_EQ(Run(R"(
    function Keep(args) kept = args handledInside = args.m_bHandled end
    element:SubscribeScriptedEvent('FixtureElement::ClickEvent', 'Keep')
    element:Click()
  )"),
            "");
  EXPECT_EQ(Result("__result = tostring(handledInside)"), "false");
  const std::string error = Run("return kept.m_bHandled");
  EXPECT_NE(error.find("destroyed object of class 'UIControlEventArgs'"), std::string::npos) << error;
}

TEST_F(UIScriptTest, ArgumentFieldsWriteBackWhereTheyMay) {
  ASSERT_EQ(Run(R"(
    function Steer(args)
      local name = class_info(args).name
      args.m_bHandled = true
      if name == 'UIKeyEventArgs' then
        args.m_ScanCode = 5 args.m_VirtualCode = 6
        readOnly = select(2, pcall(function() args.m_pControl = nil end))
      elseif name == 'UIMouseButtonEventArgs' then args.m_MouseKey = 2 args.m_WheelChange = 1.5
      elseif name == 'UITextBoxCharArgs' then args.m_Ignore = (args.m_Char == 'x')
      elseif name == 'UIDragDopEventArgs' then args.m_pSrcControl = nil args.m_UserData = nil end
    end
  )"),
            "");
  Glimmet::UIKeyEventArgs key;
  Glimmet::UIMouseButtonEventArgs mouse;
  Glimmet::UITextBoxCharArgs text;
  text.m_Char = "x";
  Glimmet::UIDragDopEventArgs drag;
  drag.m_UserData = &drag;
  for (Glimmet::UIEventArgs* args : std::initializer_list<Glimmet::UIEventArgs*>{&key, &mouse, &text, &drag})
    vm->ExecuteScriptedEventHandler("Steer", args);
  EXPECT_EQ(key.m_ScanCode, 5u);
  EXPECT_EQ(key.m_VirtualCode, 6u);
  EXPECT_EQ(mouse.m_MouseKey, Glimmet::Mouse::MiddleButton);
  EXPECT_EQ(mouse.m_WheelChange, 1.5f);
  EXPECT_TRUE(text.m_Ignore);
  EXPECT_EQ(drag.m_UserData, nullptr);
  for (Glimmet::UIEventArgs* args : std::initializer_list<Glimmet::UIEventArgs*>{&key, &mouse, &text, &drag})
    EXPECT_TRUE(args->m_bHandled);
  EXPECT_EQ(Result("__result = readOnly"), "property 'm_pControl' is read only");
}

TEST_F(UIScriptTest, DescriptorsAnswerAndLeaveOtherClassesAlone) {
  ASSERT_EQ(Run(R"(
    function Grab(set, d) value = d end
    element:SubscribeScriptedProperty('Value', 'Grab')
    element:SetPropertyValue('Value', '4')
    value:Set(other, '9')
    value:Set(nil, '9')
    value:SetCategory('临时' .. tostring(4))
    collectgarbage()
    local names = element:GetEvents()
    __result = table.concat({value:Get(element), '[' .. value:Get(other) .. ']', value:GetType(), value:GetCategory(),
                             tostring(value:GetDefaultValue()), tostring(value:GetID() > 0),
                             clickEvent:GetName(), clickEvent:GetType(), tostring(clickEvent:GetID() > 0),
                             names[1], names[2], tostring(#names)}, ' ')
  )"),
            "");
  EXPECT_EQ(Result(""),
            "4 [] Int 临时4 nil true FixtureElement::ClickEvent FixtureElement true FixtureElement::ChangeEvent "
            "FixtureElement::ClickEvent 2");
  FixtureElement::ValueProperty().SetCategory("");
  // No script value names an event table: AddEvent takes nil and adds
  // nothing, and as a method it matches nothing.
  EXPECT_EQ(Run("UIEventSet.AddEvent(clickEvent, nil)"), "");
  EXPECT_NE(Run("element:AddEvent(clickEvent, nil)").find("No matching overload"), std::string::npos);
  EXPECT_NE(Run("UIEvent('A', 'B')"), "");
}

TEST_F(UIScriptTest, EnumerationsAndConvertersFromScripts) {
  EXPECT_EQ(Result(R"(
    __result = table.concat({Visibility.Hidden, ControlLayout.H_LEFT, ControlLayout.V_STRETCH, TextFormat.MiddleCenter,
                             TextFormat.BottomJustified, Alignment.None, DockType.None, DDXTYPE.DDX_SIZE,
                             Converter.Int2String(5), Converter.String2Size_t('12'), Converter.Size_t2String(7),
                             Converter.Vector22String(Converter.String2Vector2('X:1 Y:2')),
                             Converter.Image2String(nil) == '' and 'none' or '?'}, ' ')
  )"),
            "2 1 128 34 72 5 4 6 5 12 7 X:1.000000 Y:2.000000 none");
}

}  // namespace
