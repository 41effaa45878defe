#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneAsyncLoader.h"
#include "CorvaneException.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneHtmlLogSystem.h"
#include "CorvaneLog.h"
#include "CorvaneThreadPool.h"
#include "CorvaneTimeSystem.h"
#include "CorvaneTimerManager.h"
#include "CorvaneWarning.h"
#include "FrameworkFixture.h"
#include "GlimmetRenderer.h"
#include "GlimmetSceneManager.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// A job whose main-thread part takes a while and counts itself.
class Job : public AsyncLoader {
 public:
  enum Outcome { Succeeds, Fails, LoadThrows, FinishThrows };
  Job(Outcome outcome, std::vector<int>* finished, int number, int finishMs = 0)
      : m_Outcome(outcome), m_Finished(finished), m_Number(number), m_FinishMs(finishMs) {}

  void Load() override {
    if (m_Outcome == LoadThrows) throw std::runtime_error("load of " + std::to_string(m_Number) + " threw");
  }
  void Finish() override {
    if (m_Outcome == FinishThrows) throw std::runtime_error("finish of " + std::to_string(m_Number) + " threw");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_FinishMs);
    while (std::chrono::steady_clock::now() < until) {
    }
    m_Finished->push_back(m_Number);
  }
  bool IsSucceeded() const override { return m_Outcome != Fails; }
  std::string GetErrorMessage() const override { return "job " + std::to_string(m_Number) + " failed"; }

 private:
  Outcome m_Outcome;
  std::vector<int>* m_Finished;
  int m_Number;
  int m_FinishMs;
};

class FrameLoopTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    if (!ThreadPool::Instance()) m_Pool = new ThreadPool();
  }
  void TearDown() override {
    Fixture::TearDown();
    delete m_Pool;
  }

  ThreadPool* m_Pool = nullptr;
};

TEST_F(FrameLoopTest, FinishedJobsDrainAtLeastOneAndAboutFiveMillisecondsPerFrame) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  std::vector<int> finished;
  for (int i = 0; i < 100; ++i) AsyncLoader::Submit(new Job(Job::Succeeds, &finished, i, 1));
  ThreadPool::Instance()->WaitAllFinished();
  std::vector<size_t> perFrame;
  while (finished.size() < 100 && perFrame.size() < 1000) {
    const size_t before = finished.size();
    m_App->RunFrame();
    perFrame.push_back(finished.size() - before);
  }
  ASSERT_EQ(finished.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(finished[i], i);  // in arrival order (one worker)
  EXPECT_GE(perFrame.size(), 10u);
  for (size_t n : perFrame) {
    EXPECT_GE(n, 1u);
    EXPECT_LE(n, 6u);
  }
}

TEST_F(FrameLoopTest, BrokenJobsAreLoggedAndTheFrameGoesOn) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  m_App->m_Logs.clear();  // what Init said (no audio device, say)
  std::vector<int> finished;
  AsyncLoader::Submit(new Job(Job::Fails, &finished, 1));
  AsyncLoader::Submit(new Job(Job::LoadThrows, &finished, 2));
  AsyncLoader::Submit(new Job(Job::FinishThrows, &finished, 3));
  AsyncLoader::Submit(new Job(Job::Succeeds, &finished, 4));
  ThreadPool::Instance()->WaitAllFinished();
  // A frame finishes jobs for 5 ms at most (at least one): on a loaded
  // machine the four may take more than one frame.
  for (int frame = 0; frame < 100 && finished.size() + m_App->m_Logs.size() < 4; ++frame) m_App->RunFrame();
  EXPECT_EQ(finished, std::vector<int>({4}));
  ASSERT_EQ(m_App->m_Logs.size(), 3u);
  EXPECT_EQ(m_App->m_Logs[0], "job 1 failed");
  EXPECT_NE(m_App->m_Logs[1].find("load of 2 threw"), std::string::npos);
  EXPECT_NE(m_App->m_Logs[2].find("finish of 3 threw"), std::string::npos);
}

