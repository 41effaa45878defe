/*
 * Converts between a TinyXML element tree and the in-memory targets and triggers of a style.
 * Reading walks the children once: each element becomes a target, or feeds the trigger list, whose
 * condition and setter lists share one templated reader driven by a small table of names and
 * messages. Malformed input throws while a place object for the offending node is alive. Writing
 * builds a detached tree from the same vectors and hands it over in a single last step.
 */
#include "GlimmetStyle.h"

#include <tinyxml.h>

#include <memory>
#include <string_view>

#include "CorvaneException.h"
#include "CorvaneWarning.h"
#include "XmlWarnings.h"

namespace Glimmet {

// The extern declaration in the header gives this external linkage; a const at namespace scope
// would otherwise be private to its source file.
const char* const kStyleThis = "This";

namespace {

const char kStyleElement[] = "Style";
const char kNameAttribute[] = "Name";
const char kTargetTypeAttribute[] = "TargetType";
// From here on the element and attribute names serve both reading and writing, so a change to one
// alters both sides of the format together.
const char kTriggersElement[] = "Triggers";
const char kTriggerElement[] = "Trigger";
const char kConditionsElement[] = "Conditions";
const char kConditionElement[] = "Condition";
const char kSettersElement[] = "Setters";
const char kSetterElement[] = "Setter";
const char kPropertyAttribute[] = "Property";
const char kValueAttribute[] = "Value";
const char kSourceNameAttribute[] = "SourceName";
const char kTargetNameAttribute[] = "TargetName";

// Ends in a colon and a space because the attribute's name is appended when it is thrown.
const char kDuplicateProperty[] = "a style gives a property twice: ";
const char kTriggersChild[] = "a child of Triggers that is no Trigger";
const char kTriggerChild[] = "a child element Trigger does not know";
const char kConditionsChild[] = "a child element Conditions does not know";
const char kConditionNoProperty[] = "a Condition without Property";
const char kConditionNoValue[] = "a Condition without Value";
const char kConditionNoSourceName[] = "a Condition without SourceName";
const char kSettersChild[] = "a child element Setters does not know";
const char kSetterNoProperty[] = "a Setter without Property";
const char kSetterNoValue[] = "a Setter without Value";
const char kSetterNoTargetName[] = "a Setter without TargetName";

// The element when the node is an element of exactly that name.
const TiXmlElement* ElementNamed(const TiXmlNode* node, const char* name) {
  // ToElement gives null for text and comments, so these fail the match just as a wrongly named
  // element does. The comparison is exact, including case.
  const TiXmlElement* element = node->ToElement();
  return element && element->ValueStr() == name ? element : nullptr;
}

// Stops the load at an element that is none of the `known` ones, naming it
// where it stands.
[[noreturn]] void ThrowUnknownChild(const TiXmlNode* element, const char* message,
                                    const std::vector<std::string_view>& known) {
  // Must be a named local: it has to live until the throw below has built its message.
  const XmlWarningPlace at(element);
  CORVANE_THROW(UnknownElementText(message, element, known));
}

// The attribute's text; throws `missing` without it, placed at the element.
std::string RequiredAttribute(const TiXmlElement* element, const char* name, const char* missing) {
  const std::string* value = element->Attribute(std::string(name));
  // Only an absent attribute is an error; one that is present but empty returns an empty string.
  if (value) return *value;
  const XmlWarningPlace at(element);
  CORVANE_THROW(missing);
}

// How the items of a "Conditions" or a "Setters" list are written: the item
// element, the name of its third attribute, and the messages.
struct ItemForm {
  const char* element;
  const char* thirdAttribute;
  const char* notAnItem;
  const char* noProperty;
  const char* noValue;
  const char* noThird;
};

// Filled by position, so the entries must keep the order of the ItemForm fields; all are plain
// strings, and the compiler would not notice a swap.
const ItemForm kConditionForm = {kConditionElement,  kSourceNameAttribute, kConditionsChild,
                                 kConditionNoProperty, kConditionNoValue,  kConditionNoSourceName};
const ItemForm kSetterForm = {kSetterElement,    kTargetNameAttribute, kSettersChild,
                              kSetterNoProperty, kSetterNoValue,       kSetterNoTargetName};

// Appends the list's items in document order; the attributes are checked in
// the order Property, Value, then the third.
template <typename Item, std::string Item::*Third>
void ReadItems(const TiXmlElement* list, const ItemForm& form, std::vector<Item>& items) {
  for (const TiXmlNode* node = list->FirstChild(); node; node = node->NextSibling()) {
    // A comment between the items is none; a text is.
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const TiXmlElement* element = ElementNamed(node, form.element);
    if (!element) ThrowUnknownChild(node, form.notAnItem, {form.element});
    // Built locally and appended only when all three attributes were found, so the list never
    // holds a half-read item.
    Item item;
    // The order decides which message appears: a Setter lacking both Property and TargetName
    // reports the missing Property.
    item.property = RequiredAttribute(element, kPropertyAttribute, form.noProperty);
    item.value = RequiredAttribute(element, kValueAttribute, form.noValue);
    // The member pointer is a template argument, which lets one body fill sourceName for
    // conditions and targetName for setters.
    item.*Third = RequiredAttribute(element, form.thirdAttribute, form.noThird);
    items.push_back(std::move(item));
  }
}

TiXmlElement* Append(TiXmlNode* parent, const char* name) {
  // The parent owns the new element; the returned pointer is only borrowed, for filling it in.
  return static_cast<TiXmlElement*>(parent->LinkEndChild(new TiXmlElement(name)));
}

}  // namespace

CORVANE_IMPLEMENT_RESOURCE_TYPE(Style, "Style", Corvane::IResource::GetStaticType());

Style::Style(const std::string& name, const std::string& targetType)
    : Corvane::IResource(name), m_TargetType(targetType) {}

bool Style::Load() {
  SetLoaded(true);
  return true;
}

// The targets and triggers stay in memory, so a later Load() has only to set the flag again.
void Style::UnLoad() { SetLoaded(false); }

void Style::Load(const TiXmlElement* element) {
  if (!element) return;
  // Nothing is cleared first: reading a second element into the same style appends to what it
  // holds.
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    // A comment or a text here is no control to create: as a target it would
    // stop every application of the style.
    const TiXmlElement* child = node->ToElement();
    if (!child) continue;
    // An exact match: an element written "triggers" in lower case would be read as a target of
    // that name.
    if (child->ValueStr() == kTriggersElement) LoadTriggers(child);
    else LoadTarget(child);
  }
}

