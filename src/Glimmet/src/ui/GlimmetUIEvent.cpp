/*
 * Carries a raise from an element to its own handlers and then to the global ones, and keeps both
 * sets of subscriptions. Subscribing puts an entry in a list keyed by the descriptor's id; a raise
 * finds the list by that same id, holds the element while handlers run, then passes the same
 * arguments object to the global lists. A script function takes part through a handler object
 * whose member function is an ordinary list entry. The entry only points at that object, so
 * unsubscribing removes the entry before releasing the object.
 */
#include "GlimmetUIEvent.h"

#include <tinyxml.h>

#include <algorithm>

#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "GlimmetLuaScriptVM.h"
#include "ScriptCall.h"

namespace Glimmet {

namespace {

const char* const kEventElement = "Event";
const char* const kNameAttribute = "Name";
const char* const kSubscriberAttribute = "Subscriber";

using ScriptHandlers = ScriptHandlerMap<ScriptEventHandler>;

// Built anew for subscribing and for unsubscribing: the two entries match because both name the
// same handler object and method, so the first need not be kept.
UIEventHandler ScriptEntry(ScriptEventHandler* handler) {
  return UIEventHandler(handler, &ScriptEventHandler::OnEvent);
}

}  // namespace

// Owner "Button" and event "ClickEvent" give "Button::ClickEvent". m_ID hashes m_Name, so m_Name
// must stay declared before m_ID: members are initialised in declaration order.
UIEvent::UIEvent(const std::string& owner, const std::string& eventName)
    : m_Owner(owner), m_Name(owner + "::" + eventName), m_ID(uint32_t(Corvane::StringUtil::GetHashCode(m_Name))) {}

bool UIEventTable::Insert(const UIEvent* event) {
  if (!event) return false;
  return m_Map.emplace(event->GetName(), event).second;
}

ScriptEventHandler::ScriptEventHandler(const std::string& function) : m_Function(function) {}

ScriptEventHandler::~ScriptEventHandler() = default;

void ScriptEventHandler::OnEvent(UIEventArgs* args) {
  LuaScriptVM* vm = LuaScriptVM::Instance();
  if (!vm) return;
  if (!m_Note) m_Note = std::make_unique<Script::UncallableNote>();
  vm->ExecuteScriptedEventHandler(m_Function, args, m_Event, m_Note.get());
}

// --- the per-element set ------------------------------------------------------------

struct UIEventSet::UIEventSetData : public Corvane::MemoryObject {
  ScriptHandlers scriptHandlers;
  DelegateListsById<UIEventHandlerList> lists;
};

UIEventSet::UIEventSet() = default;

UIEventSet::UIEventSet(HandlerWalkCount* walks) : m_Walks(walks) {}

UIEventSet::~UIEventSet() {
  RemoveAllEventHandler();
  delete m_Data;
}

void UIEventSet::AddEvent(const UIEvent& event, UIEventTable* table) {
  if (table) table->Insert(&event);
}

std::vector<std::string> UIEventSet::GetEvents() const {
  std::vector<std::string> names;
  if (!m_EventTable) return names;
  names.reserve(m_EventTable->Size());
  for (const auto& entry : m_EventTable->Entries()) names.push_back(entry.first);
  return names;
}

UIEventSet::UIEventSetData& UIEventSet::Data() {
  if (!m_Data) m_Data = new UIEventSetData;
  return *m_Data;
}

bool UIEventSet::IsEventMute() const { return m_Mute; }

void UIEventSet::SetEventMuteFlag(bool mute) { m_Mute = mute; }

void UIEventSet::SubscribeEvent(const UIEvent& event, const UIEventHandlerList& list) {
  Data().lists.Add(event.GetID(), list);
}

// Tests m_Data instead of calling Data(), so unsubscribing from an element without handlers
// allocates nothing.
void UIEventSet::UnsubscribeEvent(const UIEventHandlerList& list, const UIEvent& event) {
  if (m_Data) m_Data->lists.Remove(event.GetID(), list);
}

void UIEventSet::SubscribeScriptEventHandler(const std::string& name, const UIEventHandlerList& list) {
  if (!m_EventTable) return;
  if (const UIEvent* event = m_EventTable->Find(name)) SubscribeEvent(*event, list);
}

void UIEventSet::UnsubscribeScriptEventHandler(const std::string& name, const UIEventHandlerList& list) {
  if (!m_EventTable) return;
  if (const UIEvent* event = m_EventTable->Find(name)) UnsubscribeEvent(list, *event);
}

// The hold of a raise: a HandlerWalkScope that, for an element counting its
// walks, counts them inline and calls its EndHandlerWalk only for the
// walk that must delete it (events are raised far more often than elements
// go).
class UIEventSet::RaiseHold {
 public:
  explicit RaiseHold(UIEventSet& set) : m_Set(set), m_Walks(set.m_Walks) {
    if (m_Walks) ++m_Walks->depth;
    else m_Held = set.BeginHandlerWalk();
  }
  // When a handler raises again on the same element, depth goes from 1 to 2; the inner hold counts
  // back to 1, and only the outer one can meet the deletion case. There EndHandlerWalk is called
  // with depth still at 1, and the set is not touched afterwards.
  ~RaiseHold() {
    if (!m_Walks) m_Set.EndHandlerWalk(m_Held);
    else if (m_Walks->depth == 1 && m_Walks->deleteAfterWalk) m_Set.EndHandlerWalk(true);
    else --m_Walks->depth;
  }
  RaiseHold(const RaiseHold&) = delete;
  RaiseHold& operator=(const RaiseHold&) = delete;

