// The registration functions of the render area: images, the image manager
// and the camera interfaces. Each takes a Lua state
// opened with the binding layer and registers its classes into the global
// table; the registration spine (RegisterEngineBindings) calls them in its
// order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterImage(lua_State* L);
void RegisterFileImage(lua_State* L);
void RegisterGrayImage(lua_State* L);
void RegisterRefImage(lua_State* L);
void RegisterImageFile(lua_State* L);
void RegisterImageManager(lua_State* L);
void RegisterITexture(lua_State* L);
void RegisterIRenderer(lua_State* L);
void RegisterICamera(lua_State* L);
void RegisterUICamera(lua_State* L);

}  // namespace Glimmet