TEST_F(FrameLoopTest, InitSetsUpTheFrameworkAndRunsTheMainScript) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  EXPECT_EQ(m_App->m_MainScriptRuns, 1);
  EXPECT_NE(m_App->GetRenderer(), nullptr);
  EXPECT_EQ(Glimmet::UISystem::Instance()->GetRenderer(), m_App->GetRenderer());
  EXPECT_EQ(m_App->GetClearColor().GetColor(), 0xFFA09E5Fu);
  EXPECT_EQ(m_App->GetTargetFPS(), 40.0f);
  EXPECT_EQ(ThreadPool::Instance()->GetMaxThreadNum(), 1);
  EXPECT_EQ(Eval("AppFramework.Instance():GetPKGFileName()"), "package");
  EXPECT_EQ(Eval("AppFramework.LandscapeRight"), "3");
  EXPECT_EQ(Eval("AppFramework.Instance().ScreenWidth .. 'x' .. AppFramework.Instance().ScreenHeight"), "960x640");
  EXPECT_NE(Run("AppFramework.Instance().FPS = 3").find("property 'FPS' is read only"), std::string::npos);
  EXPECT_EQ(Eval("replaceNewLine('a\\nb\\n')"), "a\\nb\\n");
  EXPECT_EQ(Eval("#replaceNewLine('a\\nb\\n')"), "6");
}

TEST_F(FrameLoopTest, AResetAskedForByAStepEndsTheFrameAndHappensAtTheNextOne) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  m_App->m_MainScript = "restarted = true";
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    app.TimeScale = 2
    function First() rec('first') app:Reset() end
    function Second() rec('second') end
    function Draw() rec('draw') end
    local a = app:CreateScriptRenderStep('a') a:SetUpdateFunc(nil, 'First') a:SetRenderFunc(nil, 'Draw')
    local b = app:CreateScriptRenderStep('b') b:SetUpdateFunc(nil, 'Second')
  )"), "");
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "first");
  EXPECT_NE(m_App->GetFlags() & AppFramework::kResetRequested, 0u);

  m_App->RunFrame();  // the reset: a new state, no steps, the main script again
  EXPECT_EQ(m_App->GetFlags() & AppFramework::kResetRequested, 0u);
  EXPECT_EQ(m_App->GetRenderStepCount(), 0u);
  EXPECT_EQ(m_App->GetTimeScale(), 1.0f);
  EXPECT_EQ(m_App->m_MainScriptRuns, 2);
  EXPECT_EQ(Eval("restarted"), "true");
  EXPECT_EQ(Eval("calls"), "nil");
  // The new state has the framework's API.
  EXPECT_EQ(Eval("AppFramework.Instance():GetPKGFileName()"), "package");
}

// A game's loading (main.lua and its Init) is no game time: the first
// frame's step counts from when the main script returned, at start-up and
// after a reset alike, while a slow frame later keeps its real length. The
// script reads the clock the engine reads, in microseconds; the engine's
// step is in whole milliseconds, so it may be up to one more.
TEST_F(FrameLoopTest, TheFirstFramesStepStartsWhenTheMainScriptHasReturned) {
  MakeAppWithWindow(false, R"(
    local app = AppFramework.Instance()
    local function work(us) local t = app:GetOSTime() while app:GetOSTime() - t < us do end end
    work(60000)  -- loading the level
    loadedAt = app:GetOSTime()
    steps = {}
    function Step(v, dt)
      steps[#steps + 1] = { dt = dt, at = app:GetOSTime() }
      if #steps == 1 then work(60000) end  -- a slow first frame
    end
    app:CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Step')
  )");
  if (IsSkipped()) return;
  for (const bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "after a reset" : "at start-up");
    if (reset) m_App->Reset();
    m_App->RunFrame();
    m_App->RunFrame();
    const double first = std::stod(Eval("steps[1].dt"));
    const double sinceLoaded = std::stod(Eval("(steps[1].at - loadedAt) / 1e6"));
    EXPECT_LE(first, sinceLoaded + 0.0011);
    EXPECT_GE(std::stod(Eval("steps[2].dt")), 0.0589);
  }
}