 private:
  UIEventSet& m_Set;
  HandlerWalkCount* m_Walks;
  bool m_Held = false;
};

void UIEventSet::RaiseToHandlers(const UIEvent& event, UIEventArgs* args) {
  if (DestructionScope::IsRunning()) return;
  UIEventHandlerList* list = m_Data ? m_Data->lists.Find(event.GetID()) : nullptr;
  GlobalEventHandler* global = GlobalEventHandler::Instance();
  // Leaves before taking the hold when nobody listens. The inline bit test can let through an id
  // that merely shares a bit; HasHandlers settles it by name.
  if (!list && (!global || !global->HasHandlers(event))) return;
  // Held until the global handlers have run too: they are told about this
  // element as well.
  const RaiseHold hold(*this);
  UIEventHandlerList::Invoke(list, args);
  // A handler may have ended the user interface meanwhile.
  if (list) global = GlobalEventHandler::Instance();
  // The global list is looked up again here, so a global handler that the element's own handlers
  // have just added or removed already counts in this raise.
  if (global) global->RaiseEvent(event, args);
}

bool UIEventSet::IsHaveScriptedEvent() const { return m_Data && !m_Data->scriptHandlers.IsEmpty(); }

bool UIEventSet::IsHaveScriptedEventOf(const UIEvent& event) const {
  return IsHaveScriptedEventByName(event.GetName());
}

bool UIEventSet::IsHaveScriptedEventByName(const std::string& name) const {
  return m_Data && m_Data->scriptHandlers.Has(name);
}

void UIEventSet::SubscribeScriptedEvent(const std::string& name, const std::string& function) {
  // An unknown name only earns a warning; the pair is still recorded below. IsDue comes first so
  // that the table is walked only for a warning that gets written.
  if (!m_EventTable || !m_EventTable->Find(name)) {
    const char* owner = GetTypeNameForMessages();
    Corvane::NameWarning warning("event", name, owner ? std::string("in ") + owner : std::string());
    if (warning.IsDue()) {
      if (m_EventTable)
        for (const auto& entry : m_EventTable->Entries()) warning.Offer(entry.first);
      warning.Write();
    }
  }
  if (ScriptEventHandler* handler = Data().scriptHandlers.Add(name, function)) {
    handler->SetEvent(name);
    SubscribeScriptEventHandler(name, UIEventHandlerList{ScriptEntry(handler)});
  }
}

void UIEventSet::UnSubscribeScriptedEvent(const std::string& name, const std::string& function) {
  // Take hands the handler over still alive: the entry to remove is rebuilt from its pointer, so
  // Release must come after the list has let go of it.
  ScriptEventHandler* handler = m_Data ? m_Data->scriptHandlers.Take(name, function) : nullptr;
  if (!handler) return;
  UnsubscribeScriptEventHandler(name, UIEventHandlerList{ScriptEntry(handler)});
  ScriptHandlers::Release(handler);
}

const std::string& UIEventSet::GetScriptedEventHandler(const std::string& name) const {
  static const std::string none;
  return m_Data ? m_Data->scriptHandlers.FirstFunction(name) : none;
}

void UIEventSet::RemoveAllEventHandler() {
  if (!m_Data) return;
  // The lists go first because their script entries point at the objects in scriptHandlers. m_Data
  // itself stays for later subscriptions until the destructor deletes it.
  m_Data->lists.Clear();
  m_Data->scriptHandlers.Clear();
}

void UIEventSet::SaveSubscribers(TiXmlElement* element) const {
  if (!element || !m_Data) return;
  for (const auto& entry : m_Data->scriptHandlers.Entries()) {
    TiXmlElement child(kEventElement);
    child.SetAttribute(kNameAttribute, entry.first);
    child.SetAttribute(kSubscriberAttribute, entry.second->GetFunction());
    element->InsertEndChild(child);
  }
}

// --- global handlers ------------------------------------------------------------

namespace {

// The id a descriptor of that qualified name has.
uint32_t NameID(const std::string& name) { return uint32_t(Corvane::StringUtil::GetHashCode(name)); }

}  // namespace

GlobalEventHandler::~GlobalEventHandler() { Clear(); }

UIEventHandlerList* GlobalEventHandler::Find(std::string_view name, uint32_t id) const {
  // A clear bit proves the id absent and saves the map search. A set bit proves nothing, since ids
  // 2 and 66 both use bit 2, and even an equal id needs the name compared below.
  if (!MayHaveHandlers(id)) return nullptr;
  auto bucket = m_Lists.find(id);
  if (bucket == m_Lists.end()) return nullptr;
  for (const NamedList& entry : bucket->second)
    if (entry.name == name) return entry.list;
  return nullptr;
}

// Finds or makes the name's place. A new one holds a null list, which the caller must fill at
// once; the reference points into a vector, so changing the bucket can invalidate it.
UIEventHandlerList*& GlobalEventHandler::Slot(const std::string& name) {
  const uint32_t id = NameID(name);
  m_IdBits |= uint64_t(1) << (id % 64);
  std::vector<NamedList>& bucket = m_Lists[id];
  for (NamedList& entry : bucket)
    if (entry.name == name) return entry.list;
  bucket.push_back(NamedList{name, nullptr});
  return bucket.back().list;
}

void GlobalEventHandler::Drop(const std::string& name) {
  auto bucket = m_Lists.find(NameID(name));
  if (bucket == m_Lists.end()) return;
  std::vector<NamedList>& entries = bucket->second;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->name != name) continue;
    UIEventHandlerList::Free(it->list);
    entries.erase(it);
    break;
  }
  if (!entries.empty()) return;
  m_Lists.erase(bucket);
  // The dropped id's bit cannot just be cleared, as another id may share it: after dropping 66, id
  // 2 still needs bit 2. The mask is rebuilt from the ids that remain.
  m_IdBits = 0;
  for (const auto& remaining : m_Lists) m_IdBits |= uint64_t(1) << (remaining.first % 64);
}

