// DelegateList: the ordered handler list of the user interface (property
// observers, an element's event handlers, the global event handlers). Each
// entry is an object and a member function, or a plain function, called in
// order with the same arguments; duplicates are allowed and called once each.
//
// A handler may change the very list being walked: add entries (they wait
// for the next walk), remove entries (a removed entry that has not run yet
// is skipped), or free the list (the walk stops calling and the list goes
// when the walk ends). Objects a walk may still reach, such as the script
// handlers behind entries, are deleted through DeleteAfterWalk, which waits
// until no walk runs. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "CorvaneDelegate.h"
#include "CorvaneMemoryObject.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

// The walks in progress on this thread, of any list.
class DelegateWalk {
 public:
  static bool IsRunning() { return ms_Depth > 0; }
  // Deletes `object` now when no walk runs, else when the last one ends.
  static void DeleteAfterWalk(Corvane::MemoryObject* object);

  DelegateWalk() { ++ms_Depth; }
  ~DelegateWalk() {
    if (--ms_Depth == 0 && ms_PendingCount > 0) DeletePending();
  }
  DelegateWalk(const DelegateWalk&) = delete;
  DelegateWalk& operator=(const DelegateWalk&) = delete;

 private:
  static void DeletePending();

  static inline int ms_Depth = 0;
  static inline size_t ms_PendingCount = 0;
};

// The destructions of elements in progress (a visual's, see
// Visual::DeleteSelf; the interface's elements live on the main thread only,
// so one count serves). An element that is going tells nobody: while one is
// destroyed, raising an event or telling a property's observers calls no
// handler, of the element or of anything its destructor touches (the parts
// it puts back, the pages it lets go). A handler run there could reach the
// half-destroyed element, keep a count of it past its end, or throw out of
// its destructor.
class DestructionScope {
 public:
  static bool IsRunning() { return ms_Depth > 0; }

  DestructionScope() { ++ms_Depth; }
  ~DestructionScope() { --ms_Depth; }
  DestructionScope(const DestructionScope&) = delete;
  DestructionScope& operator=(const DestructionScope&) = delete;

 private:
  static inline int ms_Depth = 0;
};

// Holds an element while its handlers run, so that one of them cannot free
// it under the others; only when someone owns it already (holding an unowned
// one would delete it on release). Null holds nothing. True when it took a
// reference, which ReleaseAfterCalling then drops.
inline bool HoldWhileCalling(Corvane::RefObject* element) {
  if (!element || element->GetRefCount() <= 0) return false;
  element->IncRefCount();
  return true;
}
inline void ReleaseAfterCalling(Corvane::RefObject* element, bool held) {
  if (held) element->DecRefCount();
}

// What an element that defers its own deletion past the walks of its
// handlers counts (see Visual): the walks in progress, and whether its last
// reference went during one. Such an element's BeginHandlerWalk is ++depth
// and its EndHandlerWalk is --depth followed, at zero with deleteAfterWalk
// set, by the deferred deletion: a walker given the count may take the
// first step and the common end itself, without a virtual call.
struct HandlerWalkCount {
  int depth = 0;
  bool deleteAfterWalk = false;
};

// The scope of one walk of an element's handlers: the element's
// BeginHandlerWalk on the way in, its EndHandlerWalk on the way out (also
// when a handler throws). The element may be gone after the scope: nothing
// of it may be touched afterwards. A null element holds nothing.
template <typename Element>
class HandlerWalkScope {
 public:
  explicit HandlerWalkScope(Element& element) : HandlerWalkScope(&element) {}
  explicit HandlerWalkScope(Element* element)
      : m_Element(element), m_Held(element ? element->BeginHandlerWalk() : false) {}
  // Inline by force: layouts and draws open a scope for every child they
  // place, and out of line its end cost a call per child (a tenth of an
  // arrange).
  [[gnu::always_inline]] ~HandlerWalkScope() {
    if (m_Element) m_Element->EndHandlerWalk(m_Held);
  }
  HandlerWalkScope(const HandlerWalkScope&) = delete;
  HandlerWalkScope& operator=(const HandlerWalkScope&) = delete;
  // The walk passes on: the source ends nothing. Lets scopes live in a
  // vector.
  HandlerWalkScope(HandlerWalkScope&& other) noexcept : m_Element(other.m_Element), m_Held(other.m_Held) {
    other.m_Element = nullptr;
  }

 private:
  Element* m_Element;
  bool m_Held;
};

// A pointer that knows, through the object's lifetime watch, when its
// object has gone, without owning it: for code that must learn after a walk
// scope whether the element outlived it, and for holders that may not own
// what they name. Null names nothing.
template <typename T>
class WatchedPointer {
 public:
  explicit WatchedPointer(T* object) : m_Object(object), m_Watch(object ? object->WatchLifetime() : nullptr) {}
  ~WatchedPointer() {
    if (m_Watch) m_Watch->ReleaseHolder();
  }
  WatchedPointer(const WatchedPointer&) = delete;
  WatchedPointer& operator=(const WatchedPointer&) = delete;

