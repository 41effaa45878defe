// Particle property lists: the reader takes the first "dict" of the text,
// a particle system loads every parameter from it, then emits, moves and
// kills particles over a few updates (a zero one included), draws them
// through a renderer (its render list and batching walk, no graphics
// library) and loads the list again over the live particles, drawing again.
// The system must never hold more live particles than its capacity.
//
// Input: the whole input is the property list's XML text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "GlimmetParticleSystem.h"
#include "GlimmetRenderer.h"

using Corvane::RefPointer;
using namespace Glimmet;

namespace {

void DrawAndCheck(ParticleSystem& system, IRenderer& renderer) {
  if (system.GetParticleCount() > system.GetMaxParticles()) std::abort();
  system.Draw();
  renderer.Render();
  renderer.ClearRenderList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  IRenderer& renderer = FuzzSupport::SharedRenderer();
  const std::string text(reinterpret_cast<const char*>(data), size);
  PlistDict dict;
  if (!ParsePlistDict(text, dict)) return 0;
  RefPointer<ParticleSystem> system(new ParticleSystem());
  if (!system->LoadFromDict(dict)) return 0;
  system->Start();
  for (float dt : {0.016f, 0.0f, 1.0f}) {
    system->Update(dt);
    DrawAndCheck(*system, renderer);
  }
  // A second list over the live particles.
  if (system->LoadFromDict(dict)) DrawAndCheck(*system, renderer);
  return 0;
}
