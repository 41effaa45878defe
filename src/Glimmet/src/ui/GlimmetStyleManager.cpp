/*
 * Keeps styles in one resource group, filled from XML elements and written back as XML. LoadStyles
 * and LoadStyle both end in LoadStyleElement, which relies on them having checked the element's
 * name and adds a style only once its content has been read. FindStyle and SaveStyles work from
 * that same group.
 */
#include "GlimmetStyleManager.h"

#include <tinyxml.h>

#include <memory>

#include "CorvaneException.h"
#include "GlimmetStyle.h"
#include "XmlWarnings.h"

namespace Glimmet {

namespace {

const char kGroupName[] = "Styles";
const char kStylesElement[] = "Styles";
const char kStyleElement[] = "Style";
const char kNameAttribute[] = "Name";
const char kTargetTypeAttribute[] = "TargetType";

const char kNoName[] = "a Style without Name";
const char kNoTargetType[] = "a Style without TargetType";

bool IsStyleElement(const TiXmlNode* node) {
  const TiXmlElement* element = node ? node->ToElement() : nullptr;
  return element && element->ValueStr() == kStyleElement;
}

}  // namespace

StyleManager::StyleManager() : m_Group(kGroupName) {}

StyleManager::~StyleManager() { m_Group.DestroyAllResource(); }

bool StyleManager::LoadStyles(const TiXmlElement* element, const TiXmlNode** failed) {
  if (!element) return false;
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const XmlWarningPlace at(node);
    // The name check comes first, so LoadStyleElement gets no null. With children A, B and a
    // second A, the third fails: A and B stay in the group and failed points at the third.
    if (!IsStyleElement(node) || !LoadStyleElement(node->ToElement())) {
      if (failed) *failed = node;
      return false;
    }
  }
  return true;
}

bool StyleManager::LoadStyle(const TiXmlElement* element) {
  const XmlWarningPlace at(element);
  return IsStyleElement(element) && LoadStyleElement(element);
}

bool StyleManager::LoadStyleElement(const TiXmlElement* element) {
  WarnUnknownAttributes(element, {kNameAttribute, kTargetTypeAttribute});
  const std::string* name = element->Attribute(std::string(kNameAttribute));
  if (!name) CORVANE_THROW(kNoName);
  const std::string* targetType = element->Attribute(std::string(kTargetTypeAttribute));
  if (!targetType) CORVANE_THROW(kNoTargetType);
  // Tested before the content is read, so a taken name leaves the group's existing style as it is.
  if (m_Group.GetResource(*name)) return false;
  // Held while it reads: a style that throws goes with this hold.
  Corvane::RefPointer<Style> style(new Style(*name, *targetType));
  style->Load(element);
  return m_Group.AddResource(style.Get());
}

bool StyleManager::SaveStyles(TiXmlNode* node) const {
  if (!node) return false;
  // Built apart from node and owned here, so a style that fails to save leaves node unchanged.
  auto styles = std::make_unique<TiXmlElement>(kStylesElement);
  for (const auto& entry : m_Group) {
    const Style* style = dynamic_cast<const Style*>(entry.second);
    if (style && !style->Save(styles.get())) return false;
  }
  // LinkEndChild takes ownership even when it refuses the element, hence the release.
  return node->LinkEndChild(styles.release()) != nullptr;
}

Style* StyleManager::FindStyle(const std::string& name) const {
  return dynamic_cast<Style*>(m_Group.GetResource(name));
}

}  // namespace Glimmet
