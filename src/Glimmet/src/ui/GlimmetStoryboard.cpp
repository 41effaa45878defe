#include "GlimmetStoryboard.h"

#include <tinyxml.h>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "GlimmetConverter.h"
#include "XmlWarnings.h"

namespace Glimmet {

namespace {

const char* const kStoryboardElement = "Storyboard";
const char* const kKeyFrameElement = "KeyFrame";
const char* const kPropertyElement = "Property";
const char* const kNameAttribute = "Name";
const char* const kTargetTypeAttribute = "TargetType";
const char* const kCycleAttribute = "Cycle";
const char* const kKeyTimeAttribute = "KeyTime";
const char* const kInterpolationAttribute = "InterpolationType";
const char* const kP1Attribute = "P1";
const char* const kP2Attribute = "P2";
const char* const kValueAttribute = "Value";
const char* const kSplineName = "Spline";
const char* const kNoneName = "None";
// The warning's end for a type that is neither.
const char* const kReadAsNone = "it reads as None, which holds each value until the next key frame";

// Scripts and tools know these failures by their texts and lines.
const char* const kNoKeyTime = "a KeyFrame element of a Storyboard without KeyTime";
const char* const kNoInterpolation = "a KeyFrame element of a Storyboard without InterpolationType";
const char* const kNoP1 = "a Spline KeyFrame without the attribute P1, which gives its first control point";
const char* const kNoP2 = "a Spline KeyFrame without the attribute P2, which gives its second control point";
const char* const kNoPropertyName = "a Property element of a Storyboard without Name";
const char* const kNoPropertyValue = "a Property element of a Storyboard without Value";
constexpr int kNoKeyTimeLine = 113;
constexpr int kNoInterpolationLine = 124;
constexpr int kNoP1Line = 136;
constexpr int kNoP2Line = 146;
constexpr int kNoPropertyNameLine = 169;
constexpr int kNoPropertyValueLine = 179;

// The element children of a node, comments and text skipped.
template <typename Visit>
void ForEachElement(const TiXmlElement* parent, Visit visit) {
  for (const TiXmlNode* node = parent->FirstChild(); node; node = node->NextSibling())
    if (const TiXmlElement* element = node->ToElement()) visit(element);
}

// The attribute's text, or throws the message at its line, placed where
// the element stands. (A Spline frame's control points are P1 and P2,
// whatever their messages name: their English names the attributes read.)
const char* Required(const TiXmlElement* element, const char* attribute, int line, const char* message) {
  if (const char* text = element->Attribute(attribute)) return text;
  const XmlWarningPlace at(element);
  CORVANE_THROW_AT(line, message);
}

// The attribute of that name, for its row and column.
const TiXmlAttribute* AttributeNamed(const TiXmlElement* element, const char* name) {
  for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next())
    if (a->NameTStr() == name) return a;
  return nullptr;
}

// A type other than the two is read as None, which a writer who meant a
// blend (a "Linear" frame) would never see: it is named where it stands.
void WarnUnknownInterpolation(const TiXmlElement* frame, const std::string& type) {
  const XmlWarningPlace at(AttributeNamed(frame, kInterpolationAttribute));
  Corvane::NameWarning warning(kInterpolationAttribute, type);
  if (!warning.IsDue()) return;
  warning.Offer(kNoneName);
  warning.Offer(kSplineName);
  warning.Write(kReadAsNone);
}

}  // namespace

CORVANE_IMPLEMENT_RESOURCE_TYPE(Storyboard, "Storyboard", Corvane::IResource::GetStaticType());

void Storyboard::Load(const TiXmlElement* element) {
  if (!element) return;
  const char* targetType = element->Attribute(kTargetTypeAttribute);
  if (!targetType) return;
  m_TargetType = targetType;
  if (const char* cycle = element->Attribute(kCycleAttribute)) m_Cycle = Converter::String2Bool(cycle);
  LoadKeyFrames(element);
}

void Storyboard::LoadKeyFrames(const TiXmlElement* element) {
  ForEachElement(element, [this](const TiXmlElement* child) {
    StoryboardKeyFrame frame;
    // Read as a signed number and kept as its unsigned value: "-1" is the
    // last frame there is.
    const char* keyTime = Required(child, kKeyTimeAttribute, kNoKeyTimeLine, kNoKeyTime);
    frame.keyTime = static_cast<uint32_t>(Converter::String2Int64(keyTime));
    const std::string interpolation = Required(child, kInterpolationAttribute, kNoInterpolationLine, kNoInterpolation);
    if (interpolation == kSplineName) {
      frame.interpolation = InterpolationType::Spline;
      frame.p1 = Converter::String2FiniteVector2(Required(child, kP1Attribute, kNoP1Line, kNoP1));
      frame.p2 = Converter::String2FiniteVector2(Required(child, kP2Attribute, kNoP2Line, kNoP2));
    } else if (interpolation != kNoneName) {
      WarnUnknownInterpolation(child, interpolation);
    }
    ForEachElement(child, [&frame](const TiXmlElement* property) {
      const char* name = Required(property, kNameAttribute, kNoPropertyNameLine, kNoPropertyName);
      const char* value = Required(property, kValueAttribute, kNoPropertyValueLine, kNoPropertyValue);
      // A repeated name keeps its first value.
      frame.properties.emplace(name, value);
    });
    m_KeyFrames.push_back(std::move(frame));
  });
}

void Storyboard::Save(TiXmlNode* parent) const {
  if (!parent) return;
  auto* element = new TiXmlElement(kStoryboardElement);
  element->SetAttribute(kNameAttribute, GetName());
  element->SetAttribute(kTargetTypeAttribute, m_TargetType);
  element->SetAttribute(kCycleAttribute, Converter::Bool2String(m_Cycle));
  SaveKeyFrames(element);
  parent->LinkEndChild(element);
}

void Storyboard::SaveKeyFrames(TiXmlElement* element) const {
  if (!element) return;
  for (const StoryboardKeyFrame& frame : m_KeyFrames) {
    auto* child = new TiXmlElement(kKeyFrameElement);
    child->SetAttribute(kKeyTimeAttribute, Converter::UInt2String(frame.keyTime));
    child->SetAttribute(kInterpolationAttribute, Converter::InterpolationType2String(frame.interpolation));
    child->SetAttribute(kP1Attribute, Converter::Vector22String(frame.p1));
    child->SetAttribute(kP2Attribute, Converter::Vector22String(frame.p2));
    for (const auto& property : frame.properties) {
      auto* node = new TiXmlElement(kPropertyElement);
      node->SetAttribute(kNameAttribute, property.first);
      node->SetAttribute(kValueAttribute, property.second);
      child->LinkEndChild(node);
    }
    element->LinkEndChild(child);
  }
}

}  // namespace Glimmet
