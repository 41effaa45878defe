// A script value held by the engine: a registry reference into one Lua state
// (handler functions kept by render steps, tables bound to controls, values
// kept by address elements). Copying takes a new reference, destruction drops
// it; once its state is closed the object reads as empty and its destruction
// touches nothing.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "ScriptCore.h"

namespace Glimmet {
namespace Script {

// Raised when a held value does not convert to the asked C++ type.
class CastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptObject {
 public:
  ScriptObject() = default;
  // Takes a reference to the value at `index` of L's stack (nil included).
  ScriptObject(lua_State* L, int index);
  ScriptObject(const ScriptObject& other);
  ScriptObject(ScriptObject&& other) noexcept;
  ScriptObject& operator=(const ScriptObject& other);
  ScriptObject& operator=(ScriptObject&& other) noexcept;
  ~ScriptObject();

  // Holds a value (nil counts) of a state that is still open.
  bool IsValid() const;
  // LUA_TNONE when empty or when its state is gone.
  int Type() const;
  // The main state of the value's Lua state (null when empty).
  lua_State* GetState() const;
  // Pushes the value on L (nil when empty or when L is another state).
  void Push(lua_State* L) const;
  // Pushes the value and answers true when L is the main state of the
  // value's state and that state is open; else pushes nothing and answers
  // false. One comparison where Push looks both states up: for the values
  // the engine pushes at every frame's call.
  bool PushOnMainState(lua_State* L) const {
    if (L != m_State || m_Alive.expired()) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);  // LUA_REFNIL reads as nil
    return true;
  }
  void Reset();

  // Raw equality: no metamethod runs (an `__eq` that fails must not be able
  // to end the process from engine code). Two empty objects are equal.
  friend bool operator==(const ScriptObject& a, const ScriptObject& b);
  friend bool operator!=(const ScriptObject& a, const ScriptObject& b) { return !(a == b); }

  // object[field] = value on a held table (raw set). Throws CastError when
  // the held value is not a table.
  template <typename T>
  void Set(const char* field, const T& value) const;
  // object[field] converted to T (raw get); CastError when the held value
  // is not a table or the field does not convert.
  template <typename T>
  T Get(const char* field) const;
  // The held value converted to T; CastError when it does not convert.
  template <typename T>
  T As() const;

 private:
  // Pushes the held table and returns its state, or throws CastError.
  lua_State* PushTable() const;

  lua_State* m_State = nullptr;
  int m_Ref = LUA_NOREF;
  std::weak_ptr<void> m_Alive;
};

}  // namespace Script
}  // namespace Glimmet

// Set, Get and As are defined with the conversions, in ScriptValue.h: only
// the files that call them include it.
