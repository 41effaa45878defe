#include "CorvaneTimerManager.h"

#include <algorithm>
#include <cmath>

#include "CorvaneScriptCalls.h"
#include "ScriptCall.h"

namespace Corvane {

ScriptTimer::ScriptTimer(int32_t id, float interval, const std::string& handler, int32_t userValue, bool once)
    : Timer(id, interval, userValue, once), m_Handler(handler) {
  SetFireDelegate(FireDelegate(this, &ScriptTimer::OnFire));
}

void ScriptTimer::OnFire(int32_t userValue) {
  lua_State* L = MainLuaState();
  if (!L) return;
  Glimmet::Script::HandlerCall call(L, m_Handler);
  if (!call.HasTarget()) return;
  call.Arg(userValue);
  if (!call.Invoke()) LogScriptError(call.Error(), "in the timer handler '" + m_Handler + "'");
}

TimerManager::~TimerManager() { Clear(); }

int32_t TimerManager::CreateTimer(float interval, const std::string& handler, int32_t userValue) {
  return CreateTimer(interval, handler, userValue, false);
}

int32_t TimerManager::CreateTimer(float interval, const std::string& handler, int32_t userValue, bool once) {
  const int32_t id = ++m_IdCounter;
  m_PendingAdditions.push_back(new ScriptTimer(id, interval, handler, userValue, once));
  return id;
}

int32_t TimerManager::CreateNativeTimer(float interval, const Timer::FireDelegate& fire, int32_t userValue,
                                        bool once) {
  const int32_t id = ++m_IdCounter;
  Timer* timer = new Timer(id, interval, userValue, once);
  timer->SetFireDelegate(fire);
  m_PendingAdditions.push_back(timer);
  return id;
}

void TimerManager::DestroyTimer(int32_t id) {
  // Only a timer that exists is queued: an id handed out later must not
  // find a removal waiting for it.
  Timer* timer = Find(id);
  if (!timer) return;
  timer->Cancel();
  m_PendingRemovals.push_back(id);
}

Timer* TimerManager::Find(int32_t id) const {
  auto it = m_Timers.find(id);
  if (it != m_Timers.end()) return it->second;
  // Pending timers wait in creation order, so by ascending id.
  auto pending = std::lower_bound(m_PendingAdditions.begin(), m_PendingAdditions.end(), id,
                                  [](const Timer* timer, int32_t wanted) { return timer->GetId() < wanted; });
  return pending != m_PendingAdditions.end() && (*pending)->GetId() == id ? *pending : nullptr;
}

void TimerManager::Update(float dt) {
  // A frame time that is no number (a broken clock, a scale of 0 divided
  // out) would make every timer's elapsed time NaN for good.
  if (!std::isfinite(dt)) dt = 0.0f;

  // In creation order; ids are never reused, so no entry is replaced.
  for (Timer* timer : m_PendingAdditions) m_Timers.emplace(timer->GetId(), timer);
  m_PendingAdditions.clear();

  for (int32_t id : m_PendingRemovals) {
    auto it = m_Timers.find(id);
    if (it == m_Timers.end()) continue;
    delete it->second;
    m_Timers.erase(it);
  }
  m_PendingRemovals.clear();

  // Handlers only queue, so the map holds still during the walk, unless a
  // handler clears the manager: then the walk ends with the fired timer.
  m_Walking = true;
  for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it) {
    Timer* timer = it->second;
    if (!timer->Advance(dt)) continue;
    if (!m_Retired.empty()) break;
    // A once timer stays in the map until the next update; its elapsed time
    // is spent, so it cannot fire again before then.
    if (timer->IsOnce()) m_PendingRemovals.push_back(timer->GetId());
  }
  m_Walking = false;
  DeleteAll(m_Retired);
}

void TimerManager::Clear() {
  for (Timer* timer : m_PendingAdditions) delete timer;
  m_PendingAdditions.clear();
  m_PendingRemovals.clear();
  if (m_Walking) {
    // The walk is inside one of these timers' handlers.
    m_Retired.insert(m_Timers.begin(), m_Timers.end());
    m_Timers.clear();
    return;
  }
  DeleteAll(m_Timers);
}

void TimerManager::DeleteAll(TimerMap& timers) {
  for (auto& entry : timers) delete entry.second;
  timers.clear();
}

}  // namespace Corvane
