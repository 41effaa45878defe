// One storyboard playing on one visual, and the manager of the instances
// that visuals started. A visual makes, starts and registers its instance
// when its Storyboard property is set, and stops and removes it when the
// property changes or the visual goes.
#pragma once

#include <set>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIEvent.h"

namespace Glimmet {

class Storyboard;
class Visual;

class StoryboardInstance : public UIEventSet, public Corvane::RefObject {
 public:
  // Not playing, no target; the events of class "StoryboardInstance".
  explicit StoryboardInstance(Storyboard* storyboard);
  ~StoryboardInstance() override = default;

  // Starts from the beginning.
  virtual void Play();
  // Ends playing (when playing): time back to 0, not paused.
  virtual void Stop();

  Storyboard* GetStoryboard() const { return m_pStoryboard; }
  // The visual it animates; not held: a visual clears it when it stops the
  // instance.
  Visual* GetTarget() const { return m_pTarget; }
  void SetTarget(Visual* target) { m_pTarget = target; }
  bool GetCycle() const { return m_Cycle; }
  void SetCycle(bool cycle) { m_Cycle = cycle; }
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }
  // Seconds since Play.
  float GetElapsed() const { return m_Elapsed; }

 protected:
  Corvane::RefObject* GetRefObject() override { return this; }

 private:
  Storyboard* m_pStoryboard;
  Visual* m_pTarget = nullptr;
  float m_Elapsed = 0.0f;
  bool m_Playing = false;
  bool m_Paused = false;
  bool m_Cycle = false;
};

// The running instances that visuals registered, each held by one
// reference. Owned by UISystem.
class StoryboardInstanceManager : public Corvane::Singleton<StoryboardInstanceManager>,
                                  public Corvane::MemoryObject {
 public:
  StoryboardInstanceManager() = default;
  ~StoryboardInstanceManager() override = default;

  void AddInstance(StoryboardInstance* instance);
  // Nothing for an instance the manager does not hold.
  void RemoveInstance(StoryboardInstance* instance);
  bool HasInstance(StoryboardInstance* instance) const;
  size_t GetInstanceCount() const { return m_Running.size(); }

 private:
  // Ordered by address, searched by plain pointer (no count taken).
  struct ByAddress {
    using is_transparent = void;
    using Held = Corvane::RefPointer<StoryboardInstance>;
    bool operator()(const Held& a, const Held& b) const { return a.Get() < b.Get(); }
    bool operator()(const Held& a, const StoryboardInstance* b) const { return a.Get() < b; }
    bool operator()(const StoryboardInstance* a, const Held& b) const { return a < b.Get(); }
  };

  std::set<Corvane::RefPointer<StoryboardInstance>, ByAddress> m_Running;
};

}  // namespace Glimmet
