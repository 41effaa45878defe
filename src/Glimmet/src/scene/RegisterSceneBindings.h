// The registration functions of the scene area. Each takes a Lua state
// opened with the binding layer and registers its classes into the global
// table; the registration spine (RegisterEngineBindings) calls them in its
// order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterArmatureManager(lua_State* L);
void RegisterSceneNode(lua_State* L);
void RegisterFrustum(lua_State* L);
void RegisterCamera(lua_State* L);
void RegisterScene(lua_State* L);
void RegisterSprite(lua_State* L);
void RegisterArmature(lua_State* L);
void RegisterParticleSystem(lua_State* L);
void RegisterTMXTiledMap(lua_State* L);
void RegisterSceneManager(lua_State* L);
void RegisterSceneDownCasts(lua_State* L);

}  // namespace Glimmet
