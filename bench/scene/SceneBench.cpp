// A frame of a scene of N turning sprites of one texture (the scene
// manager's update and render, then glFinish) against a hand-written loop
// that writes the same rotated corners into one vertex array and draws them
// as the renderer does, in one indexed call. Time per sprite is the figure to compare.
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "../render/BenchDraw.h"
#include "GlimmetCamera.h"
#include "GlimmetGLESTexture.h"
#include "GlimmetImage.h"
#include "GlimmetScene.h"
#include "GlimmetSprite.h"
#include "SceneWorld.h"

using namespace Glimmet;
using namespace SceneBench;
using Corvane::RefPointer;
using Corvane::Vector2;

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

struct Placement {
  float x, y, angle;
};

std::vector<Placement> Placements(int count) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-kWidth / 2.0f, kWidth / 2.0f), y(-kHeight / 2.0f, kHeight / 2.0f),
      angle(0.0f, 360.0f);
  std::vector<Placement> placements(static_cast<size_t>(count));
  for (Placement& p : placements) p = {x(rng), y(rng), angle(rng)};
  return placements;
}

void BM_SceneSprites(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const int count = int(state.range(0));
  RefPointer<Scene> scene(new Scene());
  SetUpCamera(scene->GetCamera());
  const std::vector<Placement> placements = Placements(count);
  std::vector<BenchSprite*> sprites;
  for (const Placement& p : placements) {
    RefPointer<BenchSprite> sprite(new BenchSprite());
    sprite->Give(new TextureImage(w.texture.get()));
    sprite->SetTranslate(p.x, p.y, 0.0f);
    scene->AddChild(sprite.Get());
    sprites.push_back(sprite.Get());
  }
  w.scenes->SetActiveScene(scene.Get());
  float turn = 0.0f;
  for (auto _ : state) {
    turn += 1.0f;
    for (size_t i = 0; i < sprites.size(); ++i) sprites[i]->SetRotationZ(Corvane::Degree(placements[i].angle + turn));
    w.scenes->Update(0.016f);
    w.scenes->Render();
    glFinish();
  }
  w.scenes->SetActiveScene(nullptr);
  w.renderer->ClearRenderList();
  state.SetItemsProcessed(state.iterations() * count);
}
// A frame of 10,000 sprites takes a good part of the run time a round
// allows: a second a run gives every round several frames.
BENCHMARK(BM_SceneSprites)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The same rotated squares written straight into one vertex array of the
// renderer's layout and drawn with the scene program in one call.
void BM_SceneSprites_Baseline(benchmark::State& state) {
  World& w = GetWorld();
  if (!w.ready) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const int count = int(state.range(0));
  RefPointer<Scene> scene(new Scene());  // for its camera only
  Camera* camera = scene->GetCamera();
  SetUpCamera(camera);
  const std::vector<Placement> placements = Placements(count);
  std::vector<IRenderer::Vertex> vertices(size_t(count) * 4);
  const GLESRenderer::ShaderProgram& program = w.renderer->GetShaderProgram(IRenderer::Scene_NormalShader);
  const GLESTexture* texture = static_cast<const GLESTexture*>(w.texture.get());
  // Corners left-top, left-bottom, right-top, right-bottom; texture v counts
  // from the bottom row.
  const float half = kSide / 2.0f;
  const float cx[4] = {-half, -half, half, half}, cy[4] = {half, -half, half, -half};
  const float cu[4] = {0, 0, 1, 1}, cv[4] = {1, 0, 1, 0};
  float turn = 0.0f;
  for (auto _ : state) {
    turn += 1.0f;
    IRenderer::Vertex* v = vertices.data();
    for (const Placement& p : placements) {
      const float a = (p.angle + turn) * kDegreesToRadians;
      const float c = std::cos(a), s = std::sin(a);
      for (int k = 0; k < 4; ++k) {
        v->x = cx[k] * c - cy[k] * s + p.x;
        v->y = cx[k] * s + cy[k] * c + p.y;
        v->z = 0.0f;
        v->u = cu[k];
        v->v = cv[k];
        v->color = 0xFFFFFFFFu;
        ++v;
      }
    }
    DrawWithProgram(program, camera->GetViewPrjMatrix(), vertices, texture->GetTextureName());
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SceneSprites_Baseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace
