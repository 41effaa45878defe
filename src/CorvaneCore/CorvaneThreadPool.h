// Background work: a FIFO queue of tasks and worker threads created on demand
// between a minimum and a maximum. Texture and armature decoding, sound
// loading, file copies and log lines run here (fights, which may run for
// long, have a thread of their own); the framework narrows the pool to one
// worker so that they run one at a time in submission order.
#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class ThreadPool;

// A task: an object and one of its member functions, or a plain function.
// An empty task is consumed without effect.
class ThreadFunc {
 public:
  ThreadFunc() = default;
  ThreadFunc(void (*function)()) : m_Call(function) {}
  // The member may belong to a base of the object's class (a loader added as
  // the task (loader, &AsyncLoader::Run)).
  template <typename T, typename Base>
  ThreadFunc(T* object, void (Base::*method)()) : m_Call(static_cast<Base*>(object), method) {}

  void operator()() const { m_Call(); }
  bool IsEmpty() const { return m_Call.IsEmpty(); }

 private:
  SingleDelegate<void()> m_Call;
};

class WorkThread : public MemoryObject {
 public:
  explicit WorkThread(ThreadPool* pool);
  // Ends and joins the thread; the pool deletes only workers that are idle.
  ~WorkThread() override;

  ThreadPool* GetPool() const { return m_Pool; }
  int GetPriorityKind() const { return m_PriorityKind; }
  int64_t GetTaskCount() const { return m_TaskCount.load(); }
  // The kernel's id of the thread (waits for a thread just started to
  // publish it).
  int GetSystemThreadId() const;
  // The worker whose thread calls this, or null on any other thread.
  static WorkThread* GetCurrent();

 private:
  friend class ThreadPool;

  bool Start();
  // Hands the current task over: one signal per task.
  void Signal();
  void Stop();
  static void* Entry(void* self);
  void Run();

  ThreadPool* m_Pool;
  ThreadFunc m_Task;
  std::atomic<int32_t> m_Signals{0};
  sem_t m_Semaphore;
  int m_PriorityKind = 3;
  std::atomic<int64_t> m_TaskCount{0};
  pthread_t m_Thread{};
  bool m_Started = false;
  std::atomic<bool> m_Exit{false};
  std::atomic<int> m_ThreadId{0};
};

class ThreadPool : public MemoryObject, public Singleton<ThreadPool> {
 public:
  // Lowest (0, idle) to highest (6, time-critical); 3 is normal.
  static constexpr int kPriorityKinds = 7;
  static constexpr int kNormalPriority = 3;

  // No workers yet; between 4 and 8 of them on demand.
  ThreadPool();
  // Runs every task already submitted (queued ones included), then ends and
  // joins every worker. Must not be called from a task.
  ~ThreadPool() override;

  // Hands the task to an idle worker, else starts a worker while fewer than
  // the maximum exist, else queues it. When no worker exists and none can be
  // started the task runs on the calling thread, so it is never stranded.
  void AddTask(const ThreadFunc& task);

  // Brings the worker count into minimum..maximum: starts idle workers up to
  // the minimum, retires idle workers above the maximum. Busy workers above
  // the maximum retire when their task ends.
  void SetThreadNum();
  void SetThreadRange(int minimum, int maximum);
  // One worker: from now on tasks run one at a time in submission order.
  void SetSingleThread();

  // Returns when no task is running or queued. From inside a task it returns
  // at once (it would wait for itself).
  void WaitAllFinished();
  bool IsThreadFuncFinished() const { return m_BusyCount.load() == 0; }
  // Running plus queued tasks.
  int GetThreadFuncNum() const { return m_BusyCount.load() + m_QueuedCount.load(); }
  int GetThreadNum() const { return m_ThreadCount.load(); }
  int GetMinThreadNum() const { return m_MinThreads; }
  int GetMaxThreadNum() const { return m_MaxThreads; }

  // Applies a priority kind (0..6) to a worker of this pool; false for an
  // unknown kind or when the system refuses (raising priority needs rights).
  bool SetThreadPriority(int kind, WorkThread* worker);

 protected:
  // Starts the worker's thread; false when the system cannot.
  virtual bool StartWorker(WorkThread* worker);

 private:
  friend class WorkThread;

  // Called by a worker after each task.
  void OnTaskDone(WorkThread* worker);
  WorkThread* CreateWorker();
  void ApplyAffinityAndPriority(WorkThread* worker);
  void UpdateCounts();
  void JoinRetired(std::list<WorkThread*>& retired);
  static void RunTask(const ThreadFunc& task);

  uint64_t m_AffinityMask = ~uint64_t(0);
  int m_PriorityKind = kNormalPriority;
  std::deque<ThreadFunc> m_Tasks;
  std::list<WorkThread*> m_IdleThreads;
  std::list<WorkThread*> m_BusyThreads;
  // Workers told to end (above the maximum); joined outside their own thread.
  std::list<WorkThread*> m_RetiredThreads;
  int m_MinThreads = 4;
  int m_MaxThreads = 8;
  bool m_Closing = false;
  // Mirrors of the lists' sizes for the lock-free readers.
  std::atomic<int> m_ThreadCount{0};
  std::atomic<int> m_BusyCount{0};
  std::atomic<int> m_QueuedCount{0};
  Mutex m_Mutex;
};

}  // namespace Corvane
