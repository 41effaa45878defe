// Routed events: a UIEvent describes one event of one class by its
// qualified name ("Button::ClickEvent"); a class event table holds the
// class's events and its bases'. Every element carries a UIEventSet with its
// native handlers and script functions per event; raising an event on an
// element calls them and then the handlers subscribed globally, by
// qualified name, in GlobalEventHandler. Handlers receive an arguments
// object of the UIEventArgs family, built on the raiser's stack.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "CorvaneVector.h"
#include "GlimmetDelegateList.h"
#include "GlimmetUIEnums.h"

class TiXmlElement;

namespace Glimmet {

namespace Script {
struct UncallableNote;
}
class ListView;
class MenuBase;
class MenuItem;
class StoryboardInstance;
class TabPage;
class TextBox;
class TreeViewItem;
class UIControl;
class Visual;

// A static event descriptor.
class UIEvent {
 public:
  // The qualified name is owner + "::" + event name; the id hashes it like
  // a property id.
  UIEvent(const std::string& owner, const std::string& eventName);
  UIEvent(const UIEvent&) = delete;
  UIEvent& operator=(const UIEvent&) = delete;

  // The owner's type name.
  const std::string& GetType() const { return m_Owner; }
  // The qualified name.
  const std::string& GetName() const { return m_Name; }
  uint32_t GetID() const { return m_ID; }

 private:
  std::string m_Owner;
  std::string m_Name;
  uint32_t m_ID;
};

class UIDeclaration;

// The mark of an event handle that brings its event: a class the catalogue
// does not know (a control of a new name) adds its events to it.
struct UINewEvent {};
inline constexpr UINewEvent kNewEvent{};

// A class's handle on one event of the catalogue, by qualified name
// ("Desktop::DragStartEvent"): the class raises it through the handle, which
// stands wherever the descriptor is wanted. It links itself into its class's
// declaration (GlimmetUIProperty.h), which the control manager binds.
class UIEventHandle {
 public:
  // The name is static. With kNewEvent the handle brings its event, which
  // the catalogue takes when the declaration is bound.
  UIEventHandle(UIDeclaration& declaration, const char* qualifiedName);
  UIEventHandle(UIDeclaration& declaration, const char* qualifiedName, UINewEvent);
  UIEventHandle(const UIEventHandle&) = delete;
  UIEventHandle& operator=(const UIEventHandle&) = delete;

  // The descriptor. A handle used before any control manager started binds
  // itself then.
  const UIEvent& Event() const { return m_Event ? *m_Event : Bind(); }
  operator const UIEvent&() const { return Event(); }
  const char* GetName() const { return m_Name; }

  // Finds the event (adding the one it brings); std::logic_error naming it
  // when the catalogue has none, or when it brings one the catalogue holds
  // as its own.
  const UIEvent& Bind() const;

 private:
  friend class UIDeclaration;

  const char* m_Name;
  bool m_Brings = false;
  mutable const UIEvent* m_Event = nullptr;
  UIEventHandle* m_Next = nullptr;
};

// A class event table: qualified name (byte order) to descriptor.
class UIEventTable {
 public:
  using Map = std::map<std::string, const UIEvent*, std::less<>>;

  const UIEvent* Find(std::string_view qualifiedName) const {
    auto found = m_Map.find(qualifiedName);
    return found == m_Map.end() ? nullptr : found->second;
  }
  // False, keeping the one there, when the name is taken.
  bool Insert(const UIEvent* event);
  const Map& Entries() const { return m_Map; }
  size_t Size() const { return m_Map.size(); }

