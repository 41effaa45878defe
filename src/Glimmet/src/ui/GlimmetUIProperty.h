// The property system: every user-interface element exposes its state as
// named properties whose values travel as text. A UIProperty describes one
// property of one class (owner, name, type, default, help, browsable flag,
// category and an id hashed from owner and name) and reads, writes and
// interpolates it on any element of that class. A class's descriptors, its
// bases' included, sit in its class property table; every element carries a
// UIPropertySet that finds them by name, reads and writes values by name,
// tells observers (native delegates and script functions) about changes, and
// can be muted.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "CorvaneMemoryObject.h"
#include "GlimmetDelegateList.h"

class TiXmlElement;
struct lua_State;

namespace Glimmet {

namespace Script {
struct ClassRep;
struct UncallableNote;
}

class UIPropertySet;

// What descriptors read and write: the element, seen through an empty
// polymorphic base.
class UIPropertyReceiver {
 public:
  virtual ~UIPropertyReceiver() = default;
};

// A static property descriptor. Its texts are static and kept by pointer;
// only the browsable flag and the category change after construction.
class UIProperty {
 public:
  // The id hashes owner, "::" and name (h = h * 131 + signed byte, modulo
  // 2^32, then the low 31 bits).
  UIProperty(const char* owner, const char* name, const char* type, const char* defaultValue,
             const char* helpInfo, bool browsable, const char* category);
  virtual ~UIProperty() = default;
  UIProperty(const UIProperty&) = delete;
  UIProperty& operator=(const UIProperty&) = delete;

  // The receiver's value as text; empty text for a receiver of another
  // class (or none).
  virtual std::string Get(const UIPropertyReceiver* receiver) const = 0;
  // Parses the text into the receiver; a receiver of another class (or
  // none) is left alone.
  virtual void Set(UIPropertyReceiver* receiver, const std::string& text) const = 0;
  // The text of the value at fraction t between two texts.
  virtual std::string Interpolation(const std::string& from, const std::string& to, float t) const = 0;
  // Whether Set reads the text as a whole value, not as the fallback of
  // text it cannot read; `form`, when it does not, gets the form values
  // take ("W:<width> H:<height>"). Every text reads by default.
  virtual bool Reads(const std::string& text, std::string* form) const {
    (void)text;
    (void)form;
    return true;
  }
  // Whether Set refuses the text and leaves the value as it is: a number
  // that is none (NaN, an infinity) where a finite one is needed. `form`,
  // when it does, gets the form values take ("a finite number"). No text
  // is refused by default.
  virtual bool Refuses(const std::string& text, std::string* form) const {
    (void)text;
    (void)form;
    return false;
  }

  uint32_t GetID() const { return m_ID; }
  const char* GetOwner() const { return m_Owner; }
  const char* GetName() const { return m_Name; }
  const char* GetType() const { return m_Type; }
  // Null when the descriptor has no default text.
  const char* GetDefaultValue() const { return m_DefaultValue; }
  const char* GetHelpInfo() const { return m_HelpInfo; }
  bool GetBrowsable() const { return m_Browsable; }
  void SetBrowsable(bool browsable) { m_Browsable = browsable; }
  const char* GetCategory() const { return m_Category; }
  // Keeps its own copy: the caller's text (a script's string) may go.
  void SetCategory(const char* category);

 private:
  const char* m_Owner;
  const char* m_Name;
  const char* m_Type;
  const char* m_DefaultValue;
  const char* m_HelpInfo;
  bool m_Browsable;
  const char* m_Category;
  uint32_t m_ID;
  std::string m_CategoryCopy;
};

// The value operations of one property, supplied by the class that owns the
// value (UIValueOps, GlimmetUIValue.h, makes them from a value kind and the
// class's getter and setter). Null operations read empty text and take
// nothing; a null interpolation steps to the target text at the key frame.
// `kind` names the value's text form ("Size", "Brush"...): the reference of
// layout attributes shows it.
struct UIPropertyOps {
  std::string (*get)(const UIPropertyReceiver& receiver);
  void (*set)(UIPropertyReceiver& receiver, const std::string& text);
  std::string (*interpolate)(const std::string& from, const std::string& to, float t);
  const char* kind = nullptr;
  // Whether set reads the text whole (null: every text does), and the form
  // of a value, for the warning of one that does not.
  bool (*reads)(const std::string& text) = nullptr;
  const char* form = nullptr;
  // Whether set refuses the text, keeping the value (null: it refuses
  // none), and the form of a value it takes, for the warning.
  bool (*refuses)(const std::string& text) = nullptr;
  const char* finiteForm = nullptr;
};

// A descriptor whose value operations its owner binds: the descriptors of
// the catalogue are these, and the handles of the classes bind them when
// the control manager starts. Until then it reads empty text and takes
// nothing.
class BoundUIProperty : public UIProperty {
 public:
  using UIProperty::UIProperty;

