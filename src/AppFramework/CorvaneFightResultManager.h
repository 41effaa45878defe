// Fights computed by script code in a second, private Lua state on a pool
// worker, so that the main thread keeps drawing while a result is produced.
//
// The main script fills the fight state with script files, asks for a fight
// with GenerateFightResult, polls IsGenerateEnd once a frame and then reads
// the result through RecordEventList. The fight state has base, coroutine,
// math, string, table and cjson, and a small API of its own: its result data,
// further script files, the shared data tables and preloads.
//
// Threads: the fight state is used by one thread at a time (a run holds its
// lock; loading script files from the main thread waits for a running fight
// to end). The end flag publishes the result: the worker writes the result
// before it sets the flag. The texts both threads touch have their own lock.
#pragma once

#include <lua.hpp>

#include <atomic>
#include <cstdint>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class FightResultManager : public Singleton<FightResultManager>, public MemoryObject {
 public:
  // The fight state's function that computes a fight: (number, text) ->
  // the result text.
  static constexpr const char* kGenerateFunction = "GenerateFightResult";

  // Makes the fight state with its libraries and API; throws Exception when
  // no state can be made.
  FightResultManager();
  // Lets posted fights end, then closes the fight state.
  ~FightResultManager() override;
  FightResultManager(const FightResultManager&) = delete;
  FightResultManager& operator=(const FightResultManager&) = delete;

  // --- the main script's side
  // Keeps the inputs and posts the fight to the thread pool; returns at once.
  // Fights posted while one runs follow it in order, each with its inputs.
  void GenerateFightResult(int32_t number, const std::string& text);
  // True from the end of a run until RecordEventList is read.
  bool IsGenerateEnd() const { return m_End.load(std::memory_order_acquire); }
  // True once a run has ended with a result; never cleared.
  bool IsGenerateSuccess() const { return m_Success.load(std::memory_order_acquire); }
  // Clears the end flag and gives the last result text.
  std::string GetRecordEventList();
  std::string GetFightResultData() const;

  // --- the fight scripts' side
  void SetFightResultData(const std::string& data);
  // Runs a script file (a disk path) in the fight state, every call anew:
  // true, or the script machine's Exception.
  bool DoScriptFile(const std::string& path);

  lua_State* GetFightState() const { return m_FightState; }
  int32_t GetInputNumber() const;
  std::string GetInputText() const;

  // One run of the fight state's GenerateFightResult: the pool task.
  void RunFightScript(int32_t number, const std::string& text);

 private:
  class FightJob;

  int32_t m_InputNumber = 0;
  std::string m_InputText;
  std::string m_FightData;
  std::atomic<bool> m_End{false};
  std::atomic<bool> m_Success{false};
  std::string m_Result;
  lua_State* m_FightState = nullptr;

  // Held by a run and by every other use of the fight state.
  Mutex m_StateLock;
  // Guards the inputs and the texts.
  mutable Mutex m_TextLock;
  // Posted fights not yet ended.
  std::atomic<int> m_PendingJobs{0};
  // The fight state's math.random: its own generator, so that a fight its
  // script seeded draws the same numbers whatever the main thread draws.
  uint32_t m_RandomState = 1;
};

}  // namespace Corvane
