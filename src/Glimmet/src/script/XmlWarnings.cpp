/*
 * Reports names in an XML document that a loader does not know, at the row and column of their
 * node and with a near known name when there is one. The warning functions set an XmlWarningPlace,
 * build a NameWarning, offer it the known names and write it. The text functions put the same kind
 * of suggestion into a string for a caller that fails instead. CloneWithPlaces carries rows and
 * columns over to a cloned subtree, so that warnings about the copy can still be placed.
 */
#include "XmlWarnings.h"

#include <tinyxml.h>

#include <utility>
#include <vector>

namespace Glimmet {

namespace {

// TinyXML keeps a node's row and column in a protected member and offers no
// setter; a pointer to that member, formed where a derived class may name
// it, reads and writes it on any node or attribute.
struct PlaceOfNode : TiXmlBase {
  static constexpr TiXmlCursor TiXmlBase::*kPlace = &PlaceOfNode::location;
};

}  // namespace

// Without a node the place is row 0, column 0.
XmlWarningPlace::XmlWarningPlace(const TiXmlBase* node)
    : WarningPlace(node ? node->Row() : 0, node ? node->Column() : 0) {}

const TiXmlBase* AttributePlace(const TiXmlElement* element, const char* name) {
  if (!element) return nullptr;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next())
    if (attribute->NameTStr() == name) return attribute;
  return element;
}

void WarnUnknownAttributes(const TiXmlElement* element, std::initializer_list<const char*> known) {
  if (!element) return;
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    const std::string& name = attribute->NameTStr();
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || name == k;
    if (isKnown) continue;
    // Declared before the warning and alive to the end of this pass, so the place still holds when
    // Write runs.
    const XmlWarningPlace place(attribute);
    Corvane::NameWarning warning("attribute", name, "in " + element->ValueStr());
    // A warning that is not due ends here, before the known names are offered.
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

std::string UnknownElementText(std::string_view message, const TiXmlNode* element,
                               const std::vector<std::string_view>& known) {
  // Without an element the message comes back alone, with no colon or quotes.
  return element ? UnknownNameText(message, {}, element->ValueStr(), known) : std::string(message);
}

std::string UnknownNameText(std::string_view message, std::string_view what, std::string_view name,
                            const std::vector<std::string_view>& known) {
  Corvane::NearName near(name);
  for (std::string_view k : known) near.Offer(k);
  std::string text(message);
  text += ": ";
  text += what;
  text += "'";
  text += name;
  text += "'";
  if (!near.Best().empty()) text += " (did you mean '" + near.Best() + "'?)";
  return text;
}

TiXmlElement* CloneWithPlaces(const TiXmlElement& element) {
  auto* copy = static_cast<TiXmlElement*>(element.Clone());
  constexpr TiXmlCursor TiXmlBase::*place = PlaceOfNode::kPlace;
  // The copy has the original's shape: walk both side by side, without
  // recursion (a document may nest as deep as the parse allowed).
  std::vector<std::pair<const TiXmlNode*, TiXmlNode*>> pending{{&element, copy}};
  while (!pending.empty()) {
    // Taken by value: the pop that follows destroys the entry, so a reference into the vector
    // would dangle.
    const auto [from, to] = pending.back();
    pending.pop_back();
    to->*place = from->*place;
    if (const TiXmlElement* source = from->ToElement()) {
      TiXmlAttribute* made = to->ToElement()->FirstAttribute();
      // Attributes are paired by position, not by name, which relies on Clone keeping their order.
      for (const TiXmlAttribute* a = source->FirstAttribute(); a && made; a = a->Next(), made = made->Next())
        made->*place = a->*place;
    }
    TiXmlNode* made = to->FirstChild();
    for (const TiXmlNode* child = from->FirstChild(); child && made; child = child->NextSibling()) {
      pending.emplace_back(child, made);
      made = made->NextSibling();
    }
  }
  return copy;
}

}  // namespace Glimmet
