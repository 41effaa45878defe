// A Lua state with the binding layer and the fixtures, and helpers to run
// script text in it.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Fixtures.h"
#include "LuaTestSupport.h"
#include "ScriptCore.h"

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