 private:
  Map m_Map;
};

// --- event arguments ------------------------------------------------------------
// Built by the raiser on its own stack, filled and discarded after the raise:
// handlers must not keep them. Scripts read every field and write the few
// that steer the raiser (m_bHandled, m_Ignore, the key and mouse values, the
// drag-and-drop fields).

class UIEventArgs : public Corvane::MemoryObject {
 public:
  // A handler sets it to stop the routing at the next ancestor.
  bool m_bHandled = false;
};

class UIVisualEventArgs : public UIEventArgs {
 public:
  explicit UIVisualEventArgs(Visual* visual = nullptr) : m_pVisual(visual) {}
  Visual* m_pVisual;
};

class UIControlEventArgs : public UIEventArgs {
 public:
  explicit UIControlEventArgs(UIControl* control = nullptr) : m_pOriginalControl(control), m_pControl(control) {}
  // Where the event began, and whose handlers run now.
  UIControl* m_pOriginalControl;
  UIControl* m_pControl;
};

class UIKeyEventArgs : public UIControlEventArgs {
 public:
  using UIControlEventArgs::UIControlEventArgs;
  uint32_t m_ScanCode = 0;
  uint32_t m_VirtualCode = 0;
};

class UIMouseEventArgs : public UIControlEventArgs {
 public:
  using UIControlEventArgs::UIControlEventArgs;
  // The mouse cursor's hot point now (not at the event), in the control's
  // local coordinates, or in desktop coordinates for null.
  Corvane::Vector2 GetPosition(UIControl* control) const;
};

class UIMouseButtonEventArgs : public UIMouseEventArgs {
 public:
  using UIMouseEventArgs::UIMouseEventArgs;
  Mouse::MouseButton m_MouseKey = Mouse::LeftButton;
  // The wheel amount; 0 for button events.
  float m_WheelChange = 0.0f;
};

class UITooltipEventArgs : public UIEventArgs {
 public:
  // The control under the cursor and its tooltip.
  UIControl* m_pControl = nullptr;
  UIControl* m_pTooltip = nullptr;
};

// The desktop keeps one for a whole drag.
class UIDragDopEventArgs : public UIEventArgs {
 public:
  UIDragDopEventArgs();
  ~UIDragDopEventArgs() override;
  UIDragDopEventArgs(const UIDragDopEventArgs&) = delete;
  UIDragDopEventArgs& operator=(const UIDragDopEventArgs&) = delete;

  UIControl* m_pSrcControl = nullptr;
  UIControl* m_pDesControl = nullptr;
  void* m_UserData = nullptr;

  // A handler's write of a control field (the scripts' m_pSrcControl and
  // m_pDesControl): the control is held until the raise running the handler
  // ends, so that no later handler nor the raiser reads a control the handler
  // let go of meanwhile. When the hold was its last, the field reads null
  // afterwards, never a dead control.
  void SetSrcControl(UIControl* control);
  void SetDesControl(UIControl* control);

  // Around a raise of these arguments: the outermost one lets go of what
  // handlers wrote.
  class RaiseScope {
   public:
    explicit RaiseScope(UIDragDopEventArgs& args) : m_Args(args) { ++m_Args.m_Raising; }
    ~RaiseScope() {
      if (--m_Args.m_Raising == 0) m_Args.ReleaseHolds();
    }
    RaiseScope(const RaiseScope&) = delete;
    RaiseScope& operator=(const RaiseScope&) = delete;

   private:
    UIDragDopEventArgs& m_Args;
  };

 private:
  void Hold(UIControl* control);
  void ReleaseHolds();

  std::vector<Corvane::RefPointer<UIControl>> m_Held;
  int m_Raising = 0;
};

class StoryboardKeyFrameArgs : public UIEventArgs {
 public:
  StoryboardInstance* m_pStoryboardInstance = nullptr;
  Visual* m_pTarget = nullptr;
  // A key-frame number, not a pointer.
  int m_pFrameNum = 0;
};

class UIProgressBarValueChangedEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  int m_OldValue = 0;
  int m_NewValue = 0;
};

class UITrackBarValueChangedEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  int m_OldValue = 0;
  int m_NewValue = 0;
};

class UIScrollBarEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  float m_OldValue = 0.0f;
  float m_NewValue = 0.0f;
};

class UIComboboxSelectChangedEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  // Item indices.
  int m_OldValue = 0;
  int m_NewValue = 0;
};

class UIListViewPageChangeEventArgs : public UIEventArgs {
 public:
  ListView* m_pControl = nullptr;
  // Page indices, not pointers.
  int m_pOldPage = 0;
  int m_pNewPage = 0;
};

class UITabControlPageChangeEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  TabPage* m_pOldPage = nullptr;
  TabPage* m_pNewPage = nullptr;
};

class UITreeViewSelectedChangeEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  TreeViewItem* m_pOldItem = nullptr;
  TreeViewItem* m_pNewItem = nullptr;
};

class UIMenuItemClickEventArgs : public UIEventArgs {
 public:
  MenuBase* m_pMenu = nullptr;
  MenuItem* m_pMenuItem = nullptr;
};

