// The fight computation: script files loaded into the fight state, fights
// posted from the main script, run on the fight thread and polled frame by
// frame, with the data tables shared between both states.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "CorvaneException.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneRandom.h"
#include "CorvaneResTableManager.h"
#include "CorvaneThreadPool.h"
#include "FrameworkFixture.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// How long a test waits for something that a sound engine does at once (a
// fight stopped, a load queued): a limit that only a hang reaches.
constexpr auto kHangLimit = std::chrono::seconds(60);

// Runs `work` and returns once it has ended. Work that hangs would hold the
// test program for ever (a join or a lock no time-out reaches): past the
// limit the program ends, naming `what`.
void EndsOrTheProgramDoes(const std::string& what, const std::function<void()>& work) {
  std::promise<void> ended;
  std::future<void> done = ended.get_future();
  std::thread watch([&done, what] {
    if (done.wait_for(kHangLimit) == std::future_status::ready) return;
    std::fprintf(stderr, "FAILED: %s did not end within %lld s\n", what.c_str(),
                 static_cast<long long>(kHangLimit.count()));
    std::_Exit(1);
  });
  work();
  ended.set_value();
  watch.join();
}

// Waits until `ready` answers true; false when the limit passes first.
bool WaitUntil(const std::function<bool()>& ready) {
  const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

const char* const kTable =
    "string\tnumber\tarray\n"
    "key\thp\tskills\n"
    "orc\t40\t[1,2]\n"
    "elf\t25\t[3]\n";

class FightTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    m_Dir.Write("units.txt", kTable);
    ASSERT_TRUE(ResTableManager::Instance()->LoadTable(1, m_Dir.File("units.txt"), "key"));
  }

  FightResultManager* Fight() { return FightResultManager::Instance(); }

  // Writes a fight script and runs it in the fight state.
  void LoadFightScript(const std::string& name, const std::string& code) {
    m_Dir.Write("fight/" + name, code);
    ASSERT_TRUE(Fight()->DoScriptFile(m_Dir.File("fight/" + name)));
  }

  // Runs code in the fight state: "" or the error.
  std::string FightRun(const std::string& code) { return RunChunk(Fight()->GetFightState(), code); }
  // tostring(expression) in the fight state, or "error: ...".
  std::string FightEval(const std::string& expression) {
    return ResultOf(Fight()->GetFightState(), "__result = tostring(" + expression + ")");
  }

  // Runs frames until the main script sees the fight ended; false when it
  // does not within the hang limit.
  bool RunUntilEnd() {
    return WaitUntil([this] {
      m_App->RunFrame();
      return Eval("FightResultManager.Instance().IsGenerateEnd") == "true";
    });
  }

  bool Logged(const std::string& part) const {
    for (const std::string& line : m_App->m_Logs)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  FrameworkTest::CoreServices m_Core;
  EngineTest::TempDir m_Dir;
};

TEST_F(FightTest, AFightRunsOffTheMainThreadAndItsResultReachesTheMainScript) {
  m_Dir.Write("loot.txt", "number\tstring\nid\titem\n1\tsword\n");
  LoadFightScript("helpers.lua", "function Double(n) return n * 2 end");
  LoadFightScript("fight.lua", R"(
    function GenerateFightResult(n, text)
      local m = FightResultManager.Instance()
      m:SetFightResultData('data:' .. text)
      m:LoadTable(2, ')" + m_Dir.File("loot.txt") + R"(', '')
      return cjson.encode({n = Double(n), hp = m:GetValue(1, 'orc', 'hp'),
                           skills = m:GetValue(1, 'orc', {'skills'}).skills,
                           row = m:GetRowValue(2, 0).item, text = text})
    end)");
  ASSERT_EQ(Run("fight = FightResultManager.Instance(); fight:GenerateFightResult(7, 'go')"), "");
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("fight.IsGenerateSuccess"), "true");
  EXPECT_EQ(Run("result = cjson.decode(fight.RecordEventList)"), "");
  EXPECT_EQ(Eval("fight.IsGenerateEnd"), "false");
  EXPECT_EQ(Eval("result.n .. ',' .. result.hp .. ',' .. table.concat(result.skills, '+') .. ',' .. result.row"),
            "14,40,1+2,sword");
  EXPECT_EQ(Eval("result.text"), "go");
  EXPECT_EQ(Eval("fight.FightResultData"), "data:go");
  // The table the fight loaded is the main script's too.
  EXPECT_EQ(Eval("ResTableManager.Instance():GetValue(2, 0, 'item')"), "sword");
  EXPECT_EQ(Fight()->GetInputNumber(), 7);
  EXPECT_EQ(Fight()->GetInputText(), "go");
  EXPECT_NE(Run("fight.IsGenerateEnd = true").find("read only"), std::string::npos);
}

