// Timers that call script handlers on unscaled frame time.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class TimerManager : public Singleton<TimerManager>, public MemoryObject {
 public:
  TimerManager() = default;

  // dt: the frame time in seconds, before the time scale.
  void Update(float dt) { (void)dt; }
  // Removes every timer.
  void Clear() {}
};

}  // namespace Corvane
