// XML texts: the guarded parse every XML loader uses, and the script
// functions on top of it. On every input, in both of TinyXML's white-space
// settings, the depth the guard measured must be the depth of the document
// TinyXML built: the guard reads the text exactly as the parser does.
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "LuaXML.h"
#include "XmlGuard.h"

namespace {

void CheckGuard(const char* text, size_t size, bool condense) {
  TiXmlBase::SetCondenseWhiteSpace(condense);
  Glimmet::XmlLimits limits;
  limits.m_MaxDepth = 2000;
  TiXmlDocument document;
  const size_t measured = Glimmet::XmlElementDepth(text, size, limits.m_MaxDepth);
  const Glimmet::XmlParseStatus status = Glimmet::ParseXml(document, text, size, limits);
  if (status == Glimmet::XmlParseStatus::TooDeep) {
    if (measured <= limits.m_MaxDepth) std::abort();
    return;
  }
  const size_t built = Glimmet::XmlDocumentDepth(document);
  if (status != Glimmet::XmlParseStatus::Parsed || built != measured) {
    std::fprintf(stderr, "XML guard out of step: measured %zu, TinyXML built %zu\n", measured, built);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts reach the parser 0-terminated, as strings do.
  const std::string copy(reinterpret_cast<const char*>(data), size);
  const char* text = copy.c_str();
  CheckGuard(text, size, false);
  CheckGuard(text, size, true);

  static lua_State* L = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    Glimmet::RegisterLuaXML(state);
    return state;
  }();
  lua_getglobal(L, "xmlParseString");
  lua_pushlstring(L, text, size);
  lua_pcall(L, 1, 1, 0);  // a script error is a clean refusal
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
