// The script functions of the desktop shell, registered by Win32App into
// every main state after the framework's classes.
#pragma once

#include <lua.hpp>

namespace Corvane {

void RegisterShellFunctions(lua_State* L);

}  // namespace Corvane
