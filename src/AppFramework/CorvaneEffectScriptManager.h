// Effect scripts: short scripted sequences (a skill's effect in a fight) run
// on a time line of whole ticks, 25 to the second. A script names a global
// table; the engine calls its "init" when the effect is made, "run" at
// TakeOff, the registered event functions when their ticks are reached and
// "clean" when the effect goes away. Destruction is queued and applied at
// the next update that yields a tick.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "ScriptHeldResult.h"
#include "ScriptObject.h"

namespace Corvane {

class Vector3;

class EffectScript : public RefObject {
 public:
  // Takes the global named `name` as the effect's table (main state).
  EffectScript(const std::string& name, uint32_t id);
  ~EffectScript() override = default;
  // Calls the table's "clean" first, once, then deletes the effect unless
  // the script took a count of it there and kept it.
  void DeleteSelf() override;

  // Calls the table's "init"; the manager does it once it holds the effect.
  void Init();

  uint32_t GetID() const { return m_Id; }
  bool GetRunningState() const { return m_Running; }
  bool IsWaiting() const { return m_Waiting; }
  bool IsInterrupted() const { return m_Interrupted; }
  int32_t GetElapsed() const { return m_Elapsed; }
  const std::string& Name() const { return m_Name; }

  // An event at `time` ticks calling the table's field `function`. Among
  // the events still to come it goes before the first whose time is not
  // smaller (equal times fire in reverse order of registration); an event
  // whose time has passed fires at the next step. One registered while the
  // effect's events run goes after the events due in that step, so it
  // fires from the next one at the earliest.
  void RegisterEvent(int32_t time, const std::string& function);
  // The events listed: those still to come, and fired ones, fewer than
  // those (a step that leaves as many fired as to come lets them go).
  size_t GetEventCount() const { return m_Events.size(); }

  // table.info_pool[id][key] = value. A missing info_pool entry raises
  // Exception, which reaches the calling script as its error.
  void SetArgs(const std::string& key, double value);
  void SetArgs(const std::string& key, bool value);
  void SetArgs(const std::string& key, void* value);
  void SetArgs(const std::string& key, const Vector3& value);
  // table.info_pool[id][key][secondKey] = value.
  void SetArgs(const std::string& key, const std::string& secondKey, double value);
  void SetArgs(const std::string& key, const Glimmet::Script::ScriptObject& value);
  void SetCountArgs(const std::string& key, int32_t n);

  // Calls the table's "run".
  void TakeOff();
  void Pause() { m_Running = false; }
  // Running again while events remain; with none left the effect is queued
  // for destruction.
  void Resume();
  void Interrupt() { m_Interrupted = true; }
  void StartWaiting() { m_Waiting = true; }
  void EndWaiting() { m_Waiting = false; }

  // Advances by `ticks` and fires the events reached (manager only).
  void Update(int32_t ticks);
  // The manager has let go of the effect: no further updates, and an event
  // loop under way stops after the running event.
  void Detach() { m_Detached = true; }
  // Queued for destruction: the manager walks it no more, this update's
  // walk included (its own events under way run on).
  void MarkQueued() { m_Queued = true; }
  bool IsQueued() const { return m_Queued; }

 private:
  struct Event {
    int32_t time;
    std::string function;
  };

  // Calls table[field](this); failures are logged.
  void CallTable(const char* field);
  // Pushes the value and writes it through info_pool (see SetArgs).
  template <typename T>
  void WriteArg(const std::string& key, const std::string* secondKey, const T& value);
  void QueueDestruction();

  bool m_Interrupted = false;
  uint32_t m_Id;
  std::string m_Name;
  // Ordered by time; the ones below m_NextEvent fired.
  std::vector<Event> m_Events;
  bool m_Running = true;
  bool m_Waiting = false;
  Glimmet::Script::ScriptObject m_Table;
  size_t m_NextEvent = 0;
  // While the events due run (m_Walking): the end of those that were listed
  // when the step began.
  size_t m_DueEnd = 0;
  int32_t m_Elapsed = 0;
  bool m_Detached = false;
  bool m_Queued = false;
  bool m_Walking = false;
  bool m_Cleaned = false;
};

class EffectScriptManager : public Singleton<EffectScriptManager>, public MemoryObject {
 public:
  static constexpr float kTicksPerSecond = 25.0f;

  EffectScriptManager() = default;
  ~EffectScriptManager() override;

  // A new effect under the next id (the first is 1); its "init" has run.
  // Watched from before its "init": the scripts that run before it is
  // handed back (its "init", the "clean" of an effect it replaced) may let
  // it go, and it is then null.
  Glimmet::Script::HeldResult<EffectScript> CreateEffectScript(const std::string& name);
  // The effect of that id, or null.
  EffectScript* GetEffectScript(uint32_t id) const;
  // Queue for destruction at the next update that yields a tick; the
  // effect's events fire no more from now on, also later in a walk under
  // way. An id no effect has is ignored.
  void DestroyEffectScript(EffectScript* effect);
  void DestroyEffectScript(uint32_t id);
  // Releases every effect now. From an event function it also ends that
  // update's walk.
  void DestroyAllEffectScript();
  void PauseAllEffectScript();
  void ResumeAllEffectScript();
  // DestroyAllEffectScript, then ids from 1 again, no tick remainder and no
  // queued destruction (a queued id would hit the new effect reusing it).
  void Reset();

  // dt: the scaled frame time in seconds (negative with a negative scale).
  void Update(float dt);

  // Queues `effect`'s id when the manager holds that very effect.
  void QueueDestruction(const EffectScript* effect);

  size_t GetEffectCount() const { return m_Effects.size(); }
  float GetTickRemainder() const { return m_TickRemainder; }

 private:
  using EffectMap = std::map<uint32_t, RefPointer<EffectScript>>;

  float m_TickRemainder = 0.0f;
  int32_t m_IdCounter = 0;
  EffectMap m_Effects;
  std::vector<uint32_t> m_PendingDestructions;
  // Counts DestroyAllEffectScript calls, so that a walk notices one made by
  // an event function.
  uint32_t m_Generation = 0;
};

}  // namespace Corvane
