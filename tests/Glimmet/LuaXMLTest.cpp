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
  // What follows the table: "" for none, else the second result's text.
  std::string Fault(const std::string& xml) {
    lua_pushlstring(L, xml.data(), xml.size());
    lua_setglobal(L, "__xml");
    return ResultOf(L, "local r = {xmlParseString(__xml)}\n"
                       "assert(type(r[1]) == 'table' and #r <= 2)\n"
                       "__result = r[2] == nil and '' or r[2]");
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
      // A malformed document keeps what was read before the error (and
      // says what is wrong in a second result).
      {"<e><c>kept</c><broken", "{{name=e {name=c kept n=1} {name=broken} n=2} n=1}"},
      {"<e><c>kept</c></x><d/></e>", "{{name=e {name=c kept n=1} n=1} n=1}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.xml), c.table) << c.xml;
  // A whole document gives its table alone.
  EXPECT_EQ(Run("assert(select('#', xmlParseString('<e><c/></e>')) == 1)"), "");
  EXPECT_EQ(Run("assert(xmlParseString(42).n == nil)"), "");  // a number is taken as its text
  EXPECT_EQ(Run("xmlParseString({})"), "test:1: bad argument #1 to 'xmlParseString' (string expected, got table)");
}

// A save or a settings file cut short by a crash or a download that
// stopped is no whole document: the table of what was read comes with a
// second result, what is wrong and where, at whatever point the text was
// cut. A whole document, however written, gives none.
TEST_F(LuaXMLTest, ATextThatIsNoWholeDocumentSaysSoInASecondResult) {
  const std::string save =
      "<?xml version=\"1.0\"?>\n<!-- save -->\n<save v=\"2\">\n  <item id=\"1\">sword &amp; shield</item>\n"
      "  <![CDATA[x<y]]>\n  <item id=\"2\"/>\n</save>\n";
  const std::string notWellFormed = "not a well-formed XML text: ";
  const std::string noElement =
      notWellFormed + "it holds no element (it is empty, or cut short before its first element)";
  const std::string endsInside = " (the text ends there, inside an element)";
  const struct {
    std::string xml;
    std::string fault;
  } cases[] = {
      // Cut inside an element: TinyXML knows the place, or the cut is the
      // text's end.
      {"<save><item id=\"1\"/><item id=\"2\"/><ite", "line 1, column 36: " + notWellFormed + "Failed to read Element name"},
      {"<save><item id=\"1\"/>", "line 1: " + notWellFormed + "Error reading Element value." + endsInside},
      {"<save>\n  <item id=\"1\"/>\n  <item id=\"2\"/>", "line 3: " + notWellFormed + "Error reading Element value." + endsInside},
      {"<save>\n  <item id=\"1\"/>\n  <item id=\"2\"/>\n", "line 4, column 1: " + notWellFormed + "Error reading end tag."},
      {"<save>\n  <item id=\"1\"/>\n</sa", "line 3, column 1: " + notWellFormed + "Error reading end tag."},
      {"<a b='1'>\n<c>\n", "line 3, column 1: " + notWellFormed + "Error reading end tag."},
      {"<save>\n  <item id", "line 2, column 9: " + notWellFormed + "Error reading Attributes."},
      // Cut before the first element, or nothing at all.
      {"", noElement},
      {" \n\t", noElement},
      {"<", noElement},
      {"<?xml version=\"1.0\"?>\n<!-- sa", noElement},
      {save.substr(0, 37), noElement},
      // Whole documents, one with a byte after a 0 byte (the parse ends there).
      {save, ""},
      {"<e/>", ""},
      {"<?xml version=\"1.0\"?><!-- c --><e>t</e>", ""},
      {std::string("<e/>\0<broken", 12), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Fault(c.xml), c.fault) << c.xml;
  // Every cut of a whole document says so; the document itself does not.
  for (size_t cut = 0; cut < save.size(); ++cut) {
    const std::string fault = Fault(save.substr(0, cut));
    // Past the root's end tag only white space is left out.
    if (cut >= save.size() - 1) {
      EXPECT_EQ(fault, "") << cut;
    } else {
      EXPECT_NE(fault.find(notWellFormed), std::string::npos) << cut << ": " << fault;
    }
  }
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
  // A file cut short: its table and what is wrong, named by the path given.
  dir.Write("cut.xml", "<config>\n  <entry key=\"k\">v</entry>\n  <entry key");
  dir.Write("empty.xml", "");
  EXPECT_EQ(Run("local t, why = xmlParseFile(folder .. '/cut.xml')\n"
                "assert(t[1].name == 'config' and #t[1] == 2, dump(t))\n"
                "assert(why == folder .. '/cut.xml:3:10: not a well-formed XML text: Error reading Attributes.', why)\n"
                "t, why = xmlParseFile(folder .. '/empty.xml')\n"
                "assert(next(t) == nil and why == folder .. '/empty.xml: not a well-formed XML text: it holds no "
                "element (it is empty, or cut short before its first element)', why)\n"
                "assert(select('#', xmlParseFile(path)) == 1)"),
            "");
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