// Each fight's end tells that fight's outcome: one that fails (an error, no
// function, no text back) reads not successful with an empty result, whatever
// the fight before it gave, and its error is logged with its file and line.
TEST_F(FightTest, EachFightEndTellsItsOwnOutcome) {
  ASSERT_EQ(Run("fight = FightResultManager.Instance()"), "");
  struct Step {
    const char* script;  // the fight script's file, fight/step<i>.lua
    const char* logged;  // null: a successful run
    const char* success;
    const char* result;
  };
  const Step steps[] = {
      {"GenerateFightResult = nil", "GenerateFightResult", "false", ""},
      {"function GenerateFightResult(n) return 'won ' .. n end", nullptr, "true", "won 3"},
      {"function GenerateFightResult(n)\n  error('boom ' .. n)\nend", "step2.lua:2: boom 3, in the fight's", "false", ""},
      {"function GenerateFightResult(n) return n * 14 end", nullptr, "true", "42"},
      {"\nfunction GenerateFightResult(n) return {} end",
       "step4.lua:2: GenerateFightResult returned a table, not a text: the fight failed", "false", ""},
      {"function GenerateFightResult(n) return 'won again' end", nullptr, "true", "won again"},
      {"function GenerateFightResult(n) end", "step6.lua:1: GenerateFightResult returned nil, not a text", "false", ""},
      {"function GenerateFightResult(n) local units = {} return units.u99.hp end",
       "step7.lua:1: attempt to index field 'u99' (a nil value), in the fight's GenerateFightResult", "false", ""},
  };
  int index = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    LoadFightScript("step" + std::to_string(index++) + ".lua", step.script);
    m_App->m_Logs.clear();
    ASSERT_EQ(Run("fight:GenerateFightResult(3, '')"), "");
    ASSERT_TRUE(RunUntilEnd());
    EXPECT_EQ(Eval("fight.IsGenerateSuccess"), step.success);
    if (step.logged) EXPECT_TRUE(Logged(step.logged)) << (m_App->m_Logs.empty() ? "" : m_App->m_Logs.back());
    else EXPECT_TRUE(m_App->m_Logs.empty()) << m_App->m_Logs[0];
    // Until it is read, the end flag stays; reading leaves the outcome.
    EXPECT_EQ(Eval("fight.IsGenerateEnd"), "true");
    EXPECT_EQ(Eval("fight.RecordEventList"), step.result);
    EXPECT_EQ(Eval("fight.IsGenerateEnd"), "false");
    EXPECT_EQ(Eval("fight.IsGenerateSuccess"), step.success);
  }
  // A fight asked while the end of the one before is still unread: its own
  // end is waited for.
  LoadFightScript("unread.lua", "function GenerateFightResult(n) if n == 2 then error('no unit') end return 'won' end");
  ASSERT_EQ(Run("fight:GenerateFightResult(1, '')"), "");
  ASSERT_TRUE(RunUntilEnd());
  ASSERT_EQ(Run("fight:GenerateFightResult(2, '')"), "");
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("fight.IsGenerateSuccess"), "false");
  EXPECT_EQ(Eval("fight.RecordEventList"), "");
}

