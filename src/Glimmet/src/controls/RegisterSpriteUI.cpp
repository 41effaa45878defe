#include "RegisterControlBindings.h"

namespace Glimmet {

// Waits for the control: its script class is registered here once it is
// built.
void RegisterSpriteUI(lua_State*) {}

}  // namespace Glimmet
