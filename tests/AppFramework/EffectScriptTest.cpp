#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "CorvaneEffectScriptManager.h"
#include "FrameworkFixture.h"
#include "LuaTestSupport.h"

using namespace Corvane;

namespace {

// An effect table whose functions record what reaches them; init gives the
// effect its argument table.
const char* const kEffectTable = R"(
Fx = { info_pool = {} }
function Fx.init(e) rec('init', e.ID) Fx.info_pool[e.ID] = {} end
function Fx.run(e) rec('run', e.ID) end
function Fx.clean(e) rec('clean', e.ID) end
for _, name in ipairs({'A', 'B', 'C', 'D', 'Late'}) do
  Fx[name] = function(e) rec(name, e.ID) end
end
fx = EffectScriptManager.Instance()
)";

class EffectTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    m_Effects = EffectScriptManager::Instance();
    ASSERT_NE(m_Effects, nullptr);
    ASSERT_EQ(Run(kEffectTable), "");
  }

  // Runs the script, then one update per tick count; the calls of each
  // step, joined by "|".
  std::string Steps(const std::string& code, std::initializer_list<int> ticks) {
    std::string out;
    EXPECT_EQ(Run("calls = {} " + code), "");
    out = Calls();
    for (int n : ticks) {
      EXPECT_EQ(Run("calls = {}"), "");
      m_Effects->Update(static_cast<float>(n) / EffectScriptManager::kTicksPerSecond);
      out += "|" + Calls();
    }
    return out;
  }

  EffectScriptManager* m_Effects = nullptr;
};

TEST_F(EffectTest, EffectsRunInitRunTheirEventsInOrderAndCleanOnce) {
  ASSERT_EQ(Run("calls = {} e = fx:CreateEffectScript('Fx')"), "");
  EXPECT_EQ(Eval("e:Name() .. ' ' .. e.ID .. ' ' .. tostring(e.RunningState)"), "Fx 1 true");
  EXPECT_NE(Run("e.ID = 5").find("property 'ID' is read only"), std::string::npos);
  EXPECT_NE(Run("e.RunningState = false").find("property 'RunningState' is read only"), std::string::npos);
  EXPECT_EQ(Steps(R"(
    e:RegisterEvent(10, 'A')
    e:RegisterEvent(10, 'B')
    e:RegisterEvent(20, 'C')
    e:TakeOff()
    empty = fx:CreateEffectScript('Fx')
  )", {9, 1, 10, 1, 1}),
            "run,1;init,2"
            "|"                  // no events: queued at the first update...
            "|clean,2;B,1;A,1"   // ...removed at the next; equal ticks: the later registration first
            "|C,1"
            "|clean,1|");
  EXPECT_EQ(m_Effects->GetEffectCount(), 0u);
  EXPECT_EQ(Eval("fx:GetEffectScript(1)"), "nil");
}

TEST_F(EffectTest, TicksAreWholeTwentyFifthsOfASecondWithTheRestCarried) {
  ASSERT_EQ(Run("e = fx:CreateEffectScript('Fx') e:RegisterEvent(2, 'A')"), "");
  EffectScript* effect = m_Effects->GetEffectScript(1);
  m_Effects->Update(0.03f);
  EXPECT_EQ(effect->GetElapsed(), 0);
  EXPECT_FLOAT_EQ(m_Effects->GetTickRemainder(), 0.03f);
  m_Effects->Update(0.03f);
  EXPECT_EQ(effect->GetElapsed(), 1);
  EXPECT_NEAR(m_Effects->GetTickRemainder(), 0.02f, 1e-6f);
  // No number: nothing moves, and the remainder stays a number.
  m_Effects->Update(std::numeric_limits<float>::quiet_NaN());
  m_Effects->Update(std::numeric_limits<float>::infinity());
  EXPECT_EQ(effect->GetElapsed(), 1);
  EXPECT_NEAR(m_Effects->GetTickRemainder(), 0.02f, 1e-6f);
  m_Effects->Update(1e30f);  // absurdly long: clamped, never wrapped
  EXPECT_GT(effect->GetElapsed(), 1);
}

