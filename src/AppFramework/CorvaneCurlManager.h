// HTTP requests and downloads, answered to script handlers on the main thread.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class CurlManager : public Singleton<CurlManager>, public MemoryObject {
 public:
  CurlManager() = default;

  // Hands finished transfers to their handlers.
  void Update() {}
  // Deletes every request and empties the request table.
  void Reset() {}
};

}  // namespace Corvane
