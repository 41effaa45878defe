// A Lua state with the binding layer and the fixtures, and helpers to run
// script text in it.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>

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
  // Runs `code` as game.lua (its lines are game.lua's in what the layer
  // says), which sets __result: its text (or "error: ...") and what standard
  // error got meanwhile.
  std::pair<std::string, std::string> PlayGame(const std::string& code) {
    testing::internal::CaptureStderr();
    std::string result;
    if (luaL_loadbuffer(L, code.data(), code.size(), "@game.lua") || lua_pcall(L, 0, 0, 0)) {
      result = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
    } else {
      result = Eval("__result");
    }
    return {result, testing::internal::GetCapturedStderr()};
  }
  // tostring(expression), or "error: <message>".
  std::string Eval(const std::string& expression) { return ResultOf(L, "__result = tostring(" + expression + ")"); }

  lua_State* L = nullptr;
};
