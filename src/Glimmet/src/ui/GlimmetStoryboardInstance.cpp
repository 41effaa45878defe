#include "GlimmetStoryboardInstance.h"

#include "GlimmetControlManager.h"

namespace Glimmet {

namespace {

const char* const kClassName = "StoryboardInstance";

}  // namespace

StoryboardInstance::StoryboardInstance(Storyboard* storyboard) : m_pStoryboard(storyboard) {
  SetEventTable(UIControlManager::FindEventTable(kClassName));
}

void StoryboardInstance::Play() {
  m_Elapsed = 0.0f;
  m_Playing = true;
  m_Paused = false;
}

void StoryboardInstance::Stop() {
  if (!m_Playing) return;
  m_Playing = false;
  m_Elapsed = 0.0f;
  m_Paused = false;
}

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

}  // namespace Glimmet
