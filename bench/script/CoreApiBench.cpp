// The core script API in the main state against what a script could write
// without it: Math.Sin against Lua's math.sin, Vector2 additions against the
// same sums on plain numbers, and the angle overload of Math.Sin against its
// number overload (the price of overload resolution by argument class).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "GlimmetLuaScriptVM.h"

namespace {

constexpr int kCalls = 1000;

// Runs `body` kCalls times per iteration in a main state, after `setup`
// (locals the body uses).
void RunLoop(benchmark::State& state, const char* setup, const char* body) {
  lua_State* L = Glimmet::CreateLuaState();
  const std::string chunk = std::string(setup) + " return function() for i = 1, " + std::to_string(kCalls) +
                            " do " + body + " end end";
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
  state.SetItemsProcessed(state.iterations() * kCalls);
  lua_close(L);
}

void BM_MathSin(benchmark::State& state) { RunLoop(state, "local x = 0.5", "local s = Math.Sin(x)"); }
void BM_MathSin_Baseline(benchmark::State& state) { RunLoop(state, "local x = 0.5", "local s = math.sin(x)"); }

void BM_Vector2Add(benchmark::State& state) {
  RunLoop(state, "local v, d = Vector2(0, 0), Vector2(0.5, 0.25)", "v = v + d");
}
void BM_Vector2Add_Baseline(benchmark::State& state) {
  RunLoop(state, "local x, y, dx, dy = 0, 0, 0.5, 0.25", "x, y = x + dx, y + dy");
}

// Three candidates told apart by the argument's class against the number
// overload chosen among the same three.
void BM_MathSinRadian(benchmark::State& state) { RunLoop(state, "local r = Radian(0.5)", "local s = Math.Sin(r)"); }
void BM_MathSinRadian_Baseline(benchmark::State& state) {
  RunLoop(state, "local r = 0.5", "local s = Math.Sin(r)");
}

}  // namespace

BENCHMARK(BM_MathSin);
BENCHMARK(BM_MathSin_Baseline);
BENCHMARK(BM_Vector2Add);
BENCHMARK(BM_Vector2Add_Baseline);
BENCHMARK(BM_MathSinRadian);
BENCHMARK(BM_MathSinRadian_Baseline);
