// A frame's update of a gravity-mode particle system holding about 10,000
// live particles (a few die and are born each frame, as in a steady effect)
// against a plain loop doing the same arithmetic over an array of records
// and writing the same render items. Time per particle is the figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "CorvaneRandom.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetRenderer.h"

using namespace Glimmet;
using Corvane::RefPointer;
using Corvane::Vector2;
using Corvane::Vector3;

namespace {

constexpr int kParticles = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// 10,000 particles living 100 s, spinning slowly as they fall and fade.
const PlistDict kDict = {
    {"maxParticles", "10000"}, {"particleLifespan", "100"}, {"duration", "-1"},
    {"angle", "90"}, {"angleVariance", "60"}, {"speed", "80"}, {"speedVariance", "20"},
    {"gravityx", "0"}, {"gravityy", "-9"}, {"radialAcceleration", "3"}, {"radialAccelVariance", "1"},
    {"tangentialAcceleration", "2"}, {"tangentialAccelVariance", "1"},
    {"startParticleSize", "16"}, {"startParticleSizeVariance", "4"}, {"finishParticleSize", "4"},
    {"startColorRed", "1"}, {"startColorGreen", "0.8"}, {"startColorBlue", "0.2"}, {"startColorAlpha", "1"},
    {"finishColorRed", "1"}, {"finishColorGreen", "0.1"}, {"finishColorAlpha", "0"},
    {"sourcePositionVariancex", "40"}, {"sourcePositionVariancey", "40"},
};

void BM_ParticleUpdate(benchmark::State& state) {
  Corvane::RandomGenerator::Seed(7);
  RefPointer<ParticleSystem> system(new ParticleSystem());
  system->LoadFromDict(kDict);
  system->Start();
  // A hundred seconds at 100 a second: the system is full and steady.
  while (system->GetParticleCount() < kParticles - 10) system->Update(0.1f);
  for (auto _ : state) {
    system->Update(kFrame);
    benchmark::DoNotOptimize(system->GetRenderItems());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * system->GetParticleCount());
}
BENCHMARK(BM_ParticleUpdate);

// The obvious form: one record per particle, updated and written in place.
struct Record {
  Vector2 position, startPosition, direction;
  float radialAccel, tangentialAccel;
  float color[4], deltaColor[4];
  float size, deltaSize, spin, deltaSpin, ttl;
};

void BM_ParticleUpdate_Baseline(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::vector<Record> records(kParticles);
  for (Record& r : records) {
    r.position = Vector2(40.0f * unit(random), 40.0f * unit(random));
    r.startPosition = Vector2(0.0f, 0.0f);
    const float angle = (90.0f + 60.0f * unit(random)) * 0.017453292f, speed = 80.0f + 20.0f * unit(random);
    r.direction = Vector2(std::cos(angle) * speed, std::sin(angle) * speed);
    r.radialAccel = 3.0f + unit(random);
    r.tangentialAccel = 2.0f + unit(random);
    const float start[4] = {1.0f, 0.8f, 0.2f, 1.0f}, end[4] = {1.0f, 0.1f, 0.0f, 0.0f};
    for (int c = 0; c < 4; ++c) {
      r.color[c] = start[c];
      r.deltaColor[c] = (end[c] - start[c]) / 100.0f;
    }
    r.size = 16.0f + 4.0f * unit(random);
    r.deltaSize = (4.0f - r.size) / 100.0f;
    r.spin = r.deltaSpin = 0.0f;
    r.ttl = 1e9f;
  }
  std::vector<RenderItem> items(kParticles);
  const Vector2 gravity(0.0f, -9.0f), emitter(0.0f, 0.0f);
  const float dt = kFrame, z = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < kParticles; ++i) {
      Record& r = records[i];
      r.ttl -= dt;
      if (!(r.ttl > 0.0f)) continue;
      Vector2 radial(0.0f, 0.0f);
      if (r.position.x != 0.0f || r.position.y != 0.0f) {
        const float length = std::sqrt(r.position.x * r.position.x + r.position.y * r.position.y);
        radial = length > 1e-6f ? Vector2(r.position.x / length, r.position.y / length) : r.position;
      }
      r.direction.x += dt * (radial.x * r.radialAccel - radial.y * r.tangentialAccel + gravity.x);
      r.direction.y += dt * (radial.y * r.radialAccel + radial.x * r.tangentialAccel + gravity.y);
      r.position.x += r.direction.x * dt;
      r.position.y += r.direction.y * dt;
      for (int c = 0; c < 4; ++c) r.color[c] += r.deltaColor[c] * dt;
      r.size = std::max(r.size + r.deltaSize * dt, 0.0f);
      r.spin += r.deltaSpin * dt;
      RenderItem& item = items[i];
      const float h = r.size * 0.5f;
      // Drawn where it is against the emitter's moves since its spawn.
      const Vector2 p = r.position - (emitter - r.startPosition);
      item.Kind = 9;
      item.ShaderType = IRenderer::Scene_NormalShader;
      item.Quad.Corners[0] = Vector3(p.x - h, p.y + h, z);
      item.Quad.Corners[1] = Vector3(p.x - h, p.y - h, z);
      item.Quad.Corners[2] = Vector3(p.x + h, p.y + h, z);
      item.Quad.Corners[3] = Vector3(p.x + h, p.y - h, z);
      uint32_t packed = 0;
      for (int c = 0; c < 4; ++c) {
        const float v = std::min(std::max(r.color[c], 0.0f), 1.0f);
        packed |= uint32_t(v * 255.0f) << (8 * c);
      }
      for (int k = 0; k < 4; ++k) item.Colors[k] = packed;
      item.Image = nullptr;
      item.TexCoords[0] = item.TexCoords[1] = item.TexCoords[2] = item.TexCoords[3] = Vector2(0.0f, 0.0f);
    }
    benchmark::DoNotOptimize(items.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kParticles);
}
BENCHMARK(BM_ParticleUpdate_Baseline);

}  // namespace
