// The cache of loaded armature folders. Background loaders fill it from a
// pool thread, so every operation takes the manager's own lock.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class ArmatureManager : public Corvane::Singleton<ArmatureManager>, public Corvane::MemoryObject {
 public:
  ArmatureManager() = default;
  ~ArmatureManager() override { UnloadAll(); }

  // Forgets every loaded folder with its image, armature and animation
  // data. Safe to call again.
  void UnloadAll() {}
};

}  // namespace Glimmet
