// The script class of a named group of resources: lookups, loading, and
// moving resources in and out (the engine's misspelled RemoveResouce names
// are the only ones scripts have).
#include <string>
#include <vector>

#include "CorvaneResourceGroup.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"
#include "UnregisteredIterator.h"

// The group's iterators have no script class: begin and end are registered
// with their signatures, and calling one raises the binding's
// unregistered-class error. Scripts walk a group with GetResource(index).
namespace Glimmet {
namespace Script {

template <>
struct Conversion<Corvane::ResourceGroup::iterator> : UnregisteredIteratorConversion<Corvane::ResourceGroup::iterator> {
  static const char* Name() { return "ResourceGroup::iterator"; }
};
template <>
struct Conversion<Corvane::ResourceGroup::const_iterator>
    : UnregisteredIteratorConversion<Corvane::ResourceGroup::const_iterator> {
  static const char* Name() { return "ResourceGroup::const_iterator"; }
};

}  // namespace Script

namespace {

using Corvane::IResource;
using Corvane::RefPointer;
using Group = Corvane::ResourceGroup;

// A removal hands the resource to the caller uncounted. A script's reference
// holds no count, so what a script takes out of a group is held for the call
// only: it lives on while something else holds it (a brush, a control,
// another group) and is freed otherwise, where it would have leaked.
void RemoveNamed(Group& group, const std::string& name) {
  RefPointer<IResource> hold(group.GetResource(name));
  group.RemoveResouce(name);
}
void RemoveOne(Group& group, IResource* resource) {
  RefPointer<IResource> hold(resource);
  group.RemoveResouce(resource);
}
void RemoveAll(Group& group) {
  std::vector<RefPointer<IResource>> hold;
  for (const auto& entry : group) hold.emplace_back(entry.second);
  group.RemoveAllResouce();
}
void RemoveNamedWithoutClear(Group& group, const std::string& name) {
  RefPointer<IResource> hold(group.GetResource(name));
  group.RemoveResourceWithoutClear(name);
}
void RemoveOneWithoutClear(Group& group, IResource* resource) {
  RefPointer<IResource> hold(resource);
  group.RemoveResourceWithoutClear(resource);
}

}  // namespace

void RegisterResourceGroup(lua_State* L) {
  Script::Class<Group>(L, "ResourceGroup")
      .Property("Name", &Group::GetName)
      .Method("GetResource", static_cast<IResource* (Group::*)(const std::string&) const>(&Group::GetResource))
      .Method("GetResource", static_cast<IResource* (Group::*)(int) const>(&Group::GetResource))
      .Method("GetResourceCount", &Group::GetResourceCount)
      .Method("empty", &Group::empty)
      .Method("begin", static_cast<Group::const_iterator (Group::*)() const>(&Group::begin))
      .Method("end", static_cast<Group::const_iterator (Group::*)() const>(&Group::end))
      .Method("begin", static_cast<Group::iterator (Group::*)()>(&Group::begin))
      .Method("end", static_cast<Group::iterator (Group::*)()>(&Group::end))
      .Method("Load", &Group::Load)
      .Method("UnLoad", &Group::UnLoad)
      .Method("AddResource", &Group::AddResource)
      .Method("RemoveResouce", &RemoveNamed)
      .Method("RemoveResouce", &RemoveOne)
      .Method("RemoveAllResouce", &RemoveAll)
      .Method("AddResourceWithoutClear", &Group::AddResourceWithoutClear)
      .Method("RemoveResourceWithoutClear", &RemoveNamedWithoutClear)
      .Method("RemoveResourceWithoutClear", &RemoveOneWithoutClear)
      .Method("DestroyResource", static_cast<void (Group::*)(const std::string&)>(&Group::DestroyResource))
      .Method("DestroyResource", static_cast<void (Group::*)(IResource*)>(&Group::DestroyResource))
      .Method("DestroyAllResource", &Group::DestroyAllResource)
      .Method("ChangeResourceName", &Group::ChangeResourceName);
}

}  // namespace Glimmet
