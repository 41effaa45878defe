#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "CorvaneTimerManager.h"
#include "FrameworkFixture.h"

using namespace Corvane;

namespace {

class TimerTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    m_Timers = TimerManager::Instance();
    ASSERT_NE(m_Timers, nullptr);
  }

  // Runs one update per frame time; the calls of each, joined by "|".
  std::string Frames(std::initializer_list<float> times) {
    std::string out;
    for (float dt : times) {
      EXPECT_EQ(Run("calls = {}"), "");
      m_Timers->Update(dt);
      out += (out.empty() ? "" : "|") + Calls();
    }
    return out;
  }

  TimerManager* m_Timers = nullptr;
};

TEST_F(TimerTest, RepeatingTimersCatchUpAndOnceTimersFireOnce) {
  ASSERT_EQ(Run(R"(
    Game = {}
    function Game.Tick(self, v) rec(self == Game and 'tick' or 'bad self', v) end
    function Once(v) rec('once', v) end
    local timers = TimerManager.Instance()
    tick = timers:CreateTimer(0.1, 'Game:Tick', 7)
    once = timers:CreateTimer(0.5, 'Once', -3, true)
  )"), "");
  EXPECT_EQ(Eval("tick .. ',' .. once"), "1,2");
  // 0.35 s spans three intervals: one firing per update until caught up.
  EXPECT_EQ(Frames({0.35f, 0.0f, 0.0f, 0.0f}), "tick,7|tick,7|tick,7|");
  // Due together: ascending ids. The fired once timer is gone by the next.
  EXPECT_EQ(Frames({0.2f, 0.3f, 1.0f}), "tick,7;once,-3|tick,7|tick,7");
  EXPECT_EQ(m_Timers->GetTimerCount(), 1u);
}

TEST_F(TimerTest, CreationAndDestructionWaitForTheNextUpdate) {
  ASSERT_EQ(Run(R"(
    function Fire(v) rec(v) end
    timers = TimerManager.Instance()
    timers:CreateTimer(0.5, 'Fire', 1)
    gone = timers:CreateTimer(0, 'Fire', 2)
    timers:DestroyTimer(gone)
    timers:DestroyTimer(99)
    timers:DestroyTimer(-1)
  )"), "");
  EXPECT_EQ(m_Timers->GetPendingCount(), 2u);
  // The first update starts the timer with that update's time.
  EXPECT_EQ(Frames({0.5f, 0.0f}), "1|");
  EXPECT_EQ(m_Timers->GetTimerCount(), 1u);

  // Reset drops running and pending timers; ids go on.
  ASSERT_EQ(Run("timers:CreateTimer(0, 'Fire', 3) timers:Reset()"), "");
  EXPECT_EQ(m_Timers->GetTimerCount(), 0u);
  EXPECT_EQ(m_Timers->GetPendingCount(), 0u);
  EXPECT_EQ(Frames({1.0f}), "");
  EXPECT_EQ(Eval("timers:CreateTimer(-1, 'Fire', 4)"), "4");
  m_App->DoReset();  // the framework's reset clears them too
  EXPECT_EQ(m_Timers->GetTimerCount() + m_Timers->GetPendingCount(), 0u);
  ASSERT_EQ(Run("calls = {} function Fire(v) calls[#calls + 1] = v end"), "");
  EXPECT_EQ(Eval("TimerManager.Instance():CreateTimer(0, 'Fire', 5)"), "5");
  // An interval of 0 or less fires at every update.
  EXPECT_EQ(Frames({0.0f, 0.0f}), "5|5");
}

TEST_F(TimerTest, HandlersMayCreateDestroyAndClearDuringTheWalk) {
  ASSERT_EQ(Run(R"(
    timers = TimerManager.Instance()
    function First(v)
      rec('first')
      timers:DestroyTimer(first)    -- itself: gone by the next update
      timers:DestroyTimer(second)   -- later in this walk: fires no more
      timers:CreateTimer(0, 'Late', 0)
    end
    function Second(v) rec('second') end
    function Late(v) rec('late') end
    first = timers:CreateTimer(0, 'First', 0)
    second = timers:CreateTimer(0, 'Second', 0)
  )"), "");
  EXPECT_EQ(Frames({0.1f, 0.1f, 0.1f}), "first|late|late");

  // A Reset from a handler ends the walk with that handler.
  ASSERT_EQ(Run(R"(
    timers:Reset()
    function Clearing(v) rec('clearing') timers:Reset() timers:CreateTimer(0, 'Late', 0) end
    timers:CreateTimer(0, 'Late', 0)
    timers:CreateTimer(0, 'Clearing', 0)
    timers:CreateTimer(0, 'Second', 0)
  )"), "");
  EXPECT_EQ(Frames({0.1f, 0.1f}), "late;clearing|late");
  EXPECT_EQ(m_Timers->GetTimerCount(), 1u);
}

// A round's timeout ends the round and cancels its tick, due in the same
// update: the tick fires until DestroyTimer, not after it, whichever kind
// either timer is and wherever the destroyed one stands.
TEST_F(TimerTest, ATimerDestroyedByAnEarlierHandlerOfTheSameWalkDoesNotFire) {
  struct Case {
    const char* what;
    const char* make;  // makes `timeout` (whose handler destroys `tick`) and `tick`
    const char* fired;
  } const cases[] = {
      {"two once timers", "timeout = timers:CreateTimer(0, 'Timeout', 0, true) tick = timers:CreateTimer(0, 'Tick', 0, true)",
       "timeout|"},
      {"two repeating timers", "timeout = timers:CreateTimer(0, 'Timeout', 0) tick = timers:CreateTimer(0, 'Tick', 0)",
       "timeout|timeout"},
      {"the tick walked first: it fired before its end",
       "tick = timers:CreateTimer(0, 'Tick', 0) timeout = timers:CreateTimer(0, 'Timeout', 0)", "tick;timeout|timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(std::string(R"(
      timers = TimerManager.Instance()
      timers:Reset()
      function Timeout(v) rec('timeout') timers:DestroyTimer(tick) end
      function Tick(v) rec('tick') end
    )") + c.make), "");
    EXPECT_EQ(Frames({0.1f, 0.1f}), c.fired);
  }

  // Destroyed by a handler before it waited a whole update: never fires.
  ASSERT_EQ(Run(R"(
    timers:Reset()
    function Timeout(v) rec('timeout') tick = timers:CreateTimer(0, 'Tick', 0) timers:DestroyTimer(tick) end
    timers:CreateTimer(0, 'Timeout', 0, true)
  )"), "");
  EXPECT_EQ(Frames({0.1f, 0.1f}), "timeout|");
  EXPECT_EQ(m_Timers->GetTimerCount() + m_Timers->GetPendingCount(), 0u);

  // An id no timer has yet leaves the timer later given it alone.
  ASSERT_EQ(Run(R"(
    timers:DestroyTimer(timers:CreateTimer(1, 'Tick', 0) + 1)
    timers:CreateTimer(0, 'Tick', 0, true)
  )"), "");
  EXPECT_EQ(Frames({0.1f}), "tick");
}

TEST_F(TimerTest, HandlerFailuresAreLoggedAndTheWalkGoesOn) {
  ASSERT_EQ(Run(R"(
    function Fails(v) error('timer ' .. v .. ' broke') end
    function Throws(v) error({}) end
    function Fine(v) rec('fine', v) end
    Module = {}
    local timers = TimerManager.Instance()
    for i, name in ipairs({'Fails', 'Throws', 'NoSuchFunction', 'Module:Missing', ':', '', 'Fine'}) do
      timers:CreateTimer(0, name, i)
    end
  )"), "");
  EXPECT_EQ(Frames({0.1f}), "fine,7");
  ASSERT_EQ(m_App->m_Logs.size(), 5u);
  EXPECT_NE(m_App->m_Logs[0].find("timer 1 broke"), std::string::npos) << m_App->m_Logs[0];
  for (const std::string& line : m_App->m_Logs) EXPECT_FALSE(line.empty());
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(TimerTest, TimersRunOnRealTimeWhateverTheTimeScale) {
  ASSERT_EQ(Run("function Fire(v) rec(v) end"), "");
  for (float scale : {0.0f, std::numeric_limits<float>::quiet_NaN(), -1.0f, 1000.0f}) {
    SCOPED_TRACE(scale);
    m_App->SetTimeScale(scale);
    ASSERT_EQ(Run("calls = {} TimerManager.Instance():CreateTimer(0.005, 'Fire', 1, true)"), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    m_App->RunFrame();
    EXPECT_EQ(Calls(), "1");
  }
  // A frame time that is no number leaves the timers as they were.
  ASSERT_EQ(Run("calls = {} TimerManager.Instance():CreateTimer(0.005, 'Fire', 1)"), "");
  m_Timers->Update(0.0f);
  m_Timers->Update(std::numeric_limits<float>::quiet_NaN());
  m_Timers->Update(std::numeric_limits<float>::infinity());
  m_Timers->Update(0.004f);
  EXPECT_EQ(Calls(), "");
  m_Timers->Update(0.004f);
  EXPECT_EQ(Calls(), "1");
}

}  // namespace
