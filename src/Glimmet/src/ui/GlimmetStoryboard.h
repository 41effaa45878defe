// A key-framed animation of property values: a user-interface resource,
// kept in a resource group and played on a visual by a StoryboardInstance.
// A visual starts one only when the visual's class is the storyboard's
// target type (or derives from it).
//
// Its XML form is the "Storyboard" element of a resource file's groups:
//
//   <Storyboard Name="FadeIn" TargetType="Visual" Cycle="false">
//     <KeyFrame KeyTime="0" InterpolationType="Spline" P1="X:0 Y:0" P2="X:1 Y:1">
//       <Property Name="Opacity" Value="0"/>
//     </KeyFrame>
//     <KeyFrame KeyTime="24" InterpolationType="None">
//       <Property Name="Opacity" Value="1"/>
//     </KeyFrame>
//   </Storyboard>
//
// Key times count frames of the user interface's AnimatedFPS. Key frames
// keep their document order (they are not sorted).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CorvaneResource.h"
#include "CorvaneVector.h"
#include "GlimmetUIEnums.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

// One key frame: the values set when it is reached, and how the segment
// from it to the next key frame is played.
struct StoryboardKeyFrame {
  uint32_t keyTime = 0;
  InterpolationType::TYPE interpolation = InterpolationType::None;
  // The easing curve's control points of the segment that starts here.
  Corvane::Vector2 p1;
  Corvane::Vector2 p2;
  // Property name to value text, in name order.
  std::map<std::string, std::string> properties;
};

class Storyboard : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  using KeyFrameList = std::vector<StoryboardKeyFrame>;

  // No target type, not repeating, no key frames.
  explicit Storyboard(const std::string& name) : IResource(name) {}

  // A storyboard holds no device data: loading always succeeds.
  bool Load() override { return true; }
  void UnLoad() override {}

  // Reads the body of a "Storyboard" element (its "Name" is the resource
  // manager's): "TargetType", and only when that is present, "Cycle" and
  // the key frames, appended to those already held. A missing attribute
  // throws Exception; the key frames read before it stay.
  void Load(const TiXmlElement* element);
  // Appends the element's "KeyFrame" children (any element name; comments
  // and text are skipped).
  void LoadKeyFrames(const TiXmlElement* element);
  // Appends a "Storyboard" element with the name, the target type, the
  // cycle flag and every key frame.
  void Save(TiXmlNode* parent) const;
  void SaveKeyFrames(TiXmlElement* element) const;

  // The class type name of the visuals it may play on.
  const std::string& GetTargetType() const { return m_TargetType; }
  void SetTargetType(const std::string& type) { m_TargetType = type; }
  // Instances made from it repeat.
  bool GetCycle() const { return m_Cycle; }
  void SetCycle(bool cycle) { m_Cycle = cycle; }
  const KeyFrameList& GetKeyFrames() const { return m_KeyFrames; }
  void AddKeyFrame(const StoryboardKeyFrame& keyFrame) { m_KeyFrames.push_back(keyFrame); }

 private:
  std::string m_TargetType;
  bool m_Cycle = false;
  KeyFrameList m_KeyFrames;
};

}  // namespace Glimmet
