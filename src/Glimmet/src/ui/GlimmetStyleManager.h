// The styles of the user interface: one resource group, "Styles", filled
// from the "Styles" element of resource files and from single "Style"
// elements (style files, scripts' texts), and written back by the resource
// file writer. Made and owned by UISystem. Main thread only.
#pragma once

#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneResourceGroup.h"
#include "CorvaneSingleton.h"

class TiXmlElement;
class TiXmlNode;

namespace Glimmet {

class Style;

class StyleManager : public Corvane::Singleton<StyleManager>, public Corvane::MemoryObject {
 public:
  StyleManager();
  // Destroys the group: a style still applied somewhere lives on with its
  // instances.
  ~StyleManager() override;

  // Loads every "Style" child of a "Styles" element in document order,
  // comments skipped. False at the first child that is no "Style" element
  // or names a style the group has; the styles before it stay. A "Style"
  // without "Name" or "TargetType", or one that fails to read, prints its
  // message and throws Exception (again keeping the styles before it).
  // `failed`, when given, gets that child. Failures are placed at the
  // element they stand at.
  bool LoadStyles(const TiXmlElement* element, const TiXmlNode** failed = nullptr);
  // One "Style" element: false for another element, none or a taken name,
  // else whether it was added; throws as LoadStyles.
  bool LoadStyle(const TiXmlElement* element);
  // Appends a "Styles" element with every style in name order; false (and
  // nothing appended) when a style cannot be written or the node takes no
  // element.
  bool SaveStyles(TiXmlNode* node) const;

  // The group's style of exactly that name, or null.
  Style* FindStyle(const std::string& name) const;
  Corvane::ResourceGroup& GetStyleGroup() { return m_Group; }
  const Corvane::ResourceGroup& GetStyleGroup() const { return m_Group; }

 private:
  // After the element's name was checked.
  bool LoadStyleElement(const TiXmlElement* element);

  Corvane::ResourceGroup m_Group;
};

}  // namespace Glimmet
