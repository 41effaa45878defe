// Fights computed by script code in a second, private Lua state on a thread
// of their own, so that the main thread keeps drawing while a result is
// produced.
//
// The main script fills the fight state with script files, asks for a fight
// with GenerateFightResult, polls IsGenerateEnd once a frame and then reads
// the result through RecordEventList and IsGenerateSuccess. The fight state
// has base, coroutine, math, string, table and cjson, and a small API of its
// own: its result data, further script files, the shared data tables and
// preloads.
//
// Threads: fights and the loads asked while one runs or waits go through one
// queue, in the order asked, to the fight thread. A fight may run for long,
// or never end: it has a thread of its own rather than the pool's one
// worker, so that preloads, file copies and log writes do not wait behind
// it, and the main thread never waits on it (a load asked while the fight
// state is busy is queued instead). The state is used by one thread at a
// time: the fight thread while it runs a job, the main thread while it
// loads with nothing running or waiting. The end flag publishes the
// outcome: the worker writes the result and the success flag before it sets
// the flag. The texts both threads touch have their own lock.
//
// Stopping: a count hook in the fight state raises an error once a stop is
// asked (the client closing), so no script, however it loops, holds the
// client open; once it has been raised the hook raises it again at every
// instruction, so that a script catching errors in a loop cannot go on. Lua
// runs no hook inside a finalizer (__gc) nor inside one library call, so a
// fight stuck there cannot be stopped: the close waits for it a while, then
// leaves it running to the process's end (StopFights).
#pragma once

