/*
 * Drives the thread pool through task order, worker counts, priorities, narrowing, destruction,
 * refused thread starts and process exit. Tests that need a fixed moment hold tasks at a Gate,
 * read the pool's counts while nothing can move, then open the gate and wait. Tasks are handed
 * over by address, so they must outlive their run; WaitAllFinished or the pool's destruction marks
 * the point after which results are read. The gate must be opened before this thread waits, or by
 * another thread, because a held task never finishes by itself.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneCore.h"
#include "CorvanePackageFile.h"
#include "CorvaneThreadPool.h"
#include "CorvaneWarning.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// Tasks that block until the test opens the gate.
class Gate {
 public:
  // The gate stays open for good, so a task that arrives later goes straight through.
  void Open() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Open = true;
    m_Changed.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The condition covers both a spurious wake-up and a gate opened before the wait began.
    m_Changed.wait(lock, [this] { return m_Open; });
  }

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Changed;
  bool m_Open = false;
};

// One task: records its number and the thread it ran on.
struct Recorder {
  // Guards both containers while workers add to them. The tests read them without the lock, but
  // only once the tasks that write them have finished.
  std::mutex mutex;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  void Add(int id) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(id);
    threads.insert(std::this_thread::get_id());
  }
};

// The atomic member makes a Task neither copyable nor movable, so vectors of tasks are built at
// their full size and never grow. That also keeps the addresses given to the pool valid.
struct Task {
  Recorder* recorder = nullptr;
  Gate* gate = nullptr;
  int id = 0;
  std::atomic<int> runs{0};
  void Run() {
    // The gate comes first, so a held task has not yet counted a run or recorded its number.
    if (gate) gate->Pass();
    ++runs;
    if (recorder) recorder->Add(id);
  }
};

// Numbers the tasks in order, holds the first at `firstGate` and submits all.
void SubmitNumbered(ThreadPool& pool, std::vector<Task>& tasks, Recorder& recorder, Gate* firstGate) {
  for (size_t i = 0; i < tasks.size(); ++i) {
    tasks[i].recorder = &recorder;
    tasks[i].id = int(i);
    // On a pool with one worker, holding the first task holds all those behind it too. A null gate
    // lets everything run freely.
    if (i == 0) tasks[i].gate = firstGate;
    pool.AddTask(ThreadFunc(&tasks[i], &Task::Run));
  }
}

std::atomic<int> g_PlainRuns{0};
void PlainTask() { ++g_PlainRuns; }

struct Thrower {
  void Run() { throw std::runtime_error("boom"); }
};

class ThreadPoolTest : public ::testing::Test {
 protected:
  // Deletes through Instance(), not through the member: a test may have deleted the pool itself,
  // after which Instance() is null and the delete does nothing.
  void TearDown() override { delete ThreadPool::Instance(); }
  ThreadPool* pool = new ThreadPool();
};

}  // namespace

TEST(ThreadPoolLifetime, CoreStartupCreatesOnePoolAndShutdownEndsIt) {
  ASSERT_EQ(ThreadPool::Instance(), nullptr);
  CoreStartup();
  ThreadPool* pool = ThreadPool::Instance();
  ASSERT_NE(pool, nullptr);
  // A second startup keeps the existing pool, and a single CoreShutdown below still ends it.
  CoreStartup();
  EXPECT_EQ(ThreadPool::Instance(), pool);
  // Workers are started on demand: a new pool has none, whatever its minimum.
  EXPECT_EQ(pool->GetThreadNum(), 0);
  EXPECT_EQ(pool->GetMinThreadNum(), 4);
  EXPECT_EQ(pool->GetMaxThreadNum(), 8);
  pool->WaitAllFinished();  // no worker: returns at once
  Task task;
  pool->AddTask(ThreadFunc(&task, &Task::Run));
  // The task is a local object, so shutdown has to finish it before this function returns.
  CoreShutdown();  // waits for the task and joins its worker
  EXPECT_EQ(ThreadPool::Instance(), nullptr);
  EXPECT_EQ(task.runs.load(), 1);
}

TEST_F(ThreadPoolTest, ThreadedSingleWorkerRunsTasksInSubmissionOrder) {
  pool->SetSingleThread();
  EXPECT_EQ(pool->GetThreadNum(), 1);

  Gate gate;
  Recorder recorder;
  std::vector<Task> tasks(200);
  for (int i = 0; i < 200; ++i) {
    tasks[i].recorder = &recorder;
    tasks[i].id = i;
  }
  tasks[0].gate = &gate;
  for (int i = 0; i < 3; ++i) pool->AddTask(ThreadFunc(&tasks[i], &Task::Run));
  // One running (held at the gate), two queued.
  EXPECT_EQ(pool->GetThreadFuncNum(), 3);
  // The count covers the running task as well as the queued ones, so it reaches zero only when the
  // last one has ended.
  EXPECT_FALSE(pool->IsThreadFuncFinished());
  for (int i = 3; i < 200; ++i) pool->AddTask(ThreadFunc(&tasks[i], &Task::Run));
  gate.Open();
  pool->WaitAllFinished();

  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[i] = i;
  EXPECT_EQ(recorder.order, expected);
  EXPECT_EQ(recorder.threads.size(), 1u);
  EXPECT_EQ(pool->GetThreadNum(), 1);
  EXPECT_EQ(pool->GetThreadFuncNum(), 0);
}

TEST_F(ThreadPoolTest, ThreadedNineBlockingTasksUseEightWorkersAndQueueOne) {
  Gate gate;
  Recorder recorder;
  std::vector<Task> tasks(9);
  for (int i = 0; i < 9; ++i) {
    tasks[i].gate = &gate;
    tasks[i].recorder = &recorder;
    tasks[i].id = i;
    pool->AddTask(ThreadFunc(&tasks[i], &Task::Run));
  }
  // Each new task finds the earlier workers blocked, so the pool grows up to its maximum of 8. The
  // ninth task waits in the queue but is still counted below.
  EXPECT_EQ(pool->GetThreadNum(), 8);
  EXPECT_EQ(pool->GetThreadFuncNum(), 9);
  gate.Open();
  pool->WaitAllFinished();
  for (const Task& task : tasks) EXPECT_EQ(task.runs.load(), 1);
  // Eight tasks were held at the same moment, each on its own thread, and the ninth reused one of
  // those.
  EXPECT_EQ(recorder.threads.size(), 8u);
  EXPECT_EQ(pool->GetThreadNum(), 8);  // workers are kept
  EXPECT_TRUE(pool->IsThreadFuncFinished());
}

TEST_F(ThreadPoolTest, ThreadedEmptyAndPlainTasks) {
  pool->SetSingleThread();
  // The counter is global and would carry over when the tests are repeated in one process.
  g_PlainRuns = 0;
  pool->AddTask(ThreadFunc());
  pool->AddTask(ThreadFunc(static_cast<Task*>(nullptr), &Task::Run));
  pool->AddTask(ThreadFunc(&PlainTask));
  // A normal task behind the empty ones shows that the worker passed over them and went on.
  Task after;
  pool->AddTask(ThreadFunc(&after, &Task::Run));
  pool->WaitAllFinished();
  EXPECT_EQ(g_PlainRuns.load(), 1);
  EXPECT_EQ(after.runs.load(), 1);
  EXPECT_EQ(pool->GetThreadFuncNum(), 0);
}

TEST_F(ThreadPoolTest, ThreadedThrowingTaskIsReportedAndThePoolGoesOn) {
  pool->SetSingleThread();
  Thrower thrower;
  Task after;
  ::testing::internal::CaptureStderr();
  pool->AddTask(ThreadFunc(&thrower, &Thrower::Run));
  pool->AddTask(ThreadFunc(&after, &Task::Run));
  pool->WaitAllFinished();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("ThreadPool: a task ended with an exception: boom"), std::string::npos) << err;
  // The second task runs on the same single worker, so the exception must not have ended that
  // thread.
  EXPECT_EQ(after.runs.load(), 1);
  EXPECT_EQ(pool->GetThreadNum(), 1);
}

TEST_F(ThreadPoolTest, ThreadedPriorityKindsAndAffinity) {
  struct Probe {
    std::atomic<WorkThread*> worker{nullptr};
    // GetCurrent gives the worker of the calling thread, so it has to be asked from inside a task.
    void Run() { worker = WorkThread::GetCurrent(); }
  } probe;
  pool->SetSingleThread();
  pool->AddTask(ThreadFunc(&probe, &Probe::Run));
  pool->WaitAllFinished();
  WorkThread* worker = probe.worker.load();
  ASSERT_NE(worker, nullptr);
  EXPECT_EQ(WorkThread::GetCurrent(), nullptr);  // not a worker here
  EXPECT_EQ(worker->GetPool(), pool);
  EXPECT_EQ(worker->GetTaskCount(), 1);

  for (int kind : {7, -1, 100}) EXPECT_FALSE(pool->SetThreadPriority(kind, worker)) << kind;
  EXPECT_FALSE(pool->SetThreadPriority(1, nullptr));
  // The refused calls left the kind as it was.
  EXPECT_EQ(worker->GetPriorityKind(), 3);
  EXPECT_TRUE(pool->SetThreadPriority(3, worker));  // already so: no call

  // Lowering is always allowed; the system sees it.
  const int id = worker->GetSystemThreadId();
  ASSERT_GT(id, 0);
  ASSERT_TRUE(pool->SetThreadPriority(1, worker));
  EXPECT_EQ(worker->GetPriorityKind(), 1);
  errno = 0;
  // Linux keeps a nice value for each thread, and getpriority accepts a thread id here. Kind 1
  // shows up as nice 10.
  EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(id)), 10);

  // New workers run on every processor the process may use.
  cpu_set_t process, thread;
  ASSERT_EQ(::sched_getaffinity(::getpid(), sizeof process, &process), 0);
  ASSERT_EQ(::sched_getaffinity(id, sizeof thread, &thread), 0);
  EXPECT_TRUE(CPU_EQUAL(&process, &thread));
}

TEST_F(ThreadPoolTest, ThreadedDestroyingWithBusyWorkerRunsEverythingAndJoins) {
  pool->SetSingleThread();
  Gate gate;
  Recorder recorder;
  std::vector<Task> tasks(4);
  SubmitNumbered(*pool, tasks, recorder, &gate);
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  // Blocks until the queue is empty and the worker has joined, which is why another thread has to
  // open the gate.
  delete pool;  // busy worker, three queued
  opener.join();
  EXPECT_EQ(ThreadPool::Instance(), nullptr);
  EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ThreadPoolTest, ThreadedNarrowingToOneWorkerWhileBusyKeepsOrder) {
  Gate gate;
  Recorder recorder;
  std::vector<Task> busy(3), later(5);
  for (auto& task : busy) {
    task.gate = &gate;
    pool->AddTask(ThreadFunc(&task, &Task::Run));
  }
  EXPECT_EQ(pool->GetThreadNum(), 3);
  pool->SetSingleThread();  // all three busy: none can go yet
  EXPECT_EQ(pool->GetThreadNum(), 3);
  SubmitNumbered(*pool, later, recorder, nullptr);
  // Three held tasks plus the five queued ones.
  EXPECT_EQ(pool->GetThreadFuncNum(), 8);
  gate.Open();
  pool->WaitAllFinished();
  EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2, 3, 4}));
  // Only the later tasks carry a recorder. One thread id means the two surplus workers retired
  // when their held task ended and took nothing more from the queue.
  EXPECT_EQ(recorder.threads.size(), 1u);
  EXPECT_EQ(pool->GetThreadNum(), 1);
  pool->SetThreadNum();  // joins the retired workers
  EXPECT_EQ(pool->GetThreadNum(), 1);
}

TEST_F(ThreadPoolTest, ThreadedRangeStartsAndRetiresIdleWorkers) {
  pool->SetThreadRange(3, 5);
  EXPECT_EQ(pool->GetThreadNum(), 3);
  EXPECT_EQ(pool->GetThreadFuncNum(), 0);
  // Two of the three idle workers go at once. The one left still serves the task below.
  pool->SetThreadRange(0, 1);
  EXPECT_EQ(pool->GetThreadNum(), 1);
  Task task;
  pool->AddTask(ThreadFunc(&task, &Task::Run));
  pool->WaitAllFinished();
  EXPECT_EQ(task.runs.load(), 1);
}

TEST_F(ThreadPoolTest, ThreadedWaitAllFinishedInsideATaskDoesNotWaitForItself) {
  struct Waiter {
    ThreadPool* pool;
    std::atomic<bool> done{false};
    void Run() {
      // The calling task counts as unfinished itself, so waiting for a count of zero here would
      // never end.
      pool->WaitAllFinished();
      done = true;
    }
  } waiter{pool};
  pool->AddTask(ThreadFunc(&waiter, &Waiter::Run));
  pool->WaitAllFinished();
  EXPECT_TRUE(waiter.done.load());
}

namespace {

// A pool whose system lets only `allowed` more threads start.
class RefusingPool : public ThreadPool {
 public:
  explicit RefusingPool(int allowed) : m_Allowed(allowed) {}

 protected:
  bool StartWorker(WorkThread* worker) override {
    // Returning false stands for a system that refuses the thread. The allowance drops by one for
    // each permitted start and is not given back.
    if (m_Allowed <= 0) return false;
    --m_Allowed;
    return ThreadPool::StartWorker(worker);
  }

 private:
  int m_Allowed;
};

}  // namespace

TEST(ThreadPoolStartFailure, ThreadedNoThreadAtAllRunsTasksOnTheSubmitter) {
  RefusingPool pool(0);
  struct Where {
    std::thread::id id;
    void Run() { id = std::this_thread::get_id(); }
  } where;
  ::testing::internal::CaptureStderr();
  pool.AddTask(ThreadFunc(&where, &Where::Run));
  ::testing::internal::GetCapturedStderr();
  // The task ran inside AddTask, on this thread, so its result can be read without waiting.
  EXPECT_EQ(where.id, std::this_thread::get_id());
  EXPECT_EQ(pool.GetThreadNum(), 0);
  EXPECT_EQ(pool.GetThreadFuncNum(), 0);
}

TEST(ThreadPoolStartFailure, ThreadedTasksQueuedBehindTheOneWorkerAllRunInOrder) {
  RefusingPool pool(1);
  Gate gate;
  Recorder recorder;
  std::vector<Task> tasks(4);
  SubmitNumbered(pool, tasks, recorder, &gate);
  EXPECT_EQ(pool.GetThreadNum(), 1);
  // The pool would have started more workers for the blocked queue; refused, it keeps one running
  // task and three queued.
  EXPECT_EQ(pool.GetThreadFuncNum(), 4);
  gate.Open();
  pool.WaitAllFinished();
  EXPECT_EQ(recorder.order, (std::vector<int>{0, 1, 2, 3}));
}

// AppFramework:Terminate calls std::exit while the pool's worker may still
// run tasks: the exit destroys the statics as the task goes on. What a task
// reaches stays whole: the warnings written (a sound preload of a missing
// file warns) and the packages' default password (a merge opens packages).
namespace {

constexpr char kTaskWarning[] = "main.lua:3: warning: no sound file 'missing1.wav'";
constexpr char kGamePassword[] = "the game's own package password";

void PrepareTheCoresTables() {
  // The first call marks this text as given, so a later call with the same text must answer false.
  Warnings::IsDue(kTaskWarning);
  PackageFile::SetDefaultPassword(kGamePassword, sizeof kGamePassword - 1);
}

void UseTheCoresTables() {
  if (Warnings::IsDue(kTaskWarning)) {
    std::fputs("the warning was due again: the table forgot it\n", stderr);
    // Ends the process at once, without running exit handlers, with a code the test below doesn't
    // accept.
    std::_Exit(4);
  }
  const RefPointer<PackageFile> package(new PackageFile(std::string()));
}

}  // namespace

TEST(ThreadPoolExit, ThreadedATaskRunningThroughExitFindsTheWarningsAndThePackagePasswordWhole) {
  // In this style the child process starts the test program afresh instead of only forking, which
  // matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EngineTest::ExitWhileAPoolTaskRuns(&PrepareTheCoresTables, &UseTheCoresTables),
              testing::ExitedWithCode(0), "");
}
