// What a frame of script-driven sprites costs the engine: 10,000 sprites
// turned from a Lua loop through the script API (`SetRotationZ(Radian(a))`),
// then the scene manager's update and render, which writes every sprite's
// vertices (the batches are dropped, not handed to OpenGL), against the same
// Lua loop calling one raw lua_CFunction per sprite that writes the sprite's
// four turned corners as the renderer's vertices. Then the whole path to the
// pixels, with 4-pixel sprites so that filling pixels does not hide the
// rest: the same frame drawn through OpenGL until it is finished, against the
// raw loop's vertices drawn as a hand-written batcher draws them (one copy
// into a streamed vertex buffer, one indexed draw).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "../render/BenchDraw.h"
#include "GlimmetGLESTexture.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetScene.h"
#include "SceneWorld.h"
#include "ScriptValue.h"

using namespace Glimmet;
using namespace SceneBench;
using Corvane::RefPointer;

namespace {

constexpr int kSprites = 10000;
constexpr float kStep = 0.016f;
// The drawn frames' sprites are 4 pixels wide.
constexpr float kDrawnScale = 0.125f;

// Where sprite i (from 1) stands, as the sprite comparison with the other
// engine places it, and its first angle.
float PlaceX(int i) { return float((i * 37) % kWidth - kWidth / 2); }
float PlaceY(int i) { return float(kHeight / 2 - (i * 53) % kHeight); }

// The loop both sides run; `turn` is the call per sprite.
const char kLoop[] = R"(
local rs = {}
for i = 1, N do rs[i] = i * 0.01 end
return function(dt)
  for i = 1, N do
    local r = rs[i] + dt
    rs[i] = r
    TURN
  end
end)";

// Loads the loop with `turn` as its body: the function's registry reference,
// or LUA_NOREF when the chunk fails (the benchmark then skips with its error).
int LoadLoop(benchmark::State& state, lua_State* L, const std::string& turn) {
  std::string chunk = "local N = " + std::to_string(kSprites) + "\n" + kLoop;
  chunk.replace(chunk.find("TURN"), 4, turn);
  if (luaL_dostring(L, chunk.c_str())) {
    state.SkipWithError(lua_tostring(L, -1));
    return LUA_NOREF;
  }
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

bool RunLoop(benchmark::State& state, lua_State* L, int loop) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
  lua_pushnumber(L, kStep);
  if (lua_pcall(L, 1, 0, 0) == 0) return true;
  state.SkipWithError(lua_tostring(L, -1));
  return false;
}

// The engine's frame of Lua-turned sprites; with `draw` the batches go to
// OpenGL and the frame is finished.
void ScriptedSpritesFrame(benchmark::State& state, bool draw) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  RefPointer<Scene> scene(new Scene());
  SetUpCamera(scene->GetCamera());
  lua_State* L = CreateLuaState();
  lua_createtable(L, kSprites, 0);
  for (int i = 1; i <= kSprites; ++i) {
    RefPointer<BenchSprite> sprite(new BenchSprite());
    sprite->Give(new TextureImage(w.texture.get()));
    sprite->SetTranslate(PlaceX(i), PlaceY(i), 0.0f);
    if (draw) sprite->SetScale(kDrawnScale, kDrawnScale, 1.0f);
    scene->AddChild(sprite.Get());
    Script::Push(L, static_cast<Sprite*>(sprite.Get()));
    lua_rawseti(L, -2, i);
  }
  lua_setglobal(L, "sprites");
  const int loop = LoadLoop(state, L, "sprites[i]:SetRotationZ(Radian(-r))");
  w.scenes->SetActiveScene(scene.Get());
  w.renderer->drawing = draw;
  if (loop != LUA_NOREF) {
    for (auto _ : state) {
      if (!RunLoop(state, L, loop)) break;
      w.scenes->Update(kStep);
      w.scenes->Render();
      if (draw) glFinish();
    }
  }
  w.renderer->drawing = true;
  w.scenes->SetActiveScene(nullptr);
  w.renderer->ClearRenderList();
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
void BM_ScriptedSprites(benchmark::State& state) { ScriptedSpritesFrame(state, false); }
BENCHMARK(BM_ScriptedSprites)->Unit(benchmark::kMillisecond);

