/*
 * Fills one Lua state with the shell's script API; Win32App calls it only with a non-null state.
 */
#include "RegisterShellFunctions.h"

#include "ScriptClass.h"
#include "Win32App.h"

namespace Corvane {

void RegisterShellFunctions(lua_State* L) {
  RegisterPlatformSDK(L);
  Glimmet::Script::Function(L, "ChangeWinSize", &Win32App::ChangeWinSize);
  Glimmet::Script::Function(L, "RecursivelyLoadLuaScript", &Win32App::RecursivelyLoadLuaScript);
}

}  // namespace Corvane
