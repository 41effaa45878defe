// The fight-result computation in its own Lua state.
#pragma once

#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class FightResultManager : public Singleton<FightResultManager>, public MemoryObject {
 public:
  FightResultManager() = default;

  // Runs a script file in the fight state; false when nothing was run.
  bool DoScriptFile(const std::string& path) {
    (void)path;
    return false;
  }
};

}  // namespace Corvane