  void BindOperations(const UIPropertyOps* ops) { m_Ops = ops; }
  const UIPropertyOps* GetOperations() const { return m_Ops; }

  std::string Get(const UIPropertyReceiver* receiver) const override;
  void Set(UIPropertyReceiver* receiver, const std::string& text) const override;
  std::string Interpolation(const std::string& from, const std::string& to, float t) const override;
  bool Reads(const std::string& text, std::string* form) const override;
  bool Refuses(const std::string& text, std::string* form) const override;

 private:
  const UIPropertyOps* m_Ops = nullptr;
};

class UIEventHandle;
class UIPropertyHandle;

// What a class of the user interface declares of itself: the catalogue rows
// whose values it keeps (UIPropertyHandle) and the events it raises
// (UIEventHandle). The handles are defined beside the class, one line each,
// and link themselves into their class's declaration when the program
// starts; the control manager binds the declaration of every class it knows
// when it starts. docs/DEVELOPING.md ("Adding a control") has the recipe.
class UIDeclaration {
 public:
  // `owner`: the owner text of the class's rows, as the catalogue writes it
  // (the class's type name but for "Combobox", "Menu" and "MouseCursor").
  constexpr explicit UIDeclaration(const char* owner) : m_Owner(owner) {}
  UIDeclaration(const UIDeclaration&) = delete;
  UIDeclaration& operator=(const UIDeclaration&) = delete;

  // Resolves every handle against the catalogue and gives each property row
  // its handle's value operations. A row or event the catalogue does not
  // hold throws std::logic_error naming it, and nothing is bound: a fault of
  // the class's declaration, found the first time a control manager starts.
  // Binding again changes nothing.
  void Bind();
  // Whether a handle brings its row or event (the class is new to the
  // catalogue), and the handles' bindings forgotten (the rows they brought
  // went with the class registry that took them).
  bool Brings() const;
  void Unbind();

  const char* GetOwner() const { return m_Owner; }

  // Adds to the script class `rep` of L the script attributes of the
  // declared properties, in the order their definitions run, but for those
  // it has already (a registration that puts a member of its own among
  // them names the ones before it one by one) and the rows declared without
  // one. Script::Class::Properties(declaration) calls it.
  void AddTo(lua_State* L, Script::ClassRep* rep) const;

 private:
  friend class UIEventHandle;
  friend class UIPropertyHandle;

  const char* m_Owner;
  UIPropertyHandle* m_FirstProperty = nullptr;
  UIPropertyHandle* m_LastProperty = nullptr;
  UIEventHandle* m_FirstEvent = nullptr;
  UIEventHandle* m_LastEvent = nullptr;
};

// The text of a row that a declared property brings with it: a class the
// catalogue does not know (a control of a new name) gives its rows this way,
// and the catalogue takes them when the declaration is bound. The row's type
// is the property's kind; it is browsable.
struct UIRowText {
  const char* defaultValue;  // null: no default text
  const char* helpInfo;
  const char* category;
};

// A class's handle on one row of the property catalogue: the row (its
// declaration's owner text and the row's name) and the value operations the
// class gives it. Setters notify through it, and it stands wherever the
// descriptor is wanted.
class UIPropertyHandle {
 public:
  // Adds the row's script attribute, named `name`, to the class `rep` of L.
  using ScriptAttribute = void (*)(lua_State* L, Script::ClassRep* rep, const char* name);

  // Links the handle into the declaration of its class. The name and the
  // operations are static. `attribute`, when given, is the row's script
  // attribute, named `scriptName` (by default the row's own name).
  UIPropertyHandle(UIDeclaration& declaration, const char* name, const UIPropertyOps& operations,
                   ScriptAttribute attribute = nullptr, const char* scriptName = nullptr);
  UIPropertyHandle(const UIPropertyHandle&) = delete;
  UIPropertyHandle& operator=(const UIPropertyHandle&) = delete;

  // The row's descriptor, bound to this handle's operations. A handle used
  // before any control manager started binds itself then.
  BoundUIProperty& Descriptor() const { return m_Descriptor ? *m_Descriptor : Bind(); }
  operator UIProperty&() const { return Descriptor(); }
  const char* GetOwner() const { return m_Owner; }
  const char* GetName() const { return m_Name; }

  // Finds the row (adding the one it brings) and gives it this handle's
  // operations; std::logic_error naming the row ("owner::name") when the
  // catalogue has none, or when it brings one the catalogue holds as its own.
  BoundUIProperty& Bind() const;

 protected:
  // The row of type `type` this handle brings (see UIRowText).
  void Bring(const char* type, const UIRowText& text) {
    m_Type = type;
    m_RowText = text;
  }

