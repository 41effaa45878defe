// XML documents as nested Lua tables: the script functions xmlParseFile and
// xmlParseString over TinyXML.
#pragma once

#include <lua.hpp>

class TiXmlNode;

namespace Glimmet {

// Sets the globals xmlParseFile and xmlParseString.
void RegisterLuaXML(lua_State* L);

// Fills the table on top of the stack from `node` (and, recursively, its
// element children): name, attr, the element and text children at 1..n, n.
void LuaXML_ParseNode(lua_State* L, const TiXmlNode* node);

}  // namespace Glimmet
