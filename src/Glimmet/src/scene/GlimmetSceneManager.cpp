#include "GlimmetSceneManager.h"

#include "GlimmetArmatureManager.h"
#include "GlimmetImageManager.h"
#include "GlimmetUISystem.h"

namespace Glimmet {

void ShutdownGraphicsManagers() {
  // Each destructor withdraws its singleton.
  delete SceneManager::Instance();
  delete UISystem::Instance();
  delete ArmatureManager::Instance();
  delete ImageManager::Instance();
}

}  // namespace Glimmet
