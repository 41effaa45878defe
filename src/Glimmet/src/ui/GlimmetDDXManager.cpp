#include "GlimmetDDXManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "CorvaneConverter.h"
#include "CorvaneRect.h"
#include "GlimmetConverter.h"
#include "GlimmetUIControl.h"
#include "GlimmetUIProperty.h"
#include "ScriptValue.h"

namespace Glimmet {



namespace {

const char* const kStringType = "String";
constexpr int kFloatDecimals = 2;

// Bytes a client variable of the type needs at least.
size_t ClientSize(DDXTYPE::TYPE type) {
  switch (type) {
    case DDXTYPE::DDX_CHAR:
    case DDXTYPE::DDX_BOOL:
    case DDXTYPE::DDX_STRING:
      return 1;
    case DDXTYPE::DDX_SHORT:
      return sizeof(int16_t);
    case DDXTYPE::DDX_INT:
      return sizeof(int32_t);
    case DDXTYPE::DDX_FLOAT:
      return sizeof(float);
    case DDXTYPE::DDX_SIZE:
      return 2 * sizeof(float);
  }
  return SIZE_MAX;
}

template <typename T>
void Store(void* address, T value) {
  std::memcpy(address, &value, sizeof(value));
}

template <typename T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof(value));
  return value;
}

// SetPropertyValueByProperty without its word on a text that does not read
// as the property's kind: a value carried over is no text the game wrote
// (a variable not set yet, what a player typed), so none is a mistake to
// name where it came from.
void CarryValue(UIControl& control, const UIProperty& property, const std::string& text) {
  if (const UIProperty* own = control.FindProperty(property.GetName())) own->Set(&control, text);
  else control.WarnNoProperty(property.GetName());
}

}  // namespace

std::string DDXFixedValueText(DDXTYPE::TYPE type, const void* address) {
  switch (type) {
    case DDXTYPE::DDX_CHAR:
      return Converter::Int2String(Load<int8_t>(address));
    case DDXTYPE::DDX_SHORT:
      return Converter::Int2String(Load<int16_t>(address));
    case DDXTYPE::DDX_INT:
      return Converter::Int2String(Load<int32_t>(address));
    case DDXTYPE::DDX_BOOL:
      return Converter::Bool2String(Load<uint8_t>(address) != 0);
    case DDXTYPE::DDX_FLOAT:
      return Converter::Real2String(Load<float>(address), kFloatDecimals);
    case DDXTYPE::DDX_SIZE:
      return Converter::Size2String(
          Corvane::Size(Load<float>(address), Load<float>(static_cast<const char*>(address) + sizeof(float))));
    case DDXTYPE::DDX_STRING:
      break;
  }
  return std::string();
}

bool DDXTypeMatches(DDXTYPE::TYPE type, const UIProperty* property) {
  if (!property) return false;
  const std::string typeName = property->GetType();
  return typeName == kStringType || Converter::String2DDXType(typeName) == type;
}

// One side of a binding: registered on one property of one control, it
// reacts to that property's changes.
class DDXManager::Observer : public Corvane::MemoryObject {
 public:
  Observer(UIControl* control, UIProperty* property) : m_Control(control), m_Property(property) {}
  ~Observer() override = default;

  void Register() {
    if (UIControl* control = m_Control.Get()) control->AddPropertyObserver(*m_Property, Entries());
  }
  void Unregister() {
    if (UIControl* control = m_Control.Get()) control->RemovePropertyObserver(*m_Property, Entries());
  }
  bool IsAlive() const { return m_Control.Get() != nullptr; }
  const UIControl* Address() const { return m_Control.Address(); }
  UIControl* GetControl() const { return m_Control.Get(); }
  UIProperty* GetProperty() const { return m_Property; }
  std::string Text() const { return m_Control.Get()->GetPropertyValueByProperty(*m_Property); }

  void Notify(UIPropertySet*, UIProperty*) {
    if (IsAlive() && !*m_Showing) Write(Text());
  }

  // While the flag is held up, the property is being set from this
  // binding's own outside value: the property shows that value in its own
  // form (rounded, clamped, repaired), which must not go back out over the
  // value it came from. Shared: the setter's handlers may drop the binding
  // before the flag comes down.
  std::shared_ptr<bool> ShowingFlag() const { return m_Showing; }

 protected:
  virtual void Write(const std::string& text) = 0;

 private:
  UIPropertySet::ObserverList Entries() { return {UIPropertySet::Observer(this, &Observer::Notify)}; }

  // A binding names its control without owning it.
  WatchedPointer<UIControl> m_Control;
  UIProperty* m_Property;
  std::shared_ptr<bool> m_Showing = std::make_shared<bool>(false);
};

