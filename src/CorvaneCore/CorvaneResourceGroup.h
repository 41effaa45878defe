// Named groups of resources and the manager that maps names to groups. A
// group owns what it holds through one count per entry: destroying the group
// or a resource gives that count back (the resource goes unless a RefPointer
// still holds it), while removing a resource gives the count back without
// deleting and hands the resource to the caller. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneResource.h"

namespace Corvane {

class ResourceGroup : public MemoryObject {
 public:
  // Byte-wise name order.
  using ResourceMap = std::map<std::string, IResource*>;
  using iterator = ResourceMap::iterator;
  using const_iterator = ResourceMap::const_iterator;

  explicit ResourceGroup(const std::string& name) : m_Name(name) {}
  ResourceGroup(const ResourceGroup&) = delete;
  ResourceGroup& operator=(const ResourceGroup&) = delete;
  ~ResourceGroup() override;

  const std::string& GetName() const { return m_Name; }

  IResource* GetResource(const std::string& name) const;
  // The index-th resource in name order; none outside 0 .. count - 1.
  IResource* GetResource(int index) const;
  int GetResourceCount() const { return int(m_Resources.size()); }
  bool empty() const { return m_Resources.empty(); }
  iterator begin() { return m_Resources.begin(); }
  iterator end() { return m_Resources.end(); }
  const_iterator begin() const { return m_Resources.begin(); }
  const_iterator end() const { return m_Resources.end(); }

  void Load();
  void UnLoad();

  // Moves the resource here from the group it is in. Throws on none or on a
  // name already taken here; a failed add leaves the resource where it was.
  bool AddResource(IResource* resource);
  // Files the resource here without taking it out of its previous group.
  bool AddResourceWithoutClear(IResource* resource);
  // Takes the resource out and gives the group's count back without
  // deleting; the caller then owns it (with any RefPointer still holding it).
  // Throws when the name is absent; nothing for none.
  void RemoveResouce(const std::string& name);
  void RemoveResouce(IResource* resource);
  void RemoveResourceWithoutClear(const std::string& name);
  void RemoveResourceWithoutClear(IResource* resource);
  void RemoveAllResouce();
  // Takes the resource out and gives the group's count back: it is deleted
  // unless a RefPointer still holds it. Throws when the name is absent;
  // nothing for none.
  void DestroyResource(const std::string& name);
  void DestroyResource(IResource* resource);
  void DestroyAllResource();
  // False, changing nothing, when old is absent or new is taken.
  bool ChangeResourceName(const std::string& oldName, const std::string& newName);

 private:
  friend class ResourceGroupManager;
  friend class IResource;

  // Checks, then files the resource under its name and sets its group.
  void Insert(IResource* resource, int nullLine, int takenLine);
  // Takes the named resource's entry out, clearing its group but not giving
  // the entry's count back; throws at `line`.
  IResource* Extract(const std::string& name, int line, const char* what);
  // Drops the entry for this resource, if it is the one filed under its
  // name, without touching its count; true when there was one.
  bool Forget(IResource* resource);

  std::string m_Name;
  ResourceMap m_Resources;
};

class ResourceGroupManager : public MemoryObject {
 public:
  using GroupMap = std::map<std::string, ResourceGroup*>;

  ResourceGroupManager() = default;
  ResourceGroupManager(const ResourceGroupManager&) = delete;
  ResourceGroupManager& operator=(const ResourceGroupManager&) = delete;
  ~ResourceGroupManager() override;

  ResourceGroup* GetResourceGroup(const std::string& name) const;
  // None, keeping the existing group, when the name is taken.
  ResourceGroup* CreateResourceGroup(const std::string& name);
  void DestroyResourceGroup(const std::string& name);
  void DestroyAllResourceGroup();
  // False, changing nothing, when old is absent or new is taken.
  bool RenameResourceGroup(const std::string& oldName, const std::string& newName);
  // Every group, by name.
  const GroupMap& GetResourceGroups() const { return m_Groups; }
  // In name order.
  std::vector<std::string> GetResourceGroupNames() const;
  void LoadResourceGroup(const std::string& name);
  void UnloadResourceGroup(const std::string& name);
  void LoadAllResourceGroup();
  void UnloadAllResourceGroup();

 private:
  GroupMap m_Groups;
};

}  // namespace Corvane
