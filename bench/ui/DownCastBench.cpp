// What a script's down-cast costs: `ImageElement(c)` of an image control
// from a Lua loop, through the checked cast (the object's own C++ class
// tested, nil for any other), against the same loop calling a global bound
// alike in the same state that gives its argument back as an image control
// unchecked.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "GlimmetImageElement.h"
#include "GlimmetUISystem.h"
#include "ScriptClass.h"

namespace {

using Glimmet::ImageElement;
using Glimmet::UIControl;

constexpr int kCasts = 10000;

ImageElement* UncheckedCast(UIControl* control) { return static_cast<ImageElement*>(control); }

// Runs `cast` on the image control kCasts times per iteration.
void RunCasts(benchmark::State& state, const char* cast) {
  Glimmet::UISystem ui;
  lua_State* L = ui.GetLuaState();
  Glimmet::Script::Function(L, "UncheckedImageElement", &UncheckedCast);
  const Corvane::RefPointer<UIControl> image(ui.CreateControl("ImageElement"));
  Glimmet::Script::Push(L, image.Get());
  lua_setglobal(L, "c");
  const std::string chunk = std::string("local n = ") + std::to_string(kCasts) +
                            "\nreturn function() local x for i = 1, n do x = " + cast + "(c) end return x end";
  if (luaL_dostring(L, chunk.c_str())) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0) != 0 || lua_isnil(L, -1)) {
      state.SkipWithError("the cast gave nothing");
      break;
    }
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kCasts);
}

void BM_DownCast(benchmark::State& state) { RunCasts(state, "ImageElement"); }
void BM_DownCast_Baseline(benchmark::State& state) { RunCasts(state, "UncheckedImageElement"); }

BENCHMARK(BM_DownCast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DownCast_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
