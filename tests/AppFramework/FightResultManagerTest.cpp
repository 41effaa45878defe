// The fight computation: script files loaded into the fight state, fights
// posted from the main script, run on the thread pool and polled frame by
// frame, with the data tables shared between both states.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <chrono>
#include <string>
#include <thread>

#include "CorvaneException.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneRandom.h"
#include "CorvaneResTableManager.h"
#include "FrameworkFixture.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

constexpr int kMaxFrames = 5000;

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
  // does not within kMaxFrames.
  bool RunUntilEnd() {
    for (int frame = 0; frame < kMaxFrames; ++frame) {
      m_App->RunFrame();
      if (Eval("FightResultManager.Instance().IsGenerateEnd") == "true") return true;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
  }

  bool Logged(const std::string& part) const {
    for (const std::string& line : m_App->m_Logs)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  FrameworkTest::CoreServices m_Core;
  EngineTest::TempDir m_Dir;
};

TEST_F(FightTest, AFightRunsOnThePoolAndItsResultReachesTheMainScript) {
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

// A failed run ends with the end flag, logs its error and leaves the
// success flag as it was; the result text stays the last good one.
TEST_F(FightTest, FailedRunsAreLoggedAndKeepTheSuccessFlag) {
  ASSERT_EQ(Run("fight = FightResultManager.Instance()"), "");
  struct Step {
    const char* script;
    const char* logged;  // null: a successful run
    const char* success;
  };
  const Step steps[] = {
      {"GenerateFightResult = nil", "", "false"},
      {"function GenerateFightResult(n) error('boom ' .. n) end", "boom 3", "false"},
      {"function GenerateFightResult(n) return {} end", "no result text", "false"},
      {"function GenerateFightResult(n) return 'won ' .. n end", nullptr, "true"},
      {"function GenerateFightResult(n) error('again') end", "again", "true"},
  };
  int run = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    ASSERT_EQ(FightRun(step.script), "");
    m_App->m_Logs.clear();
    ASSERT_EQ(Run("fight:GenerateFightResult(3, '')"), "");
    ASSERT_TRUE(RunUntilEnd());
    ++run;
    EXPECT_EQ(Eval("fight.IsGenerateSuccess"), step.success);
    if (step.logged) EXPECT_TRUE(Logged(step.logged)) << (m_App->m_Logs.empty() ? "" : m_App->m_Logs[0]);
    else EXPECT_TRUE(m_App->m_Logs.empty());
    // Until it is read, the end flag stays.
    EXPECT_EQ(Eval("fight.IsGenerateEnd"), "true");
    EXPECT_EQ(Eval("fight.RecordEventList"), run >= 4 ? "won 3" : "");
  }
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
    int frames = 0;
    while (Eval("fight.IsGenerateEnd") != "true" && frames++ < kMaxFrames) {
      ASSERT_EQ(Run(mainLoop), "");
      m_App->RunFrame();
    }
    ASSERT_EQ(Eval("fight.RecordEventList"), "19500");
    EXPECT_EQ(Eval("fight.FightResultData"), "300");
  }
}

}  // namespace
