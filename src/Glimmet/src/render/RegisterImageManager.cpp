/*
 * Publishes the image manager and its image files to Lua. Scripts reach the manager through the
 * static Instance and call the rest on that object, each entry bound straight to the C++ member.
 */
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "RegisterRenderBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// Scripts only hold image files and hand them back to the engine.
void RegisterImageFile(lua_State* L) { Script::Class<ImageFile>(L, "ImageFile"); }

void RegisterImageManager(lua_State* L) {
  using namespace Script;
  // The registered names are what scripts call, so renaming one breaks them.
  Class<ImageManager>(L, "ImageManager")
      .Static("Instance", &ImageManager::Instance)
      .Method("CreateImageFile", &ImageManager::CreateImageFile)
      .Method("DestroyImageFile", &ImageManager::DestroyImageFile)
      .Method("DestroyAllImageFile", &ImageManager::DestroyAllImageFile)
      .Method("SetDelayRelease", &ImageManager::SetDelayRelease)
      .Method("ReleaseUnusedImageFile", &ImageManager::ReleaseUnusedImageFile);
}

}  // namespace Glimmet
