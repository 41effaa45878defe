#include "ScriptCall.h"

namespace Glimmet {
namespace Script {

namespace {

// (table, key) -> table[key] with metamethods, run under protection.
int IndexHelper(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

}  // namespace

void HandlerCall::PushHandler() {
  // The message handler goes below the function, so the call needs no
  // shifting of the stack.
  if (PushErrorFunction(m_State)) m_HandlerIndex = m_Top + 1;
}

HandlerCall::HandlerCall(lua_State* L, std::string_view handlerName) : m_State(L), m_Top(lua_gettop(L)) {
  if (handlerName.empty()) {
    m_HasTarget = false;
    return;
  }
  PushHandler();
  if (handlerName.find(':') == std::string_view::npos) {
    PushField(LUA_GLOBALSINDEX, handlerName);
    return;
  }
  std::string_view pieces[2];
  int count = 0;
  size_t i = 0;
  while (i < handlerName.size() && count < 2) {
    while (i < handlerName.size() && handlerName[i] == ':') ++i;
    const size_t start = i;
    while (i < handlerName.size() && handlerName[i] != ':') ++i;
    if (i > start) pieces[count++] = handlerName.substr(start, i - start);
  }
  if (count < 2) {
    // Nothing before or after the colon: a handler that cannot be found.
    lua_pushnil(L);
    return;
  }
  PushField(LUA_GLOBALSINDEX, pieces[0]);
  if (m_LookupFailed) return;
  PushField(lua_gettop(L), pieces[1]);
  lua_insert(L, -2);  // function, then the table as its first argument
  m_Args = 1;
}

HandlerCall::HandlerCall(lua_State* L, const ScriptObject& function) : m_State(L), m_Top(lua_gettop(L)) {
  PushHandler();
  function.Push(L);
}

HandlerCall::HandlerCall(lua_State* L, int functionIndex) : m_State(L), m_Top(lua_gettop(L)) {
  // Relative to the stack as the caller saw it.
  if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = m_Top + functionIndex + 1;
  PushHandler();
  lua_pushvalue(L, functionIndex);
}

HandlerCall::HandlerCall(lua_State* L, const ScriptObject& table, std::string_view field)
    : m_State(L), m_Top(lua_gettop(L)) {
  PushHandler();
  table.Push(L);
  PushField(lua_gettop(L), field);
  if (!m_LookupFailed) lua_remove(L, -2);
}

HandlerCall::~HandlerCall() { lua_settop(m_State, m_Top); }

HandlerCall& HandlerCall::ArgFromStack(int index) {
  lua_pushvalue(m_State, index);
  ++m_Args;
  return *this;
}

void HandlerCall::PushField(int tableIndex, std::string_view name) {
  lua_State* L = m_State;
  if (lua_type(L, tableIndex) == LUA_TTABLE) {
    if (!lua_getmetatable(L, tableIndex)) {
      lua_pushlstring(L, name.data(), name.size());
      lua_rawget(L, tableIndex);
      return;
    }
    lua_pop(L, 1);
  }
  // Not a plain table (globals under a strict-mode metatable, a script class
  // object, a table with __index, or no table at all): look it up under protection, so a failure is a script
  // error of this handler and never an unprotected one.
  PushProtected(tableIndex, name);
}

void HandlerCall::PushProtected(int tableIndex, std::string_view name) {
  lua_State* L = m_State;
  lua_pushcfunction(L, IndexHelper);
  lua_pushvalue(L, tableIndex);
  lua_pushlstring(L, name.data(), name.size());
  if (ProtectedCall(L, 2, 1) != 0) {
    m_LookupFailed = true;
    m_Error = ValueText(L, -1);
  }
}

bool HandlerCall::Invoke(int results) {
  if (!m_HasTarget || m_LookupFailed || m_ResultBase != 0) return false;
  if (lua_pcall(m_State, m_Args, results, m_HandlerIndex) != 0) {
    m_Error = ValueText(m_State, -1);
    m_ResultBase = -1;
    return false;
  }
  const int top = lua_gettop(m_State);
  m_Results = results == LUA_MULTRET ? top - m_Top - (m_HandlerIndex ? 1 : 0) : results;
  m_ResultBase = top - m_Results + 1;
  return true;
}

}  // namespace Script
}  // namespace Glimmet
