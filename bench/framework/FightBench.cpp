// A fight's script in the fight state, whose count hook looks for a stop
// request every thousand instructions, against the same script in a plain
// state with no hook.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "CorvaneFightResultManager.h"

using namespace Corvane;

namespace {

// Script work as a fight's rounds are: arithmetic, table reads and writes,
// calls.
const char* const kFight = R"(
local function hit(unit, damage) unit.hp = unit.hp - damage % 7 return unit.hp end
return function()
  local a, b = {hp = 1e9}, {hp = 1e9}
  for round = 1, 10000 do hit(a, round) hit(b, round * 3) end
  return a.hp + b.hp
end)";

void RunFights(benchmark::State& state, lua_State* L) {
  if (luaL_loadstring(L, kFight) || lua_pcall(L, 0, 1, 0)) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int fight = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fight);
    if (lua_pcall(L, 0, 1, 0)) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    benchmark::DoNotOptimize(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  luaL_unref(L, LUA_REGISTRYINDEX, fight);
}

void BM_FightStateScript(benchmark::State& state) {
  FightResultManager manager;
  RunFights(state, manager.GetFightState());
}
BENCHMARK(BM_FightStateScript);

void BM_FightStateScript_Baseline(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  RunFights(state, L);
  lua_close(L);
}
BENCHMARK(BM_FightStateScript_Baseline);

}  // namespace