 private:
  friend class UIDeclaration;

  // The row, or std::logic_error naming it.
  BoundUIProperty& Row() const;

  const char* m_Owner;
  const char* m_Name;
  const UIPropertyOps* m_Operations;
  ScriptAttribute m_ScriptAttribute;
  const char* m_ScriptName;
  // The type of the row it brings; null for a row of the catalogue's own.
  const char* m_Type = nullptr;
  UIRowText m_RowText{};
  mutable BoundUIProperty* m_Descriptor = nullptr;
  UIPropertyHandle* m_Next = nullptr;
};

// The one declaration of a property: a handle whose type names the value's
// kind and the class's getter and setter (nullptr for a row that files and
// scripts cannot set). Both faces of the property are made from it: the
// row's value operations (UIValueOps) and its script attribute, which the
// class's script class takes with the others of its declaration
// (Script::Class::Properties; Script::Class::Property(handle) takes one).
// The class's header declares it and its source file names its row:
//
//   struct CheckBoxProperty {
//     static UIValueProperty<UIValue::Bool, &CheckBox::GetChecked, &CheckBox::SetChecked> Checked;
//   };
//   decltype(CheckBoxProperty::Checked) CheckBoxProperty::Checked{CheckBox::ms_Declaration, "Checked"};
//
// The script attribute has the row's name unless a third argument names it
// otherwise ("TextLineGap" for the row "LineGap"), or kNotScripted: a row
// whose script member has another form, which the class's registration
// function writes beside its methods. A class of a new name brings its row
// instead, with a UIRowText third argument:
//
//   decltype(LampProperty::Lit) LampProperty::Lit{Lamp::ms_Declaration, "Lit", {"false", "Whether it shines", "Behaviour"}};
template <class Kind, auto Getter, auto Setter, bool Tweened>
class UIDeclaredProperty : public UIPropertyHandle {
 public:
  // The row's script attribute, named `name`, added to the script class
  // `rep` (Script::Class::Property(handle) calls it). It and the
  // constructors are defined in GlimmetUIValue.h.
  static void AddScriptAttribute(lua_State* L, Script::ClassRep* rep, const char* name);
  UIDeclaredProperty(UIDeclaration& declaration, const char* name);
  UIDeclaredProperty(UIDeclaration& declaration, const char* name, const char* scriptName);
  UIDeclaredProperty(UIDeclaration& declaration, const char* name, const UIRowText& row);
};
// The script name of a row that scripts reach through a member of its own.
inline constexpr const char* kNotScripted = nullptr;
// A value that steps to the new text at a storyboard's key frame...
template <class Kind, auto Getter, auto Setter>
using UIValueProperty = UIDeclaredProperty<Kind, Getter, Setter, false>;
// ... or one that storyboards blend (the kind's Blend).
template <class Kind, auto Getter, auto Setter>
using UITweenProperty = UIDeclaredProperty<Kind, Getter, Setter, true>;

// A class property table: property name (byte order, case-sensitive) to
// descriptor; the class's own descriptors and its bases'.
class UIPropertyTable {
 public:
  using Map = std::map<std::string, UIProperty*, std::less<>>;

  UIProperty* Find(std::string_view name) const {
    auto found = m_Map.find(name);
    return found == m_Map.end() ? nullptr : found->second;
  }
  // False, keeping the descriptor already there, when the name is taken.
  bool Insert(UIProperty* property);
  const Map& Entries() const { return m_Map; }
  size_t Size() const { return m_Map.size(); }

 private:
  Map m_Map;
};

// A script function subscribed to one property of one element.
class ScriptPropertyHandler : public Corvane::MemoryObject {
 public:
  explicit ScriptPropertyHandler(const std::string& function);
  ~ScriptPropertyHandler() override;
  const std::string& GetFunction() const { return m_Function; }
  // Calls the function in the main state with the element and the
  // descriptor; a script error leaves as Exception.
  void OnPropertyChanged(UIPropertySet* sender, UIProperty* property);

 private:
  std::string m_Function;
  // The note of a name that finds no function (see Script::UncallableNote),
  // kept from call to call; made at the first call.
  std::unique_ptr<Script::UncallableNote> m_Note;
};

class UIPropertySet : public UIPropertyReceiver {
 public:
  // Observers are called with the element and the descriptor that changed.
  using ObserverList = DelegateList<UIPropertySet*, UIProperty*>;
  using Observer = ObserverList::Entry;

  UIPropertySet();
  ~UIPropertySet() override;
  UIPropertySet(const UIPropertySet&) = delete;
  UIPropertySet& operator=(const UIPropertySet&) = delete;

  // Adds the descriptor under its name; false, changing nothing, when the
  // table already holds that name (so a derived class's descriptor, added
  // first, shadows a base's of the same name).
  static bool RegisterProperty(UIProperty* property, UIPropertyTable* table);

