#include "CorvaneFightResultManager.h"

#include <exception>

#include "CorvaneException.h"
#include "CorvaneScriptCalls.h"
#include "CorvaneThreadPool.h"
#include "GlimmetLuaScriptVM.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptCall.h"

namespace Corvane {

namespace {

constexpr char kNoStateText[] = "FightResultManager: not enough memory for the fight state";
constexpr char kNotTextResult[] = "GenerateFightResult: the fight gave no result text";
constexpr char kRunFailedText[] = "GenerateFightResult: the fight ended with an exception: ";
constexpr char kClosingFinalizer[] = "in a finalizer (__gc) run as the fight state closes";

// base with coroutine, math (on the fight's own generator), string, table
// and cjson: no package, io, os or debug library.
void OpenFightLibraries(lua_State* L, uint32_t* randomState) {
  luaopen_base(L);
  lua_settop(L, 0);
  Glimmet::OpenMath(L, randomState);
  lua_settop(L, 0);
  luaopen_string(L);
  lua_settop(L, 0);
  luaopen_table(L);
  lua_settop(L, 0);
  Glimmet::OpenCJson(L);
  lua_settop(L, 0);
}

}  // namespace

// A posted fight with its own inputs; deletes itself when it has run.
class FightResultManager::FightJob : public MemoryObject {
 public:
  FightJob(FightResultManager* manager, int32_t number, std::string text)
      : m_Manager(manager), m_Number(number), m_Text(std::move(text)) {}

  void Run() {
    FightResultManager* manager = m_Manager;
    manager->RunFightScript(m_Number, m_Text);
    delete this;
    // The manager may go as soon as this count reaches 0.
    manager->m_PendingJobs.fetch_sub(1, std::memory_order_acq_rel);
  }

 private:
  FightResultManager* m_Manager;
  int32_t m_Number;
  std::string m_Text;
};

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
  m_FightState = L;
}

FightResultManager::~FightResultManager() {
  if (m_PendingJobs.load(std::memory_order_acquire) > 0) {
    if (ThreadPool* pool = ThreadPool::Instance()) pool->WaitAllFinished();
  }
  ScopedLock lock(m_StateLock);
  Glimmet::Script::CloseState(m_FightState, kClosingFinalizer);
  m_FightState = nullptr;
}

void FightResultManager::GenerateFightResult(int32_t number, const std::string& text) {
  {
    ScopedLock lock(m_TextLock);
    m_InputNumber = number;
    m_InputText = text;
  }
  FightJob* job = new FightJob(this, number, text);
  m_PendingJobs.fetch_add(1, std::memory_order_acq_rel);
  if (ThreadPool* pool = ThreadPool::Instance()) {
    pool->AddTask(ThreadFunc(job, &FightJob::Run));
  } else {
    job->Run();
  }
}

void FightResultManager::RunFightScript(int32_t number, const std::string& text) {
  std::string result;
  std::string error;
  bool succeeded = false;
  try {
    ScopedLock lock(m_StateLock);
    lua_State* L = m_FightState;
    Glimmet::Script::HandlerCall call(L, kGenerateFunction);
    call.Arg(number).Arg(text);
    if (!call.Invoke(1)) {
      error = call.Error();
    } else if (lua_isstring(L, call.ResultIndex(1))) {
      // A number's text is written here, not made in the state: that
      // allocation could run a failing finalizer outside protection.
      result = Glimmet::Script::ValueText(L, call.ResultIndex(1));
      succeeded = true;
    } else {
      error = kNotTextResult;
    }
  } catch (const std::exception& e) {
    error = std::string(kRunFailedText) + e.what();
  }
  if (succeeded) {
    ScopedLock lock(m_TextLock);
    m_Result = std::move(result);
  } else {
    LogLine(error);
  }
  if (succeeded) m_Success.store(true, std::memory_order_release);
  m_End.store(true, std::memory_order_release);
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

bool FightResultManager::DoScriptFile(const std::string& path) {
  // From a fight script this thread holds the lock already; from the main
  // thread it waits for a running fight to end.
  ScopedLock lock(m_StateLock);
  return Glimmet::LuaScriptVM::DoFile(m_FightState, path.c_str());
}

}  // namespace Corvane