TEST_F(FightTest, TheFightStateHasItsOwnSmallScriptApi) {
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      {"type(io)", "nil"},
      {"type(os)", "nil"},
      {"type(debug)", "nil"},
      {"type(package)", "nil"},
      {"type(require)", "nil"},
      {"type(xmlParseFile)", "nil"},
      {"type(Vector2)", "nil"},
      {"type(ResTableManager)", "nil"},
      {"type(coroutine.wrap)", "function"},
      {"cjson.encode({1})", "[1]"},
      {"FightResultManager.Instance().GenerateFightResult", "nil"},
      {"FightResultManager.Instance().RecordEventList", "nil"},
      {"AsyncLoadManager.Instance().PreLoadArmatureTextureFile", "nil"},
      {"type(AsyncLoadManager.Instance().PreLoadSound)", "function"},
      {"FightResultManager.Instance():GetValue(1, 'elf', 'hp')", "25"},
      {"FightResultManager.Instance():GetValue(1, 0, 'hp')", "nil"},
      {"FightResultManager.Instance():GetRowValue(1, 'elf').skills[1]", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(FightEval(c.expression), c.value) << c.expression;
  EXPECT_NE(FightEval("FightResultManager.Instance():GenerateFightResult(1, '')").find("attempt to call"),
            std::string::npos);

  // Every DoScriptFile runs its file again; a broken file is the script
  // machine's exception.
  LoadFightScript("count.lua", "runs = (runs or 0) + 1");
  ASSERT_TRUE(Fight()->DoScriptFile(m_Dir.File("fight/count.lua")));
  EXPECT_EQ(FightEval("runs"), "2");
  EXPECT_EQ(FightEval("FightResultManager.Instance():DoScriptFile('" + m_Dir.File("fight/count.lua") + "')"),
            "true");
  EXPECT_EQ(FightEval("runs"), "3");
  m_Dir.Write("fight/broken.lua", "this is not lua");
  testing::internal::CaptureStderr();
  EXPECT_THROW(Fight()->DoScriptFile(m_Dir.File("fight/broken.lua")), Exception);
  testing::internal::GetCapturedStderr();
}

// A fight seeds its own generator: what the main thread draws meanwhile
// does not change the fight's numbers, and the fight's draws do not move
// the main generator.
TEST_F(FightTest, FightsDrawFromTheirOwnRandomGenerator) {
  LoadFightScript("random.lua", R"(
    function GenerateFightResult(seed)
      math.randomseed(seed)
      local draws = {}
      for i = 1, 5 do draws[i] = math.random(1000) end
      draws[6] = math.random(3, 4)
      return table.concat(draws, ',')
    end)");
  ASSERT_EQ(Run("fight = FightResultManager.Instance(); math.randomseed(9)"), "");
  std::string results[2];
  for (std::string& result : results) {
    const uint32_t mainState = RandomGenerator::GetState();
    ASSERT_EQ(Run("fight:GenerateFightResult(42, '')"), "");
    ASSERT_TRUE(RunUntilEnd());
    EXPECT_EQ(RandomGenerator::GetState(), mainState);
    result = Eval("fight.RecordEventList");
    ASSERT_EQ(Run("for i = 1, 100 do math.random() end"), "");
  }
  EXPECT_EQ(results[0], results[1]);
  // The C runtime's numbers for seed 42, scaled as Lua 5.1 scales them.
  uint32_t state = 42;
  std::string expected;
  for (int i = 0; i < 5; ++i) {
    const double r = double(RandomGenerator::Next(state) % 32767) / 32767.0;
    expected += std::to_string(int(r * 1000) + 1) + ",";
  }
  const double r = double(RandomGenerator::Next(state) % 32767) / 32767.0;
  expected += std::to_string(int(r * 2) + 3);
  EXPECT_EQ(results[0], expected);
}

// The main thread reads, loads and removes tables while fights read them on
// a pool worker (run under ThreadSanitizer).
TEST_F(FightTest, ThreadedTablesAreSharedWithARunningFight) {
  LoadFightScript("reader.lua", R"(
    function GenerateFightResult(rounds, file)
      local m = FightResultManager.Instance()
      local sum = 0
      for i = 1, rounds do
        sum = sum + m:GetValue(1, 'orc', 'hp') + m:GetValue(1, 'elf', {'hp'}).hp
        m:LoadTable(1000 + i % 7, file, '')
        local n = m:GetValue(1000 + i % 7, 0, 1)
        m:RemoveTable(1000 + (i + 3) % 7)
        m:SetFightResultData(tostring(i))
      end
      return tostring(sum)
    end)");
  const std::string file = m_Dir.File("units.txt");
  ASSERT_EQ(Run("fight = FightResultManager.Instance(); T = ResTableManager.Instance()"), "");
  const std::string mainLoop = "for i = 1, 50 do assert(T:GetValue(1, 'elf', 'hp') == 25); T:LoadTable(2000 + i % 5, '" +
                               file + "', 'key'); T:RemoveTable(2000 + (i + 2) % 5); local d = fight.FightResultData end";
  for (int fight = 0; fight < 3; ++fight) {
    ASSERT_EQ(Run("fight:GenerateFightResult(300, '" + file + "')"), "");
    ASSERT_TRUE(WaitUntil([&] {
      EXPECT_EQ(Run(mainLoop), "");
      m_App->RunFrame();
      return Eval("fight.IsGenerateEnd") == "true";
    }));
    ASSERT_EQ(Eval("fight.RecordEventList"), "19500");
    EXPECT_EQ(Eval("fight.FightResultData"), "300");
  }
}

// A fight that never returns, however it loops, is stopped when the game
// closes: the close ends, the fight reads as failed, and its log line names
// where it was stopped. A script that catches errors in a loop, in a
// coroutine, in an error handler or in a library callback does not keep it
// going.
TEST_F(FightTest, ThreadedAFightThatNeverReturnsIsStoppedWhenTheGameCloses) {
  struct Case {
    const char* what;
    const char* loop;  // the body of GenerateFightResult after it says it runs
  };
  const Case cases[] = {
      {"a loop", "local hp = 100\n  while hp > 0 do hp = hp - 1 + 1 end"},
      {"pcall in a loop", "while true do pcall(function() while true do end end) end"},
      {"a coroutine", "local co = coroutine.wrap(function() while true do end end)\n  co()"},
      {"resumes in a loop", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
      {"xpcall whose handler loops", "xpcall(function() while true do end end, function() while true do end end)"},
      {"a sort comparator", "local t = {3, 2, 1}\n  table.sort(t, function(a, b) while true do end end)"},
      {"a gsub callback under pcall",
       "string.gsub(string.rep('x', 100), 'x', function() pcall(function() while true do end end) end)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadFightScript("endless.lua", std::string("function GenerateFightResult(n, text)\n"
                                               "  FightResultManager.Instance():SetFightResultData('in')\n  ") +
                                       c.loop + "\nend\n");
    ASSERT_EQ(Run("fight = FightResultManager.Instance(); fight:GenerateFightResult(1, 'forever')"), "");
    ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in"; }));
    EXPECT_EQ(Eval("fight.IsGenerateEnd"), "false");
    // What the game's close does first.
    EndsOrTheProgramDoes(std::string("stopping ") + c.what, [this] { Fight()->StopFights(); });
    EXPECT_EQ(Eval("fight.IsGenerateEnd"), "true");
    EXPECT_EQ(Eval("fight.IsGenerateSuccess"), "false");
    EXPECT_EQ(Eval("fight.RecordEventList"), "");
    EXPECT_TRUE(Logged("endless.lua:")) << (m_App->m_Logs.empty() ? "" : m_App->m_Logs.back());
    EXPECT_TRUE(Logged(": the fight was stopped: the game is closing, in the fight's GenerateFightResult"));
    // A stopped manager runs no more fights.
    m_App->m_Logs.clear();
    ASSERT_EQ(Run("fight:GenerateFightResult(2, '')"), "");
    EXPECT_TRUE(Logged("the game is closing; the fight is not run"));
    // The close itself, and a fresh game for the next case.
    EndsOrTheProgramDoes("the close", [] { AppFramework::DestroyInstance(); });
    MakeApp();
  }
  // A fight that runs when the game closes, with nothing stopped before; a
  // finalizer run as the state closes runs a file in it.
  m_Dir.Write("fight/last.lua", "last = true");
  LoadFightScript("endless.lua", "local fights = FightResultManager.Instance()\n"
                                 "Kept = newproxy(true)\n"
                                 "getmetatable(Kept).__gc = function() fights:DoScriptFile('" +
                                     m_Dir.File("fight/last.lua") + "') end\n"
                                 "function GenerateFightResult() FightResultManager.Instance():SetFightResultData('in')"
                                 " while true do end end");
  ASSERT_EQ(Run("FightResultManager.Instance():GenerateFightResult(1, '')"), "");
  ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in"; }));
  EndsOrTheProgramDoes("the close during a fight", [] { AppFramework::DestroyInstance(); });
}

// Script files loaded while a fight runs or waits wait for no fight: the load
// is queued behind the fights asked before it and comes before those asked
// after it; a file that fails there is logged, not raised. Once every fight
// has ended, a load runs at once again and raises its failure.
TEST_F(FightTest, ThreadedALoadDuringAFightWaitsForNoFight) {
  // Each fight holds until the main script loads the table its number names.
  LoadFightScript("rules.lua", R"(
    Rule = 'old'
    function GenerateFightResult(n)
      local m = FightResultManager.Instance()
      m:SetFightResultData('in ' .. n)
      while m:GetRowValue(n, 0) == nil do end
      return Rule .. ' ' .. n
    end)");
  m_Dir.Write("fight2/rules.lua", "Rule = 'new'");
  m_Dir.Write("fight2/broken.lua", "Rule = 'broken'\nerror('no unit u99')");
  m_Dir.Write("release.txt", "number\tstring\nid\tword\n1\tgo\n");
  const auto release = [this](int fight) {
    ASSERT_TRUE(ResTableManager::Instance()->LoadTable(fight, m_Dir.File("release.txt"), ""));
  };
  ASSERT_EQ(Run("fight = FightResultManager.Instance(); fight:GenerateFightResult(11, '')"), "");
  ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in 11"; }));
  bool ranAtOnce = true;
  EndsOrTheProgramDoes("a load during a fight", [&] { ranAtOnce = Fight()->DoScriptFile(m_Dir.File("fight2/rules.lua")); });
  EXPECT_FALSE(ranAtOnce);
  ASSERT_EQ(Run("fight:GenerateFightResult(12, '')"), "");
  EndsOrTheProgramDoes("a failing load during a fight",
                       [&] { ranAtOnce = Fight()->DoScriptFile(m_Dir.File("fight2/broken.lua")); });
  EXPECT_FALSE(ranAtOnce);
  ASSERT_EQ(Run("fight:GenerateFightResult(13, '')"), "");

  release(11);
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("fight.RecordEventList"), "old 11");
  ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in 12"; }));
  release(12);
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("fight.RecordEventList"), "new 12");
  ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in 13"; }));
  // The broken file ran up to its error, and said where.
  EXPECT_TRUE(Logged("broken.lua:2: no unit u99")) << (m_App->m_Logs.empty() ? "" : m_App->m_Logs.back());
  release(13);
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("fight.RecordEventList"), "broken 13");

  // Every fight has ended: loads run here and now.
  EXPECT_TRUE(Fight()->DoScriptFile(m_Dir.File("fight2/rules.lua")));
  EXPECT_EQ(FightEval("Rule"), "new");
  testing::internal::CaptureStderr();
  EXPECT_THROW(Fight()->DoScriptFile(m_Dir.File("fight2/broken.lua")), Exception);
  testing::internal::GetCapturedStderr();
}