  // Names another object (null: none) from now on.
  void Reset(T* object) {
    Corvane::LifetimeWatch* watch = object ? object->WatchLifetime() : nullptr;
    if (m_Watch) m_Watch->ReleaseHolder();
    m_Object = object;
    m_Watch = watch;
  }

  // Null once the object has gone.
  T* Get() const { return m_Watch && m_Watch->IsAlive() ? m_Object : nullptr; }
  // For identity only: never read through it.
  const T* Address() const { return m_Object; }

 private:
  T* m_Object;
  Corvane::LifetimeWatch* m_Watch;
};

template <typename... Args>
class DelegateList : public Corvane::MemoryObject {
 public:
  using Entry = Corvane::SingleDelegate<void(Args...)>;

  DelegateList() = default;
  DelegateList(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) Append(entry);
  }
  DelegateList(const DelegateList&) = delete;
  DelegateList& operator=(const DelegateList&) = delete;

  // Entries not removed.
  size_t Count() const { return m_Live; }
  bool IsEmpty() const { return m_Live == 0; }
  size_t CountOf(const Entry& entry) const {
    size_t n = 0;
    for (const Slot& slot : m_Slots) n += slot.live && slot.entry == entry;
    return n;
  }
  void Append(const Entry& entry) {
    m_Slots.push_back(Slot{entry, true});
    ++m_Live;
  }

  // Appends the source's entries to the destination, making it when it is
  // null; an empty or null source changes nothing.
  static void Add(const DelegateList* source, DelegateList*& destination) {
    if (!source || source->IsEmpty()) return;
    if (!destination) destination = new DelegateList;
    for (size_t i = 0, n = source->m_Slots.size(); i < n; ++i)
      if (source->m_Slots[i].live) destination->Append(source->m_Slots[i].entry);
  }
  // For each source entry in order, the first equal destination entry goes;
  // the others keep their order. The destination stays, even when empty.
  static void Remove(DelegateList* destination, const DelegateList* source) {
    if (!destination || !source || source->IsEmpty()) return;
    for (const Slot& slot : source->m_Slots)
      if (slot.live) destination->RemoveFirst(slot.entry);
  }
  // Calls every entry in order; nothing for null.
  static void Invoke(DelegateList* list, Args... args) {
    if (list) list->Walk(args...);
  }
  // Frees the list and clears the pointer; a walk in progress on it stops
  // calling and the list is deleted when that walk ends.
  static void Free(DelegateList*& list) {
    DelegateList* doomed = list;
    list = nullptr;
    if (!doomed) return;
    if (doomed->m_Walks == 0) {
      delete doomed;
      return;
    }
    for (Slot& slot : doomed->m_Slots) slot.live = false;
    doomed->m_Live = 0;
    doomed->m_Freed = true;
  }

 private:
  struct Slot {
    Entry entry;
    bool live;
  };

  // Holds the walk open: on the way out (also when a handler throws) the
  // list drops its removed entries, or itself when it was freed meanwhile.
  class WalkScope {
   public:
    explicit WalkScope(DelegateList* list) : m_List(list) { ++list->m_Walks; }
    ~WalkScope() {
      if (--m_List->m_Walks == 0) m_List->Settle();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

   private:
    DelegateList* m_List;
  };

  void Walk(Args... args) {
    DelegateWalk walk;
    WalkScope scope(this);
    // Entries appended by a handler wait for the next walk.
    const size_t count = m_Slots.size();
    // Called in place: a delegate is read only before its target starts,
    // so a handler that appends (and so moves the slots) harms no one.
    for (size_t i = 0; i < count; ++i) {
      if (!m_Slots[i].live) continue;
      try {
        m_Slots[i].entry(args...);
      } catch (...) {
        WalkOnAfterFailure(i + 1, count, args...);
        return;
      }
    }
  }

  // One handler's failure does not keep the others from running: they run,
  // and the failure goes on after them (Script::FailureHold). Held only
  // once one failed: a walk whose handlers do not fail pays nothing for it.
  __attribute__((noinline, cold)) void WalkOnAfterFailure(size_t next, size_t count, Args... args) {
    Script::FailureHold hold;
    hold.Keep();
    for (size_t i = next; i < count; ++i) {
      if (!m_Slots[i].live) continue;
      try {
        m_Slots[i].entry(args...);
      } catch (...) {
        hold.Keep();
      }
    }
  }

  void RemoveFirst(const Entry& entry) {
    for (size_t i = 0; i < m_Slots.size(); ++i) {
      if (!m_Slots[i].live || !(m_Slots[i].entry == entry)) continue;
      --m_Live;
      // While a walk runs the slot stays, dead, so that the walk's indices hold.
      if (m_Walks > 0) m_Slots[i].live = false;
      else m_Slots.erase(m_Slots.begin() + ptrdiff_t(i));
      return;
    }
  }

  void Settle() {
    if (m_Freed) {
      delete this;
      return;
    }
    if (m_Live == m_Slots.size()) return;
    size_t kept = 0;
    for (size_t i = 0; i < m_Slots.size(); ++i)
      if (m_Slots[i].live) m_Slots[kept++] = m_Slots[i];
    m_Slots.resize(kept);
  }

  std::vector<Slot> m_Slots;
  size_t m_Live = 0;
  int m_Walks = 0;
  bool m_Freed = false;
};