void Style::LoadTarget(const TiXmlElement* element) {
  StyleTarget target;
  target.name = element->ValueStr();
  {
    // The inner block ends this place once its text is copied, before the attributes are read; a
    // duplicate below is placed at its own attribute instead.
    const XmlWarningPlace at(element);
    target.place = Corvane::Warnings::Place();
  }
  for (const TiXmlAttribute* attribute = element->FirstAttribute(); attribute; attribute = attribute->Next()) {
    // emplace leaves an existing entry untouched and returns false in second, which is how a
    // repeated name is detected.
    if (!target.properties.emplace(attribute->NameTStr(), attribute->ValueStr()).second) {
      const XmlWarningPlace at(attribute);
      CORVANE_THROW(kDuplicateProperty + attribute->NameTStr());
    }
  }
  // Reached only when every attribute was accepted. After a throw above, the targets read earlier
  // are still in the style.
  m_Targets.push_back(std::move(target));
}

void Style::LoadTriggers(const TiXmlElement* element) {
  for (const TiXmlNode* node = element->FirstChild(); node; node = node->NextSibling()) {
    // A comment between the triggers is none; a text is.
    if (node->Type() == TiXmlNode::TINYXML_COMMENT) continue;
    const TiXmlElement* triggerElement = ElementNamed(node, kTriggerElement);
    // Does not return, so triggerElement is non-null from here on.
    if (!triggerElement) ThrowUnknownChild(node, kTriggersChild, {kTriggerElement});
    StyleTrigger trigger;
    for (const TiXmlNode* part = triggerElement->FirstChild(); part; part = part->NextSibling()) {
      if (part->Type() == TiXmlNode::TINYXML_COMMENT) continue;
      if (const TiXmlElement* conditions = ElementNamed(part, kConditionsElement)) {
        // Appends, so a Trigger with two Conditions elements ends up with the items of both in one
        // list, and all of them must hold.
        ReadItems<StyleCondition, &StyleCondition::sourceName>(conditions, kConditionForm, trigger.conditions);
      } else if (const TiXmlElement* setters = ElementNamed(part, kSettersElement)) {
        ReadItems<StyleSetter, &StyleSetter::targetName>(setters, kSetterForm, trigger.setters);
      } else {
        ThrowUnknownChild(part, kTriggerChild, {kConditionsElement, kSettersElement});
      }
    }
    // Several Triggers elements also add to one list: two with one Trigger each give two triggers,
    // which Save writes under a single Triggers element.
    m_Triggers.push_back(std::move(trigger));
  }
}

bool Style::Save(TiXmlNode* node) const {
  if (!node) return false;
  // Built whole aside: the node gets the style or nothing.
  auto style = std::make_unique<TiXmlElement>(kStyleElement);
  // From here the unique_ptr owns the whole tree, since each part is linked under it as soon as it
  // is made; an exception on the way frees everything.
  style->SetAttribute(kNameAttribute, GetName());
  style->SetAttribute(kTargetTypeAttribute, m_TargetType);
  for (const StyleTarget& target : m_Targets) {
    TiXmlElement* element = Append(style.get(), target.name.c_str());
    // The target's place is not written, as it describes the source text and not the style.
    for (const auto& property : target.properties) element->SetAttribute(property.first, property.second);
  }
  if (!m_Triggers.empty()) {
    TiXmlElement* triggers = Append(style.get(), kTriggersElement);
    for (const StyleTrigger& trigger : m_Triggers) {
      // Written even when both lists are empty, so that the number and order of triggers survive a
      // save and a reload.
      TiXmlElement* element = Append(triggers, kTriggerElement);
      if (!trigger.conditions.empty()) {
        TiXmlElement* conditions = Append(element, kConditionsElement);
        for (const StyleCondition& condition : trigger.conditions) {
          TiXmlElement* item = Append(conditions, kConditionElement);
          item->SetAttribute(kPropertyAttribute, condition.property);
          item->SetAttribute(kValueAttribute, condition.value);
          item->SetAttribute(kSourceNameAttribute, condition.sourceName);
        }
      }
      if (!trigger.setters.empty()) {
        TiXmlElement* setters = Append(element, kSettersElement);
        for (const StyleSetter& setter : trigger.setters) {
          TiXmlElement* item = Append(setters, kSetterElement);
          item->SetAttribute(kPropertyAttribute, setter.property);
          item->SetAttribute(kValueAttribute, setter.value);
          item->SetAttribute(kTargetNameAttribute, setter.targetName);
        }
      }
    }
  }
  // TinyXML deletes a node it refuses to link.
  return node->LinkEndChild(style.release()) != nullptr;
}

}  // namespace Glimmet