// The pool's one worker does not wait behind a long fight: a file copy asked
// while a fight runs is done before the fight ends, and a reset of the game,
// which waits for the pool's jobs, does not wait for the fight.
TEST_F(FightTest, ThreadedPoolJobsDoNotWaitBehindAFight) {
  ThreadPool::Instance()->SetSingleThread();  // as the framework's Init leaves it
  m_App->m_AppPath = m_Dir.Path() + "/";
  m_Dir.Write("save.txt", "level 3");
  m_Dir.Write("release.txt", "number\tstring\nid\tword\n1\tgo\n");
  LoadFightScript("long.lua", R"(
    function GenerateFightResult(n)
      local m = FightResultManager.Instance()
      m:SetFightResultData('in')
      while m:GetRowValue(n, 0) == nil do end
      return 'done'
    end)");
  ASSERT_EQ(Run("fight = FightResultManager.Instance(); fight:GenerateFightResult(21, '')"), "");
  ASSERT_TRUE(WaitUntil([this] { return Fight()->GetFightResultData() == "in"; }));
  m_App->CopyAppFile("save.txt", m_Dir.File("save-copy.txt"));
  EXPECT_TRUE(WaitUntil([this] { return m_App->GetProgress() == 100; }));
  EXPECT_EQ(m_Dir.Read("save-copy.txt"), "level 3");
  m_App->Reset();
  EndsOrTheProgramDoes("a reset during a fight", [this] { m_App->RunFrame(); });
  EXPECT_EQ(Eval("FightResultManager.Instance().IsGenerateEnd"), "false");
  ASSERT_TRUE(ResTableManager::Instance()->LoadTable(21, m_Dir.File("release.txt"), ""));
  ASSERT_TRUE(RunUntilEnd());
  EXPECT_EQ(Eval("FightResultManager.Instance().RecordEventList"), "done");
}

}  // namespace
