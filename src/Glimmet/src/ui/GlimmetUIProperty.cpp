/*
 * Reads, writes and watches an element's properties as text, by name. The name leads to a
 * descriptor, which converts the text through the functions in m_Ops; each of these may be absent
 * and then has a fallback. A write tests the text first: refused text leaves the value alone,
 * while text that does not read properly is set and warned of. Observers sit in lists keyed by the
 * descriptor's id, and script functions join them as entries pointing at handler objects that the
 * set keeps beside the lists.
 */
#include "GlimmetUIProperty.h"

#include <tinyxml.h>

#include <string>

#include "CorvaneHotPath.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "GlimmetLuaScriptVM.h"
#include "ScriptCall.h"

namespace Glimmet {

namespace {

const char* const kPropertyElement = "Property";
const char* const kNameAttribute = "Name";
const char* const kSubscriberAttribute = "Subscriber";

// The observer entry through which a script handler is called.
UIPropertySet::ObserverList EntryOf(ScriptPropertyHandler* handler) {
  return {UIPropertySet::Observer(handler, &ScriptPropertyHandler::OnPropertyChanged)};
}

// Owner "Button" and name "Width" hash as "Button::Width". A null part counts as empty text, so a
// null owner gives "::Width" instead of building a string from a null pointer.
uint32_t DescriptorID(const char* owner, const char* name) {
  std::string text = owner ? owner : "";
  text += "::";
  text += name ? name : "";
  return uint32_t(Corvane::StringUtil::GetHashCode(text));
}

}  // namespace

// --- descriptors --------------------------------------------------------------

UIProperty::UIProperty(const char* owner, const char* name, const char* type, const char* defaultValue,
                       const char* helpInfo, bool browsable, const char* category)
    : m_Owner(owner),
      m_Name(name),
      m_Type(type),
      m_DefaultValue(defaultValue),
      m_HelpInfo(helpInfo),
      m_Browsable(browsable),
      m_Category(category),
      m_ID(DescriptorID(owner, name)) {}

// Unlike the constructor, which keeps the pointers it is given, this copies the text, so the
// caller's buffer may go. The copy is made first because m_Category points into it; a later call
// can invalidate a pointer fetched earlier.
void UIProperty::SetCategory(const char* category) {
  m_CategoryCopy = category ? category : "";
  m_Category = m_CategoryCopy.c_str();
}

std::string BoundUIProperty::Get(const UIPropertyReceiver* receiver) const {
  if (!receiver || !m_Ops || !m_Ops->get) return std::string();
  return m_Ops->get(*receiver);
}

void BoundUIProperty::Set(UIPropertyReceiver* receiver, const std::string& text) const {
  if (receiver && m_Ops && m_Ops->set) m_Ops->set(*receiver, text);
}

// Without a reads function there is nothing to test against, and any text passes. The form is
// written only when the answer is false.
bool BoundUIProperty::Reads(const std::string& text, std::string* form) const {
  if (!m_Ops || !m_Ops->reads || m_Ops->reads(text)) return true;
  if (form) *form = m_Ops->form ? m_Ops->form : "";
  return false;
}

// The answer runs the other way from Reads: true means the text must not be set, and without a
// refuses function nothing is refused.
bool BoundUIProperty::Refuses(const std::string& text, std::string* form) const {
  if (!m_Ops || !m_Ops->refuses || !m_Ops->refuses(text)) return false;
  if (form) *form = m_Ops->finiteForm ? m_Ops->finiteForm : "";
  return true;
}

// A type that cannot be blended jumps straight to the end value: from "a" to "b" gives "b" even at
// t = 0.1.
std::string BoundUIProperty::Interpolation(const std::string& from, const std::string& to, float t) const {
  if (m_Ops && m_Ops->interpolate) return m_Ops->interpolate(from, to, t);
  return to;
}

bool UIPropertyTable::Insert(UIProperty* property) {
  if (!property || !property->GetName()) return false;
  return m_Map.emplace(property->GetName(), property).second;
}

ScriptPropertyHandler::ScriptPropertyHandler(const std::string& function) : m_Function(function) {}

ScriptPropertyHandler::~ScriptPropertyHandler() = default;

void ScriptPropertyHandler::OnPropertyChanged(UIPropertySet* sender, UIProperty* property) {
  LuaScriptVM* vm = LuaScriptVM::Instance();
  if (!vm) return;
  if (!m_Note) m_Note = std::make_unique<Script::UncallableNote>();
  vm->ExecuteScriptedPropertyHandler(m_Function, sender, property, m_Note.get());
}

// --- the per-element set ------------------------------------------------------------

struct UIPropertySet::UIPropertySetData : public Corvane::MemoryObject {
  ScriptHandlerMap<ScriptPropertyHandler> scriptHandlers;
  DelegateListsById<ObserverList> observers;
};

UIPropertySet::UIPropertySet() = default;

UIPropertySet::~UIPropertySet() {
  RemoveAllPropertyHandlers();
  delete m_Data;
}

bool UIPropertySet::RegisterProperty(UIProperty* property, UIPropertyTable* table) {
  return table && table->Insert(property);
}

std::string UIPropertySet::GetPropertyValue(const std::string& name) const {
  if (const UIProperty* property = FindProperty(name)) return property->Get(this);
  WarnNoProperty(name);
  return std::string();
}

void UIPropertySet::SetPropertyValue(const std::string& name, const std::string& value) {
  if (const UIProperty* property = FindProperty(name)) {
    SetPropertyText(*property, value);
    return;
  }
  WarnNoProperty(name);
}

void UIPropertySet::SetPropertyText(const UIProperty& property, const std::string& text) {
  std::string form;
  // Refusal is tested before Reads, so refused text does not reach the setter. The warning quotes
  // the value the property still has.
  if (property.Refuses(text, &form)) {
    WarnText(property.GetName(), text, form, "; it stays ", property.Get(this));
    return;
  }
  if (property.Reads(text, &form)) {
    property.Set(this, text);
    return;
  }
  // Held until what it reads as is said: the setter's handlers may let the
  // element go.
  const HandlerWalkScope<UIPropertySet> alive(*this);
  // Set comes before the warning is put together, because the Get below must report what the
  // setter made of the text.
  property.Set(this, text);
  WarnText(property.GetName(), text, form, "; it reads as ", property.Get(this));
}

void UIPropertySet::WarnNoProperty(const std::string& name) const {
  const char* owner = GetTypeNameForMessages();
  Corvane::NameWarning warning("property", name, owner ? std::string("in ") + owner : std::string());
  if (!warning.IsDue()) return;
  if (m_PropertyTable)
    for (const auto& entry : m_PropertyTable->Entries()) warning.Offer(entry.first);
  warning.Write();
}

void UIPropertySet::WarnText(const char* name, const std::string& text, const std::string& form, const char* value,
                             const std::string& now) const {
  const char* owner = GetTypeNameForMessages();
  // With name "Width", text "abc", owner "Button", form "a number" and a present value of 0, this
  // writes: Width="abc" in Button is not a number; it reads as 0.
  Corvane::Warnings::WriteOnce(std::string(name) + "=\"" + text + "\"" +
                               (owner ? std::string(" in ") + owner : std::string()) + " is not " + form + value + now);
}

std::string UIPropertySet::GetPropertyValueByProperty(const UIProperty& property) const {
  // Goes by name, not by the descriptor passed in: the element's own property of that name
  // answers, and a name the element lacks is warned of and gives empty text.
  return GetPropertyValue(property.GetName());
}

void UIPropertySet::SetPropertyValueByProperty(const UIProperty& property, const std::string& value) {
  SetPropertyValue(property.GetName(), value);
}

UIPropertySet::UIPropertySetData& UIPropertySet::Data() {
  if (!m_Data) m_Data = new UIPropertySetData;
  return *m_Data;
}

bool UIPropertySet::IsPropertyMute() const { return m_Mute; }

void UIPropertySet::SetPropertyMuteFlag(bool mute) { m_Mute = mute; }

void UIPropertySet::AddPropertyObserver(const UIProperty& property, const ObserverList& list) {
  Data().observers.Add(property.GetID(), list);
}

void UIPropertySet::RemovePropertyObserver(const UIProperty& property, const ObserverList& list) {
  if (m_Data) m_Data->observers.Remove(property.GetID(), list);
}

void UIPropertySet::AddScriptPropertyObserver(const std::string& name, const ObserverList& list) {
  if (const UIProperty* property = FindProperty(name)) AddPropertyObserver(*property, list);
}

void UIPropertySet::RemoveScriptPropertyObserver(const std::string& name, const ObserverList& list) {
  if (const UIProperty* property = FindProperty(name)) RemovePropertyObserver(*property, list);
}

// Reads m_Data without a test and does not look at the mute flag, so the caller must have checked
// both. The list is looked up before the hold is taken, so a property without observers costs only
// the search.
void UIPropertySet::NotifyObservers(UIProperty& property) {
  if (DestructionScope::IsRunning()) return;
  ObserverList* observers = m_Data->observers.Find(property.GetID());
  if (!observers) return;
  const HandlerWalkScope<UIPropertySet> walk(*this);
  ObserverList::Invoke(observers, this, &property);
}

// Makes the tests of NotifyObservers plus those for mute and m_Data, without calling anyone.
// m_Data has to be tested before the search that reads through it.
CORVANE_HOT_PATH
bool UIPropertySet::WouldNotifyObservers(const UIProperty& property) const {
  // An emptied list goes with its last entry.
  return !m_Mute && m_Data && !DestructionScope::IsRunning() && m_Data->observers.Find(property.GetID());
}

bool UIPropertySet::IsHaveScriptedProperty() const { return m_Data && !m_Data->scriptHandlers.IsEmpty(); }

bool UIPropertySet::IsHaveScriptedPropertyByName(const std::string& name) const {
  return m_Data && m_Data->scriptHandlers.Has(name);
}

void UIPropertySet::SubscribeScriptedProperty(const std::string& name, const std::string& function) {
  if (!FindProperty(name)) WarnNoProperty(name);
  // An unknown name is still recorded, and so saved, but AddScriptPropertyObserver finds no
  // descriptor for it and adds no observer.
  if (ScriptPropertyHandler* handler = Data().scriptHandlers.Add(name, function))
    AddScriptPropertyObserver(name, EntryOf(handler));
}

void UIPropertySet::UnSubscribeScriptedProperty(const std::string& name, const std::string& function) {
  // The handler has to outlive the removal: EntryOf rebuilds the observer entry from its pointer
  // to find the match, and only then may Release have it.
  ScriptPropertyHandler* handler = m_Data ? m_Data->scriptHandlers.Take(name, function) : nullptr;
  if (!handler) return;
  RemoveScriptPropertyObserver(name, EntryOf(handler));
  ScriptHandlerMap<ScriptPropertyHandler>::Release(handler);
}

const std::string& UIPropertySet::GetScriptedPropertyHandler(const std::string& name) const {
  static const std::string none;
  return m_Data ? m_Data->scriptHandlers.FirstFunction(name) : none;
}

void UIPropertySet::RemoveAllPropertyHandlers() {
  if (!m_Data) return;
  // Observers are cleared before the script handlers because their entries point at those handler
  // objects.
  m_Data->observers.Clear();
  m_Data->scriptHandlers.Clear();
}

void UIPropertySet::SaveSubscribers(TiXmlElement* element) const {
  if (!element || !m_Data) return;
  for (const auto& entry : m_Data->scriptHandlers.Entries()) {
    // A child on the stack is enough, since InsertEndChild adds a copy of it to the element.
    TiXmlElement child(kPropertyElement);
    child.SetAttribute(kNameAttribute, entry.first);
    child.SetAttribute(kSubscriberAttribute, entry.second->GetFunction());
    element->InsertEndChild(child);
  }
}

}  // namespace Glimmet
