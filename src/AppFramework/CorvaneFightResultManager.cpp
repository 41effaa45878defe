#include "CorvaneFightResultManager.h"

#include <chrono>
#include <exception>
#include <mutex>
#include <system_error>
#include <utility>

#include "CorvaneException.h"
#include "CorvaneScriptCalls.h"
#include "GlimmetLuaScriptVM.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptCall.h"
#include "ScriptCore.h"

namespace Corvane {

namespace {

constexpr char kNoStateText[] = "FightResultManager: not enough memory for the fight state";
constexpr char kNoTextHead[] = "GenerateFightResult returned ";
constexpr char kNoTextTail[] = ", not a text: the fight failed";
constexpr char kRunFailedText[] = "GenerateFightResult: the fight ended with an exception: ";
constexpr char kFightWhere[] = "in the fight's GenerateFightResult";
constexpr char kQueuedLoadWhere[] = "in a fight script loaded behind a running fight";
constexpr char kClosedText[] = "GenerateFightResult: the game is closing; the fight is not run";
constexpr char kClosedLoadText[] = "RecursivelyLoadLuaScript: the game is closing; the fight scripts are not run";
// "... has not stopped <n> s after the close ..."
constexpr char kLeftRunningHead[] = "FightResultManager: the fight thread has not stopped ";
constexpr char kLeftRunningTail[] =
    " s after the close (its script is inside a finalizer (__gc) or one library call, where no stop reaches it): "
    "the client ends without it";
constexpr char kClosingFinalizer[] = "in a finalizer (__gc) run as the fight state closes";

// The manager whose fight state this thread runs: a fight script's own
// DoScriptFile runs at once instead of waiting behind the fight it is part
// of.
thread_local const FightResultManager* t_StateHolder = nullptr;

class StateHolderScope {
 public:
  explicit StateHolderScope(const FightResultManager* manager) : m_Previous(t_StateHolder) { t_StateHolder = manager; }
  ~StateHolderScope() { t_StateHolder = m_Previous; }
  StateHolderScope(const StateHolderScope&) = delete;
  StateHolderScope& operator=(const StateHolderScope&) = delete;

