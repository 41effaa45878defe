// A new main state: the libraries, the binding layer and the whole engine
// script API registered from nothing, against a bare state opening the same
// libraries. The client makes one at start-up and one at every reset.
// Then a frame's worth of small values made and collected (10,000 two-field
// tables, as scripts make vectors and angles every frame) on the engine's
// pooled state allocator, against the same loop on a state of the C heap.
#include <benchmark/benchmark.h>
#include <lua.hpp>

// The module headers declare their openers without C linkage.
extern "C" {
#include <lua-bitop.h>
#include <lua-cjson.h>
}

#include "GlimmetLuaAllocator.h"
#include "GlimmetLuaScriptVM.h"

namespace {

void Open(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void BM_CreateLuaState(benchmark::State& state) {
  for (auto _ : state) lua_close(Glimmet::CreateLuaState());
}

void BM_CreateLuaState_Baseline(benchmark::State& state) {
  for (auto _ : state) {
    lua_State* L = luaL_newstate();
    Open(L, luaopen_base, "");
    Open(L, luaopen_math, LUA_MATHLIBNAME);
    Open(L, luaopen_string, LUA_STRLIBNAME);
    Open(L, luaopen_table, LUA_TABLIBNAME);
    Open(L, luaopen_debug, LUA_DBLIBNAME);
    Open(L, luaopen_io, LUA_IOLIBNAME);
    Open(L, luaopen_os, LUA_OSLIBNAME);
    Open(L, luaopen_cjson, "cjson");
    Open(L, luaopen_bit, "bit");
    lua_close(L);
  }
}

const char kChurn[] = R"(
return function()
  for i = 1, 10000 do local v = { i, i + 1 } end
end)";

void RunChurn(benchmark::State& state, lua_State* L) {
  if (!L) {
    state.SkipWithError("no Lua state");
    return;
  }
  if (luaL_dostring(L, kChurn) != 0) {
    state.SkipWithError(lua_tostring(L, -1));
  } else {
    for (auto _ : state) {
      lua_pushvalue(L, -1);
      lua_call(L, 0, 0);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
  }
  lua_close(L);
}

void BM_LuaValueChurn(benchmark::State& state) { RunChurn(state, Glimmet::NewPooledLuaState()); }
void BM_LuaValueChurn_Baseline(benchmark::State& state) { RunChurn(state, luaL_newstate()); }

}  // namespace

BENCHMARK(BM_LuaValueChurn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LuaValueChurn_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateLuaState)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateLuaState_Baseline)->Unit(benchmark::kMicrosecond);