#include <lua.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class FightResultManager : public Singleton<FightResultManager>, public MemoryObject {
 public:
  // The fight state's function that computes a fight: (number, text) ->
  // the result text.
  static constexpr const char* kGenerateFunction = "GenerateFightResult";
  // The error a stopped fight ends with.
  static constexpr const char* kStoppedText = "the fight was stopped: the game is closing";
  // How many instructions the fight state runs between two looks at the
  // stop request: few enough that a stop comes soon even in a loop of slow
  // library calls; the look itself costs a C call per thousand instructions.
  static constexpr int kStopCheckInstructions = 1000;
  // How long the close waits for a fight that does not stop.
  static constexpr int kStopWaitMilliseconds = 2000;

  // Makes the fight state with its libraries and API; throws Exception when
  // no state can be made.
  FightResultManager();
  // Stops the fights and waits for the fight thread, however long it takes:
  // StopFights first, which gives up after a while.
  ~FightResultManager() override;
  FightResultManager(const FightResultManager&) = delete;
  FightResultManager& operator=(const FightResultManager&) = delete;

  // --- the main script's side
  // Keeps the inputs, clears the end flag and queues the fight; returns at
  // once. Fights asked while one runs follow it in order, each with its
  // inputs, and each end sets the end flag.
  void GenerateFightResult(int32_t number, const std::string& text);
  // True from the end of a fight until RecordEventList is read or another
  // fight is asked.
  bool IsGenerateEnd() const { return m_End.load(std::memory_order_acquire); }
  // The outcome of the fight that ended last: true when its function gave a
  // text. Reading the result leaves it as it is.
  bool IsGenerateSuccess() const { return m_Success.load(std::memory_order_acquire); }
  // Clears the end flag and gives the result of the fight that ended last:
  // its text, or "" when it failed.
  std::string GetRecordEventList();
  std::string GetFightResultData() const;

  // Runs script files in the fight state, in order. With no fight running or
  // waiting (every fight asked has ended) they run here and now: true, or
  // the first failing file's Exception (the files after it do not run).
  // Otherwise they are queued behind the fights asked before them, to run on
  // the fight thread before any fight asked after them, and this answers
  // false at once; a file that fails there is logged and the rest of the
  // list is skipped. The main thread never waits for a fight.
  bool LoadScriptFiles(const std::vector<std::string>& files);

  // --- the fight scripts' side
  void SetFightResultData(const std::string& data);
  // Runs a script file (a disk path) in the fight state, every call anew:
  // true, or the script machine's Exception. From a fight script (or a file
  // being loaded) it runs at once; from anywhere else as LoadScriptFiles.
  bool DoScriptFile(const std::string& path);

  // Null once the fights are stopped (the fight thread closes it).
  lua_State* GetFightState() const { return m_FightState; }
  int32_t GetInputNumber() const;
  std::string GetInputText() const;

  // True once StopFights has been called (any thread).
  bool StopRequested() const { return m_StopRequested.load(std::memory_order_relaxed); }
  // The client is closing: no fight is taken any more, the fights and loads
  // still waiting are dropped, a fight that runs is stopped at its next
  // instruction (it ends as failed), and the fight thread closes the fight
  // state. True once the thread has ended. A thread that has not ended after
  // kStopWaitMilliseconds (stuck in a finalizer or a library call) is left
  // running: false, with a log line, and the caller must then never delete
  // this manager, nor what the fight state's bindings reach (the data
  // tables, the preloads), for as long as the process lives. Any thread but
  // the fight thread; later calls answer as the first did.
  bool StopFights();

 private:
  struct Job {
    bool m_IsFight = true;
    int32_t m_Number = 0;
    std::string m_Text;
    std::vector<std::string> m_Files;  // a load
  };

  // The fight thread: takes the jobs in order until StopFights, then closes
  // the fight state.
  void RunJobs();
  // Starts the fight thread; m_QueueLock held.
  void StartThread();
  // Closes the fight state on this thread.
  void CloseFightState();
  // Waits for the fight thread to end, at most `limit` milliseconds when it
  // is not negative: false when it has not ended.
  bool WaitForThreadEnd(int limit);
  // One fight: the fight state's GenerateFightResult with the job's inputs;
  // its outcome is handed to Finish.
  void RunFight(const Job& job);
  // A load queued while the state was busy.
  void RunLoad(const Job& job);
  // Publishes a fight's outcome: the result ("" for a failed fight), the
  // success flag, then the end flag.
  void Finish(bool succeeded, std::string result);
  // Queues a job for the fight thread, starting the thread at the first.
  // False once the fights are stopped. PostLocked: m_QueueLock held.
  bool Post(Job job);
  bool PostLocked(Job job);
  // Runs the files in the fight state on this thread, which has it.
  void RunFiles(const std::vector<std::string>& files);
  // The count hook: raises the stop error once a stop is asked.
  static void StopHook(lua_State* L, lua_Debug* ar);

  int32_t m_InputNumber = 0;
  std::string m_InputText;
  std::string m_FightData;
  std::atomic<bool> m_End{false};
  std::atomic<bool> m_Success{false};
  std::string m_Result;
  lua_State* m_FightState = nullptr;

  // Held by whichever thread uses the fight state.
  Mutex m_StateLock;
  // Guards the inputs and the texts.
  mutable Mutex m_TextLock;
  // Guards the queue, m_StateBusy, m_Stopped and the thread's start.
  Mutex m_QueueLock;
  std::condition_variable_any m_QueueChanged;
  std::deque<Job> m_Jobs;
  // A job runs, or the main thread loads: the state is not free.
  bool m_StateBusy = false;
  // StopFights was called: nothing more is taken.
  bool m_Stopped = false;
  // The fight thread has returned (it closed the state first).
  bool m_ThreadEnded = false;
  // StopFights gave up on the fight thread and let it go.
  bool m_LeftRunning = false;
  std::thread m_Thread;
  // Read by the hook on whichever thread runs the fight state.
  std::atomic<bool> m_StopRequested{false};
  // The fight state's math.random: its own generator, so that a fight its
  // script seeded draws the same numbers whatever the main thread draws.
  uint32_t m_RandomState = 1;
};

}  // namespace Corvane
