// The registration functions of the core script classes: value types, math,
// matrices and transforms, core services, the file system, resources and
// resource groups. Each takes a
// Lua state opened with the binding layer and registers its classes into the
// global table; RegisterEngineBindings calls them in this order.
#pragma once

#include <lua.hpp>

namespace Glimmet {

void RegisterRect(lua_State* L);
void RegisterSize(lua_State* L);
void RegisterRadian(lua_State* L);
void RegisterDegree(lua_State* L);
void RegisterVector2(lua_State* L);
void RegisterVector3(lua_State* L);
void RegisterVector4(lua_State* L);
void RegisterTransform2(lua_State* L);
void RegisterMatrix3(lua_State* L);
void RegisterTransform3(lua_State* L);
void RegisterMatrix4(lua_State* L);
void RegisterMath(lua_State* L);
void RegisterColor(lua_State* L);
void RegisterQuadColor(lua_State* L);
void RegisterStringUtil(lua_State* L);
// Also FileAttribute.
void RegisterOperationSystem(lua_State* L);
void RegisterTimeSystem(lua_State* L);
void RegisterMemoryManager(lua_State* L);
void RegisterThreadPool(lua_State* L);
// Also FILEOPENINFO, FileVersion, PathTreeNode and WString.
void RegisterFileSystem(lua_State* L);
void RegisterIResource(lua_State* L);
void RegisterResourceGroup(lua_State* L);

}  // namespace Glimmet
