// The one registration function every new Lua state runs: the whole script
// API of the engine, in its fixed order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterEngineBindings(lua_State* L);

// Steps of the list.
void RegisterTouch(lua_State* L);

}  // namespace Glimmet
