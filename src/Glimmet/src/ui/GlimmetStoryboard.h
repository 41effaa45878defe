// A key-framed animation of property values: a user-interface resource,
// kept in a resource group and played on a visual by a StoryboardInstance.
// A visual starts one only when the visual's class is the storyboard's
// target type (or derives from it).
#pragma once

#include <string>

#include "CorvaneResource.h"

namespace Glimmet {

class Storyboard : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // No target type, not repeating.
  explicit Storyboard(const std::string& name) : IResource(name) {}

  // A storyboard holds no device data: loading always succeeds.
  bool Load() override { return true; }
  void UnLoad() override {}

  // The class type name of the visuals it may play on.
  const std::string& GetTargetType() const { return m_TargetType; }
  void SetTargetType(const std::string& type) { m_TargetType = type; }
  // Instances made from it repeat.
  bool GetCycle() const { return m_Cycle; }
  void SetCycle(bool cycle) { m_Cycle = cycle; }

 private:
  std::string m_TargetType;
  bool m_Cycle = false;
};

}  // namespace Glimmet
