#include "GlimmetStoryboardInstance.h"

#include <cmath>

#include "CorvaneMath.h"
#include "GlimmetUIClassRegistry.h"
#include "GlimmetUIServices.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

namespace {

const char* const kClassName = "StoryboardInstance";
constexpr float kDefaultAnimatedFPS = 24.0f;
// Whole frames beyond this are as good as "past every key time": key times
// are 32-bit, and the bound keeps the frame count inside a 64-bit integer.
constexpr float kFrameCountCap = 1e18f;

}  // namespace

// --- StoryboardInstance ---------------------------------------------------------------------

UIDeclaration StoryboardInstance::ms_Declaration{"StoryboardInstance"};
UIEventHandle StoryboardInstance::KeyFrameEvent{ms_Declaration, "StoryboardInstance::KeyFrameEvent"};
UIEventHandle StoryboardInstance::FinishedEvent{ms_Declaration, "StoryboardInstance::FinishedEvent"};

StoryboardInstance::StoryboardInstance(Storyboard* storyboard)
    : m_pStoryboard(storyboard),
      m_NextKeyFrame(storyboard ? storyboard->GetKeyFrames().size() : 0),
      m_Cycle(storyboard && storyboard->GetCycle()) {
  SetEventTable(UIClassRegistry::FindEventTable(kClassName));
}

StoryboardInstance::~StoryboardInstance() = default;

float StoryboardInstance::GetAnimatedFPS() {
  const UIServices* ui = UIServices::Instance();
  return ui ? ui->GetAnimatedFPS() : kDefaultAnimatedFPS;
}

float StoryboardInstance::BlendRatio(float elapsed, float fps, uint32_t previousKeyTime, uint32_t nextKeyTime) {
  const float frames = std::trunc(elapsed * fps);
  // Not a number and negative counts are frame 0.
  const int64_t frame = frames > 0.0f ? int64_t(frames < kFrameCountCap ? frames : kFrameCountCap) : 0;
  const int64_t done = frame - int64_t(previousKeyTime);
  const int64_t span = int64_t(nextKeyTime) - int64_t(previousKeyTime);
  if (done <= 0 || span <= 0) return 0.0f;
  if (done >= span) return 1.0f;
  return float(double(done) / double(span));
}

void StoryboardInstance::Play() {
  ++m_Run;
  m_Elapsed = 0.0f;
  m_Playing = true;
  m_Paused = false;
  m_NextKeyFrame = 0;
  m_Segment.clear();
  m_SegmentTarget = nullptr;
  if (!m_pStoryboard) return;
  const Storyboard::KeyFrameList& frames = m_pStoryboard->GetKeyFrames();
  if (frames.empty() || frames.front().keyTime != 0) return;
  const HandlerWalkScope<StoryboardInstance> self(*this);
  const HandlerWalkScope<UIPropertySet> target(m_TargetProperties);
  const Script::FailureHold failures;
  const Run run{m_TargetProperties, m_Run};
  // Reached here, once: the first update goes on from the key frame after
  // it, so that a handler that plays a sound or counts rounds hears it once
  // per play and once per new round of a cycle.
  Reach(frames, run);
}

void StoryboardInstance::Pause() { m_Paused = true; }

void StoryboardInstance::Stop() {
  if (!m_Playing) return;
  ++m_Run;
  m_Playing = false;
  m_Elapsed = 0.0f;
  m_Paused = false;
}

void StoryboardInstance::Goto(unsigned int frame) {
  const HandlerWalkScope<StoryboardInstance> self(*this);
  Stop();
  Play();
  Update(float(frame) / GetAnimatedFPS());
  Pause();
}

void StoryboardInstance::Update(float seconds) {
  if (!m_Playing || m_Paused || !(seconds >= Corvane::Math::INFINITESIMAL) || !m_pStoryboard) return;
  // Handlers below may release the last references of this instance and of
  // its target: both stay until the update ends.
  const HandlerWalkScope<StoryboardInstance> self(*this);
  const HandlerWalkScope<UIPropertySet> target(m_TargetProperties);
  // A setter or an event whose handlers fail leaves the update done as
  // when they do not; the failure goes on at the end.
  const Script::FailureHold failures;
  const Run run{m_TargetProperties, m_Run};
  const Storyboard::KeyFrameList& frames = m_pStoryboard->GetKeyFrames();
  for (;;) {
    if (m_NextKeyFrame >= frames.size()) {
      // The time left over is dropped, in both cases.
      if (m_Cycle) {
        Play();
      } else {
        Stop();
        if (StoryboardInstanceManager* manager = StoryboardInstanceManager::Instance())
          manager->AddFinishedInstance(this);
      }
      return;
    }
    const float fps = GetAnimatedFPS();
    const StoryboardKeyFrame& next = frames[m_NextKeyFrame];
    const float keySeconds = float(next.keyTime) / fps;
    if (m_Elapsed + seconds < keySeconds) {
      m_Elapsed += seconds;
      if (m_NextKeyFrame == 0) return;
      const StoryboardKeyFrame& previous = frames[m_NextKeyFrame - 1];
      if (previous.interpolation != InterpolationType::Spline) return;
      Blend(next, m_Spline.GetValue(BlendRatio(m_Elapsed, fps, previous.keyTime, next.keyTime)), run);
      return;
    }
    seconds = m_Elapsed + seconds - keySeconds;
    m_Elapsed = keySeconds;
    if (!Reach(frames, run) || !(seconds >= Corvane::Math::INFINITESIMAL)) return;
  }
}

