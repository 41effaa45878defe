// What the most-derived look-up costs a script that walks a scene: 1,000
// sprites read back with `scene:GetChild(i)`, whose result is declared as
// SceneNode* and reaches the script as a Sprite through the object's dynamic
// type, against the same getter bound as returning Sprite* (the static class
// is already the object's own). Both sides are members of one class in one
// state, registered alike with their string overloads, so they differ in the
// declared result only.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "CorvaneMemoryObject.h"
#include "GlimmetSceneNode.h"
#include "GlimmetSprite.h"
#include "ScriptClass.h"
#include "ScriptCall.h"
#include "ScriptCore.h"

using namespace Glimmet;
using Corvane::RefPointer;

namespace {

constexpr int kSprites = 1000;

Sprite* SpriteAt(const SceneNode& node, int index) { return static_cast<Sprite*>(node.GetChild(index)); }
Sprite* SpriteNamed(const SceneNode& node, const std::string& name) {
  return static_cast<Sprite*>(node.GetChild(name));
}

const char kLoop[] = R"(
local scene, N = ...
return function()
  local last
  for i = 0, N - 1 do last = scene:GETTER(i) end
  return last
end)";

void RunResults(benchmark::State& state, const char* getter) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  Script::Open(L);
  Script::Class<SceneNode>(L, "SceneNode")
      .Method("GetChild", static_cast<SceneNode* (SceneNode::*)(int) const>(&SceneNode::GetChild))
      .Method("GetChild", static_cast<SceneNode* (SceneNode::*)(const std::string&) const>(&SceneNode::GetChild))
      .Method("GetSpriteChild", &SpriteAt)
      .Method("GetSpriteChild", &SpriteNamed);
  Script::Class<Sprite, SceneNode>(L, "Sprite");

  RefPointer<SceneNode> scene(new SceneNode());
  for (int i = 0; i < kSprites; ++i) scene->AddChild(new Sprite());

  std::string chunk = kLoop;
  chunk.replace(chunk.find("GETTER"), 6, getter);
  if (luaL_loadstring(L, chunk.c_str())) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  Script::Push(L, scene.Get());
  lua_pushinteger(L, kSprites);
  lua_call(L, 2, 1);
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 1, 0)) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    benchmark::DoNotOptimize(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kSprites);
}

void BM_ResultAsDerived(benchmark::State& state) { RunResults(state, "GetChild"); }
BENCHMARK(BM_ResultAsDerived)->Unit(benchmark::kMicrosecond);

void BM_ResultAsDerived_Baseline(benchmark::State& state) { RunResults(state, "GetSpriteChild"); }
BENCHMARK(BM_ResultAsDerived_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
