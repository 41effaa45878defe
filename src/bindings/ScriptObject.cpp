/*
 * Keeps a Lua value reachable from C++ through a registry slot, a main-state pointer and a weak
 * watch on that state's StateData. Reads go through Push, which copies the slot's value to a
 * stack, so Type, equality and PushTable must balance that stack themselves. Validity is checked
 * before the state pointer is used, since it dangles once the state closes.
 */
#include "ScriptObject.h"

#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

// Stores the main state, not L, because L may be a coroutine that is collected while the reference
// lives on.
ScriptObject::ScriptObject(lua_State* L, int index) {
  StateData* state = GetStateData(L);
  if (!state) return;
  lua_pushvalue(L, index);
  m_State = state->main;
  m_Ref = luaL_ref(L, LUA_REGISTRYINDEX);  // LUA_REFNIL for nil
  m_Alive = state->alive;
}

ScriptObject::ScriptObject(const ScriptObject& other) {
  if (!other.IsValid()) return;
  other.Push(other.m_State);
  m_State = other.m_State;
  m_Ref = luaL_ref(m_State, LUA_REGISTRYINDEX);
  m_Alive = other.m_Alive;
}

ScriptObject::ScriptObject(ScriptObject&& other) noexcept
    : m_State(other.m_State), m_Ref(other.m_Ref), m_Alive(std::move(other.m_Alive)) {
  other.m_State = nullptr;
  other.m_Ref = LUA_NOREF;
}

ScriptObject& ScriptObject::operator=(const ScriptObject& other) {
  if (this != &other) {
    // The new reference is taken before the move drops the old one.
    ScriptObject copy(other);
    *this = std::move(copy);
  }
  return *this;
}

ScriptObject& ScriptObject::operator=(ScriptObject&& other) noexcept {
  if (this != &other) {
    Reset();
    m_State = other.m_State;
    m_Ref = other.m_Ref;
    m_Alive = std::move(other.m_Alive);
    other.m_State = nullptr;
    other.m_Ref = LUA_NOREF;
  }
  return *this;
}

ScriptObject::~ScriptObject() { Reset(); }

void ScriptObject::Reset() {
  // ~StateData expires the watch first, so objects destroyed during closing skip the unref.
  if (m_State && !m_Alive.expired()) luaL_unref(m_State, LUA_REGISTRYINDEX, m_Ref);
  m_State = nullptr;
  m_Ref = LUA_NOREF;
  m_Alive.reset();
}

bool ScriptObject::IsValid() const { return m_State && !m_Alive.expired(); }

lua_State* ScriptObject::GetState() const { return IsValid() ? m_State : nullptr; }

int ScriptObject::Type() const {
  if (!IsValid()) return LUA_TNONE;
  Push(m_State);
  const int type = lua_type(m_State, -1);
  lua_pop(m_State, 1);
  return type;
}

void ScriptObject::Push(lua_State* L) const {
  // Comparing StateData rather than lua_State pointers lets a coroutine of the same state receive
  // the value.
  if (!IsValid() || GetStateData(L) != GetStateData(m_State)) {
    lua_pushnil(L);
    return;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);  // LUA_REFNIL reads as nil
}

bool operator==(const ScriptObject& a, const ScriptObject& b) {
  const bool validA = a.IsValid();
  const bool validB = b.IsValid();
  // An empty object therefore differs from one holding nil.
  if (!validA || !validB) return validA == validB;
  if (GetStateData(a.m_State) != GetStateData(b.m_State)) return false;
  lua_State* L = a.m_State;
  a.Push(L);
  b.Push(L);
  const bool equal = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return equal;
}

lua_State* ScriptObject::PushTable() const {
  if (!IsValid()) throw CastError("unable to make cast");
  Push(m_State);
  if (lua_type(m_State, -1) != LUA_TTABLE) {
    // Popped before throwing; on success the table stays for the caller to pop.
    lua_pop(m_State, 1);
    throw CastError("unable to make cast");
  }
  return m_State;
}

}  // namespace Script
}  // namespace Glimmet