 private:
  const FightResultManager* m_Previous;
};

// The fight state's xpcall: the script's message handler runs only while no
// stop is asked. Lua calls a message handler where the error is raised, and
// the stop's error is raised inside the count hook, where no hook runs: a
// handler that looped there would never be stopped.
int StoppableMessageHandler(lua_State* L) {
  const FightResultManager* manager = FightResultManager::Instance();
  if (manager && manager->StopRequested()) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall(f, handler) as the base library has it, with the handler wrapped.
int StoppableXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushcclosure(L, &StoppableMessageHandler, 1);
  lua_insert(L, 1);
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// base with coroutine, math (on the fight's own generator), string, table
// and cjson: no package, io, os or debug library.
void OpenFightLibraries(lua_State* L, uint32_t* randomState) {
  luaopen_base(L);
  lua_settop(L, 0);
  lua_register(L, "xpcall", &StoppableXpcall);
  Glimmet::OpenFileLoaders(L);
  Glimmet::OpenMath(L, randomState);
  lua_settop(L, 0);
  luaopen_string(L);
  lua_settop(L, 0);
  luaopen_table(L);
  lua_settop(L, 0);
  Glimmet::OpenCJson(L);
  lua_settop(L, 0);
}

// "fight/fight.lua:1: " where the fight function is defined, or "" (not a
// script function, or a lookup that failed).
std::string FightFunctionPlace(lua_State* L) {
  std::string place;
  try {
    // A strict globals table may run script code on the lookup.
    Glimmet::Script::RunProtected(L, [&place](lua_State* S) {
      lua_getglobal(S, FightResultManager::kGenerateFunction);
      if (!lua_isfunction(S, -1)) return;
      lua_Debug ar;
      if (lua_getinfo(S, ">S", &ar) && ar.linedefined > 0)
        place = std::string(ar.short_src) + ":" + std::to_string(ar.linedefined) + ": ";
    });
  } catch (const Glimmet::Script::LuaError&) {
  }
  return place;
}

}  // namespace

FightResultManager::FightResultManager() {
  lua_State* L = luaL_newstate();
  if (!L) CORVANE_THROW(kNoStateText);
  try {
    OpenFightLibraries(L, &m_RandomState);
    Glimmet::Script::Open(L);
    Glimmet::RegisterFightStateBindings(L);
  } catch (...) {
    lua_close(L);
    throw;
  }
  lua_settop(L, 0);
  // Set before any script runs: coroutines take their state's hook when
  // they are made, so every one a fight script makes has it too.
  lua_sethook(L, &FightResultManager::StopHook, LUA_MASKCOUNT, kStopCheckInstructions);
  m_FightState = L;
}

FightResultManager::~FightResultManager() {
  if (!StopFights()) WaitForThreadEnd(-1);
  if (m_Thread.joinable()) m_Thread.join();
}

void FightResultManager::StopHook(lua_State* L, lua_Debug*) {
  const FightResultManager* self = Instance();
  if (!self || !self->StopRequested()) return;
  // From now on at every instruction: a script that catches the error in a
  // loop meets it again at the loop's next instruction.
  lua_sethook(L, &FightResultManager::StopHook, LUA_MASKCOUNT, 1);
  // Level 0 in a hook is the function it stopped: the error names its line.
  luaL_where(L, 0);
  lua_pushstring(L, kStoppedText);
  lua_concat(L, 2);
  lua_error(L);
}

void FightResultManager::GenerateFightResult(int32_t number, const std::string& text) {
  {
    ScopedLock lock(m_TextLock);
    m_InputNumber = number;
    m_InputText = text;
  }
  Job job;
  job.m_Number = number;
  job.m_Text = text;
  // A new wait starts: an end left unread from the fight before would read
  // as this one's. Cleared before the fight can end.
  m_End.store(false, std::memory_order_release);
  if (!Post(std::move(job))) LogLine(kClosedText);
}

bool FightResultManager::Post(Job job) {
  ScopedLock lock(m_QueueLock);
  return PostLocked(std::move(job));
}

bool FightResultManager::PostLocked(Job job) {
  if (m_Stopped) return false;
  if (!m_Thread.joinable()) StartThread();
  m_Jobs.push_back(std::move(job));
  m_QueueChanged.notify_all();
  return true;
}

void FightResultManager::StartThread() { m_Thread = std::thread(&FightResultManager::RunJobs, this); }

void FightResultManager::RunJobs() {
  for (;;) {
    Job job;
    {
      std::unique_lock<Mutex> lock(m_QueueLock);
      m_QueueChanged.wait(lock, [this] { return m_Stopped || (!m_Jobs.empty() && !m_StateBusy); });
      if (m_Stopped) break;
      job = std::move(m_Jobs.front());
      m_Jobs.pop_front();
      m_StateBusy = true;
    }
    if (job.m_IsFight) {
      RunFight(job);
    } else {
      RunLoad(job);
    }
  }
  // Here, and not in the destructor, where a finalizer that never returns
  // (Lua runs no hook in one) would hold the close for ever: the close waits
  // for this thread a bounded while.
  CloseFightState();
  // Told under the lock: a destructor waiting for this may go at once.
  ScopedLock lock(m_QueueLock);
  m_ThreadEnded = true;
  m_QueueChanged.notify_all();
}

void FightResultManager::CloseFightState() {
  const StateHolderScope holder(this);
  ScopedLock lock(m_StateLock);
  // A finalizer may still run a file in the state while it closes.
  if (m_FightState) Glimmet::Script::CloseState(m_FightState, kClosingFinalizer);
  m_FightState = nullptr;
}

void FightResultManager::RunFight(const Job& job) {
  std::string result;
  std::string error;
  bool scriptError = false;
  bool succeeded = false;
  try {
    const StateHolderScope holder(this);
    ScopedLock lock(m_StateLock);
    lua_State* L = m_FightState;
    Glimmet::Script::HandlerCall call(L, kGenerateFunction);
    call.Arg(job.m_Number).Arg(job.m_Text);
    if (!call.Invoke(1)) {
      error = call.Error();
      scriptError = true;
    } else if (lua_isstring(L, call.ResultIndex(1))) {
      // A number's text is written here, not made in the state: that
      // allocation could run a failing finalizer outside protection.
      result = Glimmet::Script::ValueText(L, call.ResultIndex(1));
      succeeded = true;
    } else {
      const int type = lua_type(L, call.ResultIndex(1));
      error = FightFunctionPlace(L) + kNoTextHead + (type == LUA_TNIL ? "" : "a ") + lua_typename(L, type) +
              kNoTextTail;
    }
  } catch (const std::exception& e) {
    error = std::string(kRunFailedText) + e.what();
  } catch (...) {
    error = std::string(kRunFailedText) + "unknown exception";
  }
  if (scriptError) {
    LogScriptError(error, kFightWhere);
  } else if (!succeeded) {
    LogLine(error);
  }
  Finish(succeeded, std::move(result));
}

void FightResultManager::RunLoad(const Job& job) {
  try {
    const StateHolderScope holder(this);
    ScopedLock lock(m_StateLock);
    RunFiles(job.m_Files);
  } catch (const std::exception& e) {
    LogScriptError(e.what(), kQueuedLoadWhere);
  } catch (...) {
    LogLine(std::string(kQueuedLoadWhere) + ": unknown exception");
  }
  {
    ScopedLock lock(m_QueueLock);
    m_StateBusy = false;
  }
  m_QueueChanged.notify_all();
}

void FightResultManager::Finish(bool succeeded, std::string result) {
  // The state is free before the end shows: a script that has seen every
  // fight it asked end loads at once, never behind a fight.
  {
    ScopedLock lock(m_QueueLock);
    m_StateBusy = false;
  }
  m_QueueChanged.notify_all();
  {
    ScopedLock lock(m_TextLock);
    m_Result = succeeded ? std::move(result) : std::string();
  }
  m_Success.store(succeeded, std::memory_order_release);
  m_End.store(true, std::memory_order_release);
}

bool FightResultManager::StopFights() {
  bool threadStarted = true;
  {
    ScopedLock lock(m_QueueLock);
    if (m_Stopped) return !m_LeftRunning;
    m_Stopped = true;
    m_Jobs.clear();
    m_StopRequested.store(true, std::memory_order_relaxed);
    // The thread closes the state, also when it never ran a fight.
    if (!m_Thread.joinable()) {
      try {
        StartThread();
      } catch (const std::system_error&) {
        threadStarted = false;
      }
    }
  }
  m_QueueChanged.notify_all();
  if (!threadStarted) {
    CloseFightState();
    return true;
  }
  if (!WaitForThreadEnd(kStopWaitMilliseconds)) {
    LogLine(kLeftRunningHead + std::to_string(kStopWaitMilliseconds / 1000) + kLeftRunningTail);
    ScopedLock lock(m_QueueLock);
    m_LeftRunning = true;
    m_Thread.detach();
    return false;
  }
  m_Thread.join();
  return true;
}

bool FightResultManager::WaitForThreadEnd(int limit) {
  std::unique_lock<Mutex> lock(m_QueueLock);
  const auto ended = [this] { return m_ThreadEnded; };
  if (limit < 0) {
    m_QueueChanged.wait(lock, ended);
    return true;
  }
  return m_QueueChanged.wait_for(lock, std::chrono::milliseconds(limit), ended);
}

std::string FightResultManager::GetRecordEventList() {
  m_End.store(false, std::memory_order_release);
  ScopedLock lock(m_TextLock);
  return m_Result;
}

std::string FightResultManager::GetFightResultData() const {
  ScopedLock lock(m_TextLock);
  return m_FightData;
}

void FightResultManager::SetFightResultData(const std::string& data) {
  ScopedLock lock(m_TextLock);
  m_FightData = data;
}

int32_t FightResultManager::GetInputNumber() const {
  ScopedLock lock(m_TextLock);
  return m_InputNumber;
}

std::string FightResultManager::GetInputText() const {
  ScopedLock lock(m_TextLock);
  return m_InputText;
}

void FightResultManager::RunFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) Glimmet::LuaScriptVM::DoFile(m_FightState, file.c_str());
}

bool FightResultManager::LoadScriptFiles(const std::vector<std::string>& files) {
  if (t_StateHolder == this) {
    RunFiles(files);
    return true;
  }
  {
    ScopedLock lock(m_QueueLock);
    if (m_Stopped) {
      LogLine(kClosedLoadText);
      return false;
    }
    if (m_StateBusy || !m_Jobs.empty()) {
      Job job;
      job.m_IsFight = false;
      job.m_Files = files;
      PostLocked(std::move(job));
      return false;
    }
    m_StateBusy = true;
  }
  struct Release {
    FightResultManager* m_Manager;
    ~Release() {
      {
        ScopedLock lock(m_Manager->m_QueueLock);
        m_Manager->m_StateBusy = false;
      }
      m_Manager->m_QueueChanged.notify_all();
    }
  } release{this};
  const StateHolderScope holder(this);
  ScopedLock lock(m_StateLock);
  RunFiles(files);
  return true;
}

bool FightResultManager::DoScriptFile(const std::string& path) { return LoadScriptFiles({path}); }

}  // namespace Corvane