  // The element's class table (null until the element is attached to its
  // class, and then for good).
  const UIPropertyTable* GetPropertyTable() const { return m_PropertyTable; }
  void SetPropertyTable(const UIPropertyTable* table) { m_PropertyTable = table; }

  // Exact, case-sensitive lookups in the class table: null / empty text /
  // nothing when the class has no property of that name. FindProperty is
  // the quiet probe; the two by name warn of a name the class lacks
  // (placed, with the nearest name of the table). A text that does not read
  // as the property's kind is set as the property reads it and named, as a
  // layout's attribute is (SetPropertyText).
  UIProperty* FindProperty(std::string_view name) const {
    return m_PropertyTable ? m_PropertyTable->Find(name) : nullptr;
  }
  std::string GetPropertyValue(const std::string& name) const;
  void SetPropertyValue(const std::string& name, const std::string& value);
  // By a descriptor's name, so that the element's own descriptor of that
  // name answers.
  std::string GetPropertyValueByProperty(const UIProperty& property) const;
  void SetPropertyValueByProperty(const UIProperty& property, const std::string& value);

  // Whether the element's last reference went during a walk of its handlers
  // still open: it goes when the walk ends, and work on it should stop.
  // Only an element that defers its deletion past its walks (a visual) can
  // answer yes.
  virtual bool IsReleasedDuringWalk() const { return false; }

  // While muted, changes are stored but notify nobody; unmuting replays
  // nothing.
  bool IsPropertyMute() const;
  void SetPropertyMuteFlag(bool mute);

  // Appends / removes the entries under the descriptor's id; nothing checks
  // for duplicates, and one removal takes one matching entry.
  void AddPropertyObserver(const UIProperty& property, const ObserverList& list);
  void RemovePropertyObserver(const UIProperty& property, const ObserverList& list);
  // The same two by property name; nothing when the class has no such name.
  void AddScriptPropertyObserver(const std::string& name, const ObserverList& list);
  void RemoveScriptPropertyObserver(const std::string& name, const ObserverList& list);
  // What every setter runs after storing a changed value: unless muted,
  // calls the observers of that property in order. Inline: most elements
  // never have an observer, and their setters then make no call.
  void NotifyPropertyObservers(UIProperty& property) {
    if (!m_Mute && m_Data) NotifyObservers(property);
  }
  // Whether a change of that property would call anyone now.
  bool WouldNotifyObservers(const UIProperty& property) const;

  bool IsHaveScriptedProperty() const;
  bool IsHaveScriptedPropertyByName(const std::string& name) const;
  // One handler per function and property name. A handler subscribed under
  // a name the class does not have is recorded (listed, saved) but never
  // called, and warned of.
  void SubscribeScriptedProperty(const std::string& name, const std::string& function);
  void UnSubscribeScriptedProperty(const std::string& name, const std::string& function);
  // The first handler's function under that name, or empty text.
  const std::string& GetScriptedPropertyHandler(const std::string& name) const;
  // Drops every observer, native ones included, and every script handler.
  void RemoveAllPropertyHandlers();
  // A "Property" child (Name, Subscriber) per script handler, names in byte
  // order and each name's handlers in subscription order.
  void SaveSubscribers(TiXmlElement* element) const;

  // The class the element's warnings name ("Button"); null for none.
  virtual const char* GetTypeNameForMessages() const { return nullptr; }
  // Warns that the class has no property `name`.
  void WarnNoProperty(const std::string& name) const;
  // Sets a text a game wrote (a script's or a layout's) through `property`
  // and names what is wrong with it, at the warning's place: a text the
  // property refuses is not set and named with the value that stays
  // (Opacity="nan": "... is not a finite number; it stays 1.00"); one it
  // does not read whole is set as it reads and named with what it reads as.
  void SetPropertyText(const UIProperty& property, const std::string& text);
  // Warns, at the warning's place, that `text` given to the property `name`
  // is not of the form its kind takes (`form`), and says, after `value`,
  // what the property holds now (`now`).
  void WarnText(const char* name, const std::string& text, const std::string& form, const char* value,
                const std::string& now) const;

 protected:
  // The reference-counted object this set belongs to, if any: while its
  // observers run it is held, so that one of them cannot free it under the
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
  struct UIPropertySetData;
  // The observers and script handlers, made at the first subscription:
  // most elements never have any.
  UIPropertySetData& Data();
  // NotifyPropertyObservers of an unmuted set that has its data.
  void NotifyObservers(UIProperty& property);

  const UIPropertyTable* m_PropertyTable = nullptr;
  UIPropertySetData* m_Data = nullptr;
  bool m_Mute = false;
};

}  // namespace Glimmet
