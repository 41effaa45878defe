/*
 * Submit queues Run on the pool, or calls it directly when there is none; Run turns whatever Load
 * throws into text, then gives the loader away. The hook is the state shared between threads, so
 * g_HookMutex guards both replacing it and copying it out.
 */
#include "CorvaneAsyncLoader.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "CorvaneThreadPool.h"

namespace Corvane {

namespace {

// Set on the main thread, read on pool threads.
std::mutex g_HookMutex;
AsyncLoader::FinishedHook g_Hook;

}  // namespace

void AsyncLoader::SetFinishedHook(const FinishedHook& hook) {
  std::lock_guard<std::mutex> lock(g_HookMutex);
  g_Hook = hook;
}

AsyncLoader::FinishedHook AsyncLoader::GetFinishedHook() {
  std::lock_guard<std::mutex> lock(g_HookMutex);
  return g_Hook;
}

void AsyncLoader::Run() {
  try {
    Load();
  } catch (const std::exception& e) {
    m_LoadException = e.what();
  } catch (...) {
    m_LoadException = "unknown exception";
  }
  if (!m_LoadException.empty()) {
    std::fprintf(stderr, "AsyncLoader: Load ended with an exception: %s\n", m_LoadException.c_str());
    std::fflush(stderr);
  }
  // Called outside any lock: the hook takes the framework's own.
  const FinishedHook hook = GetFinishedHook();
  // Either branch may end the loader's life, so no member may be touched after this.
  if (hook)
    hook(this);
  else
    delete this;
}

void AsyncLoader::Submit(AsyncLoader* loader) {
  if (!loader) return;
  if (ThreadPool* pool = ThreadPool::Instance())
    pool->AddTask(ThreadFunc(loader, &AsyncLoader::Run));
  else
    loader->Run();
}

}  // namespace Corvane
