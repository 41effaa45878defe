#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CorvaneException.h"
#include "CorvaneRenderStep.h"
#include "FrameworkFixture.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetTouch.h"
#include "LuaTestSupport.h"
#include "ScriptErrorReport.h"
#include "ScriptCore.h"
#include "ScriptValue.h"

using namespace Corvane;

namespace {

class RenderStepTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
  }

  // The step a script global refers to.
  RenderStep* Global(const char* name) {
    lua_State* state = L();
    lua_getglobal(state, name);
    RenderStep* step = nullptr;
    Glimmet::Script::Fetch<RenderStep*>(state, -1, step);
    lua_pop(state, 1);
    return step;
  }
};

std::string ExceptionText(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return "(no exception)";
}

TEST_F(RenderStepTest, HandlerNamesCallMethodsOfModulesOrGlobalsWithTheSlotValue) {
  ASSERT_EQ(Run(R"(
    Game = { name = 'Game' }
    function Game.Tick(self, dt) rec('method', self == Game, dt) end
    function Tick(value, dt) rec('global', value, dt) end
    step = AppFramework.Instance():CreateScriptRenderStep('s')
  )"), "");
  struct Case {
    const char* setup;
    const char* calls;
  };
  const Case cases[] = {
      {"step:SetUpdateFunc(nil, 'Game:Tick')", "method,true,0.5"},
      {"step:SetUpdateFunc('payload', 'Tick')", "global,payload,0.5"},
      {"step:SetUpdateFunc(nil, 'Tick')", "global,nil,0.5"},
      {"step:SetUpdateFunc(Game, 'Tick')", "global,table: "},
      {"step:SetUpdateFunc('ignored', '')", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    ASSERT_EQ(Run(std::string("calls = {} ") + c.setup), "");
    ASSERT_EQ(Run("step:Update(0.5)"), "");
    EXPECT_EQ(Calls().substr(0, std::string(c.calls).size()), c.calls);
  }
}

TEST_F(RenderStepTest, UpdateOrderFollowsPriorityStablyAndTouchesGoFromTheTopDown) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    for i = 1, 3 do
      _G['Up' .. i] = function(v, dt) rec('up' .. i) end
      _G['Began' .. i] = function(v, touch) rec('touch' .. i) return i == consumer end
      local step = app:CreateScriptRenderStep('step' .. i)
      step:SetUpdateFunc(nil, 'Up' .. i)
      step:SetTouchBeganFunc(nil, 'Began' .. i)
      if i == 2 then step.Priority = 5 end
    end
  )"), "");
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "up2;up1;up3");

  const int id = 7;
  const float x = 1, y = 2;
  ASSERT_EQ(Run("calls = {} consumer = 0"), "");
  m_App->DispatchTouchBegan(1, &id, &x, &y);
  EXPECT_EQ(Calls(), "touch3;touch1;touch2");
  m_App->DispatchTouchEnded(x, y, id);

  // The step that takes the touch is the last to see it.
  ASSERT_EQ(Run("calls = {} consumer = 1"), "");
  m_App->DispatchTouchBegan(1, &id, &x, &y);
  EXPECT_EQ(Calls(), "touch3;touch1");

  // A later step of lower priority sorts in front; equal priorities keep
  // their creation order.
  ASSERT_EQ(Run(R"(
    calls = {}
    local step = AppFramework.Instance():CreateScriptRenderStep('early')
    step.Priority = 1
    step:SetUpdateFunc(nil, 'Up2')
  )"), "");
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "up2;up2;up1;up3");
}

