// xmlParseString / xmlParseFile on real documents and files.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "CorvaneCore.h"
#include "LuaXML.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

namespace {

class LuaXMLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    Glimmet::RegisterLuaXML(L);
    // Serialises a table in key order: name, attr (sorted), 1..n, n.
    Run(R"(
      function dump(t)
        if type(t) ~= 'table' then return tostring(t) end
        local parts = {}
        if t.name then parts[#parts + 1] = 'name=' .. t.name end
        if t.attr then
          local keys = {}
          for k in pairs(t.attr) do keys[#keys + 1] = k end
          table.sort(keys)
          for _, k in ipairs(keys) do parts[#parts + 1] = '@' .. k .. '=' .. t.attr[k] end
        end
        for i = 1, #t do parts[#parts + 1] = dump(t[i]) end
        if t.n then parts[#parts + 1] = 'n=' .. t.n end
        return '{' .. table.concat(parts, ' ') .. '}'
      end
    )");
  }
  void TearDown() override { lua_close(L); }

  std::string Run(const std::string& code) { return RunChunk(L, code); }
  std::string Parse(const std::string& xml) {
    lua_pushstring(L, xml.c_str());
    lua_setglobal(L, "__xml");
    return ResultOf(L, "__result = dump(xmlParseString(__xml))");
  }

  lua_State* L = nullptr;
};

std::string Nested(int depth) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<a>";
  for (int i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

}  // namespace

TEST_F(LuaXMLTest, DocumentsBecomeTables) {
  struct Case {
    const char* xml;
    const char* table;
  } cases[] = {
      {"<?xml version=\"1.0\"?><root a=\"1\"><item>hello</item><!-- note --><item/></root>",
       "{{name=root @a=1 {name=item hello n=1} {name=item} n=2} n=1}"},
      {"<e/>", "{{name=e} n=1}"},
      {"<e></e>", "{{name=e} n=1}"},
      {"<e><!-- only --></e>", "{{name=e n=0} n=1}"},
      {"<e>one<c/>two</e>", "{{name=e one {name=c} two n=3} n=1}"},
      {"<e><![CDATA[<raw> & text]]></e>", "{{name=e <raw> & text n=1} n=1}"},
      {"<e x=\"1\" y=\"&lt;2&gt;\"/>", "{{name=e @x=1 @y=<2>} n=1}"},
      {"<e>  a   b  </e>", "{{name=e a b n=1} n=1}"},
      {"<e>\n  <c/>\n</e>", "{{name=e {name=c} n=1} n=1}"},
      {"", "{}"},
      // A malformed document keeps what was read before the error.
      {"<e><c>kept</c><broken", "{{name=e {name=c kept n=1} {name=broken} n=2} n=1}"},
      {"<e><c>kept</c></x><d/></e>", "{{name=e {name=c kept n=1} n=1} n=1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.xml), c.table) << c.xml;
  EXPECT_EQ(Run("assert(xmlParseString(42).n == nil)"), "");  // a number is taken as its text
  EXPECT_EQ(Run("xmlParseString({})"), "test:1: bad argument #1 to 'xmlParseString' (string expected, got table)");
}

TEST_F(LuaXMLTest, FilesAreReadThroughTheFileSystemAndMissingOnesGiveNil) {
  Corvane::CoreStartup();
  EngineTest::TempDir dir;
  dir.Write("Data/Config.xml", "<config><entry key=\"k\">v</entry></config>");
  lua_pushstring(L, dir.File("data/config.xml").c_str());
  lua_setglobal(L, "path");
  lua_pushstring(L, dir.Path().c_str());
  lua_setglobal(L, "folder");
  EXPECT_EQ(Run("r = dump(xmlParseFile(path))"), "");
  lua_getglobal(L, "r");
  EXPECT_STREQ(lua_tostring(L, -1), "{{name=config {name=entry @key=k v n=1} n=1} n=1}");
  lua_pop(L, 1);
  EXPECT_EQ(Run("assert(select('#', xmlParseFile(folder .. '/missing.xml')) == 0)"), "");
  EXPECT_EQ(Run("assert(xmlParseFile(folder .. '/missing.xml') == nil)"), "");
  EXPECT_EQ(Run("assert(xmlParseFile(folder) == nil)"), "");  // a folder is no file
  Corvane::CoreShutdown();
  // Without a file system there is nothing to read from.
  EXPECT_EQ(Run("assert(xmlParseFile(path) == nil)"), "");
}

TEST_F(LuaXMLTest, NestingBeyondTheScriptStackFailsCleanly) {
  const std::string overflow = "test:1: stack overflow (LuaXML_ParseNode : recursion too deep)";
  // The root element is depth 1; with its one argument the call fails at
  // depth 7994, and just below that it still succeeds.
  lua_pushstring(L, Nested(7993).c_str());
  lua_setglobal(L, "deep");
  EXPECT_EQ(Run("local t, d = xmlParseString(deep), 0 while t[1] do t, d = t[1], d + 1 end assert(d == 7993, d)"), "");
  EXPECT_EQ(Parse(Nested(7994)), "error: " + overflow);
  EXPECT_EQ(Parse(Nested(50000)), "error: " + overflow);
  // An unclosed tail nests as deep as a closed one.
  std::string opens;
  for (int i = 0; i < 30000; ++i) opens += "<a>";
  EXPECT_EQ(Parse(opens), "error: " + overflow);
  // Attributes with '>' and comments do not confuse the depth.
  EXPECT_EQ(Parse("<a t=\"x>y\"><!-- <b> --><c/></a>"), "{{name=a @t=x>y {name=c} n=1} n=1}");
  EXPECT_EQ(Parse("<ok/>"), "{{name=ok} n=1}");
}

// Texts crafted so that a scan which reads quotes, CDATA or a byte-order
// mark differently from the parser misses their 100,000 levels.
TEST_F(LuaXMLTest, CraftedDeepDocumentsGiveAScriptErrorAndTheNextParseWorks) {
  Corvane::CoreStartup();
  const std::string overflow = "test:1: stack overflow (LuaXML_ParseNode : recursion too deep)";
  for (const char* name : {"xml-depth-cdata-in-declaration.xml", "xml-depth-bom-quote.xml"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/xml/" + name;
    const std::string text = EngineTest::ReadFile(path);
    ASSERT_GT(text.size(), 100000u);
    lua_pushlstring(L, text.data(), text.size());
    lua_setglobal(L, "text");
    lua_pushstring(L, path.c_str());
    lua_setglobal(L, "path");
    EXPECT_EQ(Run("xmlParseString(text)"), overflow);
    EXPECT_EQ(Run("xmlParseFile(path)"), overflow);
    EXPECT_EQ(Parse("<after a=\"1\"/>"), "{{name=after @a=1} n=1}");
  }
  Corvane::CoreShutdown();
}