void GlobalEventHandler::Subscribe(const std::string& name, const UIEventHandlerList& list) {
  // Returning before Slot keeps an empty list from leaving a place and a set bit for a name
  // without handlers.
  if (list.IsEmpty()) return;
  UIEventHandlerList::Add(&list, Slot(name));
}

void GlobalEventHandler::Unsubscribe(const std::string& name, const UIEventHandlerList& list) {
  UIEventHandlerList* found = Find(name, NameID(name));
  if (!found) return;
  UIEventHandlerList::Remove(found, &list);
  // HasHandlers asks only whether a list exists, so an emptied one has to go.
  if (found->IsEmpty()) Drop(name);
}

void GlobalEventHandler::UnsubscribeAll(const std::string& name) { Drop(name); }

void GlobalEventHandler::SubscribeScripted(const std::string& name, const std::string& function) {
  // There is no class table to check against here, so a name is taken without a warning and listed
  // directly under its hash.
  if (ScriptEventHandler* handler = m_ScriptHandlers.Add(name, function)) {
    handler->SetEvent(name);
    Subscribe(name, UIEventHandlerList{ScriptEntry(handler)});
  }
}

void GlobalEventHandler::UnsubscribeScripted(const std::string& name, const std::string& function) {
  ScriptEventHandler* handler = m_ScriptHandlers.Take(name, function);
  if (!handler) return;
  Unsubscribe(name, UIEventHandlerList{ScriptEntry(handler)});
  ScriptHandlers::Release(handler);
}

void GlobalEventHandler::RaiseListed(const UIEvent& event, UIEventArgs* args) {
  UIEventHandlerList::Invoke(Find(event.GetName(), event.GetID()), args);
}

void GlobalEventHandler::Clear() {
  m_ScriptHandlers.Clear();
  // The buckets hold raw pointers, so each list is freed before the map is emptied.
  for (auto& bucket : m_Lists)
    for (NamedList& entry : bucket.second) UIEventHandlerList::Free(entry.list);
  m_Lists.clear();
  m_IdBits = 0;
}

}  // namespace Glimmet