// A step's new Priority orders the steps from the next frame, with no step
// made meanwhile: the world raised over the interface for a cut-scene
// updates and draws after it and hears the touches first, and set back it
// goes back under the interface, where it was made.
TEST_F(RenderStepTest, ANewPriorityOrdersTheStepsFromTheNextFrame) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    for _, name in ipairs({'world', 'ui'}) do
      _G[name .. 'Up'] = function() rec('up ' .. name) end
      _G[name .. 'Draw'] = function() rec('draw ' .. name) end
      _G[name .. 'Began'] = function() rec('touch ' .. name) end
      local step = app:CreateScriptRenderStep(name)
      step:SetUpdateFunc(nil, name .. 'Up')
      step:SetRenderFunc(nil, name .. 'Draw')
      step:SetTouchBeganFunc(nil, name .. 'Began')
      _G[name] = step
    end
  )"), "");
  const struct {
    const char* set;
    const char* first;  // updated and drawn first, touched last
    const char* second;
  } cases[] = {
      {"", "world", "ui"},
      {"world.Priority = 50", "ui", "world"},
      {"world.Priority = 10", "world", "ui"},
      {"ui.Priority = 9", "ui", "world"},
      {"ui.Priority = 10 world.Priority = 10", "world", "ui"},
  };
  int touch = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_EQ(Run(std::string("calls = {} ") + c.set), "");
    m_App->RunFrame();
    const float x = 1, y = 2;
    ++touch;
    m_App->DispatchTouchBegan(1, &touch, &x, &y);
    m_App->DispatchTouchEnded(x, y, touch);
    const std::string a = c.first, b = c.second;
    EXPECT_EQ(Calls(), "up " + a + ";up " + b + ";draw " + a + ";draw " + b + ";touch " + b + ";touch " + a);
  }
}

