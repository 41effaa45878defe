// One storyboard playing on one visual, and the manager of the instances
// that visuals started. A visual makes, starts and registers its instance
// when its Storyboard property is set, and stops and removes it when the
// property changes or the visual goes; UISystem::PreUpdate advances every
// registered instance once per frame.
//
// Playback walks the key frames in time: a key frame's values are set on
// the target when it is reached and "KeyFrameEvent" is raised with its key
// time; between a Spline key frame and the next one the next one's values
// are blended from the values just set, through each property's own
// Interpolation and the segment's easing curve, in whole frames of the
// user interface's AnimatedFPS. At the end of the list an instance with
// Cycle starts again; one without stops and raises "FinishedEvent" at the
// end of the manager's update.
//
// Handlers may do anything meanwhile (stop, restart or drop the instance,
// destroy its visual): an update holds the instance and its target while it
// runs and stops at the first handler that changed what it was playing.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetKeySpline.h"
#include "GlimmetStoryboard.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

class UIProperty;
class Visual;

class StoryboardInstance : public UIEventSet, public Corvane::RefObject {
 public:
  // Not playing, no target, positioned at the end of the key frames, with
  // the storyboard's cycle flag; the events of class "StoryboardInstance".
  // Not registered with the instance manager, and unowned (the caller takes
  // the first reference). The storyboard is held: it outlives its group's
  // destroy while an instance plays it.
  explicit StoryboardInstance(Storyboard* storyboard);
  ~StoryboardInstance() override;

  // Advances playback by that many seconds (nothing while stopped or
  // paused, or for less than 1e-6).
  virtual void Update(float seconds);
  // Starts from the beginning: time 0, not paused. A first key frame at
  // time 0 is reached at once (applied, its "KeyFrameEvent" raised), and
  // the first update goes on from the key frame after it.
  virtual void Play();
  // Freezes the instance until Play or Stop.
  virtual void Pause();
  // Ends playing (when playing): time back to 0, not paused; no event.
  virtual void Stop();
  // Rests the instance, paused, at that frame: Stop, Play, an update of
  // frame / AnimatedFPS seconds, Pause.
  virtual void Goto(unsigned int frame);

  Storyboard* GetStoryboard() const { return m_pStoryboard.Get(); }
  // The visual it animates, or null (an instance a script made). Not held:
  // the visual clears it when it stops the instance or goes.
  Visual* GetTarget() const { return m_pTarget; }
  // The visual and, the same object, the properties its key frames set:
  // the instance plays on a set of properties and knows the visual only to
  // name it (GetTarget, the key frame events), so the visual hands both.
  void SetTarget(Visual* target, UIPropertySet* properties) {
    m_pTarget = target;
    m_TargetProperties = properties;
    m_SegmentTarget = nullptr;
  }
  bool GetCycle() const { return m_Cycle; }
  void SetCycle(bool cycle) { m_Cycle = cycle; }
  bool IsPlaying() const { return m_Playing; }
  bool IsPaused() const { return m_Paused; }
  // Seconds since Play.
  float GetElapsed() const { return m_Elapsed; }
  // The index of the key frame to be reached next (the key frame count
  // once every one was reached).
  size_t GetNextKeyFrame() const { return m_NextKeyFrame; }

  // The share of the segment from the previous key time to the next one
  // played after `elapsed` seconds, counted in whole frames at `fps`:
  // (trunc(elapsed × fps) − previous) ÷ (next − previous), in [0, 1]. Key
  // times out of order (a new AnimatedFPS, unsorted key frames) give 0 or 1,
  // never a wrapped ratio.
  static float BlendRatio(float elapsed, float fps, uint32_t previousKeyTime, uint32_t nextKeyTime);

  // The user interface's AnimatedFPS, or the default 24 without one.
  static float GetAnimatedFPS();

  // Its two events, bound by the control manager.
  static UIDeclaration ms_Declaration;
  static UIEventHandle KeyFrameEvent;
  static UIEventHandle FinishedEvent;

 protected:
  Corvane::RefObject* GetRefObject() override { return this; }

 private:
  friend class StoryboardInstanceManager;

  // What one walk plays. A handler that stops, restarts or re-targets the
  // instance, or drops the last reference to the target (which the walk's
  // scope keeps until the walk ends), ends the walk.
  struct Run {
    UIPropertySet* target;
    uint64_t id;
  };
  bool GoesOn(const Run& run) const;
  // Reaches the next key frame: sets its values, starts the segment after
  // it and raises its "KeyFrameEvent"; false when a handler ended the walk.
  bool Reach(const Storyboard::KeyFrameList& frames, const Run& run);
  // Sets every property of the key frame on the target; false when a
  // handler ended the walk.
  bool Apply(const StoryboardKeyFrame& frame, const Run& run);
  // Blends the next key frame's properties at the eased share.
  void Blend(const StoryboardKeyFrame& next, float eased, const Run& run);
  // Resolves the next key frame's properties on the target once per
  // segment, with the values the target holds now as the start.
  void BeginSegment(const StoryboardKeyFrame& next, UIPropertySet* target);
  void RaiseKeyFrameEvent(const UIEvent& event, uint32_t keyTime);

  Corvane::RefPointer<Storyboard> m_pStoryboard;
  Visual* m_pTarget = nullptr;
  UIPropertySet* m_TargetProperties = nullptr;
  size_t m_NextKeyFrame;
  KeySpline m_Spline;
  // The current segment's properties as the target resolved them, with
  // the texts they blend from and to.
  struct BlendStep {
    const UIProperty* descriptor;
    std::string from;
    std::string to;
  };
  std::vector<BlendStep> m_Segment;
  // The target m_Segment was resolved on (a new target resolves it again).
  UIPropertySet* m_SegmentTarget = nullptr;
  float m_Elapsed = 0.0f;
  // Counts Play and Stop calls: a handler that restarts or stops the
  // instance ends the walk that raised it.
  uint64_t m_Run = 0;
  bool m_Playing = false;
  bool m_Paused = false;
  bool m_Cycle = false;
};

// The running instances that visuals registered, each held by one
// reference, and the instances that ended during the current update. Owned
// by UISystem.
class StoryboardInstanceManager : public Corvane::Singleton<StoryboardInstanceManager>,
                                  public Corvane::MemoryObject {
 public:
  StoryboardInstanceManager() = default;
  ~StoryboardInstanceManager() override;

  // Takes a reference; nothing for null or an instance held already.
  void AddInstance(StoryboardInstance* instance);
  // Nothing for an instance the manager does not hold.
  void RemoveInstance(StoryboardInstance* instance);
  bool HasInstance(StoryboardInstance* instance) const;
  size_t GetInstanceCount() const { return m_Running.size(); }
  // Queued for "FinishedEvent" at the end of the current (or next) update;
  // a reference is taken.
  void AddFinishedInstance(StoryboardInstance* instance);
  size_t GetFinishedCount() const { return m_Finished.size(); }

  // Advances every running instance, then raises "FinishedEvent" on each
  // instance that ended, in the order they ended, with the key time of its
  // storyboard's last key frame (0 without key frames). Finished instances
  // stay registered, stopped, until their visuals remove them. An instance
  // that a handler removes before its turn is not advanced.
  void Update(float seconds);
  // Drops every running and finished instance.
  void Clear();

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
  std::vector<Corvane::RefPointer<StoryboardInstance>> m_Finished;
};

}  // namespace Glimmet
