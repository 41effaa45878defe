// Script classes of storyboards: the resource and its playing instances.
// Neither can be made by a script: storyboards come from resource files and
// instances from visuals and NewInstance. The instance's events are reached
// through UIEventSet's members.
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using Script::Class;

namespace {

// A new instance belongs to nobody: the script's reference keeps it alive
// for as long as the script holds it.
Corvane::RefPointer<StoryboardInstance> NewInstance(Storyboard& storyboard) {
  return Corvane::RefPointer<StoryboardInstance>(new StoryboardInstance(&storyboard));
}

}  // namespace

void RegisterStoryboard(lua_State* L) {
  Class<StoryboardInstance, UIEventSet>(L, "StoryboardInstance")
      .Property("Cycle", &StoryboardInstance::GetCycle, &StoryboardInstance::SetCycle)
      .Method("Play", &StoryboardInstance::Play)
      .Method("Pause", &StoryboardInstance::Pause)
      .Method("Stop", &StoryboardInstance::Stop)
      .Method("Goto", &StoryboardInstance::Goto);
  Class<Storyboard, Corvane::IResource>(L, "Storyboard")
      .Property("TargetType", &Storyboard::GetTargetType)
      .Property("Cycle", &Storyboard::GetCycle)
      .Method("NewInstance", &NewInstance);
}

}  // namespace Glimmet
