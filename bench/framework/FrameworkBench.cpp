// The frame loop, the finished-job drain and a script render step against
// the plain way of doing the same work, and the client's start-up to its
// first frame against a bare SDL + OpenGL program.
#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "BenchPairs.h"
#include "CorvaneAppFramework.h"
#include "CorvaneAsyncLoader.h"
#include "CorvaneRenderStep.h"
#include "CorvaneTimerManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "PlatformWindow.h"
#include "ScriptCore.h"

using namespace Corvane;

namespace {

class BenchApp : public AppFramework {
 public:
  void Terminate() override {}
  std::string GetAppPath() override { return "./"; }
  std::string GetDocumentPath() override { return "./"; }
  std::string GetCachePath() override { return "./Cache/"; }
  std::string GetVMVersion() override { return ""; }
  void SetLimitsFPS(float) override {}
  void OpenUrl(const std::string&) override {}
  void Vibrate() override {}
  int GetShout(int) override { return 0; }
  void ScheduleLocalNotification(const std::string&) override {}
  void CancelAllLocalNotifications() override {}
  void SetKeyboardVisible(bool) override {}
  void Log(const char*) override {}
};

AppFramework* MakeBenchApp() { return new BenchApp(); }

// The application object for one benchmark (no window: OpenGL calls without
// a context do nothing).
struct App {
  App() {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    AppFramework::SetFactory(&MakeBenchApp);
    app = AppFramework::Instance();
    app->RegisterScriptBindings(Glimmet::UISystem::Instance()->GetLuaState());
  }
  ~App() {
    AppFramework::DestroyInstance();
    AppFramework::SetFactory(nullptr);
  }
  AppFramework* app;
};

constexpr int kSteps = 50;

void BM_RunFrame(benchmark::State& state) {
  App fixture;
  for (int i = 0; i < kSteps; ++i) fixture.app->CreateRenderStep("step" + std::to_string(i));
  for (auto _ : state) fixture.app->RunFrame();
}
BENCHMARK(BM_RunFrame);

void BM_RunFrame_Baseline(benchmark::State& state) {
  std::vector<std::function<void(float)>> updates(kSteps, [](float dt) { benchmark::DoNotOptimize(dt); });
  std::vector<std::function<void()>> renders(kSteps, [] {});
  for (auto _ : state) {
    for (auto& update : updates) update(0.016f);
    for (auto& render : renders) render();
  }
}
BENCHMARK(BM_RunFrame_Baseline);

// A job that does nothing: the cost measured is the hand-over and drain.
class EmptyJob : public AsyncLoader {
 public:
  explicit EmptyJob(int* finished) : m_Finished(finished) {}
  void Load() override {}
  void Finish() override { ++*m_Finished; }
  bool IsSucceeded() const override { return true; }
  std::string GetErrorMessage() const override { return std::string(); }

 private:
  int* m_Finished;
};

constexpr int kJobs = 256;

void BM_FinishedJobDrain(benchmark::State& state) {
  App fixture;
  int finished = 0;
  for (auto _ : state) {
    for (int i = 0; i < kJobs; ++i) fixture.app->OnAsyncLoaderFinished(new EmptyJob(&finished));
    fixture.app->RunFrame();
  }
  if (finished != int(state.iterations()) * kJobs) state.SkipWithError("jobs left in the list");
}
BENCHMARK(BM_FinishedJobDrain);

void BM_FinishedJobDrain_Baseline(benchmark::State& state) {
  std::mutex mutex;
  std::deque<AsyncLoader*> jobs;
  int finished = 0;
  for (auto _ : state) {
    for (int i = 0; i < kJobs; ++i) {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(new EmptyJob(&finished));
    }
    for (;;) {
      AsyncLoader* job;
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (jobs.empty()) break;
        job = jobs.front();
        jobs.pop_front();
      }
      if (job->IsSucceeded()) job->Finish();
      delete job;
    }
  }
  benchmark::DoNotOptimize(finished);
}
BENCHMARK(BM_FinishedJobDrain_Baseline);

const char* const kUpdateFunction = "function Update(value, dt) end";

void BM_ScriptRenderStepUpdate(benchmark::State& state) {
  App fixture;
  lua_State* L = Glimmet::UISystem::Instance()->GetLuaState();
  luaL_dostring(L, kUpdateFunction);
  ScriptRenderStep* step = fixture.app->CreateScriptRenderStep("bench");
  step->SetUpdateFunc(Glimmet::Script::ScriptObject(), "Update");
  for (auto _ : state) step->Update(0.016f);
}
BENCHMARK(BM_ScriptRenderStepUpdate);

