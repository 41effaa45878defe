// The script API of the desktop shell, registered by Win32App into every
// main state after the framework's classes.
#pragma once

#include <lua.hpp>

namespace Corvane {

// The platform-service facade, then the shell's two global functions.
void RegisterShellFunctions(lua_State* L);

// The class PlatformSDK.
void RegisterPlatformSDK(lua_State* L);

}  // namespace Corvane
