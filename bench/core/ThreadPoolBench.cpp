// Task dispatch through the engine's pool against a plain mutex and
// condition-variable queue with the same number of threads, and CRC-32
// against zlib.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "CorvaneOperationSystem.h"
#include "CorvaneThreadPool.h"

using namespace Corvane;

namespace {

// Dispatch is timed by handing out one small task per worker and spinning until a shared atomic
// counter shows that all have run. Counter::Run publishes each finished task with a release add,
// and WaitFor reads the count with acquire. BM_TaskSubmitToDone feeds the engine's pool and its
// baseline feeds PlainQueue, with the same tasks and thread count. The CRC-32 pair is separate and
// runs over a generated buffer.
struct Counter {
  std::atomic<int64_t> done{0};
  void Run() { done.fetch_add(1, std::memory_order_release); }
};

void WaitFor(const std::atomic<int64_t>& done, int64_t target) {
  while (done.load(std::memory_order_acquire) < target) std::this_thread::yield();
}

// Per iteration: submit one task per worker, wait until all are done.
void BM_TaskSubmitToDone(benchmark::State& state) {
  const int workers = int(state.range(0));
  auto* pool = new ThreadPool();
  // Equal lower and upper bounds ask for a fixed number of threads, to match the baseline.
  pool->SetThreadRange(workers, workers);
  Counter counter;
  // The counter is never reset, so the target grows with it: with 4 workers the third pass waits
  // for 12.
  int64_t target = 0;
  for (auto _ : state) {
    for (int i = 0; i < workers; ++i) pool->AddTask(ThreadFunc(&counter, &Counter::Run));
    target += workers;
    WaitFor(counter.done, target);
  }
  // All tasks have been counted by now, and counter, which they point to, is still in scope while
  // the pool shuts down.
  delete pool;
  state.SetItemsProcessed(state.iterations() * workers);
}

// A fixed set of threads sharing one queue. m_Mutex guards m_Tasks and m_Stop; destruction
// finishes the queued tasks before the threads are joined.
class PlainQueue {
 public:
  explicit PlainQueue(int threads) {
    // Threads start in the constructor body, when all members are initialised. Started from an
    // initialiser, a worker could read m_Stop, declared last, before it has its value.
    for (int i = 0; i < threads; ++i) m_Threads.emplace_back([this] { Work(); });
  }
  ~PlainQueue() {
    {
      // Setting the flag under the mutex means no worker can test it, find it false and then miss
      // the wake-up before it sleeps.
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_all();
    for (auto& thread : m_Threads) thread.join();
  }
  void Add(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Tasks.push_back(std::move(task));
    }
    // Sent after the lock is released, so the woken worker does not at once block on the mutex.
    m_Wake.notify_one();
  }

 private:
  void Work() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Wake.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
        // Past the wait, an empty queue can only mean stop. Testing the queue and not the flag
        // lets the remaining tasks run first.
        if (m_Tasks.empty()) return;
        task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
      }
      // Runs outside the lock, so other workers can take tasks and Add can queue more meanwhile.
      task();
    }
  }

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::function<void()>> m_Tasks;
  std::vector<std::thread> m_Threads;
  bool m_Stop = false;
};

void BM_TaskSubmitToDone_Baseline(benchmark::State& state) {
  const int workers = int(state.range(0));
  Counter counter;
  // Declared after counter so that it is destroyed first, joining its workers while the counter
  // they use still exists.
  PlainQueue queue(workers);
  int64_t target = 0;
  for (auto _ : state) {
    for (int i = 0; i < workers; ++i) queue.Add([&counter] { counter.Run(); });
    target += workers;
    WaitFor(counter.done, target);
  }
  state.SetItemsProcessed(state.iterations() * workers);
}

BENCHMARK(BM_TaskSubmitToDone)->Arg(1)->Arg(4)->UseRealTime();
BENCHMARK(BM_TaskSubmitToDone_Baseline)->Arg(1)->Arg(4)->UseRealTime();

std::vector<unsigned char> MakeData(size_t size) {
  std::vector<unsigned char> data(size);
  uint32_t x = 12345;
  // A linear congruential generator that wraps at 32 bits. It keeps bits 16 to 23, since the
  // lowest bits repeat after short cycles; the first step gives 2644521496 and so the byte 160.
  for (auto& byte : data) byte = (unsigned char)((x = x * 214013 + 2531011) >> 16);
  return data;
}

void BM_Crc32(benchmark::State& state) {
  const std::vector<unsigned char> data = MakeData(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(OperationSystem::GetCRC32(0, data.data(), data.size()));
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

void BM_Crc32_Baseline(benchmark::State& state) {
  const std::vector<unsigned char> data = MakeData(size_t(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
  state.SetBytesProcessed(state.iterations() * int64_t(data.size()));
}

// Both sides checksum the same 1 MiB, starting from a CRC of 0.
BENCHMARK(BM_Crc32)->Arg(1 << 20);
BENCHMARK(BM_Crc32_Baseline)->Arg(1 << 20);

}  // namespace