// The raw side: sprite i's four corners (left-top, left-bottom, right-top,
// right-bottom) turned by the angle about its centre, at its place.
struct RawSprites {
  explicit RawSprites(float side) : side(side) {}
  float side;
  std::vector<IRenderer::Vertex> vertices = std::vector<IRenderer::Vertex>(size_t(kSprites) * 4);
};

int RawTurn(lua_State* L) {
  auto* raw = static_cast<RawSprites*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int i = int(lua_tointeger(L, 1));
  if (i < 1 || i > kSprites) return 0;
  const float a = float(lua_tonumber(L, 2));
  const float c = std::cos(a), s = std::sin(a);
  const float half = raw->side / 2.0f, x = PlaceX(i), y = PlaceY(i);
  const float cx[4] = {-half, -half, half, half}, cy[4] = {half, -half, half, -half};
  const float cu[4] = {0, 0, 1, 1}, cv[4] = {1, 0, 1, 0};
  IRenderer::Vertex* v = &raw->vertices[size_t(i - 1) * 4];
  for (int k = 0; k < 4; ++k, ++v) {
    v->x = cx[k] * c - cy[k] * s + x;
    v->y = cx[k] * s + cy[k] * c + y;
    v->z = 0.0f;
    v->u = cu[k];
    v->v = cv[k];
    v->color = 0xFFFFFFFFu;
  }
  return 0;
}

// A bare Lua state whose loop turns `raw`'s sprites: the loop's registry
// reference, or LUA_NOREF (the benchmark then skips).
int LoadRawLoop(benchmark::State& state, lua_State* L, RawSprites& raw) {
  luaL_openlibs(L);
  lua_pushlightuserdata(L, &raw);
  lua_pushcclosure(L, RawTurn, 1);
  lua_setglobal(L, "turn");
  return LoadLoop(state, L, "turn(i, -r)");
}

void BM_ScriptedSprites_Baseline(benchmark::State& state) {
  RawSprites raw(kSide);
  lua_State* L = luaL_newstate();
  const int loop = LoadRawLoop(state, L, raw);
  if (loop != LUA_NOREF) {
    for (auto _ : state) {
      if (!RunLoop(state, L, loop)) break;
      benchmark::DoNotOptimize(raw.vertices.data());
      benchmark::ClobberMemory();
    }
  }
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_ScriptedSprites_Baseline)->Unit(benchmark::kMillisecond);

void BM_ScriptedSpritesDrawn(benchmark::State& state) { ScriptedSpritesFrame(state, true); }
BENCHMARK(BM_ScriptedSpritesDrawn)->Unit(benchmark::kMillisecond);

// The raw loop's vertices (the texture's whole picture on each sprite, as
// the engine's sprites show it) drawn with the scene program in one call.
void BM_ScriptedSpritesDrawn_Baseline(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  RefPointer<Scene> scene(new Scene());  // for its camera only
  SetUpCamera(scene->GetCamera());
  const GLESRenderer::ShaderProgram& program = w.renderer->GetShaderProgram(IRenderer::Scene_NormalShader);
  const unsigned texture = static_cast<const GLESTexture*>(w.texture.get())->GetTextureName();
  RawSprites raw(kSide * kDrawnScale);
  lua_State* L = luaL_newstate();
  const int loop = LoadRawLoop(state, L, raw);
  if (loop != LUA_NOREF) {
    for (auto _ : state) {
      if (!RunLoop(state, L, loop)) break;
      DrawStreamed(program, scene->GetCamera()->GetViewPrjMatrix(), raw.vertices, texture);
      glFinish();
    }
  }
  lua_close(L);
  state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_ScriptedSpritesDrawn_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
