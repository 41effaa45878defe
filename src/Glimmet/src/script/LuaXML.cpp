#include "LuaXML.h"

#include "CorvaneFileSystem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "XmlGuard.h"

namespace Glimmet {

namespace {

const char kRecursionMessage[] = "LuaXML_ParseNode : recursion too deep";
const char kBoxMetatable[] = "Glimmet.LuaXML.Document";
const char kNotWellFormed[] = "not a well-formed XML text: ";
const char kLineAt[] = "line ";
const char kColumnAt[] = ", column ";
const char kEndsInside[] = " (the text ends there, inside an element)";
const char kNoElement[] = "it holds no element (it is empty, or cut short before its first element)";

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
  std::string* refusal;  // why the guarded parse refused the text, or what is wrong in a text it read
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

// What makes a parsed text no whole document, where it is, for the script:
// empty when the text is whole. `source` names the file ("path:line:column:
// ..."), or is null for a text ("line L, column C: ..."). A text cut short
// is one of these: TinyXML stops at the cut inside an element (it knows no
// place then: the cut is the text's end), or finds no element at all when
// the cut comes before the first one.
std::string DescribeFault(const TiXmlDocument& document, const char* text, size_t size, const char* source) {
  std::string place = source ? source : "";
  auto addPlace = [&place, source](int line, int column) {
    place += source ? ":" + std::to_string(line) : kLineAt + std::to_string(line);
    if (column > 0) place += source ? ":" + std::to_string(column) : kColumnAt + std::to_string(column);
  };
  const bool faulty = document.Error() && document.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY;
  if (!faulty) {
    if (document.RootElement()) return std::string();
    return place + (source ? ": " : "") + kNotWellFormed + kNoElement;
  }
  std::string what = document.ErrorDesc();
  if (document.ErrorRow() > 0) {
    addPlace(document.ErrorRow(), document.ErrorCol());
  } else {
    // The parse reads up to the first 0 byte.
    const char* end = static_cast<const char*>(std::memchr(text, 0, size));
    addPlace(1 + int(std::count(text, end ? end : text + size, '\n')), 0);
    what += kEndsInside;
  }
  return place + ": " + kNotWellFormed + what;
}

// Parses the text into box->document through the guard. No Lua call
// happens in here; a refusal leaves its reason in box->refusal, and a text
// the guard read but that is no whole document what is wrong with it.
bool ParseBox(XmlBox* box, const char* text, size_t size, const char* source, const XmlLimits& limits,
              XmlParseStatus& status) {
  try {
    box->document = new TiXmlDocument;
    box->refusal = new std::string;
    status = ParseXml(*box->document, text, size, limits, box->refusal);
    if (status == XmlParseStatus::Parsed) *box->refusal = DescribeFault(*box->document, text, size, source);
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
// values as the script passed), then the document becomes a table. A text
// that is no whole document (a save cut short by a crash or a download)
// still gives the table of what was read, and a second result that says
// what is wrong and where, so that a game can tell it from a whole one.
int ParseToTable(lua_State* L, XmlBox* box, const char* text, size_t size, const char* source) {
  // luaL_checkstack in LuaXML_ParseNode fails once a C function's stack
  // would pass LUAI_MAXCSTACK; an element at depth d keeps the arguments,
  // the document table and d element tables there. A document that deep is
  // refused before TinyXML builds it, with the error the table walk gives.
  const size_t reserved = size_t(lua_gettop(L)) + 5;
  XmlLimits limits;
  limits.m_MaxDepth = reserved < LUAI_MAXCSTACK ? LUAI_MAXCSTACK - reserved : 0;
  XmlParseStatus status = XmlParseStatus::Parsed;
  if (!ParseBox(box, text, size, source, limits, status)) return luaL_error(L, "not enough memory");
  if (status == XmlParseStatus::TooDeep) return luaL_error(L, "stack overflow (%s)", kRecursionMessage);
  if (status != XmlParseStatus::Parsed) return luaL_error(L, "%s", box->refusal->c_str());
  delete box->text;
  box->text = nullptr;
  lua_replace(L, 1);
  lua_newtable(L);
  LuaXML_ParseNode(L, box->document);
  if (box->refusal->empty()) return 1;
  lua_pushlstring(L, box->refusal->data(), box->refusal->size());
  return 2;
}

int XmlParseFile(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  XmlBox* box = PushBox(L);
  Source source = Source::Missing;
  size_t size = 0;
  if (!LoadBox(box, path, source, size)) return luaL_error(L, "not enough memory");
  if (source == Source::Missing) return 0;
  // An unread text that long is refused by its length alone.
  if (source == Source::TooLarge) return ParseToTable(L, box, "", size, path);
  return ParseToTable(L, box, box->text->c_str(), size, path);
}

int XmlParseString(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  XmlBox* box = PushBox(L);
  return ParseToTable(L, box, text, size, nullptr);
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
