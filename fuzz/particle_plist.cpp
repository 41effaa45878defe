// Particle property lists: the reader takes the first "dict" of the text,
// a particle system loads every parameter from it, then emits, moves and
// kills particles over a few updates (a zero one included), queues them and
// loads the list again over the live particles.
// The system must never hold more live particles than its capacity.
//
// Input: the whole input is the property list's XML text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "GlimmetParticleSystem.h"

using Corvane::RefPointer;
using namespace Glimmet;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PlistDict dict;
  if (!ParsePlistDict(text, dict)) return 0;
  RefPointer<ParticleSystem> system(new ParticleSystem());
  if (!system->LoadFromDict(dict)) return 0;
  system->Start();
  for (float dt : {0.016f, 0.0f, 1.0f}) {
    system->Update(dt);
    if (system->GetParticleCount() > system->GetMaxParticles()) std::abort();
    system->Draw();
  }
  // A second list over the live particles.
  if (system->LoadFromDict(dict) && system->GetParticleCount() > system->GetMaxParticles()) std::abort();
  return 0;
}