TEST_F(EffectTest, PauseWaitingResumeAndInterrupt) {
  EXPECT_EQ(Steps(R"(
    e = fx:CreateEffectScript('Fx')
    e:RegisterEvent(5, 'A')
    e:RegisterEvent(8, 'B')
    e:Pause()
    paused = e.RunningState
  )", {10}),
            "init,1|");
  EXPECT_EQ(Eval("paused"), "false");
  EXPECT_EQ(Steps("e:Resume()", {5}), "|A,1");  // from the same tick
  EXPECT_EQ(Steps("e:StartWaiting()", {5}), "|");
  // After the last event the effect is queued; Resume with none left queues
  // it again, which is harmless.
  EXPECT_EQ(Steps("e:EndWaiting()", {3}), "|B,1");
  EXPECT_EQ(Steps("e:Resume()", {1, 1}), "|clean,1|");

  // Interrupting a paused or waiting effect still removes it.
  EXPECT_EQ(Steps(R"(
    p = fx:CreateEffectScript('Fx') p:RegisterEvent(1, 'A') p:Pause() p:Interrupt()
    w = fx:CreateEffectScript('Fx') w:RegisterEvent(1, 'A') w:StartWaiting() w:Interrupt()
  )", {1, 1}),
            "init,2;init,3||clean,2;clean,3");

  // All at once.
  EXPECT_EQ(Steps(R"(
    x = fx:CreateEffectScript('Fx') x:RegisterEvent(2, 'A')
    y = fx:CreateEffectScript('Fx') y:RegisterEvent(2, 'B')
    fx:PauseAllEffectScript()
  )", {4}),
            "init,4;init,5|");
  EXPECT_EQ(Steps("fx:ResumeAllEffectScript()", {2}), "|A,4;B,5");
}

// Reset starts the ids at 1 again: destructions queued before it must not
// reach the new effects that reuse the ids, and neither may an old effect a
// script kept alive.
TEST_F(EffectTest, ResetForgetsQueuedDestructionsOfTheIdsItFrees) {
  EXPECT_EQ(Steps(R"(
    old = fx:CreateEffectScript('Fx')
    kept = fx:CreateEffectScript('Fx')
    kept:IncRefCount()
    fx:DestroyEffectScript(old)
    fx:DestroyEffectScript(2)
    fx:Reset()
    fresh = fx:CreateEffectScript('Fx')
    fresh:RegisterEvent(1, 'A')
    fresh2 = fx:CreateEffectScript('Fx')
    fresh2:RegisterEvent(1, 'B')
    kept:Resume()                  -- no events: would queue id 2
    fx:DestroyEffectScript(kept)   -- not in the manager any more
  )", {1}),
            "init,1;init,2;clean,1;init,1;init,2|A,1;B,2");
  EXPECT_EQ(m_Effects->GetEffectCount(), 2u);
  // The kept one gets no updates and is cleaned when the script lets go.
  EXPECT_EQ(Steps("kept:DecRefCount()", {}), "clean,2");
  // A script cannot give back a count it never took.
  EXPECT_NE(Run("fresh:DecRefCount()").find("EffectScript:DecRefCount: this script holds no count of the EffectScript"),
            std::string::npos);
  EXPECT_EQ(Eval("fresh:Name()"), "Fx");
  m_App->m_Logs.clear();

  // The framework's reset does the same.
  m_App->DoReset();
  EXPECT_EQ(m_Effects->GetEffectCount(), 0u);
  EXPECT_EQ(m_Effects->CreateEffectScript("Missing").Get()->GetID(), 1u);
}

// The counts a script takes of an effect go back when its state closes,
// whatever the manager did with the effect before: destroyed, all destroyed,
// reset or none of these.
TEST_F(EffectTest, CountsAScriptStillHoldsGoBackWhenItsStateCloses) {
  const char* const orders[] = {
      "fx:DestroyAllEffectScript() fx:DestroyEffectScript(e)",
      "fx:DestroyEffectScript(e)",
      "fx:Reset()",
      "fx:Reset() fx:DestroyEffectScript(e)",
      "",
  };
  for (const char* order : orders) {
    SCOPED_TRACE(order);
    // A reset's new state has no rec of the fixture's.
    ASSERT_EQ(Run(std::string("calls = {} function rec() end ") + kEffectTable), "");
    ASSERT_EQ(Run("e = fx:CreateEffectScript('Fx') e:RegisterEvent(1, 'A') e:IncRefCount() e:IncRefCount()"), "");
    EffectScript* effect = m_Effects->GetEffectScript(1);
    ASSERT_NE(effect, nullptr);
    LifetimeWatch* watch = effect->WatchLifetime();
    ASSERT_EQ(Run(order), "");
    m_Effects->Update(1.0f / EffectScriptManager::kTicksPerSecond);
    EXPECT_TRUE(watch->IsAlive());  // the script's counts hold it
    m_App->DoReset();
    EXPECT_FALSE(watch->IsAlive());
    watch->ReleaseHolder();
  }
}