namespace {

class ClientObserver : public DDXManager::Observer {
 public:
  ClientObserver(UIControl* control, UIProperty* property, DDXTYPE::TYPE type, void* address, size_t capacity)
      : Observer(control, property), m_Type(type), m_Address(address), m_Capacity(capacity) {}

  DDXTYPE::TYPE GetType() const { return m_Type; }
  void* GetAddress() const { return m_Address; }

  // The client's value in the property's text form.
  std::string Read() const {
    if (m_Type != DDXTYPE::DDX_STRING) return DDXFixedValueText(m_Type, m_Address);
    // Never past the buffer, even when the client left no zero in it.
    const char* text = static_cast<const char*>(m_Address);
    return std::string(text, strnlen(text, m_Capacity));
  }

 protected:
  void Write(const std::string& text) override {
    switch (m_Type) {
      case DDXTYPE::DDX_CHAR:
        Store(m_Address, int8_t(Converter::String2Int(text)));
        break;
      case DDXTYPE::DDX_SHORT:
        Store(m_Address, int16_t(Converter::String2Int(text)));
        break;
      case DDXTYPE::DDX_INT:
        Store(m_Address, int32_t(Converter::String2Int(text)));
        break;
      case DDXTYPE::DDX_BOOL:
        Store(m_Address, uint8_t(Converter::String2Bool(text) ? 1 : 0));
        break;
      case DDXTYPE::DDX_STRING: {
        const size_t length = std::min(text.size(), m_Capacity - 1);
        std::memcpy(m_Address, text.data(), length);
        static_cast<char*>(m_Address)[length] = '\0';
        break;
      }
      case DDXTYPE::DDX_FLOAT:
        Store(m_Address, Converter::String2Real(text));
        break;
      case DDXTYPE::DDX_SIZE: {
        const Corvane::Size size = Converter::String2Size(text);
        Store(m_Address, size.width);
        Store(static_cast<char*>(m_Address) + sizeof(float), size.height);
        break;
      }
    }
  }

 private:
  DDXTYPE::TYPE m_Type;
  void* m_Address;
  size_t m_Capacity;
};

class ScriptObserver : public DDXManager::Observer {
 public:
  ScriptObserver(UIControl* control, UIProperty* property, DDXTYPE::TYPE type, const Script::ScriptObject& table,
                 const std::string& field)
      : Observer(control, property), m_Type(type), m_Table(table), m_Field(field) {}

  DDXTYPE::TYPE GetType() const { return m_Type; }
  const Script::ScriptObject& GetTable() const { return m_Table; }
  const std::string& GetField() const { return m_Field; }

  // The field in the property's text form; Script::CastError when it does
  // not read as the type.
  std::string Read() const {
    const char* field = m_Field.c_str();
    switch (m_Type) {
      case DDXTYPE::DDX_CHAR:
      case DDXTYPE::DDX_SHORT:
      case DDXTYPE::DDX_INT:
        return Converter::Int2String(m_Table.Get<int>(field));
      case DDXTYPE::DDX_BOOL:
        return Converter::Bool2String(m_Table.Get<bool>(field));
      case DDXTYPE::DDX_STRING:
        return m_Table.Get<std::string>(field);
      case DDXTYPE::DDX_FLOAT:
        return Converter::Real2String(m_Table.Get<float>(field), kFloatDecimals);
      case DDXTYPE::DDX_SIZE:
        return Converter::Size2String(m_Table.Get<Corvane::Size>(field));
    }
    return std::string();
  }

 protected:
  void Write(const std::string& text) override {
    // The table's state may have been closed under the binding.
    if (!m_Table.IsValid()) return;
    const char* field = m_Field.c_str();
    switch (m_Type) {
      case DDXTYPE::DDX_CHAR:
        m_Table.Set(field, int(int8_t(Converter::String2Int(text))));
        break;
      case DDXTYPE::DDX_SHORT:
        m_Table.Set(field, int(int16_t(Converter::String2Int(text))));
        break;
      case DDXTYPE::DDX_INT:
        m_Table.Set(field, Converter::String2Int(text));
        break;
      case DDXTYPE::DDX_BOOL:
        m_Table.Set(field, Converter::String2Bool(text));
        break;
      case DDXTYPE::DDX_STRING:
        m_Table.Set(field, text);
        break;
      case DDXTYPE::DDX_FLOAT:
        m_Table.Set(field, Converter::String2Real(text));
        break;
      case DDXTYPE::DDX_SIZE:
        m_Table.Set(field, Converter::String2Size(text));
        break;
    }
  }

