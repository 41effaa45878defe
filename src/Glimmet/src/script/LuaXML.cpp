#include "LuaXML.h"

#include "CorvaneException.h"
#include "CorvaneFileSystem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace Glimmet {

namespace {

const char kRecursionMessage[] = "LuaXML_ParseNode : recursion too deep";
const char kBoxMetatable[] = "Glimmet.LuaXML.Document";

// The bytes of a data file the XML functions read; false when no file can
// be read at `path`.
bool ReadXmlSource(const char* path, std::string& out) {
  // Packages first, then the disk (retried ignoring case), then the zip
  // archive: scripts name their data the same way wherever it ships.
  Corvane::FileSystem* fileSystem = Corvane::FileSystem::Instance();
  return fileSystem && fileSystem->ReadWholeFile(path, out);
}

// Owns what a parse needs while Lua may raise an error: the userdata's __gc
// frees it, so an error (too deep, out of memory) leaks nothing.
struct XmlBox {
  TiXmlDocument* document;
  std::string* text;
};

int CollectBox(lua_State* L) {
  auto* box = static_cast<XmlBox*>(lua_touserdata(L, 1));
  delete box->document;
  delete box->text;
  box->document = nullptr;
  box->text = nullptr;
  return 0;
}

XmlBox* PushBox(lua_State* L) {
  auto* box = static_cast<XmlBox*>(lua_newuserdata(L, sizeof(XmlBox)));
  box->document = nullptr;
  box->text = nullptr;
  if (luaL_newmetatable(L, kBoxMetatable)) {
    lua_pushcfunction(L, CollectBox);
    lua_setfield(L, -2, "__gc");
  }
  lua_setmetatable(L, -2);
  return box;
}

const char* Find(const char* p, const char* end, const char* what) {
  const size_t size = std::strlen(what);
  for (; p + size <= end; ++p)
    if (std::memcmp(p, what, size) == 0) return p + size;
  return end;
}

const char* After(const char* p, const char* end, char c) {
  const void* found = std::memchr(p, c, size_t(end - p));
  return found ? static_cast<const char*>(found) + 1 : end;
}

// The deepest element nesting TinyXML would build from the text, found
// without recursion, so that a document too deep for the script stack is
// refused before the recursive parser could run out of C stack.
size_t ElementDepth(const char* p, const char* end) {
  size_t depth = 0;
  size_t deepest = 0;
  while (p < end) {
    p = After(p, end, '<');
    if (p >= end) break;
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '/') {
      if (depth) --depth;
      p = After(p, end, '>');
    } else if (end - p >= 3 && std::memcmp(p, "!--", 3) == 0) {
      p = Find(p + 3, end, "-->");
    } else if (end - p >= 8 && std::memcmp(p, "![CDATA[", 8) == 0) {
      p = Find(p + 8, end, "]]>");
    } else if (std::isalpha(c) || c == '_' || c >= 127) {
      // A start tag; quoted attribute values may hold '>'.
      char previous = 0;
      while (p < end && *p != '>') {
        if (*p == '"' || *p == '\'') {
          p = After(p + 1, end, *p);
          previous = 0;
          continue;
        }
        previous = *p++;
      }
      if (previous != '/') deepest = std::max(deepest, ++depth);
      if (p < end) ++p;
    } else {
      p = After(p, end, '>');  // declaration, DOCTYPE, anything else
    }
  }
  return deepest;
}

// Parses box->text into box->document. No Lua call happens in here.
bool ParseBox(XmlBox* box, const char* text) {
  try {
    box->document = new TiXmlDocument;
    box->document->Parse(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool LoadBox(XmlBox* box, const char* path) {
  try {
    box->text = new std::string;
    return ReadXmlSource(path, *box->text);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Common tail: the box replaces argument 1 (so the stack holds as many
// values as the script passed), then the document becomes a table.
int ParseToTable(lua_State* L, XmlBox* box, const char* text, size_t size) {
  // luaL_checkstack in LuaXML_ParseNode fails once a C function's stack
  // would pass LUAI_MAXCSTACK; an element at depth d keeps the arguments,
  // the document table and d element tables there.
  const size_t depth = ElementDepth(text, text + size);
  if (size_t(lua_gettop(L)) + depth + 5 > LUAI_MAXCSTACK) return luaL_error(L, "stack overflow (%s)", kRecursionMessage);
  if (!ParseBox(box, text)) return luaL_error(L, "not enough memory");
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
  if (!LoadBox(box, path)) return 0;
  return ParseToTable(L, box, box->text->c_str(), box->text->size());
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