// The same call by hand: the global looked up by name, the value and dt as
// arguments, and the located-error formatter (kept in the registry) as the
// message handler, as any engine call of a script needs.
void BM_ScriptRenderStepUpdate_Baseline(benchmark::State& state) {
  App fixture;
  lua_State* L = Glimmet::UISystem::Instance()->GetLuaState();
  luaL_dostring(L, kUpdateFunction);
  lua_pushcfunction(L, Glimmet::LuaErrorHandler);
  const int handler = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, handler);
    lua_getglobal(L, "Update");
    lua_pushnil(L);
    lua_pushnumber(L, 0.016);
    lua_pcall(L, 2, 0, -4);
    lua_settop(L, 0);
  }
}
BENCHMARK(BM_ScriptRenderStepUpdate_Baseline);

// --- timers ------------------------------------------------------------------

// 10,000 timers of 0.5 to 1.5 s at 60 frames a second: each update walks all
// of them and fires about one in sixty.
constexpr int kTimers = 10000;
constexpr float kFrameTime = 1.0f / 60.0f;
float TimerInterval(int i) { return 0.5f + static_cast<float>(i % 1000) * 0.001f; }
int g_Fired = 0;
void CountFiring(int32_t) { ++g_Fired; }

void BM_TimerManagerUpdate(benchmark::State& state) {
  App fixture;
  TimerManager* timers = TimerManager::Instance();
  for (int i = 0; i < kTimers; ++i)
    timers->CreateNativeTimer(TimerInterval(i), Timer::FireDelegate(&CountFiring), i, false);
  timers->Update(0.0f);
  for (auto _ : state) timers->Update(kFrameTime);
  benchmark::DoNotOptimize(g_Fired);
}
BENCHMARK(BM_TimerManagerUpdate);

void BM_TimerManagerUpdate_Baseline(benchmark::State& state) {
  struct Plain {
    float interval;
    float elapsed;
    int32_t value;
    void (*fire)(int32_t);
  };
  std::map<int32_t, Plain> timers;
  for (int i = 0; i < kTimers; ++i) timers[i + 1] = Plain{TimerInterval(i), 0.0f, i, &CountFiring};
  for (auto _ : state) {
    for (auto& entry : timers) {
      Plain& t = entry.second;
      t.elapsed += kFrameTime;
      if (t.elapsed >= t.interval) {
        t.fire(t.value);
        t.elapsed -= t.interval;
      }
    }
  }
  benchmark::DoNotOptimize(g_Fired);
}
BENCHMARK(BM_TimerManagerUpdate_Baseline);

// --- start-up to the first frame ---------------------------------------------

const char* const kBaselineFlag = "--first-frame-baseline";
std::string g_Self;

// Runs a program and waits for it; false when it failed.
bool RunProgram(const std::vector<std::string>& argv, const char* directory, const char* environment) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (directory && chdir(directory) != 0) _exit(126);
    if (environment) putenv(const_cast<char*>(environment));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The client on the sample game, which ends itself after its first frame.
void BM_StartupToFirstFrame(benchmark::State& state) {
  if (!Platform::Window::HasDisplay()) return state.SkipWithError("no X display");
  for (auto _ : state) {
    if (!RunProgram({GAMECLIENT_PATH}, SAMPLE_DIR, "HELLO_QUIT_AFTER=0")) state.SkipWithError("the client failed");
  }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// This program again, as a bare window with a context that clears and
// presents one frame.
void BM_StartupToFirstFrame_Baseline(benchmark::State& state) {
  if (!Platform::Window::HasDisplay()) return state.SkipWithError("no X display");
  for (auto _ : state) {
    if (!RunProgram({g_Self, kBaselineFlag}, nullptr, nullptr)) state.SkipWithError("the baseline failed");
  }
}
BENCHMARK(BM_StartupToFirstFrame_Baseline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int FirstFrameBaseline() {
  Platform::Window window;
  if (!window.Create("baseline", 960, 640)) return 1;
  if (!window.CreateGLContext().version20) return 1;
  glClearColor(0.37f, 0.62f, 0.63f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  window.Swap();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kBaselineFlag) == 0) return FirstFrameBaseline();
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  g_Self = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
  return RunBenchmarks(argc, argv);
}
