// The engine's lock: recursive like the critical sections it stands for, held
// through scoped locks so that an exception never leaves it entered.
#pragma once

#include <mutex>

namespace Corvane {

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void Lock() { m_Mutex.lock(); }
  bool TryLock() { return m_Mutex.try_lock(); }
  void Unlock() { m_Mutex.unlock(); }

  // BasicLockable, so std::unique_lock / std::condition_variable_any work too.
  void lock() { m_Mutex.lock(); }
  bool try_lock() { return m_Mutex.try_lock(); }
  void unlock() { m_Mutex.unlock(); }

 private:
  std::recursive_mutex m_Mutex;
};

class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
  ~ScopedLock() { m_Mutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& m_Mutex;
};

}  // namespace Corvane
