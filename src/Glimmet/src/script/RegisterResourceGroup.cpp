// The script class of a named group of resources: its name and lookups.
#include "CorvaneResourceGroup.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

Corvane::IResource* ResourceByName(const Corvane::ResourceGroup& group, const std::string& name) {
  return group.GetResource(name);
}

}  // namespace

void RegisterResourceGroup(lua_State* L) {
  Script::Class<Corvane::ResourceGroup>(L, "ResourceGroup")
      .Property("Name", &Corvane::ResourceGroup::GetName)
      .Method("GetResource", &ResourceByName)
      .Method("GetResourceCount", &Corvane::ResourceGroup::GetResourceCount)
      .Method("empty", &Corvane::ResourceGroup::empty);
}

}  // namespace Glimmet