class UIScrolledLotterySelectedEventArgs : public UIEventArgs {
 public:
  UIControl* m_pControl = nullptr;
  int m_SelectedIndex = 0;
};

class UITextBoxCharArgs : public UIEventArgs {
 public:
  TextBox* m_pControl = nullptr;
  // The typed character as UTF-8.
  std::string m_Char;
  // A handler sets it to reject the character.
  bool m_Ignore = false;
};

// Known to scripts as a down-cast target only; never raised.
class UIMouseCursorEventArgs : public UIEventArgs {};

// --- handlers -------------------------------------------------------------------

// A script function subscribed to one event (of one element, or globally).
class ScriptEventHandler : public Corvane::MemoryObject {
 public:
  explicit ScriptEventHandler(const std::string& function);
  ~ScriptEventHandler() override;
  const std::string& GetFunction() const { return m_Function; }
  // The qualified name of the event it is subscribed to, for its errors.
  void SetEvent(const std::string& event) { m_Event = event; }
  // Calls the function in the main state with the arguments object; a
  // script error leaves as Exception naming the function and the event.
  void OnEvent(UIEventArgs* args);

 private:
  std::string m_Function;
  std::string m_Event;
  // The note of a name that finds no function (see Script::UncallableNote),
  // kept from call to call; made at the first call.
  std::unique_ptr<Script::UncallableNote> m_Note;
};

// Native handlers and script functions of an event, called with the
// arguments object.
using UIEventHandlerList = DelegateList<UIEventArgs*>;
using UIEventHandler = UIEventHandlerList::Entry;

class UIEventSet {
 public:
  UIEventSet();
  // For an element that counts its handler walks itself (see
  // HandlerWalkCount): raising holds it through the count.
  explicit UIEventSet(HandlerWalkCount* walks);
  virtual ~UIEventSet();
  UIEventSet(const UIEventSet&) = delete;
  UIEventSet& operator=(const UIEventSet&) = delete;

  // Adds the descriptor under its qualified name unless the table has that
  // name already; nothing without a table.
  static void AddEvent(const UIEvent& event, UIEventTable* table);

  // The element's class table (null until the element is attached).
  const UIEventTable* GetEventTable() const { return m_EventTable; }
  void SetEventTable(const UIEventTable* table) { m_EventTable = table; }
  // The qualified names of the class table, in byte order.
  std::vector<std::string> GetEvents() const;

  // While muted the element raises nothing, not even to global handlers.
  bool IsEventMute() const;
  void SetEventMuteFlag(bool mute);

  // Appends / removes entries under the descriptor's id (one removal takes
  // one matching entry; an emptied list goes).
  void SubscribeEvent(const UIEvent& event, const UIEventHandlerList& list);
  void UnsubscribeEvent(const UIEventHandlerList& list, const UIEvent& event);
  // The same two by qualified name; nothing when the class table lacks it.
  void SubscribeScriptEventHandler(const std::string& name, const UIEventHandlerList& list);
  void UnsubscribeScriptEventHandler(const std::string& name, const UIEventHandlerList& list);

  // Unless muted: the element's handlers of the event in order, then the
  // global ones. m_bHandled stops none of them (routing tests it between
  // elements). Inline up to the first test that may find a handler: most
  // raises reach nobody, and they should cost no call.
  inline void RaiseEvent(const UIEvent& event, UIEventArgs* args);

  bool IsHaveScriptedEvent() const;
  bool IsHaveScriptedEventOf(const UIEvent& event) const;
  bool IsHaveScriptedEventByName(const std::string& name) const;
  // One handler per function and name. A name that is not a qualified name
  // of the class table (a bare "ClickEvent", another class's event) is
  // recorded (listed, saved) but never called, and warned of (placed, with
  // the nearest name of the table).
  void SubscribeScriptedEvent(const std::string& name, const std::string& function);
  void UnSubscribeScriptedEvent(const std::string& name, const std::string& function);
  // The first handler's function under that name, or empty text.
  const std::string& GetScriptedEventHandler(const std::string& name) const;
  // Drops every handler, native ones included, and every script handler.
  void RemoveAllEventHandler();
  // An "Event" child (Name, Subscriber) per script handler, names in byte
  // order and each name's handlers in subscription order.
  void SaveSubscribers(TiXmlElement* element) const;

  // The class the element's warnings name ("Button"); null for none.
  virtual const char* GetTypeNameForMessages() const { return nullptr; }

