#include "RegisterRenderBindings.h"

namespace Glimmet {

// Waits for the texture and renderer script API: the class ITexture is
// registered here once it is built.
void RegisterITexture(lua_State*) {}

}  // namespace Glimmet