 private:
  DDXTYPE::TYPE m_Type;
  Script::ScriptObject m_Table;
  std::string m_Field;
};

// Copies its property's value to the other side of a two-way binding. While
// one side copies, the other does not copy back: a property that notifies
// even when its value stays would otherwise bounce between the two forever.
class PropertyObserver : public DDXManager::Observer {
 public:
  PropertyObserver(UIControl* control, UIProperty* property, const std::shared_ptr<bool>& copying)
      : Observer(control, property), m_Copying(copying) {}
  void SetTarget(DDXManager::Observer* target) { m_Target = target; }

 protected:
  void Write(const std::string& text) override {
    UIControl* target = m_Target->GetControl();
    if (*m_Copying || !target) return;
    // The target's handlers may drop this binding (an unbind, or a bind
    // after a destroy) and fail: the flag is held here until the copy
    // returns, and this observer is not touched after it.
    const std::shared_ptr<bool> copying = m_Copying;
    *copying = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{*copying};
    CarryValue(*target, *m_Target->GetProperty(), text);
  }

 private:
  std::shared_ptr<bool> m_Copying;
  DDXManager::Observer* m_Target = nullptr;
};

// Unregisters and deletes the binding's observers, then the record.
template <typename Binding>
void Drop(Binding* binding) {
  binding->Release();
  delete binding;
}

// Counts drop operations, so that an update pass checks its bindings again
// only when a setter it ran may have dropped some.
uint64_t g_Drops = 0;

// Drops the records the predicate picks, in place.
template <typename Binding, typename Pred>
void DropIf(std::vector<Binding*>& list, Pred pred) {
  auto kept = std::stable_partition(list.begin(), list.end(), [&](Binding* b) { return !pred(b); });
  if (kept == list.end()) return;
  ++g_Drops;
  std::vector<Binding*> dropped(kept, list.end());
  list.erase(kept, list.end());
  for (Binding* binding : dropped) Drop(binding);
}

}  // namespace

struct DDXManager::ClientBinding {
  ClientObserver observer;
  template <typename... A>
  explicit ClientBinding(A&&... args) : observer(std::forward<A>(args)...) {}
  void Release() { observer.Unregister(); }
  bool IsAlive() const { return observer.IsAlive(); }
};

struct DDXManager::ScriptBinding {
  ScriptObserver observer;
  template <typename... A>
  explicit ScriptBinding(A&&... args) : observer(std::forward<A>(args)...) {}
  void Release() { observer.Unregister(); }
  bool IsAlive() const { return observer.IsAlive(); }
};

struct DDXManager::PropertyBinding {
  // Shared with a copy under way, which may outlive the binding.
  std::shared_ptr<bool> copying = std::make_shared<bool>(false);
  // `first` is registered on the first side and copies into the second.
  PropertyObserver first;
  PropertyObserver second;
  PropertyBinding(UIControl* c1, UIProperty* p1, UIControl* c2, UIProperty* p2)
      : first(c1, p1, copying), second(c2, p2, copying) {
    first.SetTarget(&second);
    second.SetTarget(&first);
  }
  void Release() {
    first.Unregister();
    second.Unregister();
  }
  bool IsAlive() const { return first.IsAlive() && second.IsAlive(); }
  bool Is(const UIControl* c1, const UIProperty* p1, const UIControl* c2, const UIProperty* p2) const {
    return first.Address() == c1 && first.GetProperty() == p1 && second.Address() == c2 &&
           second.GetProperty() == p2;
  }
};

DDXManager::DDXManager() = default;

DDXManager::~DDXManager() { UnBindAll(); }

void DDXManager::DropOrphans() {
  auto dead = [](const auto* binding) { return !binding->IsAlive(); };
  DropIf(m_ClientBindings, dead);
  DropIf(m_ScriptBindings, dead);
  DropIf(m_PropertyBindings, dead);
}

size_t DDXManager::GetBindingCount() const {
  return m_ClientBindings.size() + m_ScriptBindings.size() + m_PropertyBindings.size();
}

bool DDXManager::BindClient(UIControl* control, DDXTYPE::TYPE type, void* address, UIProperty* property,
                            size_t capacity) {
  DropOrphans();
  if (!control || !property || !address || capacity < ClientSize(type) || !DDXTypeMatches(type, property))
    return false;
  for (const ClientBinding* b : m_ClientBindings)
    if (b->observer.GetAddress() == address && b->observer.Address() == control &&
        b->observer.GetProperty() == property)
      return false;
  auto* binding = new ClientBinding(control, property, type, address, capacity);
  m_ClientBindings.push_back(binding);
  binding->observer.Register();
  return true;
}

void DDXManager::UnBindClient(void* address, UIControl* control, UIProperty* property) {
  DropOrphans();
  DropIf(m_ClientBindings, [&](const ClientBinding* b) {
    return b->observer.GetAddress() == address && b->observer.Address() == control &&
           b->observer.GetProperty() == property;
  });
}

