#include "LuaXML.h"

#include "CorvaneFileSystem.h"

#include <tinyxml.h>

#include <new>
#include <string>

#include "XmlGuard.h"

namespace Glimmet {

namespace {

const char kRecursionMessage[] = "LuaXML_ParseNode : recursion too deep";
const char kBoxMetatable[] = "Glimmet.LuaXML.Document";

enum class Source { Missing, Read, TooLarge };

// The bytes of a data file the XML functions read: packages first, then the
// disk (retried ignoring case), then the zip archive, so that scripts name
// their data the same way wherever it ships. A file longer than the guard
// accepts is not read at all; `size` gives its length.
Source ReadXmlSource(const char* path, std::string& out, size_t& size) {
  Corvane::FileSystem* fileSystem = Corvane::FileSystem::Instance();
  if (!fileSystem) return Source::Missing;
  const size_t limit = XmlLimits().m_MaxBytes;
  int64_t length = -1;
  if (fileSystem->ReadWholeFile(path, out, int64_t(limit), &length)) {
    size = out.size();
    return Source::Read;
  }
  if (length < 0 || uint64_t(length) <= limit) return Source::Missing;
  size = size_t(length);
  return Source::TooLarge;
}

// Owns what a parse needs while Lua may raise an error: the userdata's __gc
// frees it, so an error (too deep, out of memory) leaks nothing.
struct XmlBox {
  TiXmlDocument* document;
  std::string* text;
  std::string* refusal;  // why the guarded parse refused the text
};

int CollectBox(lua_State* L) {
  auto* box = static_cast<XmlBox*>(lua_touserdata(L, 1));
  delete box->document;
  delete box->text;
  delete box->refusal;
  box->document = nullptr;
  box->text = nullptr;
  box->refusal = nullptr;
  return 0;
}

XmlBox* PushBox(lua_State* L) {
  auto* box = static_cast<XmlBox*>(lua_newuserdata(L, sizeof(XmlBox)));
  box->document = nullptr;
  box->text = nullptr;
  box->refusal = nullptr;
  if (luaL_newmetatable(L, kBoxMetatable)) {
    lua_pushcfunction(L, CollectBox);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return box;
}

// Parses the text into box->document through the guard. No Lua call
// happens in here; a refusal leaves its reason in box->refusal.
bool ParseBox(XmlBox* box, const char* text, size_t size, const XmlLimits& limits, XmlParseStatus& status) {
  try {
    box->document = new TiXmlDocument;
    box->refusal = new std::string;
    status = ParseXml(*box->document, text, size, limits, box->refusal);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// False when memory ran out.
bool LoadBox(XmlBox* box, const char* path, Source& source, size_t& size) {
  try {
    box->text = new std::string;
    source = ReadXmlSource(path, *box->text, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Common tail: the box replaces argument 1 (so the stack holds as many
// values as the script passed), then the document becomes a table.
int ParseToTable(lua_State* L, XmlBox* box, const char* text, size_t size) {
  // luaL_checkstack in LuaXML_ParseNode fails once a C function's stack
  // would pass LUAI_MAXCSTACK; an element at depth d keeps the arguments,
  // the document table and d element tables there. A document that deep is
  // refused before TinyXML builds it, with the error the table walk gives.
  const size_t reserved = size_t(lua_gettop(L)) + 5;
  XmlLimits limits;
  limits.m_MaxDepth = reserved < LUAI_MAXCSTACK ? LUAI_MAXCSTACK - reserved : 0;
  XmlParseStatus status = XmlParseStatus::Parsed;
  if (!ParseBox(box, text, size, limits, status)) return luaL_error(L, "not enough memory");
  if (status == XmlParseStatus::TooDeep) return luaL_error(L, "stack overflow (%s)", kRecursionMessage);
  if (status != XmlParseStatus::Parsed) return luaL_error(L, "%s", box->refusal->c_str());
  delete box->text;
  box->text = nullptr;
  lua_replace(L, 1);
  lua_newtable(L);
  LuaXML_ParseNode(L, box->document);
  return 1;
}

int XmlParseFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  XmlBox* box = PushBox(L);
  Source source = Source::Missing;
  size_t size = 0;
  if (!LoadBox(box, path, source, size)) return luaL_error(L, "not enough memory");
  if (source == Source::Missing) return 0;
  // An unread text that long is refused by its length alone.
  if (source == Source::TooLarge) return ParseToTable(L, box, "", size);
  return ParseToTable(L, box, box->text->c_str(), size);
}

int XmlParseString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  XmlBox* box = PushBox(L);
  return ParseToTable(L, box, text, size);
}

}  // namespace

void LuaXML_ParseNode(lua_State* L, const TiXmlNode* node) {
  if (!node) return;
  luaL_checkstack(L, 5, kRecursionMessage);
  if (const TiXmlElement* element = node->ToElement()) {
    lua_pushliteral(L, "name");
    lua_pushstring(L, element->Value());
    lua_rawset(L, -3);
    if (const TiXmlAttribute* attribute = element->FirstAttribute()) {
      lua_pushliteral(L, "attr");
      lua_newtable(L);
      for (; attribute; attribute = attribute->Next()) {
        lua_pushstring(L, attribute->Name());
        lua_pushstring(L, attribute->Value());
        lua_rawset(L, -3);
      }
      lua_rawset(L, -3);
    }
  }
  const TiXmlNode* child = node->FirstChild();
  if (!child) return;
  int count = 0;
  for (; child; child = child->NextSibling()) {
    switch (child->Type()) {
      case TiXmlNode::TINYXML_ELEMENT:
        lua_newtable(L);
        LuaXML_ParseNode(L, child);
        lua_rawseti(L, -2, ++count);
        break;
      case TiXmlNode::TINYXML_TEXT:
        lua_pushstring(L, child->Value());
        lua_rawseti(L, -2, ++count);
        break;
      default:
        break;  // comments, declarations, unknown nodes take no index
    }
  }
  lua_pushliteral(L, "n");
  lua_pushnumber(L, count);
  lua_rawset(L, -3);
}

void RegisterLuaXML(lua_State* L) {
  lua_pushliteral(L, "xmlParseFile");
  lua_pushcfunction(L, XmlParseFile);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "xmlParseString");
  lua_pushcfunction(L, XmlParseString);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace Glimmet
