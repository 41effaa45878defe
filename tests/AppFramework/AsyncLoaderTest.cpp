/*
 * Checks how an AsyncLoader travels from Submit through Load to the finished hook, and who deletes
 * it. A test loader with a chosen outcome is submitted, Load runs on a pool thread, and the hook
 * puts the loader into a locked list that the test thread empties. Whoever takes a loader from
 * that list owns it and must delete it; with no hook set, the loader is deleted without the test's
 * help. The pool and the hook are shared by the whole process, so each test starts with a new pool
 * and ends with both removed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "CorvaneAsyncLoader.h"
#include "CorvaneThreadPool.h"

using namespace Corvane;

namespace {

// Atomic because a loader's destructor may run on a pool thread while the test thread reads the
// count.
std::atomic<int> g_Deleted{0};

class TestLoader : public AsyncLoader {
 public:
  TestLoader(bool succeed, std::string failure = std::string(), bool throws = false)
      : m_Succeed(succeed), m_Failure(std::move(failure)), m_Throws(throws) {}
  ~TestLoader() override { ++g_Deleted; }

  void Load() override {
    m_LoadThread = std::this_thread::get_id();
    // Thrown before m_Succeeded is set, so a throwing loader reads as failed even when built with
    // succeed = true.
    if (m_Throws) throw std::runtime_error("bad file");
    m_Succeeded = m_Succeed;
  }
  void Finish() override { m_Finished = true; }
  bool IsSucceeded() const override { return m_Succeeded; }
  std::string GetErrorMessage() const override { return m_Failure; }

  std::thread::id m_LoadThread;
  bool m_Finished = false;

 private:
  bool m_Succeed;
  bool m_Succeeded = false;
  std::string m_Failure;
  bool m_Throws;
};

// Stands in for the framework: a locked finished-job list, drained on the
// main thread.
class FinishedList {
 public:
  void OnAsyncLoaderFinished(AsyncLoader* loader) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Jobs.push_back(loader);
    // Pushed under the same lock as the job, so that flag i belongs to job i.
    m_FromPool.push_back(WorkThread::GetCurrent() != nullptr);
  }
  std::vector<AsyncLoader*> Take(std::vector<bool>* fromPool = nullptr) {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (fromPool) fromPool->swap(m_FromPool);
    std::vector<AsyncLoader*> jobs;
    jobs.swap(m_Jobs);
    return jobs;
  }

 private:
  std::mutex m_Mutex;
  std::vector<AsyncLoader*> m_Jobs;
  std::vector<bool> m_FromPool;
};

// A plain function carries no object, so its list is reached through this pointer, which must be
// set before a loader finishes.
FinishedList* g_PlainList = nullptr;
void PlainHook(AsyncLoader* loader) { g_PlainList->OnAsyncLoaderFinished(loader); }

class AsyncLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pointer is not kept: the pool is reached, and deleted in TearDown, through
    // ThreadPool::Instance().
    new ThreadPool();
    g_Deleted = 0;
  }
  void TearDown() override {
    delete ThreadPool::Instance();
    // The hook is static and may point at this fixture's list, so it must not outlive the test.
    AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook());
  }
  FinishedList list;
};

}  // namespace

TEST_F(AsyncLoaderTest, LoadersReachTheHookOnceFromAPoolThread) {
  AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(&list, &FinishedList::OnAsyncLoaderFinished));
  std::map<AsyncLoader*, int> submitted;
  for (int i = 0; i < 12; ++i) {
    // Every third loader fails: 0, 3, 6 and 9 of the twelve.
    const bool succeed = i % 3 != 0;
    auto* loader = new TestLoader(succeed, succeed ? "" : "no file " + std::to_string(i));
    submitted[loader] = i;
    AsyncLoader::Submit(loader);
  }
  ThreadPool::Instance()->WaitAllFinished();

  std::vector<bool> fromPool;
  const std::vector<AsyncLoader*> jobs = list.Take(&fromPool);
  ASSERT_EQ(jobs.size(), submitted.size());
  std::map<AsyncLoader*, int> seen;
  std::vector<std::string> errors;
  for (size_t i = 0; i < jobs.size(); ++i) {
    EXPECT_TRUE(fromPool[i]);
    EXPECT_EQ(++seen[jobs[i]], 1) << "handed over twice";
    ASSERT_TRUE(submitted.count(jobs[i]));
    auto* loader = static_cast<TestLoader*>(jobs[i]);
    EXPECT_NE(loader->m_LoadThread, std::this_thread::get_id());
    EXPECT_TRUE(loader->GetLoadException().empty());
    // The framework's drain, on this (main) thread.
    if (loader->IsSucceeded()) {
      loader->Finish();
      EXPECT_TRUE(loader->m_Finished);
    } else {
      errors.push_back(loader->GetErrorMessage());
    }
    delete loader;
  }
  // Pool threads may finish in any order, so the messages are sorted before they are compared.
  std::sort(errors.begin(), errors.end());
  EXPECT_EQ(errors, (std::vector<std::string>{"no file 0", "no file 3", "no file 6", "no file 9"}));
  EXPECT_EQ(g_Deleted.load(), 12);
}

TEST_F(AsyncLoaderTest, PlainFunctionHookAndThrowingLoad) {
  g_PlainList = &list;
  AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(&PlainHook));
  ::testing::internal::CaptureStderr();
  // Built to succeed and to throw, so the failure seen below can come only from the exception.
  AsyncLoader::Submit(new TestLoader(true, "", true));
  ThreadPool::Instance()->WaitAllFinished();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("bad file"), std::string::npos) << err;

  const std::vector<AsyncLoader*> jobs = list.Take();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]->GetLoadException(), "bad file");
  EXPECT_FALSE(jobs[0]->IsSucceeded());
  delete jobs[0];
}

TEST_F(AsyncLoaderTest, WithoutHookTheLoaderIsDeleted) {
  AsyncLoader::Submit(new TestLoader(true));
  ThreadPool::Instance()->WaitAllFinished();
  EXPECT_EQ(g_Deleted.load(), 1);

  // Without a pool it runs on the calling thread.
  delete ThreadPool::Instance();
  // Set only now, so the first loader above ran with no hook.
  AsyncLoader::SetFinishedHook(AsyncLoader::FinishedHook(&list, &FinishedList::OnAsyncLoaderFinished));
  auto* loader = new TestLoader(true);
  AsyncLoader::Submit(loader);
  // No wait is needed: without a pool, Submit has run Load and the hook before it returns.
  const std::vector<AsyncLoader*> jobs = list.Take();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(loader->m_LoadThread, std::this_thread::get_id());
  delete loader;
}
