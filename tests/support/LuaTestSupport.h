// Running script text in a test's Lua state. Header-only: suites of every
// room that talks to Lua include it (their targets see lua.hpp through the
// binding layer).
#pragma once

#include <lua.hpp>

#include <string>

// Runs the chunk in L; "" on success, else the error message.
inline std::string RunChunk(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  std::string error;
  if (luaL_loadbuffer(L, code.data(), code.size(), "=test") || lua_pcall(L, 0, 0, 0))
    error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(non-string error)";
  lua_settop(L, top);
  return error;
}

// Runs code that sets the global __result; its text, or "error: <message>".
inline std::string ResultOf(lua_State* L, const std::string& code) {
  const std::string error = RunChunk(L, code);
  if (!error.empty()) return "error: " + error;
  lua_getglobal(L, "__result");
  std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
  lua_pop(L, 1);
  return text;
}

// Script functions that make a script finalizer run at a chosen allocation.
// ArmFinalizer(action) makes the collector run a whole cycle at every
// allocation and keeps a proxy whose __gc is `action` in the global
// armedProxy; once that global is cleared (a plain assignment, or
// lua_setglobal, which allocate nothing), the next allocation in the state
// runs `action`. DisarmFinalizer() puts the collector back as Lua starts it.
inline const char kFinalizerAtNextAllocation[] = R"(
  function ArmFinalizer(action)
    collectgarbage("setpause", 0); collectgarbage("setstepmul", 1000000)
    collectgarbage()  -- the next cycle's threshold follows the new pause
    armedProxy = newproxy(true)
    getmetatable(armedProxy).__gc = action
  end
  function DisarmFinalizer()
    armedProxy = nil
    collectgarbage("setpause", 200); collectgarbage("setstepmul", 200)
  end
)";
