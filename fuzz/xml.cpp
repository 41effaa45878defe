// XML texts: the guarded parse every XML loader uses, and the script
// functions on top of it. On every input, in both of TinyXML's white-space
// settings, the depth the guard measured must be the depth of the document
// TinyXML built: the guard reads the text exactly as the parser does. The
// script function gives the table, and a second result (what is wrong)
// exactly when the text is no whole document.
#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "LuaXML.h"
#include "XmlGuard.h"

namespace {

enum class Whole { No, Yes, Unknown };

// Whether the text is a whole document: parsed without a fault, with an
// element; Unknown when the guard refused it.
Whole CheckGuard(const char* text, size_t size, bool condense) {
  TiXmlBase::SetCondenseWhiteSpace(condense);
  Glimmet::XmlLimits limits;
  limits.m_MaxDepth = 2000;
  TiXmlDocument document;
  const size_t measured = Glimmet::XmlElementDepth(text, size, limits.m_MaxDepth);
  const Glimmet::XmlParseStatus status = Glimmet::ParseXml(document, text, size, limits);
  if (status == Glimmet::XmlParseStatus::TooDeep) {
    if (measured <= limits.m_MaxDepth) std::abort();
    return Whole::Unknown;
  }
  const size_t built = Glimmet::XmlDocumentDepth(document);
  if (status != Glimmet::XmlParseStatus::Parsed || built != measured) {
    std::fprintf(stderr, "XML guard out of step: measured %zu, TinyXML built %zu\n", measured, built);
    std::abort();
  }
  return !document.Error() && document.RootElement() ? Whole::Yes : Whole::No;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Texts reach the parser 0-terminated, as strings do.
  const std::string copy(reinterpret_cast<const char*>(data), size);
  const char* text = copy.c_str();
  CheckGuard(text, size, false);
  const Whole whole = CheckGuard(text, size, true);

  static lua_State* L = [] {
    lua_State* state = luaL_newstate();
    luaL_openlibs(state);
    Glimmet::RegisterLuaXML(state);
    return state;
  }();
  lua_getglobal(L, "xmlParseString");
  lua_pushlstring(L, text, size);
  // A script error is a clean refusal.
  if (lua_pcall(L, 1, LUA_MULTRET, 0) == 0) {
    const bool told = lua_gettop(L) == 2 && lua_type(L, 2) == LUA_TSTRING;
    if (lua_type(L, 1) != LUA_TTABLE || lua_gettop(L) > 2 || (lua_gettop(L) == 2 && !told)) std::abort();
    if (whole != Whole::Unknown && told != (whole == Whole::No)) {
      std::fprintf(stderr, "xmlParseString: %s\n", told ? "a fault in a whole text" : "no word of a broken text");
      std::abort();
    }
  }
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
