// The script class every resource answers to (images, fonts, brushes,
// storyboards): its names, its loaded flag and loading.
#include "CorvaneResource.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterIResource(lua_State* L) {
  Script::Class<Corvane::IResource>(L, "IResource")
      .Property("Name", &Corvane::IResource::GetName)
      .Property("GroupName", &Corvane::IResource::GetGroupName)
      .Property("Loaded", &Corvane::IResource::GetLoaded, &Corvane::IResource::SetLoaded)
      .Method("Load", &Corvane::IResource::Load)
      .Method("UnLoad", &Corvane::IResource::UnLoad)
      .Method("ToString", &Corvane::IResource::ToString);
}

}  // namespace Glimmet