TEST_F(RenderStepTest, ScriptErrorsBecomeExceptionsWithTheHandlersLines) {
  ASSERT_EQ(Run(R"(
    function Fail() error('broken step') end
    step = AppFramework.Instance():CreateScriptRenderStep('s')
  )"), "");
  ASSERT_EQ(Run("step:SetUpdateFunc(nil, 'Fail') step:SetRenderFunc(nil, 'Fail') "
                "step:SetTouchBeganFunc(nil, 'Fail') step:SetTouchMovedFunc(nil, 'Fail') "
                "step:SetTouchEndedFunc(nil, 'Fail') step:SetTouchCancelledFunc(nil, 'Fail')"),
            "");
  struct Case {
    const char* name;
    std::function<void(RenderStep*)> call;
    int line;
  };
  Glimmet::Touch touch;
  const Case cases[] = {
      {"update", [](RenderStep* s) { s->Update(0.1f); }, 293},
      {"render", [](RenderStep* s) { s->Render(); }, 324},
      {"touch-began", [&](RenderStep* s) { s->TouchBegan(&touch, nullptr); }, 356},
      {"touch-moved", [&](RenderStep* s) { s->TouchMoved(&touch, nullptr); }, 390},
      {"touch-ended", [&](RenderStep* s) { s->TouchEnded(&touch, nullptr); }, 426},
      {"touch-cancelled", [&](RenderStep* s) { s->TouchCancelled(&touch, nullptr); }, 460},
  };
  RenderStep* scripted = Global("step");
  ASSERT_NE(scripted, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_App->m_Logs.clear();
    const std::string text = ExceptionText([&] { c.call(scripted); });
    EXPECT_NE(text.find("File: CorvaneRenderStep\nLine: " + std::to_string(c.line)), std::string::npos) << text;
    EXPECT_NE(text.find("broken step"), std::string::npos) << text;
    // Nothing is written on the way: where the exception ends, its report
    // says what failed, where, and which function of which step it was.
    EXPECT_TRUE(m_App->m_Logs.empty());
    Glimmet::Script::ScriptFailure failure;
    ASSERT_TRUE(Glimmet::Script::FindFailure(text, failure));
    const std::string line = failure.Line();
    EXPECT_NE(line.find("test:2: broken step, in the " + std::string(c.name) + " function 'Fail' of the render step 's'"),
              std::string::npos)
        << line;
  }
  // A name that finds no function, or a method name without a method, is a
  // script error like any other, never a crash; its report names what is
  // missing.
  const std::pair<const char*, const char*> missing[] = {
      {"Fial", "no global function 'Fial' (did you mean 'Fail'?)"},
      {"Missing:Func", "no global table 'Missing' for the handler 'Missing:Func'"},
      {":", "the handler name ':' names no function: it is 'Table:Function'"},
      {"Fail:", "the handler name 'Fail:' names no function: it is 'Table:Function'"},
      {"string:Nothing", "no function 'Nothing' in the table 'string'"},
      {"string:lowr", "no function 'lowr' in the table 'string' (did you mean 'lower'?)"},
  };
  for (const auto& name : missing) {
    SCOPED_TRACE(name.first);
    ASSERT_EQ(Run(std::string("step:SetUpdateFunc(nil, '") + name.first + "')"), "");
    testing::internal::CaptureStderr();
    const std::string text = ExceptionText([&] { scripted->Update(0.1f); });
    testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Line: 293"), std::string::npos);
    Glimmet::Script::ScriptFailure failure;
    ASSERT_TRUE(Glimmet::Script::FindFailure(text, failure));
    EXPECT_EQ(failure.headline, name.second);
  }
}

// A step keeps its function's name as a string of the state from its first
// call on. A finalizer that fails as the name is made fails that call with
// its own error and leaves the stack as it was; the next call makes the
// name and calls the function, and so does a step given another name.
TEST_F(RenderStepTest, TheFunctionsNameIsMadeOnceAndAFailingFinalizerFailsOnlyThatCall) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run("step = AppFramework.Instance():CreateScriptRenderStep('s') step:SetUpdateFunc(nil, 'NotYetThere')"),
            "");
  RenderStep* step = Global("step");
  ASSERT_NE(step, nullptr);
  lua_State* state = L();
  const int top = lua_gettop(state);
  ASSERT_EQ(Run("ArmFinalizer(function() error('wrapper finalizer failed') end) armedProxy = nil "
                "ok, err = pcall(step.Update, step, 0.5) DisarmFinalizer()"),
            "");
  EXPECT_EQ(Eval("ok"), "false");
  EXPECT_EQ(Eval("err"), "test:1: wrapper finalizer failed");
  EXPECT_EQ(lua_gettop(state), top);
  ASSERT_EQ(Run("seen = '' function NotYetThere(v, dt) seen = seen .. 'a' end function Other() seen = seen .. 'b' end"),
            "");
  step->Update(0.5f);
  step->Update(0.5f);
  ASSERT_EQ(Run("step:SetUpdateFunc(nil, 'Other')"), "");
  step->Update(0.5f);
  EXPECT_EQ(Eval("seen"), "aab");
  EXPECT_EQ(lua_gettop(state), top);
}

// A finalizer run while the function's name is made may give the slot
// another function: the call is made with the name it began with, the next
// one with the new name (the text made is kept only for its own name).
TEST_F(RenderStepTest, AFunctionGivenWhileTheNameIsMadeIsCalledFromTheNextCallOn) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  // Long names: their texts are on the heap, and replacing one frees it.
  const std::string first = "First" + std::string(40, 'f'), second = "Second" + std::string(40, 's');
  ASSERT_EQ(Run("seen = '' function " + first + "() seen = seen .. 'a' end function " + second +
                "() seen = seen .. 'b' end step = AppFramework.Instance():CreateScriptRenderStep('s') "
                "step:SetUpdateFunc(nil, '" + first + "')"),
            "");
  RenderStep* step = Global("step");
  ASSERT_NE(step, nullptr);
  step->Update(0.5f);  // the state's message handler is made here, once
  ASSERT_EQ(Run("step:SetUpdateFunc(nil, '" + first + "') local update = step.Update "
                "ArmFinalizer(function() step:SetUpdateFunc(nil, '" + second + "') end) armedProxy = nil "
                "update(step, 0.5) DisarmFinalizer()"),
            "");
  step->Update(0.5f);
  EXPECT_EQ(Eval("seen"), "aab");
}

