#include "RegisterControlBindings.h"

namespace Glimmet {

// Waits for the control: its script class is registered here once it is
// built.
void RegisterMenuItem(lua_State*) {}

}  // namespace Glimmet
