/*
 * Keeps two levels of name-to-pointer maps, groups by name and resources by name within a group,
 * along with the counts that tie a resource to its entries. Insert adds an entry with its count;
 * Extract and Forget take an entry out and leave the count to the caller, which uses DropRefCount
 * to hand the resource over or DecRefCount to let it be deleted. A resource's own name and its map
 * key must stay equal, because lookups by pointer go through that name. Emptying a whole map swaps
 * it into a local one first, so code run during the release finds nothing left.
 */
#include "CorvaneResourceGroup.h"

#include <iterator>
#include <utility>

#include "CorvaneException.h"

namespace Corvane {

namespace {
// Line numbers the engine's error reports carry for each failure.
constexpr int kAddNullLine = 98;
constexpr int kAddTakenLine = 112;
constexpr int kRemoveAbsentLine = 127;
constexpr int kAddWithoutClearNullLine = 159;
constexpr int kAddWithoutClearTakenLine = 167;
constexpr int kRemoveWithoutClearAbsentLine = 182;
constexpr int kDestroyAbsentLine = 206;

// Endings for the message Extract builds: removing btn from a group ui without it reports "the
// group ui holds no resource btn to remove".
const char kRemoveAbsent[] = " to remove";
const char kDestroyAbsent[] = " to destroy";

// Moves the entry filed under oldName to newName and returns what it holds;
// null, changing nothing, when oldName is absent or newName is taken.
template <typename Map>
typename Map::mapped_type Refile(Map& map, const std::string& oldName, const std::string& newName) {
  const auto it = map.find(oldName);
  // Renaming an entry to its own name also fails here, since that name counts as taken.
  if (it == map.end() || map.count(newName)) return nullptr;
  const typename Map::mapped_type value = it->second;
  map.erase(it);
  map.emplace(newName, value);
  return value;
}
}  // namespace

// ---- ResourceGroup ----

ResourceGroup::~ResourceGroup() { DestroyAllResource(); }

IResource* ResourceGroup::GetResource(const std::string& name) const {
  const auto it = m_Resources.find(name);
  return it == m_Resources.end() ? nullptr : it->second;
}

IResource* ResourceGroup::GetResource(int index) const {
  if (index < 0 || size_t(index) >= m_Resources.size()) return nullptr;
  // Map iterators step one entry at a time, so the cost grows with the index; a full pass is
  // cheaper from begin().
  return std::next(m_Resources.begin(), index)->second;
}

void ResourceGroup::Load() {
  // The result of each Load is dropped, so one that returns false does not stop those after it.
  for (auto& entry : m_Resources) entry.second->Load();
}

void ResourceGroup::UnLoad() {
  for (auto& entry : m_Resources) entry.second->UnLoad();
}

void ResourceGroup::Insert(IResource* resource, int nullLine, int takenLine) {
  if (!resource) CORVANE_THROW_AT(nullLine, "adding no resource to the group " + m_Name);
  const auto it = m_Resources.find(resource->m_Name);
  // Finding this same resource is no error: it skips the insertion below, so adding twice still
  // holds one count.
  if (it != m_Resources.end() && it->second != resource)
    CORVANE_THROW_AT(takenLine, "the group " + m_Name + " holds a resource named " + resource->m_Name + " already");
  if (it == m_Resources.end()) {
    m_Resources.emplace(resource->m_Name, resource);
    resource->IncRefCount();  // the entry's count
  }
  // Set even when the entry existed. After AddResourceWithoutClear the earlier group keeps its
  // entry and count, but the resource names this group as its own.
  resource->m_pGroup = this;
}

bool ResourceGroup::AddResource(IResource* resource) {
  // The checks come before the resource leaves its old group, so that a
  // failed add leaves it filed where it was instead of orphaned.
  if (resource && resource->m_pGroup && resource->m_pGroup != this) {
    const auto it = m_Resources.find(resource->m_Name);
    if (it != m_Resources.end() && it->second != resource)
      CORVANE_THROW_AT(kAddTakenLine, "the group " + m_Name + " holds a resource named " + resource->m_Name + " already");
    // Forget is false when the old group's entry is not this resource, and then there is no count
    // to give back. DropRefCount, unlike DecRefCount, spares a resource held by that entry alone:
    // its count goes from 1 to 0, then back to 1 in Insert.
    if (resource->m_pGroup->Forget(resource)) resource->DropRefCount();
    resource->m_pGroup = nullptr;
  }
  Insert(resource, kAddNullLine, kAddTakenLine);
  return true;
}

bool ResourceGroup::AddResourceWithoutClear(IResource* resource) {
  Insert(resource, kAddWithoutClearNullLine, kAddWithoutClearTakenLine);
  return true;
}

IResource* ResourceGroup::Extract(const std::string& name, int line, const char* what) {
  const auto it = m_Resources.find(name);
  if (it == m_Resources.end()) CORVANE_THROW_AT(line, "the group " + m_Name + " holds no resource " + name + what);
  IResource* resource = it->second;
  m_Resources.erase(it);
  // A resource filed since in another group keeps that group.
  if (resource->m_pGroup == this) resource->m_pGroup = nullptr;
  return resource;
}

bool ResourceGroup::Forget(IResource* resource) {
  const auto it = m_Resources.find(resource->m_Name);
  if (it == m_Resources.end() || it->second != resource) return false;
  m_Resources.erase(it);
  return true;
}

void ResourceGroup::RemoveResouce(const std::string& name) {
  Extract(name, kRemoveAbsentLine, kRemoveAbsent)->DropRefCount();
}

void ResourceGroup::RemoveResouce(IResource* resource) {
  if (resource) RemoveResouce(resource->m_Name);
}

void ResourceGroup::RemoveResourceWithoutClear(const std::string& name) {
  Extract(name, kRemoveWithoutClearAbsentLine, kRemoveAbsent)->DropRefCount();
}

void ResourceGroup::RemoveResourceWithoutClear(IResource* resource) {
  if (resource) RemoveResourceWithoutClear(resource->m_Name);
}

void ResourceGroup::RemoveAllResouce() {
  ResourceMap handed;
  handed.swap(m_Resources);
  for (auto& entry : handed) {
    if (entry.second->m_pGroup == this) entry.second->m_pGroup = nullptr;
    entry.second->DropRefCount();
  }
}

void ResourceGroup::DestroyResource(const std::string& name) {
  // The pointer overload passes the resource's own m_Name, which may die with it here, so name
  // must not be read afterwards.
  Extract(name, kDestroyAbsentLine, kDestroyAbsent)->DecRefCount();
}

void ResourceGroup::DestroyResource(IResource* resource) {
  if (resource) DestroyResource(resource->m_Name);
}

void ResourceGroup::DestroyAllResource() {
  // Detach the whole map first: a destructor that reaches back into this
  // group then finds it already empty.
  ResourceMap doomed;
  doomed.swap(m_Resources);
  for (auto& entry : doomed) {
    // With its group cleared, a resource deleted on the next line skips the call to Forget in its
    // destructor.
    if (entry.second->m_pGroup == this) entry.second->m_pGroup = nullptr;
    entry.second->DecRefCount();
  }
}

bool ResourceGroup::ChangeResourceName(const std::string& oldName, const std::string& newName) {
  IResource* resource = Refile(m_Resources, oldName, newName);
  if (!resource) return false;
  // Key and m_Name change together, or Forget and the pointer overloads would look under the old
  // name.
  resource->m_Name = newName;
  return true;
}

// ---- ResourceGroupManager ----

ResourceGroupManager::~ResourceGroupManager() { DestroyAllResourceGroup(); }

ResourceGroup* ResourceGroupManager::GetResourceGroup(const std::string& name) const {
  const auto it = m_Groups.find(name);
  return it == m_Groups.end() ? nullptr : it->second;
}

ResourceGroup* ResourceGroupManager::CreateResourceGroup(const std::string& name) {
  if (m_Groups.count(name)) return nullptr;
  ResourceGroup* group = new ResourceGroup(name);
  m_Groups.emplace(name, group);
  return group;
}

void ResourceGroupManager::DestroyResourceGroup(const std::string& name) {
  const auto it = m_Groups.find(name);
  if (it == m_Groups.end()) return;
  ResourceGroup* group = it->second;
  // Erased before the delete, so a destructor that looks the group up by name no longer finds it.
  m_Groups.erase(it);
  delete group;
}

void ResourceGroupManager::DestroyAllResourceGroup() {
  GroupMap doomed;
  doomed.swap(m_Groups);
  for (auto& entry : doomed) delete entry.second;
}

std::vector<std::string> ResourceGroupManager::GetResourceGroupNames() const {
  std::vector<std::string> names;
  names.reserve(m_Groups.size());
  for (const auto& entry : m_Groups) names.push_back(entry.first);
  return names;
}

bool ResourceGroupManager::RenameResourceGroup(const std::string& oldName, const std::string& newName) {
  ResourceGroup* group = Refile(m_Groups, oldName, newName);
  if (!group) return false;
  // Resources read the group's name on demand, so ui.btn becomes menu.btn as soon as ui is renamed
  // menu.
  group->m_Name = newName;
  return true;
}

void ResourceGroupManager::LoadResourceGroup(const std::string& name) {
  if (ResourceGroup* group = GetResourceGroup(name)) group->Load();
}

void ResourceGroupManager::UnloadResourceGroup(const std::string& name) {
  if (ResourceGroup* group = GetResourceGroup(name)) group->UnLoad();
}

void ResourceGroupManager::LoadAllResourceGroup() {
  // Groups go in name order, and so do the resources within each: a.z loads before b.a.
  for (auto& entry : m_Groups) entry.second->Load();
}

void ResourceGroupManager::UnloadAllResourceGroup() {
  for (auto& entry : m_Groups) entry.second->UnLoad();
}

}  // namespace Corvane
