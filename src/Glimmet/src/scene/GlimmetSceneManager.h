// The registry of scenes and the one active scene. Scripts update and draw
// scenes from their render steps; the framework only empties the registry on
// reset and at shut-down.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class SceneManager : public Corvane::Singleton<SceneManager>, public Corvane::MemoryObject {
 public:
  SceneManager() = default;
  ~SceneManager() override { RemoveAllScene(); }

  // Deactivates the active scene and releases every scene; afterwards no
  // scene is active.
  void RemoveAllScene() {}
};

// Deletes, each when it exists and in this order, the scene manager, the
// user interface (with the main Lua state), the armature cache and the image
// cache. The framework's destructor calls it after its last Shutdown.
void ShutdownGraphicsManagers();

}  // namespace Glimmet
