// The registration spine: the one registration function every new Lua state
// runs, calling each area's Register... functions in the script API's fixed
// order. It sits above every area of the graphics room, the only place that
// knows them all.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterEngineBindings(lua_State* L);

}  // namespace Glimmet
