// The registration functions of the font area. Each takes a Lua state
// opened with the binding layer and registers its classes into the global
// table; the registration spine (RegisterEngineBindings) calls them in its
// order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterIFont(lua_State* L);
void RegisterArtFont(lua_State* L);

}  // namespace Glimmet