// The frame rate counts the frames of a real second, whatever the time
// scale: in slow motion it once read four times the frames shown, and in a
// pause it never changed. The engine's own steps (in whole milliseconds,
// the scale a power of two) sum to the second it counted.
TEST_F(FrameLoopTest, TheFrameRateCountsTheFramesOfARealSecondWhateverTheTimeScale) {
  for (const char* scale : {"0.25", "0"}) {
    SCOPED_TRACE(scale);
    MakeAppWithWindow(false, std::string("AppFramework.Instance().TimeScale = ") + scale + R"(
      steps = {}
      function Step(v, dt) steps[#steps + 1] = dt end
      AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Step')
    )");
    if (IsSkipped()) return;
    // Until the first count, however slowly a busy machine runs the frames.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (m_App->GetFPS() == 0 && std::chrono::steady_clock::now() < limit) m_App->RunFrame();
    ASSERT_GT(m_App->GetFPS(), 0);
    EXPECT_EQ(Eval("#steps"), std::to_string(m_App->GetFPS()));
    if (std::string(scale) != "0") {
      const double realBeforeLast = std::stod(Eval("(function() local s = 0 for i = 1, #steps - 1 do s = s + steps[i] "
                                                   "end return s end)() / " + std::string(scale)));
      const double realWithLast = std::stod(Eval("(function() local s = 0 for i = 1, #steps do s = s + steps[i] "
                                                 "end return s end)() / " + std::string(scale)));
      EXPECT_LT(realBeforeLast, 1.0001);
      EXPECT_GE(realWithLast, 0.9999);
    }
    Corvane::AppFramework::DestroyInstance();
    m_Window.reset();
  }
}

// A script that starts the clock again (TimeSystem.Reset, a level's
// stopwatch) puts it behind the last frame: that frame took no time. A step
// of minus the whole run once skipped the steps' updates and held every
// timer back by as long as the game had run.
TEST_F(FrameLoopTest, AClockAScriptStartsAgainGivesAFrameOfNoTime) {
  MakeApp();
  ASSERT_EQ(Run(R"(
    function Tick(v) rec('tick') end
    function Up(v, dt) rec(dt >= 0 and 'up' or 'up ' .. dt) end
    TimerManager.Instance():CreateTimer(0, 'Tick', 0)
    AppFramework.Instance():CreateScriptRenderStep('s'):SetUpdateFunc(nil, 'Up')
  )"), "");
  // Far enough into the run that the clock started again stands behind the
  // last frame.
  do {
    m_App->RunFrame();
  } while (TimeSystem::GetMilliseconds() < 1000);
  ASSERT_EQ(Run("calls = {} TimeSystem.Reset()"), "");
  m_App->RunFrame();
  m_App->RunFrame();
  EXPECT_EQ(Calls(), "tick;up;tick;up");
}

// A negative scale stops game time: the steps go on updating every frame,
// with dt 0. A negative dt would skip them on every frame but those shorter
// than a millisecond (dt -0), and a game's updates would all but stop.
TEST_F(FrameLoopTest, ANegativeTimeScaleStopsGameTimeAndTheStepsGoOnUpdating) {
  MakeApp();
  ASSERT_EQ(Run(R"(
    local app = AppFramework.Instance()
    function Up(v, dt) rec(dt) end
    local a = app:CreateScriptRenderStep('a') a:SetUpdateFunc(nil, 'Up')
    app.TimeScale = -1
  )"), "");
  EXPECT_EQ(Eval("AppFramework.Instance().TimeScale"), "0");
  for (int frame = 0; frame < 2; ++frame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    m_App->RunFrame();
  }
  EXPECT_EQ(Calls(), "0;0");
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  int64_t now = 0;
  EXPECT_EQ(m_App->ComputeDeltaTime(now), 0.0f);
}

// What a script's number makes of the scale, from a scale of 2: below 0 is
// 0, a NaN or an infinity is refused and named.
TEST_F(FrameLoopTest, TimeScalesBelowZeroAreZeroAndNoNumbersAreRefused) {
  MakeApp();
  struct Case {
    const char* set;
    const char* reads;
    const char* says;  // the warning, after "warning: "; empty for none
  };
  const Case cases[] = {
      {"0.5", "0.5", ""},
      {"0", "0", ""},
      {"-0.0", "0", ""},
      {"-1", "0", ""},
      {"-31.461", "0", ""},
      {"0/0", "2", "TimeScale nan is no number; the scale stays 2.00"},
      {"1/0", "2", "TimeScale inf is no number; the scale stays 2.00"},
      {"-1/0", "2", "TimeScale -inf is no number; the scale stays 2.00"},
  };
  Corvane::Warnings::Forget();
  for (const Case& c : cases) {
    ASSERT_EQ(Run("AppFramework.Instance().TimeScale = 2"), "");
    m_App->m_Logs.clear();
    ASSERT_EQ(Run(std::string("AppFramework.Instance().TimeScale = ") + c.set), "") << c.set;
    std::string said;
    for (const std::string& line : m_App->m_Logs) said += line + "\n";
    EXPECT_EQ(Eval("AppFramework.Instance().TimeScale"), c.reads) << c.set;
    if (*c.says) EXPECT_NE(said.find(std::string("warning: ") + c.says + "\n"), std::string::npos) << said;
    else EXPECT_EQ(said.find("warning:"), std::string::npos) << said;
    // -0 reads as 0 too: a dt of -0 would pass the steps' test only by chance.
    EXPECT_FALSE(std::signbit(m_App->GetTimeScale())) << c.set;
  }
}

TEST_F(FrameLoopTest, DoScriptFileRunsEachPathTextOnce) {
  MakeApp();
  EngineTest::TempDir dir;
  dir.Write("once.lua", "runs = (runs or 0) + 1");
  const std::string path = dir.File("once.lua");
  EXPECT_TRUE(m_App->DoScriptFile(path));
  EXPECT_TRUE(m_App->DoScriptFile(path));
  EXPECT_EQ(Eval("runs"), "1");
  // Another text for the same file is another path.
  EXPECT_TRUE(m_App->DoScriptFile(dir.Path() + "/./once.lua"));
  EXPECT_EQ(Eval("runs"), "2");
  EXPECT_EQ(Eval("AppFramework.Instance():DoScriptFile('" + path + "')"), "true");
  EXPECT_EQ(Eval("runs"), "2");
}

// A run that fails is no run: the next call runs the file again, until a
// run succeeds (a patch script that has arrived, a module mended).
TEST_F(FrameLoopTest, DoScriptFileRunsAFileAgainAfterAFailedRun) {
  MakeApp();
  EngineTest::TempDir dir;
  const std::string path = dir.File("patch.lua");
  const std::string call = "AppFramework.Instance():DoScriptFile('" + path + "')";
  testing::internal::CaptureStderr();
  // Not there yet, then there but failing, then mended.
  EXPECT_THROW(m_App->DoScriptFile(path), Exception);
  dir.Write("patch.lua", "tries = (tries or 0) + 1\nerror('data not ready')");
  EXPECT_THROW(m_App->DoScriptFile(path), Exception);
  EXPECT_NE(Eval("select(2, pcall(function() return " + call + " end))").find("data not ready"), std::string::npos);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Eval("tries"), "2");
  dir.Write("patch.lua", "tries = tries + 1\npatched = true");
  EXPECT_EQ(Eval(call), "true");
  EXPECT_EQ(Eval(call), "true");
  EXPECT_EQ(Eval("tostring(patched) .. ' ' .. tries"), "true 3");
}

// What a script catches of a file that fails to load or to run: English,
// with Lua's own message naming the file and the line. (A script text's,
// the same in its words, is LuaScriptVMTest's.)
TEST_F(FrameLoopTest, AScriptCatchesAFailedFileInEnglishWithItsFileAndLine) {
  MakeApp();
  EngineTest::TempDir dir;
  dir.Write("bad.lua", "x = = 1\n");
  dir.Write("fails.lua", "local a = 1\nerror('data not ready')\n");
  const std::string bad = dir.File("bad.lua"), fails = dir.File("fails.lua"), missing = dir.File("missing.lua");
  const struct {
    std::string call;
    std::string caught;
  } cases[] = {
      {"AppFramework.Instance():DoScriptFile('" + bad + "')",
       "cannot load the script file " + bad + ": " + bad + ":1: unexpected symbol near '='"},
      {"AppFramework.Instance():DoScriptFile('" + missing + "')",
       "cannot load the script file " + missing + ": cannot open " + missing + ": No such file or directory"},
      {"AppFramework.Instance():DoScriptFile('" + fails + "')",
       "the script file " + fails + " failed: " + fails + ":2: data not ready"},
      // The interface's calls answer alike, in the calling script's state.
      {"UISystem.Instance():DoScriptFile('" + bad + "')",
       "cannot load the script file " + bad + ": " + bad + ":1: unexpected symbol near '='"},
      {"UISystem.Instance():DoScriptString('x = = 1')",
       "cannot load a script text: [string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"UISystem.Instance():DoScriptString('error(\\'no level\\')')",
       "a script text failed: [string \"error('no level')\"]:1: no level"},
  };
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(Eval("select(2, pcall(function() return " + c.call + " end))"), c.caught);
  }
  testing::internal::GetCapturedStderr();
}

// A file that runs itself, and two files that run each other, run once
// each: the path counts from the start of its run.
TEST_F(FrameLoopTest, DoScriptFileRunsAFileThatRunsItselfOnce) {
  MakeApp();
  EngineTest::TempDir dir;
  const std::string self = dir.File("self.lua"), a = dir.File("a.lua"), b = dir.File("b.lua");
  auto runs = [](const std::string& name, const std::string& next) {
    return name + " = (" + name + " or 0) + 1\nAppFramework.Instance():DoScriptFile('" + next + "')\n";
  };
  dir.Write("self.lua", runs("selfRuns", self));
  dir.Write("a.lua", runs("aRuns", b));
  dir.Write("b.lua", runs("bRuns", a));
  EXPECT_TRUE(m_App->DoScriptFile(self));
  EXPECT_TRUE(m_App->DoScriptFile(a));
  EXPECT_EQ(Eval("selfRuns .. ' ' .. aRuns .. ' ' .. bRuns"), "1 1 1");
}

// The game's lines (PrintLog) go to standard output, or to the HTML log
// while it is on; the engine's never to standard output.
TEST_F(FrameLoopTest, LogGoesToStandardOutputOrToTheHtmlLog) {
  MakeApp();
  EngineTest::TempDir dir;
  m_App->m_AppPath = dir.Path() + "/";
  m_App->m_EchoLog = true;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  ASSERT_EQ(Run("PrintLog('to the console')"), "");
  m_App->Log(nullptr);
  Corvane::LogFront::Write("the engine's");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "the engine's\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "to the console\n");

  ASSERT_EQ(Run("AppFramework.Instance().LogFlag = true"), "");
  EXPECT_EQ(Eval("AppFramework.Instance().LogFlag"), "true");
  testing::internal::CaptureStdout();
  ASSERT_EQ(Run("PrintLog('to the file <b>')"), "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  m_App->SetLogFlag(false);
  // The HTML log writes on the pool; its destructor flushes.
  Corvane::AppFramework::DestroyInstance();
  const std::string html = dir.Read(HtmlLogSystem::kFileName);
  EXPECT_NE(html.find("to the file &lt;b&gt;"), std::string::npos) << html;
}

// The engine's own refusals reach the framework's log too: a damaged style
// file loaded while logging to HTML leaves its reason there and on standard
// error, never on standard output.
TEST_F(FrameLoopTest, ARefusedStyleFileLeavesItsReasonInTheHtmlLog) {
  FrameworkTest::CoreServices core;
  MakeApp();
  EngineTest::TempDir dir;
  m_App->m_AppPath = dir.Path() + "/";
  m_App->m_EchoLog = true;
  dir.Write("ui/broken.xml", "<Style Name=\"a\" TargetType=\"Visual\"><Setter");
  m_App->SetLogFlag(true);
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  ui->SetWorkingPath(dir.Path() + "/ui");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ui->LoadStyleXML("broken.xml"));
  const std::string console = testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(m_App->m_Logs.size(), 1u);
  const std::string refusal = m_App->m_Logs[0];
  EXPECT_NE(refusal.find("broken.xml"), std::string::npos) << refusal;
  EXPECT_EQ(console, refusal + "\n");
  m_App->SetLogFlag(false);
  Corvane::AppFramework::DestroyInstance();
  const std::string html = dir.Read(HtmlLogSystem::kFileName);
  EXPECT_NE(html.find("broken.xml"), std::string::npos) << html;
}

TEST_F(FrameLoopTest, ShutdownReleasesTheManagersAndTheDestructorTheGraphicsOnes) {
  MakeApp();
  m_App->CreateRenderStep("s");
  m_App->Shutdown();
  EXPECT_EQ(TimerManager::Instance(), nullptr);
  EXPECT_EQ(m_App->GetRenderStepCount(), 0u);
  EXPECT_EQ(Glimmet::UISystem::Instance()->GetLuaState(), nullptr);
  m_App->Shutdown();  // a second run finds nothing left to release
  Corvane::AppFramework::DestroyInstance();
  EXPECT_EQ(Glimmet::UISystem::Instance(), nullptr);
  EXPECT_EQ(Glimmet::SceneManager::Instance(), nullptr);
  EXPECT_EQ(HtmlLogSystem::Instance(), nullptr);
}

// A script finalizer that fails wherever the engine runs the collector of a
// state itself (the step between frames, sized by the controls scripts made;
// closing the state at a reset and at the end; closing the fight state):
// reported with its traceback, its file and line and where it ran, and the
// game goes on. Each finalizer waits for the engine: the script stopped its
// own collector.
TEST_F(FrameLoopTest, AFailingFinalizerIsReportedWhereverTheEngineCollects) {
  const char* const drop =
      "collectgarbage() collectgarbage('stop') do local p = newproxy(true) getmetatable(p).__gc = function() "
      "error('the wrapper fails') end end";
  struct Case {
    const char* what;
    const char* setup;  // after the dropped wrapper, in the main state
    bool inFight;       // the wrapper dropped in the fight state instead
    const char* where;
    std::function<void(FrameworkTest::TestApp&)> act;
  } const cases[] = {
      {"the collector step between frames", "local ui = UISystem.Instance() for i = 1, 500 do ui:CreateControl('Label') end",
       false, "in a finalizer (__gc) run by the engine's collector step", [](FrameworkTest::TestApp& app) { app.RunFrame(); }},
      {"a reset", "", false, "in a finalizer (__gc) run as the script state closes",
       [](FrameworkTest::TestApp& app) {
         app.Reset();
         app.RunFrame();
       }},
      {"the end", "", false, "in a finalizer (__gc) run as the script state closes",
       [](FrameworkTest::TestApp& app) { app.Shutdown(); }},
      {"the fight state's end", "", true, "in a finalizer (__gc) run as the fight state closes",
       [](FrameworkTest::TestApp& app) { app.Shutdown(); }},
  };
  FrameworkTest::CoreServices core;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeApp();
    m_App->CreateScriptRenderStep("s");
    lua_State* state = c.inFight ? FightResultManager::Instance()->GetFightState() : L();
    ASSERT_EQ(RunChunk(state, std::string(drop) + " " + c.setup), "");
    c.act(*m_App);
    const std::string report = std::string("test:1: the wrapper fails, ") + c.where;
    bool reported = false;
    for (size_t i = 0; i < m_App->m_Logs.size(); ++i) {
      if (m_App->m_Logs[i].find(report) == std::string::npos) continue;
      reported = true;
      EXPECT_NE(m_App->m_Logs[i].find("stack traceback:\n\t[C]: in function 'error'\n\ttest:1: in function <test:1>"),
                std::string::npos)
          << m_App->m_Logs[i];
    }
    EXPECT_TRUE(reported) << report;
    // The game goes on: a frame runs, with a state that runs scripts unless
    // the framework was shut down.
    m_App->RunFrame();
    if (Glimmet::UISystem::Instance()->GetLuaState()) {
      EXPECT_EQ(Run("x = 1"), "");
    }
    Corvane::AppFramework::DestroyInstance();
  }
}