bool DDXManager::BindScript(DDXTYPE::TYPE type, const std::string& field, const Script::ScriptObject& table,
                            UIControl* control, UIProperty* property) {
  DropOrphans();
  if (!control || !property || table.Type() != LUA_TTABLE || field.empty() || !DDXTypeMatches(type, property))
    return false;
  for (const ScriptBinding* b : m_ScriptBindings)
    if (b->observer.GetTable() == table && b->observer.GetField() == field && b->observer.Address() == control &&
        b->observer.GetProperty() == property)
      return false;
  auto* binding = new ScriptBinding(control, property, type, table, field);
  m_ScriptBindings.push_back(binding);
  binding->observer.Register();
  return true;
}

void DDXManager::UnBindScript(const Script::ScriptObject& table, const std::string& field, UIControl* control,
                              UIProperty* property) {
  DropOrphans();
  DropIf(m_ScriptBindings, [&](const ScriptBinding* b) {
    return b->observer.GetTable() == table && b->observer.GetField() == field &&
           b->observer.Address() == control && b->observer.GetProperty() == property;
  });
}

namespace {

// The pair in its one order: the lower control address first, on one
// control the lower property address first.
void OrderPair(UIControl*& c1, UIProperty*& p1, UIControl*& c2, UIProperty*& p2) {
  const bool swap = c1 == c2 ? std::less<UIProperty*>()(p2, p1) : std::less<UIControl*>()(c2, c1);
  if (swap) {
    std::swap(c1, c2);
    std::swap(p1, p2);
  }
}

}  // namespace

bool DDXManager::BindUIProperty(UIControl* controlA, UIProperty* propertyA, UIControl* controlB,
                                UIProperty* propertyB) {
  DropOrphans();
  if (!controlA || !propertyA || !controlB || !propertyB) return false;
  if (std::strcmp(propertyA->GetType(), propertyB->GetType()) != 0) return false;
  if (controlA == controlB && propertyA == propertyB) return false;
  OrderPair(controlA, propertyA, controlB, propertyB);
  for (const PropertyBinding* b : m_PropertyBindings)
    if (b->Is(controlA, propertyA, controlB, propertyB)) return false;
  auto* binding = new PropertyBinding(controlA, propertyA, controlB, propertyB);
  m_PropertyBindings.push_back(binding);
  binding->first.Register();
  binding->second.Register();
  return true;
}

void DDXManager::UnBindUIProperty(UIControl* controlA, UIProperty* propertyA, UIControl* controlB,
                                  UIProperty* propertyB) {
  DropOrphans();
  if (!controlA || !propertyA || !controlB || !propertyB) return;
  OrderPair(controlA, propertyA, controlB, propertyB);
  DropIf(m_PropertyBindings,
         [&](const PropertyBinding* b) { return b->Is(controlA, propertyA, controlB, propertyB); });
}

void DDXManager::UnBindAll() {
  auto all = [](const auto*) { return true; };
  DropIf(m_ClientBindings, all);
  DropIf(m_ScriptBindings, all);
  DropIf(m_PropertyBindings, all);
}

namespace {

// Sets the property where the outside value's text differs. A setter may
// bind, unbind or destroy: the pass walks a copy and reads each binding's
// control through its watch.
template <typename Binding>
void UpdatePass(const std::vector<Binding*>& list, const std::vector<Binding*>& live) {
  const uint64_t drops = g_Drops;
  for (Binding* binding : list) {
    if (g_Drops != drops && std::find(live.begin(), live.end(), binding) == live.end()) continue;
    auto& observer = binding->observer;
    if (observer.GetType() == DDXTYPE::DDX_CHAR) continue;
    UIControl* control = observer.GetControl();
    if (!control) continue;
    const std::string text = observer.Read();
    if (control->GetPropertyValueByProperty(*observer.GetProperty()) == text) continue;
    // Showing the outside value never writes it back: a game's 0.125 stays
    // 0.125 though the property holds it with two decimals. Other bindings
    // of the property are told as of any change.
    const std::shared_ptr<bool> showing = observer.ShowingFlag();
    *showing = true;
    struct Lower {
      bool& flag;
      ~Lower() { flag = false; }
    } lower{*showing};
    CarryValue(*control, *observer.GetProperty(), text);
  }
}

}  // namespace

void DDXManager::UpdateClientBindings() {
  DropOrphans();
  const std::vector<ClientBinding*> pass = m_ClientBindings;
  UpdatePass(pass, m_ClientBindings);
}

void DDXManager::UpdateScriptBindings() {
  DropOrphans();
  const std::vector<ScriptBinding*> pass = m_ScriptBindings;
  UpdatePass(pass, m_ScriptBindings);
}

}  // namespace Glimmet