TEST_F(RenderStepTest, GlobalsBehindAMetatableAreLookedUpUnderProtection) {
  ASSERT_EQ(Run(R"(
    hidden = { Tick = function(v, dt) rec('hidden', v, dt) end }
    setmetatable(_G, { __index = function(t, k)
      if k == 'Broken' then error('strict: ' .. k) end
      return hidden[k]
    end })
    step = AppFramework.Instance():CreateScriptRenderStep('s')
    step:SetUpdateFunc('v', 'Tick')
  )"), "");
  RenderStep* step = Global("step");
  ASSERT_NE(step, nullptr);
  step->Update(0.25f);
  EXPECT_EQ(Calls(), "hidden,v,0.25");
  ASSERT_EQ(Run("step:SetUpdateFunc(nil, 'Broken')"), "");
  testing::internal::CaptureStderr();
  const std::string text = ExceptionText([&] { step->Update(0.25f); });
  testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("Line: 293"), std::string::npos) << text;
  EXPECT_NE(text.find("strict: Broken"), std::string::npos) << text;
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(RenderStepTest, TouchEndedMethodInstallsTheOneLineFormatter) {
  ASSERT_EQ(Run(R"(
    M = {}
    function M.Ended(self, touch) return true end
    function M.Boom(self) error('late', 0) end
    function CallsBoom() M:Boom() end
    step = AppFramework.Instance():CreateScriptRenderStep('s')
    step:SetTouchEndedFunc(nil, 'M:Ended')
    step:SetUpdateFunc(nil, 'CallsBoom')
  )"), "");
  RenderStep* step = Global("step");
  ASSERT_NE(step, nullptr);

  testing::internal::CaptureStderr();
  std::string before = ExceptionText([&] { step->Update(0.0f); });
  EXPECT_NE(before.find("test:line 4(method Boom)\n [late]\n"), std::string::npos) << before;

  Glimmet::Touch touch;
  EXPECT_EQ(Glimmet::Script::GetErrorFunction(), &Glimmet::LuaErrorHandler);
  EXPECT_TRUE(step->TouchEnded(&touch, nullptr));
  EXPECT_EQ(Glimmet::Script::GetErrorFunction(), &RenderStepErrorHandler);
  std::string after = ExceptionText([&] { step->Update(0.0f); });
  testing::internal::GetCapturedStderr();
  EXPECT_NE(after.find("test:line 4(method Boom) [late]"), std::string::npos) << after;
  EXPECT_EQ(after.find("[late]\n"), std::string::npos);
}

TEST_F(RenderStepTest, OnlyTrueConsumesATouch) {
  ASSERT_EQ(Run(R"(
    function Answer(v) return v end
    step = AppFramework.Instance():CreateScriptRenderStep('s')
  )"), "");
  RenderStep* step = Global("step");
  ASSERT_NE(step, nullptr);
  Glimmet::Touch touch;
  const std::pair<const char*, bool> cases[] = {
      {"true", true}, {"false", false}, {"nil", false}, {"1", false}, {"'yes'", false}, {"{}", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ASSERT_EQ(Run(std::string("step:SetTouchBeganFunc(") + c.first + ", 'Answer')"), "");
    EXPECT_EQ(step->TouchBegan(&touch, nullptr), c.second);
  }
}

TEST_F(RenderStepTest, EmptyAndClearedStepsDoNothing) {
  RenderStep* plain = m_App->CreateRenderStep("plain");
  Glimmet::Touch touch;
  plain->Update(1.0f);
  plain->Render();
  EXPECT_FALSE(plain->TouchBegan(&touch, nullptr));
  EXPECT_EQ(plain->GetPriority(), 10);

  ASSERT_EQ(Run(R"(
    function Up(v, dt) rec('up', dt) end
    function Yes() return true end
    a = AppFramework.Instance():CreateScriptRenderStep('a')
    a:SetUpdateFunc(nil, 'Up') a:SetTouchBeganFunc(nil, 'Yes')
    a:Update(-1)
    a:Update(0)
  )"), "");
  EXPECT_EQ(Calls(), "up,0");
  ASSERT_EQ(Run("a:ClearAllHandler() a:Update(1)"), "");
  EXPECT_EQ(Calls(), "up,0");
  ASSERT_EQ(Run(R"(
    b = AppFramework.Instance():CreateScriptRenderStep('b')
    b:SetUpdateFunc(nil, 'Up') b:Clear() b:Update(1)
    __answer = b:TouchBegan(nil, nil)
  )"), "");
  EXPECT_EQ(Calls(), "up,0");
  EXPECT_EQ(Eval("__answer"), "false");
}

TEST_F(RenderStepTest, DestroyRemovesTheFirstStepOfThatNameOnly) {
  ASSERT_EQ(Run(R"(
    function A() rec('a') end
    function B() rec('b') end
    local app = AppFramework.Instance()
    local first = app:CreateScriptRenderStep('twin') first:SetUpdateFunc(nil, 'A')
    local second = app:CreateScriptRenderStep('twin') second:SetUpdateFunc(nil, 'B')
    app:DestroyRenderStep('twin')
    app:DestroyRenderStep('nobody')
  )"), "");
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "b");
  EXPECT_EQ(m_App->GetRenderStepCount(), 1u);
}

// A destroyed step lives to the end of the pass that destroyed it; a script
// that kept it gets an error naming its class afterwards.
TEST_F(RenderStepTest, KeptReferencesToDestroyedStepsRaiseScriptErrors) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    function Own() app:DestroyRenderStep('own') rec(own.Name) end
    own = app:CreateScriptRenderStep('own') own:SetUpdateFunc(nil, 'Own')
    gone = app:CreateScriptRenderStep('gone')
    app:DestroyRenderStep('gone')
  )"), "");
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "own");
  EXPECT_EQ(m_App->GetRenderStepCount(), 0u);
  for (const char* step : {"own", "gone"}) {
    const std::string name = step;
    EXPECT_EQ(Eval(name + ".Name"), "error: Trying to use a destroyed object of class 'ScriptRenderStep'");
    EXPECT_EQ(Run(name + ":SetUpdateFunc(nil, 'Own')"),
              "Trying to use a destroyed object of class 'ScriptRenderStep'");
  }
  // A handler that uses one ends in the render steps' error road.
  ASSERT_EQ(Run(R"(
    function UseGone() gone:Clear() end
    AppFramework.Instance():CreateScriptRenderStep('user'):SetUpdateFunc(nil, 'UseGone')
  )"), "");
  EXPECT_NE(ExceptionText([&] { m_App->RunFrame(); }).find("destroyed object of class 'ScriptRenderStep'"),
            std::string::npos);
}

TEST_F(RenderStepTest, StepsMayDestroyAndCreateStepsWhileTheListIsWalked) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    function SelfDestruct() rec('self') app:DestroyRenderStep('first') app:DestroyRenderStep('second')
      local n = app:CreateScriptRenderStep('new') n:SetUpdateFunc(nil, 'New') end
    function Second() rec('second') end
    function New() rec('new') end
    function Grab() rec('grab') app:DestroyRenderStep('grabber') return false end
    local f = app:CreateScriptRenderStep('first') f:SetUpdateFunc(nil, 'SelfDestruct')
    local s = app:CreateScriptRenderStep('second') s:SetUpdateFunc(nil, 'Second')
    local g = app:CreateScriptRenderStep('grabber') g:SetTouchBeganFunc(nil, 'Grab')
  )"), "");
  m_App->RunFrame();
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "self;new");  // the step made in the first frame runs from the second
  const int id = 1;
  const float x = 0, y = 0;
  m_App->DispatchTouchBegan(1, &id, &x, &y);
  m_App->DispatchTouchBegan(1, &id, &x, &y);
  EXPECT_EQ(Calls(), "self;new;grab");
  EXPECT_EQ(m_App->GetRenderStepCount(), 1u);
}

// A game may drive a step itself (from a timer, a network or an effect
// handler), outside the frame's pass; a function that destroys its own step
// there takes away the step's last hold. The step lasts until the call is
// done, its failure reaches the caller as a script error, and it is gone
// afterwards.
TEST_F(RenderStepTest, AStepDrivenByTheGameOutlivesItsFunctionDestroyingIt) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    function Drop(fails)
      app:DestroyRenderStep('driven') collectgarbage()
      if fails then error('failed after the destroy') end
    end
    function Driven(fails) Drop(fails) end
    function DrivenTouch(fails) Drop(fails) return true end
    Module = {}
    function Module:Update(dt) Drop(Module.fails) end
    function Module:Touch() Drop(Module.fails) return true end
  )"), "");
  struct Case {
    const char* setup;  // with `step` and `fails`
    const char* call;
    int line;
  };
  const Case cases[] = {
      {"step:SetUpdateFunc(fails, 'Driven')", "step:Update(0.1)", 293},
      {"step:SetRenderFunc(fails, 'Driven')", "step:Render()", 324},
      {"step:SetTouchBeganFunc(fails, 'DrivenTouch')", "step:TouchBegan(nil, nil)", 356},
      {"step:SetTouchCancelledFunc(fails, 'DrivenTouch')", "step:TouchCancelled(nil, nil)", 460},
      {"Module.fails = fails step:SetUpdateFunc(nil, 'Module:Update')", "step:Update(0.1)", 293},
      {"Module.fails = fails step:SetTouchEndedFunc(nil, 'Module:Touch')", "step:TouchEnded(nil, nil)", 426},
  };
  for (const Case& c : cases) {
    for (const bool fails : {true, false}) {
      SCOPED_TRACE(std::string(c.call) + (fails ? " failing" : " returning"));
      ASSERT_EQ(Run(std::string("fails = ") + (fails ? "true" : "false") +
                    " step = AppFramework.Instance():CreateScriptRenderStep('driven') " + c.setup),
                "");
      const std::string error = Run(c.call);
      if (fails) {
        EXPECT_NE(error.find("failed after the destroy"), std::string::npos) << error;
        EXPECT_NE(error.find("Line: " + std::to_string(c.line)), std::string::npos) << error;
        Glimmet::Script::ScriptFailure failure;
        ASSERT_TRUE(Glimmet::Script::FindFailure(error, failure)) << error;
        EXPECT_NE(failure.Line().find("of the render step 'driven'"), std::string::npos) << failure.Line();
      } else {
        EXPECT_EQ(error, "");
      }
      EXPECT_EQ(m_App->GetRenderStepCount(), 0u);
      EXPECT_EQ(Eval("step.Name"), "error: Trying to use a destroyed object of class 'ScriptRenderStep'");
      m_App->RunFrame();
    }
  }
}

// A step whose every update creates another step with its own handlers: each
// frame ends, the steps it made run (update and render) from the next one.
TEST_F(RenderStepTest, StepsCreatedDuringAFrameRunFromTheNext) {
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    updates, renders = 0, 0
    function Breed() updates = updates + 1 Spawn() end
    function Draw() renders = renders + 1 local s = app:CreateScriptRenderStep('drawn') end
    function Spawn()
      local step = app:CreateScriptRenderStep('bred')
      step:SetUpdateFunc(nil, 'Breed') step:SetRenderFunc(nil, 'Draw')
    end
    Spawn()
  )"), "");
  std::string perFrame;
  for (int frame = 0; frame < 3; ++frame) {
    m_App->RunFrame();
    perFrame += Eval("updates .. '/' .. renders") + " ";
  }
  // Frame one runs the first step, which makes one more; every frame doubles
  // the bred steps, and each render made an empty step besides.
  EXPECT_EQ(perFrame, "1/1 3/3 7/7 ");
  EXPECT_EQ(m_App->GetRenderStepCount(), 8u + 7u);
}

}  // namespace
