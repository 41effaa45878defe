// The measuring loop of the script benchmarks: a Lua loop of kScriptCalls
// runs of one statement, called once per benchmark iteration.
#pragma once

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

constexpr int kScriptCalls = 1000;

// Runs `setup` (locals the body uses) in L, then `body` kScriptCalls times per
// iteration; closes L.
inline void RunScriptLoop(benchmark::State& state, lua_State* L, const std::string& setup, const char* body) {
  const std::string chunk = setup + " return function() for i = 1, " + std::to_string(kScriptCalls) + " do " +
                            body + " end end";
  if (luaL_dostring(L, chunk.c_str())) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0)) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kScriptCalls);
  lua_close(L);
}
