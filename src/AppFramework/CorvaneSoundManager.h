// Sound buffers and playing sources by sound type.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class SoundManager : public Singleton<SoundManager>, public MemoryObject {
 public:
  SoundManager() = default;

  // Starts the sound system; false leaves the game silent.
  bool Init() { return false; }
  void Update() {}
  // Stops and releases every source and buffer.
  void Clear() {}
  void onEnterBackground() {}
  void onEnterForeground() {}
};

}  // namespace Corvane
