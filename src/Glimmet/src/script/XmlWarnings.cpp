#include "XmlWarnings.h"

#include <tinyxml.h>

namespace Glimmet {

XmlWarningPlace::XmlWarningPlace(const TiXmlBase* node)
    : WarningPlace(node ? node->Row() : 0, node ? node->Column() : 0) {}

void WarnUnknownAttributes(const TiXmlElement* element, std::initializer_list<const char*> known) {
  if (!element) return;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    const std::string& name = attribute->NameTStr();
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    if (isKnown) continue;
    const XmlWarningPlace place(attribute);
    Corvane::NameWarning warning("attribute", name, "in " + element->ValueStr());
    if (!warning.IsDue()) continue;
    for (const char* k : known) warning.Offer(k);
    warning.Write();
  }
}

void WarnUnknownElement(const TiXmlElement* element, const std::string& where,
                        std::initializer_list<const char*> known) {
  if (!element) return;
  const XmlWarningPlace place(element);
  Corvane::NameWarning warning("element", element->ValueStr(), "in " + where);
  if (!warning.IsDue()) return;
  for (const char* k : known) warning.Offer(k);
  warning.Write("it is skipped");
}

}  // namespace Glimmet
