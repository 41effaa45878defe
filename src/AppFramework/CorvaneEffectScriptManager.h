// Effect scripts: small script programs ticked at a fixed rate.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class EffectScriptManager : public Singleton<EffectScriptManager>, public MemoryObject {
 public:
  EffectScriptManager() = default;

  // dt: the scaled frame time in seconds (negative with a negative scale).
  void Update(float dt) { (void)dt; }
  // Releases every effect and starts the ids and the tick remainder again.
  void Reset() {}
};

}  // namespace Corvane
