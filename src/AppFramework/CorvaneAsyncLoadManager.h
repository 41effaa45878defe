// Preloading of armatures, textures and sounds on the thread pool.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class AsyncLoadManager : public Singleton<AsyncLoadManager>, public MemoryObject {
 public:
  AsyncLoadManager() = default;
};

}  // namespace Corvane
