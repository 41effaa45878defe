// Data exchange: keeps a control property in step with a value outside it
// (a client variable in native memory, a field of a script table, or a
// property of another control). Outward, an observer on the property writes
// each new value at once; inward, UpdateClientBindings and
// UpdateScriptBindings compare the outside values with the properties and
// set those that differ. The manager owns the bindings and their observers.
//
// Bindings watch the lives of their controls: a binding whose control has
// gone writes nowhere and is dropped at the manager's next operation, so a
// control may be destroyed without unbinding it first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "GlimmetUIEnums.h"
#include "ScriptObject.h"

namespace Glimmet {

class UIControl;
class UIProperty;
class UIPropertySet;

// The text form of a value of the binding's type: whether a binding of that
// type may be made on the property ("String" properties take every type).
bool DDXTypeMatches(DDXTYPE::TYPE type, const UIProperty* property);

// The text of a value in memory of a fixed-size type (every type but
// DDX_STRING, whose layout its reader knows): decimal for the integers,
// "true"/"false" for a byte, two decimals for a float, "W:%f H:%f" for a
// Size; empty for DDX_STRING and for a type outside the table.
std::string DDXFixedValueText(DDXTYPE::TYPE type, const void* address);

class DDXManager : public Corvane::Singleton<DDXManager>, public Corvane::MemoryObject {
 public:
  DDXManager();
  ~DDXManager() override;
  DDXManager(const DDXManager&) = delete;
  DDXManager& operator=(const DDXManager&) = delete;

  // `capacity` is the size in bytes of the client's variable: a text is cut
  // to fit it (with its terminating zero), and a variable smaller than the
  // type's value is refused. False for null arguments, a failed type check
  // or a binding of that address, control and property that exists.
  bool BindClient(UIControl* control, DDXTYPE::TYPE type, void* address, UIProperty* property, size_t capacity);
  void UnBindClient(void* address, UIControl* control, UIProperty* property);

  // The table is held by the binding. False for a null control or property,
  // a value that is no table, an empty field name, a failed type check or an
  // existing binding of the same table, field, control and property.
  bool BindScript(DDXTYPE::TYPE type, const std::string& field, const Script::ScriptObject& table,
                  UIControl* control, UIProperty* property);
  void UnBindScript(const Script::ScriptObject& table, const std::string& field, UIControl* control,
                    UIProperty* property);

  // Two-way: a change on either side sets the other. False for nulls,
  // properties of different types, a property bound to itself, or a pair
  // bound already (in either order).
  bool BindUIProperty(UIControl* controlA, UIProperty* propertyA, UIControl* controlB, UIProperty* propertyB);
  void UnBindUIProperty(UIControl* controlA, UIProperty* propertyA, UIControl* controlB, UIProperty* propertyB);

  void UnBindAll();

  // Inward passes, in list order. A DDX_CHAR binding is skipped. A script
  // field that does not read as its binding's type throws
  // Script::CastError; the bindings before it have been updated. A
  // property set from a binding's value does not write back into that
  // value (the property's form of it may be rounded or clamped); the
  // property's other bindings are written as on any change.
  void UpdateClientBindings();
  void UpdateScriptBindings();

  size_t GetBindingCount() const;

  class Observer;

 private:
  struct ClientBinding;
  struct ScriptBinding;
  struct PropertyBinding;

  // Drops every binding one of whose controls has gone.
  void DropOrphans();

  std::vector<ClientBinding*> m_ClientBindings;
  std::vector<ScriptBinding*> m_ScriptBindings;
  std::vector<PropertyBinding*> m_PropertyBindings;
};

}  // namespace Glimmet