TEST_F(EffectTest, EventsRegisteredWhileRunningNeverFireAFiredEventAgain) {
  // A registers an event at tick 0, before itself: it waits for the next
  // update, and A is not run again (which would register again, without
  // end).
  EXPECT_EQ(Steps(R"(
    e = fx:CreateEffectScript('Fx')
    e:RegisterEvent(5, 'A') e:RegisterEvent(10, 'B') e:RegisterEvent(20, 'C')
    Fx.A = function(e) rec('A') e:RegisterEvent(0, 'Late') end
  )", {5, 5}),
            "init,1|A|Late,1;B,1");
  // From outside, an event whose tick has passed fires at the next update.
  EXPECT_EQ(Steps("e:RegisterEvent(1, 'D')", {1, 9}), "|D,1|C,1");
}

// An event that registers itself again (a repeating effect: a script cannot
// read the effect's ticks) at a tick already reached fires from the next
// update, once an update; the events due when the update began fire in it,
// in their order, before what they registered.
TEST_F(EffectTest, AnEventRearmedAtAReachedTickFiresFromTheNextUpdate) {
  struct Case {
    const char* rearm;  // the tick Beat registers itself at
    const char* steps;  // one tick per update
  };
  const Case cases[] = {
      {"0", "init,1||Beat|Beat|Beat|Beat"},
      {"1", "init,1||Beat|Beat|Beat|Beat"},
      {"2", "init,1||Beat|Beat|Beat|Beat"},  // its own
      {"3", "init,1||Beat|Beat|Beat|Beat"},  // the next: reached at the next update
      {"4", "init,1||Beat||Beat|Beat"},
      {"1000", "init,1||Beat|||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rearm);
    m_Effects->Reset();
    // Bounded, so that an effect firing again in the same update shows as
    // many calls rather than hanging the test.
    EXPECT_EQ(Steps(std::string("fired = 0 Fx.Beat = function(e) rec('Beat') fired = fired + 1 "
                                "if fired < 50 then e:RegisterEvent(") +
                        c.rearm + ", 'Beat') end end e = fx:CreateEffectScript('Fx') e:RegisterEvent(2, 'Beat')",
                    {1, 1, 1, 1, 1}),
              c.steps);
  }
  // One update of many ticks fires a re-armed event once.
  m_Effects->Reset();
  EXPECT_EQ(Steps("fired = 0 Fx.Beat = function(e) rec('Beat') fired = fired + 1 "
                  "if fired < 50 then e:RegisterEvent(0, 'Beat') end end "
                  "e = fx:CreateEffectScript('Fx') e:RegisterEvent(0, 'Beat')",
                  {10, 10}),
            "init,1|Beat|Beat");

  // The events listed before the update keep their order and fire in it;
  // what they register at reached ticks follows in the next, in its own
  // order.
  m_Effects->Reset();
  EXPECT_EQ(Steps(R"(
    e = fx:CreateEffectScript('Fx')
    e:RegisterEvent(1, 'First') e:RegisterEvent(1, 'A') e:RegisterEvent(3, 'B') e:RegisterEvent(9, 'D')
    Fx.First = function(e) rec('First') e:RegisterEvent(2, 'C') e:RegisterEvent(0, 'Late') e:RegisterEvent(6, 'Six') end
    Fx.Six = function(e) rec('Six') end
  )", {5, 5}),
            "init,1|A,1;First;B,1|Late,1;C,1;Six;D,1");
}

// Fired events go: an effect that re-arms an event at every step lists
// fewer fired ones than the events still to come however long it runs, and
// an event further off still fires at its tick.
TEST_F(EffectTest, ARepeatingEffectKeepsNoMoreEventsThanItHasToCome) {
  ASSERT_EQ(Run("beats = 0 Fx.Beat = function(e) beats = beats + 1 e:RegisterEvent(1, 'Beat') end "
                "e = fx:CreateEffectScript('Fx') e:RegisterEvent(1, 'Beat') e:RegisterEvent(3000, 'Late') calls = {}"),
            "");
  EffectScript* effect = m_Effects->GetEffectScript(1);
  ASSERT_NE(effect, nullptr);
  // A step of no whole tick (the rest carried) fires nothing.
  int steps = 0, ticking = 0;
  while (effect->GetElapsed() < 2000 && steps < 4000) {
    const int32_t before = effect->GetElapsed();
    m_Effects->Update(1.0f / EffectScriptManager::kTicksPerSecond);
    ++steps;
    ticking += effect->GetElapsed() != before;
    ASSERT_LE(effect->GetEventCount(), 3u) << "after step " << steps;  // Beat and Late to come
  }
  EXPECT_EQ(Eval("beats"), std::to_string(ticking));
  EXPECT_EQ(Calls(), "");
  m_Effects->Update(1000.0f / EffectScriptManager::kTicksPerSecond);
  EXPECT_EQ(Calls(), "Late,1");
  EXPECT_LE(effect->GetEventCount(), 1u);
}

TEST_F(EffectTest, SetArgsWritesThroughTheTablesInfoPool) {
  ASSERT_EQ(Run(R"(
    e = fx:CreateEffectScript('Fx')
    pool = Fx.info_pool[e.ID]
    pool.deep = {}
    e:SetArgs('n', 3)
    e:SetArgs('b', true)
    pool.p = 1 e:SetArgs('p', nil)
    e:SetArgs('v', Vector3(1, 2, 3))
    e:SetArgs('deep', 'x', 4)
    e:SetArgs('s', '5')
    e:SetArgs('t', { 6 })
    e:SetCountArgs('count', 7)
  )"), "");
  EXPECT_EQ(Eval("type(pool.n) .. pool.n"), "number3");
  EXPECT_EQ(Eval("pool.b"), "true");
  EXPECT_EQ(Eval("pool.p"), "nil");
  EXPECT_EQ(Eval("pool.v.y"), "2");
  EXPECT_EQ(Eval("pool.deep.x"), "4");
  EXPECT_EQ(Eval("type(pool.s) .. pool.s"), "string5");  // a string takes the any-value form
  EXPECT_EQ(Eval("pool.t[1]"), "6");
  EXPECT_EQ(Eval("pool.count"), "7");

  struct Case {
    const char* code;
    const char* error;
  };
  const Case cases[] = {
      {"fx:CreateEffectScript('Fx')  Fx.info_pool[2] = nil  fx:GetEffectScript(2):SetArgs('k', 1)",
       "info_pool[2] is a nil value"},
      {"e:SetArgs('n', 'x', 1)", "info_pool[1].n is a number value"},
      {"NoPool = {}  fx:CreateEffectScript('NoPool'):SetCountArgs('k', 1)", "info_pool is a nil value"},
      {"fx:CreateEffectScript('NoSuchTable'):SetArgs('k', true)", "the effect's table is a nil value"},
  };
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(EffectTest, ScriptErrorsAreLoggedAndEverythingGoesOn) {
  EXPECT_EQ(Steps(R"(
    Bad = {}
    function Bad.init(e) error('init broke') end
    function Bad.run(e) error({}) end
    function Bad.clean(e) error('clean broke') end
    function Bad.Fails(e) error('event broke') end
    function Bad.Next(e) rec('next') end
    bad = fx:CreateEffectScript('Bad')
    bad:TakeOff()
    bad:RegisterEvent(1, 'Fails')
    bad:RegisterEvent(1, 'Missing')
    bad:RegisterEvent(2, 'Next')
    none = fx:CreateEffectScript('NoSuchTable')
    none:RegisterEvent(1, 'A')
    good = fx:CreateEffectScript('Fx')
    good:RegisterEvent(1, 'A')
  )", {2, 1}),
            "init,3|next;A,3|clean,3");
  const std::vector<std::string>& logs = m_App->m_Logs;
  // Each failure's report ends with the line that leads with the game's own
  // place and says which function of which effect ran; a function or table
  // that is not there is named.
  auto logged = [&](const std::string& line) {
    for (const std::string& report : logs)
      if (("\n" + report + "\n").find("\n" + line + "\n") != std::string::npos) return true;
    return false;
  };
  for (const char* line : {
           "test:3: init broke, in the function 'init' of the effect 'Bad'",
           "test:6: event broke, in the function 'Fails' of the effect 'Bad'",
           "test:5: clean broke, in the function 'clean' of the effect 'Bad'",
           "no function 'Missing' in the table 'Bad', in the function 'Missing' of the effect 'Bad'",
           "no global table 'NoSuchTable', in the function 'A' of the effect 'NoSuchTable'",
       })
    EXPECT_TRUE(logged(line)) << line;
  for (const std::string& line : logs) EXPECT_FALSE(line.empty());
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(EffectTest, EventFunctionsMayCreateDestroyAndReleaseEffects) {
  // A new effect has a higher id: it is walked in the same update.
  EXPECT_EQ(Steps(R"(
    e = fx:CreateEffectScript('Fx')
    e:RegisterEvent(1, 'Spawn') e:RegisterEvent(1, 'Quit') e:RegisterEvent(5, 'A')
    Fx.Spawn = function(e) local n = fx:CreateEffectScript('Fx') n:RegisterEvent(1, 'B') end
    Fx.Quit = function(e) rec('quit') fx:DestroyEffectScript(e) end
  )", {1, 1}),
            "init,1|quit;init,2;B,2|clean,1;clean,2");

  // Releasing everything from an event ends that walk and the calling
  // effect's events; "clean" runs for each, the caller's once its event has
  // returned.
  EXPECT_EQ(Steps(R"(
    Fx.All = function(e) rec('all') fx:DestroyAllEffectScript() rec('after') end
    a = fx:CreateEffectScript('Fx') a:RegisterEvent(1, 'A') a:RegisterEvent(1, 'All')
    b = fx:CreateEffectScript('Fx') b:RegisterEvent(1, 'B')
  )", {1, 1}),
            "init,3;init,4|all;clean,4;after;clean,3|");
  EXPECT_EQ(m_Effects->GetEffectCount(), 0u);

  // Reset from an event: the same, and ids start again.
  EXPECT_EQ(Steps(R"(
    Fx.Reset = function(e) fx:Reset() fx:CreateEffectScript('Fx') end
    r = fx:CreateEffectScript('Fx') r:RegisterEvent(1, 'Reset')
  )", {1}),
            "init,5|init,1;clean,5");
  EXPECT_EQ(m_Effects->GetEffectCount(), 1u);
}

// An effect destroyed by an earlier effect's event in the same update fires
// no more events, whichever form names it; its own events under way run on,
// and an id no effect has yet leaves the effect later given it alone.
TEST_F(EffectTest, AnEffectDestroyedByAnEarlierEventOfTheSameUpdateFiresNoMore) {
  ASSERT_EQ(Run("Fx.Kill = function(e) rec('kill') fx:DestroyEffectScript(victim) end"), "");
  struct Case {
    const char* victim;  // how Kill names b
    const char* steps;
  } const cases[] = {
      {"b", "init,1;init,2|kill;A,1|clean,2;clean,1"},
      {"b.ID", "init,1;init,2|kill;A,1|clean,2;clean,1"},
      {"a", "init,1;init,2|kill;A,1;B,2|clean,1;clean,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    EXPECT_EQ(Steps(std::string(R"(
      fx:Reset()
      a = fx:CreateEffectScript('Fx') a:RegisterEvent(1, 'A') a:RegisterEvent(1, 'Kill')
      b = fx:CreateEffectScript('Fx') b:RegisterEvent(1, 'B')
      victim = )") + c.victim, {1, 1}),
              c.steps);
    EXPECT_EQ(m_Effects->GetEffectCount(), 0u);
  }
  EXPECT_EQ(Steps("fx:DestroyEffectScript(fx:CreateEffectScript('Fx').ID + 1) n = fx:CreateEffectScript('Fx') "
                  "n:RegisterEvent(1, 'B')",
                  {1}),
            "init,3;init,4|B,4");
}

// A call into an effect's script that releases every effect (DestroyAll or
// Reset), or gives back the last count of one the manager let go, and then
// fails: the effect lasts until the call is done, the failure is reported
// with the effect's name (TakeOff logs it, SetArgs raises it to the caller),
// "clean" runs once, and the effect is gone.
TEST_F(EffectTest, AnEffectReleasedUnderItsOwnCallLastsUntilTheCallIsDone) {
  ASSERT_EQ(Run(R"(
    function Release()
      if how == 'reset' then fx:Reset() elseif how == 'count' then e:DecRefCount() else fx:DestroyAllEffectScript() end
      collectgarbage()
    end
    Burst = {}
    function Burst.init(e) Burst.info_pool = { [e.ID] = setmetatable({}, Burst.row) } end
    function Burst.run(e) Release() error('run failed after the release') end
    function Burst.clean(e) rec('clean', e:Name()) end
    rowless = { __index = function(t, id) Release() error('no row for the effect') end }
    writer = { __newindex = function(t, k, v) Release() error('no writing ' .. k) end }
  )"), "");
  struct Case {
    const char* setup;
    const char* call;
    const char* error;  // where the failure shows: the call's error or the log
    bool logged;
  };
  const Case cases[] = {
      {"", "e:TakeOff()", "run failed after the release, in the function 'run' of the effect 'Burst'", true},
      {"Burst.info_pool = setmetatable({}, rowless)", "e:SetArgs('speed', 3)", "no row for the effect", false},
      {"Burst.info_pool = setmetatable({}, rowless)", "e:SetArgs('deep', 'x', 3)", "no row for the effect", false},
      {"", "e:SetCountArgs('count', 3)", "no writing count", false},
  };
  for (const Case& c : cases) {
    for (const std::string how : {"all", "reset", "count"}) {
      SCOPED_TRACE(std::string(c.call) + " " + how);
      m_App->m_Logs.clear();
      ASSERT_EQ(Run("calls = {} how = '" + how + "' Burst.row = writer e = fx:CreateEffectScript('Burst') " + c.setup +
                    (how == "count" ? " e:IncRefCount() fx:DestroyAllEffectScript()" : "")),
                "");
      testing::internal::CaptureStderr();
      const std::string error = Run(c.call);
      testing::internal::GetCapturedStderr();
      if (c.logged) {
        EXPECT_EQ(error, "");
        bool found = false;
        for (const std::string& line : m_App->m_Logs) found = found || line.find(c.error) != std::string::npos;
        EXPECT_TRUE(found) << c.error;
      } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("(effect 'Burst')"), std::string::npos) << error;
      }
      EXPECT_EQ(Calls(), "clean,Burst");
      EXPECT_EQ(m_Effects->GetEffectCount(), 0u);
      EXPECT_EQ(Eval("e.ID"), "error: Trying to use a destroyed object of class 'EffectScript'");
      m_Effects->Update(1.0f);
      EXPECT_EQ(lua_gettop(L()), 0);
    }
  }
}

// A finalizer that fails while SetArgs makes its arguments reaches the
// script as the call's error, and the effect's hold on itself goes with it:
// the effect is deleted (and cleaned) when the manager lets go of it.
TEST_F(EffectTest, AFinalizerFailingWhileSetArgsPushesLeavesNoHoldBehind) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run(R"(
    Burst = { info_pool = {} }
    function Burst.init(e) Burst.info_pool[e.ID] = {} end
    function Burst.clean(e) rec('clean', e:Name()) end
  )"), "");
  for (const char* call : {"e:SetArgs('speed', 3)", "e:SetArgs('deep', 'x', 3)", "e:SetCountArgs('count', 3)"}) {
    SCOPED_TRACE(call);
    ASSERT_EQ(Run("calls = {} e = fx:CreateEffectScript('Burst') Burst.info_pool[e.ID].deep = {}"), "");
    const std::string error = Run(std::string("ArmFinalizer(function() error('wrapper finalizer failed') end) "
                                              "armedProxy = nil ") + call);
    EXPECT_EQ(Run("DisarmFinalizer()"), "");
    EXPECT_NE(error.find("wrapper finalizer failed"), std::string::npos) << error;
    EXPECT_EQ(Run("e = nil collectgarbage() fx:DestroyAllEffectScript()"), "");
    m_Effects->Update(1.0f);
    EXPECT_EQ(Calls(), "clean,Burst");
    EXPECT_EQ(m_Effects->GetEffectCount(), 0u);
  }
}

// "clean" runs once, on a count of its own: a count the script takes of the
// effect there and gives back leaves one deletion; a count it keeps keeps
// the effect until that count goes (given back, or its state closes),
// without a second "clean".
TEST_F(EffectTest, CountsTakenInCleanNeitherDeleteTheEffectTwiceNorCleanItAgain) {
  struct Case {
    const char* clean;  // after rec('clean', e.ID)
    bool kept;          // alive once the manager let go
    const char* later;  // gives the kept count back; null: the state closes
  };
  const Case cases[] = {
      {"e:IncRefCount() e:DecRefCount()", false, ""},
      {"e:IncRefCount() e:IncRefCount() e:DecRefCount() e:DecRefCount()", false, ""},
      {"kept = e e:IncRefCount()", true, "kept:DecRefCount()"},
      {"kept = e e:IncRefCount()", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.clean) + (c.later ? "" : ", the state closes"));
    m_Effects->Reset();
    ASSERT_EQ(Run(std::string("function Fx.clean(e) rec('clean', e.ID) ") + c.clean + " end"), "");
    ASSERT_EQ(Run("e = fx:CreateEffectScript('Fx')"), "");
    LifetimeWatch* watch = m_Effects->GetEffectScript(1)->WatchLifetime();
    ASSERT_EQ(Run("calls = {} fx:DestroyAllEffectScript()"), "");
    EXPECT_EQ(Calls(), "clean,1");
    EXPECT_EQ(watch->IsAlive(), c.kept);
    if (c.kept) {
      ASSERT_EQ(Run("calls = {}"), "");
      if (c.later) {
        ASSERT_EQ(Run(c.later), "");
        EXPECT_EQ(Calls(), "");
      } else {
        m_App->DoReset();  // the state that knew the table goes with its "clean"
      }
      EXPECT_FALSE(watch->IsAlive());
    }
    watch->ReleaseHolder();
  }
}

// The manager deletes an ended effect; a script that kept it gets an error
// naming the class wherever it uses it, and the frame goes on.
TEST_F(EffectTest, AKeptReferenceToADeletedEffectRaisesAScriptError) {
  ASSERT_EQ(Run(R"(
    kept = fx:CreateEffectScript('Fx')
    kept:RegisterEvent(1, 'A')
    function Fx.Late(e) rec('late') kept:Pause() end
    other = fx:CreateEffectScript('Fx')
    other:RegisterEvent(3, 'Late')
  )"), "");
  for (int tick = 0; tick < 3; ++tick) m_Effects->Update(1.0f / EffectScriptManager::kTicksPerSecond);
  ASSERT_EQ(m_Effects->GetEffectScript(1), nullptr);
  const std::string dead = "Trying to use a destroyed object of class 'EffectScript'";
  EXPECT_EQ(Eval("kept.ID"), "error: " + dead);
  EXPECT_EQ(Run("kept:Pause()"), dead);
  // From an event function: logged, and the update went on to clean up.
  bool logged = false;
  for (const std::string& line : m_App->m_Logs) logged = logged || line.find(dead) != std::string::npos;
  EXPECT_TRUE(logged);
  EXPECT_NE(Calls().find("late"), std::string::npos);
  EXPECT_EQ(Eval("kept == kept"), "true");
}

// Registration order and the overloads the dispatcher picks from.
TEST_F(EffectTest, ScriptApiOfTimersAndEffects) {
  EXPECT_EQ(Eval(R"((function()
    local order = {}
    for _, name in ipairs(class_names()) do
      if name:find('Timer') or name:find('EffectScript') or name:find('RenderStep') then order[#order + 1] = name end
    end
    return table.concat(order, ' ')
  end)())"),
            "TimerManager EffectScript EffectScriptManager RenderStep ScriptRenderStep");
  struct Case {
    const char* call;
    int candidates;
  };
  const Case cases[] = {
      {"TimerManager.Instance():CreateTimer()", 2},
      {"fx:CreateEffectScript('Fx'):SetArgs()", 6},
      {"fx:DestroyEffectScript()", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string error = Run(c.call);
    ASSERT_EQ(error.rfind("No matching overload found, candidates:\n", 0), 0u) << error;
    // The signatures, then a line per candidate of what did not fit.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 2 * c.candidates) << error;
  }
  EXPECT_EQ(Eval("fx:GetEffectScript(99)"), "nil");
  ASSERT_EQ(Run("fx:DestroyEffectScript(99) fx:DestroyEffectScript(nil)"), "");
}

}  // namespace
