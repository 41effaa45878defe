#include "CorvaneThreadPool.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "CorvaneOperationSystem.h"

namespace Corvane {

namespace {

thread_local WorkThread* t_CurrentWorker = nullptr;

// Nice values standing for the seven priority kinds, idle to time-critical.
// Raising a thread above normal needs the right to do so; without it the
// system refuses and the kind stays as it was.
constexpr int kNiceOfKind[ThreadPool::kPriorityKinds] = {19, 10, 5, 0, -5, -10, -20};

void ReportTaskFailure(const char* what) {
  std::fprintf(stderr, "ThreadPool: a task ended with an exception: %s\n", what);
  std::fflush(stderr);
}

}  // namespace

// ---------------------------------------------------------------------------
// WorkThread

WorkThread::WorkThread(ThreadPool* pool) : m_Pool(pool) { ::sem_init(&m_Semaphore, 0, 0); }

WorkThread::~WorkThread() {
  Stop();
  ::sem_destroy(&m_Semaphore);
}

WorkThread* WorkThread::GetCurrent() { return t_CurrentWorker; }

int WorkThread::GetSystemThreadId() const {
  if (!m_Started) return 0;
  int id;
  while ((id = m_ThreadId.load()) == 0) ::sched_yield();
  return id;
}

bool WorkThread::Start() {
  if (m_Started) return true;
  m_Started = ::pthread_create(&m_Thread, nullptr, &WorkThread::Entry, this) == 0;
  return m_Started;
}

void WorkThread::Signal() {
  m_Signals.fetch_add(1);
  ::sem_post(&m_Semaphore);
}

void WorkThread::Stop() {
  if (!m_Started) return;
  m_Exit.store(true);
  ::sem_post(&m_Semaphore);
  ::pthread_join(m_Thread, nullptr);
  m_Started = false;
}

void* WorkThread::Entry(void* self) {
  static_cast<WorkThread*>(self)->Run();
  return nullptr;
}

void WorkThread::Run() {
  t_CurrentWorker = this;
  m_ThreadId.store(int(::syscall(SYS_gettid)));
  for (;;) {
    while (::sem_wait(&m_Semaphore) != 0 && errno == EINTR) {
    }
    m_Signals.fetch_sub(1);
    if (m_Exit.load()) break;
    ThreadPool::RunTask(m_Task);
    m_TaskCount.fetch_add(1);
    m_Pool->OnTaskDone(this);
    // Set by the pool when this worker was above the maximum.
    if (m_Exit.load()) break;
  }
  t_CurrentWorker = nullptr;
}

// ---------------------------------------------------------------------------
// ThreadPool

ThreadPool::ThreadPool() = default;

ThreadPool::~ThreadPool() {
  // Everything submitted runs to its end first: file copies, log lines and
  // loaders must not vanish at shut-down. Tasks may still submit more while
  // this waits.
  std::list<WorkThread*> workers;
  for (;;) {
    {
      ScopedLock lock(m_Mutex);
      if (m_Tasks.empty() && m_BusyThreads.empty()) {
        m_Closing = true;
        workers.splice(workers.end(), m_IdleThreads);
        workers.splice(workers.end(), m_RetiredThreads);
        UpdateCounts();
        break;
      }
    }
    OperationSystem::Sleep(1);
  }
  // Idle workers wait on their semaphores: release and join each.
  JoinRetired(workers);
}

void ThreadPool::RunTask(const ThreadFunc& task) {
  try {
    task();
  } catch (const std::exception& e) {
    ReportTaskFailure(e.what());
  } catch (...) {
    ReportTaskFailure("unknown exception");
  }
}

void ThreadPool::UpdateCounts() {
  m_ThreadCount.store(int(m_IdleThreads.size() + m_BusyThreads.size()));
  m_BusyCount.store(int(m_BusyThreads.size()));
  m_QueuedCount.store(int(m_Tasks.size()));
}

bool ThreadPool::StartWorker(WorkThread* worker) { return worker->Start(); }

WorkThread* ThreadPool::CreateWorker() {
  WorkThread* worker = new WorkThread(this);
  if (!StartWorker(worker)) {
    delete worker;
    return nullptr;
  }
  ApplyAffinityAndPriority(worker);
  return worker;
}

void ThreadPool::ApplyAffinityAndPriority(WorkThread* worker) {
  cpu_set_t process;
  CPU_ZERO(&process);
  if (::sched_getaffinity(::getpid(), sizeof process, &process) == 0) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &process) && (cpu >= 64 || ((m_AffinityMask >> cpu) & 1))) CPU_SET(cpu, &mask);
    if (CPU_COUNT(&mask) > 0) ::pthread_setaffinity_np(worker->m_Thread, sizeof mask, &mask);
  }
  SetThreadPriority(m_PriorityKind, worker);
}