TEST_F(FrameLoopTest, BackgroundTimeIsLeftOutOfTheRunningTimeAndNothingIsDrawn) {
  MakeAppWithWindow();
  if (IsSkipped()) return;
  ASSERT_EQ(Run(R"(
    draws = 0
    function Draw() draws = draws + 1 end
    local a = AppFramework.Instance():CreateScriptRenderStep('a') a:SetRenderFunc(nil, 'Draw')
  )"), "");
  m_App->RunFrame();
  const float before = m_App->GetAllRunningTime() - m_App->GetRunningTime();
  const auto leaving = std::chrono::steady_clock::now();
  m_App->OnEnterBackground();
  const auto left = std::chrono::steady_clock::now();
  const float leftAt = m_App->GetRunningTime();
  EXPECT_EQ(Eval("AppFramework.Instance():IsInBackground()"), "true");
  EXPECT_TRUE(m_App->GetRenderer()->GetAsyncLoadFlag());
  EXPECT_EQ(m_App->GetTargetFPS(), 10.0f);
  const auto until = left + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) m_App->RunFrame();
  EXPECT_EQ(Eval("draws"), "1");
  // Away, the running time stands still, and it takes up from there: it
  // once ran on and then jumped back at the return.
  EXPECT_NEAR(m_App->GetRunningTime(), leftAt, 0.0015f);
  m_App->OnEnterForeground();
  const auto back = std::chrono::steady_clock::now();
  EXPECT_NEAR(m_App->GetRunningTime(), leftAt, 0.0015f);
  EXPECT_FALSE(m_App->GetRenderer()->GetAsyncLoadFlag());
  EXPECT_EQ(m_App->GetTargetFPS(), 60.0f);
  m_App->RunFrame();
  EXPECT_EQ(Eval("draws"), "2");
  // As long as the window was away: no less than the wait, no more than the
  // time from before it left to after it came back.
  const float away = m_App->GetAllRunningTime() - m_App->GetRunningTime() - before;
  EXPECT_GE(away, 0.298f);
  EXPECT_LE(away, std::chrono::duration<float>(back - leaving).count() + 0.002f);
}

}  // namespace