bool StoryboardInstance::Reach(const Storyboard::KeyFrameList& frames, const Run& run) {
  const StoryboardKeyFrame& reached = frames[m_NextKeyFrame++];
  if (!Apply(reached, run)) return false;
  m_Spline.SetControlPoints(reached.p1, reached.p2);
  m_Segment.clear();
  m_SegmentTarget = nullptr;
  // The segment blends from what the target holds now: the values just
  // set, and the current ones of properties this key frame left alone.
  if (reached.interpolation == InterpolationType::Spline && m_NextKeyFrame < frames.size() && run.target)
    BeginSegment(frames[m_NextKeyFrame], run.target);
  RaiseKeyFrameEvent(KeyFrameEvent, reached.keyTime);
  return GoesOn(run);
}

bool StoryboardInstance::GoesOn(const Run& run) const {
  if (!m_Playing || m_Paused || m_Run != run.id || m_TargetProperties != run.target) return false;
  // Only the walk's scope keeps the target: its owner let it go.
  return !(run.target && run.target->IsReleasedDuringWalk());
}

bool StoryboardInstance::Apply(const StoryboardKeyFrame& frame, const Run& run) {
  if (!run.target) return true;
  Script::FailureHold failures;
  for (const auto& property : frame.properties) {
    const UIProperty* descriptor = run.target->FindProperty(property.first);
    if (!descriptor) continue;
    failures.Run([&] { descriptor->Set(run.target, property.second); });
    // Observers run inside Set.
    if (!GoesOn(run)) return false;
  }
  return true;
}

void StoryboardInstance::BeginSegment(const StoryboardKeyFrame& next, UIPropertySet* target) {
  m_Segment.clear();
  m_SegmentTarget = target;
  for (const auto& property : next.properties)
    if (const UIProperty* descriptor = target->FindProperty(property.first))
      m_Segment.push_back(BlendStep{descriptor, descriptor->Get(target), property.second});
}

void StoryboardInstance::Blend(const StoryboardKeyFrame& next, float eased, const Run& run) {
  if (!run.target) return;
  if (m_SegmentTarget != run.target) BeginSegment(next, run.target);
  // By index: observers run inside Set, and whatever they do to this
  // instance (a restart empties the segment) ends the walk or leaves a
  // segment that is read afresh.
  Script::FailureHold failures;
  for (size_t i = 0; i < m_Segment.size(); ++i) {
    const BlendStep& step = m_Segment[i];
    failures.Run([&] { step.descriptor->Set(run.target, step.descriptor->Interpolation(step.from, step.to, eased)); });
    if (!GoesOn(run)) return;
  }
}

void StoryboardInstance::RaiseKeyFrameEvent(const UIEvent& event, uint32_t keyTime) {
  // The arguments name the target by a bare pointer that every handler may
  // read: a handler that destroys the target must not free it under a
  // later one (nor under its own read after the destroy). The raise holds
  // the instance itself.
  const HandlerWalkScope<UIPropertySet> target(m_TargetProperties);
  StoryboardKeyFrameArgs args;
  args.m_pStoryboardInstance = this;
  args.m_pTarget = m_pTarget;
  args.m_pFrameNum = static_cast<int32_t>(keyTime);
  RaiseEvent(event, &args);
}

// --- StoryboardInstanceManager ----------------------------------------------------------------

StoryboardInstanceManager::~StoryboardInstanceManager() { Clear(); }

void StoryboardInstanceManager::AddInstance(StoryboardInstance* instance) {
  if (instance) m_Running.insert(Corvane::RefPointer<StoryboardInstance>(instance));
}

void StoryboardInstanceManager::RemoveInstance(StoryboardInstance* instance) {
  auto found = m_Running.find(instance);
  if (found == m_Running.end()) return;
  // Out of the set before the reference goes: the release may delete it.
  Corvane::RefPointer<StoryboardInstance> released = *found;
  m_Running.erase(found);
}

bool StoryboardInstanceManager::HasInstance(StoryboardInstance* instance) const {
  return m_Running.find(instance) != m_Running.end();
}

void StoryboardInstanceManager::AddFinishedInstance(StoryboardInstance* instance) {
  if (instance) m_Finished.emplace_back(instance);
}

void StoryboardInstanceManager::Update(float seconds) {
  // One instance's failing handler leaves the others updated and told.
  Script::FailureHold failures;
  if (!m_Running.empty()) {
    // Handlers may add and remove instances while this walks: a copy, each
    // held until the walk ends.
    const std::vector<Corvane::RefPointer<StoryboardInstance>> walk(m_Running.begin(), m_Running.end());
    for (const auto& instance : walk)
      if (HasInstance(instance.Get())) failures.Run([&] { instance->Update(seconds); });
  }
  if (m_Finished.empty()) return;
  // Instances that end in these handlers wait for the next update.
  std::vector<Corvane::RefPointer<StoryboardInstance>> finished;
  finished.swap(m_Finished);
  for (const auto& instance : finished) {
    const Storyboard* storyboard = instance->GetStoryboard();
    const bool none = !storyboard || storyboard->GetKeyFrames().empty();
    failures.Run([&] {
      instance->RaiseKeyFrameEvent(StoryboardInstance::FinishedEvent,
                                   none ? 0 : storyboard->GetKeyFrames().back().keyTime);
    });
  }
}

void StoryboardInstanceManager::Clear() {
  // Emptied before the references go: a release may run a destructor that
  // asks the manager to remove its instance.
  std::set<Corvane::RefPointer<StoryboardInstance>, ByAddress> running;
  running.swap(m_Running);
  std::vector<Corvane::RefPointer<StoryboardInstance>> finished;
  finished.swap(m_Finished);
}

}  // namespace Glimmet
