/*
 * Lets Lua scripts get the asynchronous load manager through Instance and have it preload
 * armatures, armature texture files and sounds; each method is bound by its plain address.
 */
#include "CorvaneAsyncLoadManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterAsyncLoadManager(lua_State* L) {
  using namespace Script;
  using Corvane::AsyncLoadManager;
  Class<AsyncLoadManager>(L, "AsyncLoadManager")
      .Static("Instance", &AsyncLoadManager::Instance)
      .Method("PreLoadArmature", &AsyncLoadManager::PreLoadArmature)
      .Method("PreLoadArmatureTextureFile", &AsyncLoadManager::PreLoadArmatureTextureFile)
      .Method("PreLoadSound", &AsyncLoadManager::PreLoadSound);
}

}  // namespace Glimmet
