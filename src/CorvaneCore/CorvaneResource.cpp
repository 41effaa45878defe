/*
 * Gives resources their type record, their full names and a destructor that unfiles them from
 * their group.
 */
#include "CorvaneResource.h"

#include "CorvaneResourceGroup.h"

namespace Corvane {

const ResourceType IResource::ms_ResourceType("IResource", sizeof(IResource), nullptr);

IResource::~IResource() {
  if (m_pGroup) m_pGroup->Forget(this);
}

std::string IResource::ToString() const {
  if (!m_pGroup) return m_Name;
  return m_pGroup->GetName() + "." + m_Name;
}

const std::string& IResource::GetGroupName() const {
  // A reference is returned, so the no-group name needs static storage.
  static const std::string kNone;
  return m_pGroup ? m_pGroup->GetName() : kNone;
}

}  // namespace Corvane
