// Styles: named, reusable sets of property values for the controls of one
// class (and of the classes derived from it), with triggers that set
// further values when watched properties reach given texts. A Style is a
// resource of the style manager's group "Styles"; applying one to a control
// is StyleInstance's work. Styles are read from and written to "Style"
// elements of resource and style files, and never change after reading.
//
// A Style is counted like every resource: its group holds one count and
// each instance applying it another, so a style removed from the group
// while in use lives on until its last instance goes. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "CorvaneResource.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

// The name that stands for the styled control itself.
extern const char* const kStyleThis;

// Values set when the style is applied.
struct StyleTarget {
  // kStyleThis, or the class type name of a control that applying the style
  // creates and adds to the styled control.
  std::string name;
  // Property name to value text, in property-name order.
  std::map<std::string, std::string> properties;
  // Where the element stood ("ui/styles.xml:12:5"), for the warnings of
  // applying it (a class or a property that is not there); not compared.
  std::string place;

  bool operator==(const StyleTarget& other) const {
    return name == other.name && properties == other.properties;
  }
};

// Holds when the source's property reads exactly `value`.
struct StyleCondition {
  std::string property;
  std::string value;
  // kStyleThis or the name of a direct logic child of the styled control.
  std::string sourceName;

  bool operator==(const StyleCondition& other) const {
    return property == other.property && value == other.value && sourceName == other.sourceName;
  }
};

struct StyleSetter {
  std::string property;
  std::string value;
  // kStyleThis or the name of a direct logic child of the styled control.
  std::string targetName;

  bool operator==(const StyleSetter& other) const {
    return property == other.property && value == other.value && targetName == other.targetName;
  }
};

// When every condition holds (a trigger without conditions always holds),
// the setters run in order.
struct StyleTrigger {
  std::vector<StyleCondition> conditions;
  std::vector<StyleSetter> setters;

  bool operator==(const StyleTrigger& other) const {
    return conditions == other.conditions && setters == other.setters;
  }
};

class Style : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  Style(const std::string& name, const std::string& targetType);

  // Only the loaded flag: the data comes from Load(element).
  bool Load() override;
  void UnLoad() override;

  // Reads the children of a "Style" element: "Triggers" elements into
  // triggers, every other element into a target, in document order; other
  // nodes (comments, text) are no targets and are skipped. A malformed
  // trigger or a property named twice in one target prints its message and
  // throws Exception; the caller then discards the style.
  void Load(const TiXmlElement* element);
  // Appends the "Style" element: "Name", "TargetType", the targets with
  // their attributes in property-name order, then "Triggers" when there are
  // any. False when something cannot be appended (a null node, a document
  // under the node); the node is then left without the style.
  bool Save(TiXmlNode* node) const;

  // The class type name of the controls the style fits.
  const std::string& GetTargetType() const { return m_TargetType; }
  const std::vector<StyleTarget>& GetTargets() const { return m_Targets; }
  const std::vector<StyleTrigger>& GetTriggers() const { return m_Triggers; }

 private:
  void LoadTarget(const TiXmlElement* element);
  void LoadTriggers(const TiXmlElement* element);

  std::string m_TargetType;
  std::vector<StyleTarget> m_Targets;
  std::vector<StyleTrigger> m_Triggers;
};

}  // namespace Glimmet