// Handler lists by id (property or event), as elements keep them: a list is
// made with its first entries and goes with its last.
template <typename List>
class DelegateListsById {
 public:
  DelegateListsById() = default;
  DelegateListsById(const DelegateListsById&) = delete;
  DelegateListsById& operator=(const DelegateListsById&) = delete;
  ~DelegateListsById() { Clear(); }

  bool IsEmpty() const { return m_Lists.empty(); }
  List* Find(uint32_t id) const {
    if (m_Lists.empty()) return nullptr;
    // An element raises the same event or notifies the same property again
    // and again: the last answer is kept until the lists change.
    if (m_LastValid && m_LastId == id) return m_LastList;
    auto found = m_Lists.find(id);
    m_LastId = id;
    m_LastList = found == m_Lists.end() ? nullptr : found->second;
    m_LastValid = true;
    return m_LastList;
  }
  // Appends the entries (duplicates allowed).
  void Add(uint32_t id, const List& entries) {
    if (entries.IsEmpty()) return;
    m_LastValid = false;
    List::Add(&entries, m_Lists[id]);
  }
  // One matching entry per given entry goes; an emptied list goes too.
  void Remove(uint32_t id, const List& entries) {
    auto found = m_Lists.find(id);
    if (found == m_Lists.end()) return;
    List::Remove(found->second, &entries);
    if (!found->second->IsEmpty()) return;
    m_LastValid = false;
    List::Free(found->second);
    m_Lists.erase(found);
  }
  void Clear() {
    m_LastValid = false;
    for (auto& entry : m_Lists) List::Free(entry.second);
    m_Lists.clear();
  }

 private:
  std::map<uint32_t, List*> m_Lists;
  mutable uint32_t m_LastId = 0;
  mutable List* m_LastList = nullptr;
  mutable bool m_LastValid = false;
};

// Script functions subscribed by name (a property name, an event name as the
// script gave it): one handler per function and name, a name's handlers in
// subscription order, names in byte order. A handler that goes is deleted
// through DeleteAfterWalk: it may be the one running.
template <typename Handler>
class ScriptHandlerMap {
 public:
  using Map = std::multimap<std::string, Handler*>;

  ScriptHandlerMap() = default;
  ScriptHandlerMap(const ScriptHandlerMap&) = delete;
  ScriptHandlerMap& operator=(const ScriptHandlerMap&) = delete;
  ~ScriptHandlerMap() { Clear(); }

  bool IsEmpty() const { return m_Map.empty(); }
  bool Has(const std::string& name) const { return m_Map.count(name) > 0; }
  const Map& Entries() const { return m_Map; }
  // The first handler's function under the name, or empty text.
  const std::string& FirstFunction(const std::string& name) const {
    static const std::string empty;
    auto found = m_Map.find(name);
    return found == m_Map.end() ? empty : found->second->GetFunction();
  }
  // A new handler of the function under the name; null when the name has
  // one already.
  Handler* Add(const std::string& name, const std::string& function) {
    if (Find(name, function) != m_Map.end()) return nullptr;
    auto* handler = new Handler(function);
    m_Map.emplace(name, handler);  // after the name's earlier handlers
    return handler;
  }
  // Takes the handler of the function under the name out; the caller drops
  // its entries and then releases it. Null when there is none.
  Handler* Take(const std::string& name, const std::string& function) {
    auto found = Find(name, function);
    if (found == m_Map.end()) return nullptr;
    Handler* handler = found->second;
    m_Map.erase(found);
    return handler;
  }
  static void Release(Handler* handler) { DelegateWalk::DeleteAfterWalk(handler); }
  void Clear() {
    Map doomed;
    doomed.swap(m_Map);
    for (auto& entry : doomed) Release(entry.second);
  }

 private:
  typename Map::iterator Find(const std::string& name, const std::string& function) {
    auto range = m_Map.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second->GetFunction() == function) return it;
    return m_Map.end();
  }

  Map m_Map;
};

}  // namespace Glimmet
