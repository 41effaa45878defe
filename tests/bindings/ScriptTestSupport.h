// A Lua state with the binding layer and the fixtures, and helpers to run
// script text in it.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Fixtures.h"
#include "ScriptCore.h"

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

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { L = NewState(); }
  void TearDown() override {
    if (L) lua_close(L);
  }

  static lua_State* NewState() {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    Glimmet::Script::Open(state);
    Glimmet::Script::BindClassInfo(state);
    Fixture::RegisterFixtures(state);
    return state;
  }

  std::string Run(const std::string& code) { return RunChunk(L, code); }
  // tostring(expression), or "error: <message>".
  std::string Eval(const std::string& expression) { return ResultOf(L, "__result = tostring(" + expression + ")"); }

  lua_State* L = nullptr;
};
