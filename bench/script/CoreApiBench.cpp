// The core script API in the main state against what a script could write
// without it: Math.Sin against Lua's math.sin, Vector2 additions against the
// same sums on plain numbers, and the angle overload of Math.Sin against its
// number overload (the price of overload resolution by argument class).
#include "GlimmetLuaScriptVM.h"
#include "ScriptBenchLoop.h"

namespace {

void RunLoop(benchmark::State& state, const char* setup, const char* body) {
  RunScriptLoop(state, Glimmet::CreateLuaState(), setup, body);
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
