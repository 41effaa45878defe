// The script API of the application framework. The framework registers it
// into every main state it uses (at start-up and after each reset), after the
// engine bindings and before the main script runs.
#pragma once

#include <lua.hpp>

namespace Glimmet {

// The thirteen registration steps in their order.
void RegisterFrameworkBindings(lua_State* L);

// The steps, one family each.
void RegisterAppFramework(lua_State* L);
void RegisterCurlManager(lua_State* L);
void RegisterResTableManager(lua_State* L);
void RegisterTimerManager(lua_State* L);
void RegisterEffectScript(lua_State* L);
void RegisterNetworkManager(lua_State* L);
void RegisterRenderStep(lua_State* L);
void RegisterSoundManager(lua_State* L);
void RegisterAsyncLoadManager(lua_State* L);
void RegisterEventRecordManager(lua_State* L);
void RegisterGeometricRecognizer(lua_State* L);
void RegisterFightResultManager(lua_State* L);
void RegisterAppFunctions(lua_State* L);

// The script API of the fight computation's own state: FightResultManager
// and AsyncLoadManager with the members that state offers.
void RegisterFightStateBindings(lua_State* L);

}  // namespace Glimmet
