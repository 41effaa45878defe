// The data tables that scripts load from tab-separated files.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class ResTableManager : public Singleton<ResTableManager>, public MemoryObject {
 public:
  ResTableManager() = default;

  // Removes every loaded table.
  void Reset() {}
};

}  // namespace Corvane