 protected:
  // The reference-counted object this set belongs to, if any: while its
  // handlers run it is held, so that one of them cannot free it under the
  // others.
  virtual Corvane::RefObject* GetRefObject() { return nullptr; }
  // Around every walk of this element's handlers, so that one of them
  // cannot free it under the others: by default the object GetRefObject
  // names is held by a counted reference while someone owns it. An element
  // that can defer its own deletion more cheaply overrides both (the
  // element's two sets share one pair). Begin answers whether it held
  // something; End gets that answer.
  virtual bool BeginHandlerWalk() { return HoldWhileCalling(GetRefObject()); }
  virtual void EndHandlerWalk(bool held) { ReleaseAfterCalling(GetRefObject(), held); }

 private:
  template <typename>
  friend class HandlerWalkScope;
  struct UIEventSetData;
  class RaiseHold;

  // The handlers, made at the first subscription: most elements never
  // have any.
  UIEventSetData& Data();
  // RaiseEvent past the inline tests: looks the handlers up and calls them.
  void RaiseToHandlers(const UIEvent& event, UIEventArgs* args);

  const UIEventTable* m_EventTable = nullptr;
  UIEventSetData* m_Data = nullptr;
  HandlerWalkCount* m_Walks = nullptr;
  bool m_Mute = false;
};

// The handlers of events by qualified name, called for every element that
// raises the event, after the element's own. Owned by UISystem.
class GlobalEventHandler : public Corvane::Singleton<GlobalEventHandler>, public Corvane::MemoryObject {
 public:
  GlobalEventHandler() = default;
  ~GlobalEventHandler() override;

  // Appends the entries to the name's list (made when the name has none).
  void Subscribe(const std::string& name, const UIEventHandlerList& list);
  // One removal takes one matching entry; an emptied list goes.
  void Unsubscribe(const std::string& name, const UIEventHandlerList& list);
  // Drops the name's native list; script handlers under it stay recorded.
  void UnsubscribeAll(const std::string& name);
  // One handler per function and name, as on elements.
  void SubscribeScripted(const std::string& name, const std::string& function);
  void UnsubscribeScripted(const std::string& name, const std::string& function);
  bool IsHaveScripted(const std::string& name) const { return m_ScriptHandlers.Has(name); }
  // Whether the descriptor's qualified name has a list.
  bool HasHandlers(const UIEvent& event) const { return Find(event.GetName(), event.GetID()) != nullptr; }
  // The list of the descriptor's qualified name, when there is one.
  void RaiseEvent(const UIEvent& event, UIEventArgs* args) {
    if (MayHaveHandlers(event.GetID())) RaiseListed(event, args);
  }
  // False when no list can be the descriptor's: one bit test.
  bool MayHaveHandlersOf(const UIEvent& event) const { return MayHaveHandlers(event.GetID()); }
  // Every script handler and every list goes.
  void Clear();

 private:
  struct NamedList {
    std::string name;
    UIEventHandlerList* list;
  };

  bool MayHaveHandlers(uint32_t id) const { return (m_IdBits >> (id % 64) & 1u) != 0; }
  void RaiseListed(const UIEvent& event, UIEventArgs* args);

  // The list of a name whose id (the hash of the name, as a descriptor's)
  // is `id`, or null.
  UIEventHandlerList* Find(std::string_view name, uint32_t id) const;
  UIEventHandlerList*& Slot(const std::string& name);
  void Drop(const std::string& name);

  // Raising looks the lists up by the descriptor's id, an integer search,
  // and confirms the name: names of equal id share a bucket.
  std::map<uint32_t, std::vector<NamedList>> m_Lists;
  // Bit (id % 64) of every id in m_Lists: most events raised have no
  // global handlers, and most of those are told by one test.
  uint64_t m_IdBits = 0;
  ScriptHandlerMap<ScriptEventHandler> m_ScriptHandlers;
};

inline void UIEventSet::RaiseEvent(const UIEvent& event, UIEventArgs* args) {
  if (m_Mute) return;
  if (!m_Data) {
    // Without handlers of its own the element raises to the global ones
    // alone, and most events have none.
    const GlobalEventHandler* global = GlobalEventHandler::Instance();
    if (!global || !global->MayHaveHandlersOf(event)) return;
  }
  RaiseToHandlers(event, args);
}

}  // namespace Glimmet
