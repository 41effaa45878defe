// Timers that call script handlers on unscaled frame time. Creation and
// destruction only queue: the queues are applied at the start of the next
// update, so a handler may create or destroy timers, itself included, while
// the timers are walked. A destroyed timer fires no more from the moment
// DestroyTimer returns, though it stays in the map until that update.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class Timer : public MemoryObject {
 public:
  using FireDelegate = SingleDelegate<void(int32_t)>;

  Timer(int32_t id, float interval, int32_t userValue, bool once)
      : m_Id(id), m_Interval(interval), m_Once(once), m_UserValue(userValue) {}
  ~Timer() override = default;

  int32_t GetId() const { return m_Id; }
  float GetInterval() const { return m_Interval; }
  float GetElapsed() const { return m_Elapsed; }
  bool IsOnce() const { return m_Once; }
  int32_t GetUserValue() const { return m_UserValue; }
  void SetFireDelegate(const FireDelegate& fire) { m_Fire = fire; }
  // Destroyed while it waits for its removal: it fires no more.
  void Cancel() { m_Cancelled = true; }

  // Adds the frame time; at the interval fires once and keeps the rest
  // (a repeating timer catches up over the following updates). True when
  // it fired.
  bool Advance(float seconds) {
    if (m_Cancelled) return false;
    m_Elapsed += seconds;
    if (!(m_Elapsed >= m_Interval)) return false;
    m_Fire(m_UserValue);
    if (!m_Once) m_Elapsed -= m_Interval;
    return true;
  }

 private:
  int32_t m_Id;
  float m_Interval;
  float m_Elapsed = 0.0f;
  bool m_Once;
  bool m_Cancelled = false;
  FireDelegate m_Fire;
  int32_t m_UserValue;
};

// Calls a script handler: "Table:Function" as Table.Function(Table, value),
// any other name as the global function with the value.
class ScriptTimer : public Timer {
 public:
  ScriptTimer(int32_t id, float interval, const std::string& handler, int32_t userValue, bool once);
  const std::string& GetHandler() const { return m_Handler; }

 private:
  void OnFire(int32_t userValue);

  std::string m_Handler;
};

class TimerManager : public Singleton<TimerManager>, public MemoryObject {
 public:
  TimerManager() = default;
  ~TimerManager() override;

  // A repeating timer; its id (ids start at 1 and are never reused).
  int32_t CreateTimer(float interval, const std::string& handler, int32_t userValue);
  int32_t CreateTimer(float interval, const std::string& handler, int32_t userValue, bool once);
  // A timer that calls engine code, queued like a script timer.
  int32_t CreateNativeTimer(float interval, const Timer::FireDelegate& fire, int32_t userValue, bool once);
  // Queues the id for removal; the timer fires no more, also later in a
  // walk under way (a handler ending a round cancels the round's tick). An
  // id no timer has is ignored.
  void DestroyTimer(int32_t id);

  // dt: the frame time in seconds, before the time scale.
  void Update(float dt);
  // Removes every timer, running and pending. Ids go on growing. From a
  // handler during the walk it also ends that walk.
  void Clear();

  size_t GetTimerCount() const { return m_Timers.size(); }
  size_t GetPendingCount() const { return m_PendingAdditions.size(); }

 private:
  using TimerMap = std::map<int32_t, Timer*>;
  static void DeleteAll(TimerMap& timers);
  // The timer of that id, running or pending, or null.
  Timer* Find(int32_t id) const;

  int32_t m_IdCounter = 0;
  TimerMap m_Timers;
  std::vector<int32_t> m_PendingRemovals;
  std::vector<Timer*> m_PendingAdditions;
  // A Clear from a handler parks the walked timers here until the walk ends.
  TimerMap m_Retired;
  bool m_Walking = false;
};

}  // namespace Corvane
