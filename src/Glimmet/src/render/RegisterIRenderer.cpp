#include "RegisterRenderBindings.h"

namespace Glimmet {

// Waits for the texture and renderer script API: the class IRenderer is
// registered here once it is built.
void RegisterIRenderer(lua_State*) {}

}  // namespace Glimmet
