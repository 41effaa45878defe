// Named, loadable engine resources (images, fonts, brushes, styles,
// storyboards). A resource lives in at most one ResourceGroup, which owns it;
// its full name is the group's name, a "." and its own name.
//
// A resource is counted (RefObject): each group entry holds one count, and
// whoever keeps a resource past the moment its group may destroy it (a
// control its brush, a brush its image, a cached layer the images it draws)
// holds it through a RefPointer. A group's destroy gives back the group's
// count, and the resource goes with the last one. One that no group and no
// RefPointer holds is its creator's to delete.
#pragma once

#include <string>

#include "CorvaneClassType.h"
#include "CorvaneMemoryObject.h"

namespace Corvane {

class ResourceGroup;

// One static record per resource class: name, object size and parent.
using ResourceType = ClassType;

class IResource : public RefObject {
 public:
  explicit IResource(const std::string& name) : m_Name(name) {}
  IResource(const IResource&) = delete;
  IResource& operator=(const IResource&) = delete;
  // A resource deleted while still filed in a group takes itself out of it,
  // so the group never holds a dangling entry.
  ~IResource() override;

  static const ResourceType ms_ResourceType;
  static const ResourceType* GetStaticType() { return &ms_ResourceType; }
  virtual const ResourceType* GetType() const { return &ms_ResourceType; }
  virtual bool IsLoaded() const { return m_bLoaded; }
  // The subclass loads or releases its data and keeps the loaded flag.
  virtual bool Load() = 0;
  virtual void UnLoad() = 0;
  // Group name + "." + name in a group, else the name alone.
  virtual std::string ToString() const;

  // True when `type` is this object's record or one of its ancestors.
  bool IsKindOf(const ResourceType* type) const { return GetType()->IsKindOf(type); }
  bool GetLoaded() const { return IsLoaded(); }
  void SetLoaded(bool loaded) { m_bLoaded = loaded; }
  const std::string& GetName() const { return m_Name; }
  // Empty when the resource is in no group.
  const std::string& GetGroupName() const;
  ResourceGroup* GetGroup() const { return m_pGroup; }

 private:
  friend class ResourceGroup;

  std::string m_Name;
  bool m_bLoaded = false;
  ResourceGroup* m_pGroup = nullptr;
};

}  // namespace Corvane

// Resource classes declare their record in the class body and define it in
// their source file with the parent's record (IResource::GetStaticType() at
// the first level).
#define CORVANE_DECLARE_RESOURCE_TYPE()                                               \
 public:                                                                              \
  static const ::Corvane::ResourceType ms_ResourceType;                               \
  static const ::Corvane::ResourceType* GetStaticType() { return &ms_ResourceType; }  \
  const ::Corvane::ResourceType* GetType() const override { return &ms_ResourceType; }

#define CORVANE_IMPLEMENT_RESOURCE_TYPE(cls, typeName, parent) \
  const ::Corvane::ResourceType cls::ms_ResourceType(typeName, sizeof(cls), parent)