void ThreadPool::AddTask(const ThreadFunc& task) {
  {
    ScopedLock lock(m_Mutex);
    if (!m_Closing) {
      if (!m_IdleThreads.empty()) {
        WorkThread* worker = m_IdleThreads.front();
        m_BusyThreads.splice(m_BusyThreads.end(), m_IdleThreads, m_IdleThreads.begin());
        worker->m_Task = task;
        UpdateCounts();
        worker->Signal();
        return;
      }
      if (int(m_IdleThreads.size() + m_BusyThreads.size()) < m_MaxThreads) {
        if (WorkThread* worker = CreateWorker()) {
          m_BusyThreads.push_back(worker);
          // Tasks left queued by an earlier failed start go first.
          if (m_Tasks.empty()) {
            worker->m_Task = task;
          } else {
            worker->m_Task = m_Tasks.front();
            m_Tasks.pop_front();
            m_Tasks.push_back(task);
          }
          UpdateCounts();
          worker->Signal();
          return;
        }
      }
      if (!m_BusyThreads.empty()) {
        m_Tasks.push_back(task);
        UpdateCounts();
        return;
      }
    }
  }
  // No worker exists and none could be started (or the pool is shutting
  // down): a queued task would never run, so it runs here.
  static std::atomic<bool> reported{false};
  if (!reported.exchange(true)) {
    std::fprintf(stderr, "ThreadPool: no worker thread could be started; tasks run on the submitting thread\n");
    std::fflush(stderr);
  }
  RunTask(task);
}

void ThreadPool::OnTaskDone(WorkThread* worker) {
  ScopedLock lock(m_Mutex);
  for (auto it = m_BusyThreads.begin(); it != m_BusyThreads.end(); ++it) {
    if (*it != worker) continue;
    if (int(m_IdleThreads.size() + m_BusyThreads.size()) > m_MaxThreads) {
      // Above the maximum (the range was narrowed while this worker was
      // busy): it ends, and the queue goes to the workers that remain, so
      // that a single worker really runs one task at a time.
      worker->m_Task = ThreadFunc();
      worker->m_Exit.store(true);
      m_RetiredThreads.splice(m_RetiredThreads.end(), m_BusyThreads, it);
    } else if (!m_Tasks.empty()) {
      worker->m_Task = m_Tasks.front();
      m_Tasks.pop_front();
      UpdateCounts();
      worker->Signal();
      return;
    } else {
      worker->m_Task = ThreadFunc();
      m_IdleThreads.splice(m_IdleThreads.end(), m_BusyThreads, it);
    }
    UpdateCounts();
    return;
  }
}

void ThreadPool::SetThreadNum() {
  std::list<WorkThread*> retired;
  {
    ScopedLock lock(m_Mutex);
    if (m_Closing) return;
    while (int(m_IdleThreads.size() + m_BusyThreads.size()) < m_MinThreads) {
      WorkThread* worker = CreateWorker();
      if (!worker) break;
      if (m_Tasks.empty()) {
        m_IdleThreads.push_back(worker);
      } else {
        worker->m_Task = m_Tasks.front();
        m_Tasks.pop_front();
        m_BusyThreads.push_back(worker);
        worker->Signal();
      }
    }
    int excess = int(m_IdleThreads.size() + m_BusyThreads.size()) - m_MaxThreads;
    while (excess-- > 0 && !m_IdleThreads.empty()) {
      retired.push_back(m_IdleThreads.back());
      m_IdleThreads.pop_back();
    }
    retired.splice(retired.end(), m_RetiredThreads);
    UpdateCounts();
  }
  JoinRetired(retired);
}

void ThreadPool::SetThreadRange(int minimum, int maximum) {
  {
    ScopedLock lock(m_Mutex);
    m_MaxThreads = maximum < 1 ? 1 : maximum;
    m_MinThreads = minimum < 0 ? 0 : (minimum > m_MaxThreads ? m_MaxThreads : minimum);
  }
  SetThreadNum();
}

void ThreadPool::SetSingleThread() { SetThreadRange(1, 1); }

void ThreadPool::JoinRetired(std::list<WorkThread*>& retired) {
  for (WorkThread* worker : retired) delete worker;  // stops and joins
  retired.clear();
}

void ThreadPool::WaitAllFinished() {
  WorkThread* current = WorkThread::GetCurrent();
  if (current && current->m_Pool == this) return;
  while (GetThreadFuncNum() != 0) OperationSystem::Sleep(1);
}

bool ThreadPool::SetThreadPriority(int kind, WorkThread* worker) {
  if (!worker || worker->m_Pool != this) return false;
  ScopedLock lock(m_Mutex);
  if (kind == worker->m_PriorityKind) return true;
  if (kind < 0 || kind >= kPriorityKinds) return false;
  const int id = worker->GetSystemThreadId();
  if (id == 0 || ::setpriority(PRIO_PROCESS, id_t(id), kNiceOfKind[kind]) != 0) return false;
  worker->m_PriorityKind = kind;
  return true;
}

}  // namespace Corvane
