// Data tables through the real script API: files written to a temp folder,
// loaded through the file system and read from Lua.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "CorvaneConverter.h"
#include "CorvaneResTableManager.h"
#include "FrameworkFixture.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

// show(v): a value as text with table keys sorted, so that results compare
// as strings.
const char* const kShow = R"(
function show(v)
  if type(v) ~= 'table' then return tostring(v) end
  local keys = {}
  for k in pairs(v) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
  local parts = {}
  for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. show(v[k]) end
  return '{' .. table.concat(parts, ',') .. '}'
end
T = ResTableManager.Instance()
)";

class ResTableTest : public FrameworkTest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    MakeApp();
    ASSERT_EQ(Run(kShow), "");
  }

  // Writes the file and returns its path.
  std::string Write(const std::string& name, const std::string& text) {
    m_Dir.Write(name, text);
    return m_Dir.File(name);
  }
  bool Load(int id, const std::string& name, const std::string& text, const std::string& key = "") {
    return ResTableManager::Instance()->LoadTable(id, Write(name, text), key);
  }
  std::string Show(const std::string& expression) { return Eval("show(" + expression + ")"); }
  // The lines reported since the last call, each with a line end: the
  // reports reach the framework's log.
  std::string Reports() {
    std::string text;
    for (const std::string& line : m_App->m_Logs) text += line + "\n";
    m_App->m_Logs.clear();
    return text;
  }

  FrameworkTest::CoreServices m_Core;
  EngineTest::TempDir m_Dir;
};

// One table with a column of every type; each case puts its cell in the
// column of its type (the other cells hold 0) and reads it back.
TEST_F(ResTableTest, CellsBecomeScriptValuesByTheirColumnType) {
  struct Case {
    const char* column;
    const char* cell;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"n", "12", "12"},
      {"n", "-3.5", "-3.5"},
      {"n", "1e3", "1000"},
      {"n", "0x10", "16"},
      {"n", " 7", "7"},
      {"n", "12abc", "12"},
      {"n", "abc", "0"},
      {"n", "", "0"},
      {"s", "plain", "plain"},
      {"s", "\"abc\"", "abc"},
      {"s", "\"", "\""},
      {"s", "\"a\"b\"", "a\"b"},
      {"s", "", ""},
      {"a", "[3,5,8]", "{1=3,2=5,3=8}"},
      {"a", "[1,,2,]", "{1=1,2=2}"},
      {"a", "[7]", "{1=7}"},
      {"a", "[,]", "{}"},
      {"a", "[]", "nil"},
      {"a", "5", "nil"},
      {"b", "[[1,2],[3]]", "{1={1=1,2=2},2={1=3}}"},
      {"b", "[[1],[],[2]]", "{1={1=1},3={1=2}}"},
      {"b", "[[]]", "{}"},
      {"b", "[[4,5]", "{}"},
      {"b", "[]", "nil"},
      {"b", "[1,2]", "{}"},
  };
  std::string text = "string\tnumber\tstring\tarray\tarray2\nid\tn\ts\ta\tb\n";
  for (size_t i = 0; i < cases.size(); ++i) {
    text += std::to_string(i);
    for (const char* column : {"n", "s", "a", "b"})
      text += std::string("\t") + (column == std::string(cases[i].column) ? cases[i].cell : "0");
    text += "\n";
  }
  ASSERT_TRUE(Load(1, "cells.txt", text));
  for (size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(Show("T:GetValue(1, " + std::to_string(i) + ", '" + cases[i].column + "')"), cases[i].value)
        << "cell [" << cases[i].cell << "] in column " << cases[i].column;
}

// Number cells are read as "%lf" reads them, whichever path the reader
// takes.
TEST(TableCells, NumbersReadAsTheEnginesNumberConversion) {
  const std::vector<std::string> cells = {"0",     "-0",   "1",      "-1",   "3.25",  "1e3",     "1e",  "1e+",
                                          "1.5e3x", "1.",  "-.5",    ".",    ".e1",   "5e-400",  "1e400", "-1e400",
                                          "0x1A",  "-0X1a", "  7",   "+3",   "12abc", "-",       "inf", "nan",
                                          "00x5",  "123456789012345678901234567890", "0.1", "9007199254740993"};
  std::string text = "number\nn\n";
  for (const std::string& cell : cells) text += cell + "\t\n";
  RefPointer<TableData> table = TableData::ParseIndexed(text, "numbers");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetRowCount(), cells.size());
  lua_State* L = luaL_newstate();
  for (size_t i = 0; i < cells.size(); ++i) {
    table->PushCell(L, *table->GetRow(int64_t(i)), 0);
    const double expected = Converter::String2Double(cells[i]);
    const double read = lua_tonumber(L, -1);
    if (expected != expected) EXPECT_NE(read, read) << cells[i];
    else EXPECT_EQ(read, expected) << cells[i];
    lua_pop(L, 1);
  }
  lua_close(L);
}

TEST_F(ResTableTest, EveryLookupFormOnKeyedAndNumberedTables) {
  const std::string text =
      "string\tnumber\tarray\tstring\n"
      "key\tlevel\tdrops\tname\n"
      "7\t3\t[1,2]\tgoblin\n"
      "orc\t5\t[9]\torc chief\n";
  ASSERT_TRUE(Load(1, "keyed.txt", text, "key"));
  ASSERT_TRUE(Load(2, "numbered.txt", text));

  struct Case {
    const char* call;
    const char* value;
  };
  const std::vector<Case> cases = {
      // Keyed: a string selects the row by key, a list of names the columns.
      {"T:GetValue(1, '7', 'name')", "goblin"},
      {"T:GetValue(1, 'orc', 'level')", "5"},
      {"T:GetValue(1, 'orc', {'name', 'drops', 'missing', 3})", "{drops={1=9},name=orc chief}"},
      {"T:GetValue(1, 'elf', 'name')", "nil"},
      {"T:GetValue(1, 'orc', 'missing')", "nil"},
      {"T:GetValue(1, 'elf', {'name'})", "nil"},
      {"T:GetRowValue(1, '7')", "{drops={1=1,2=2},key=7,level=3,name=goblin}"},
      {"T:GetRowValue(1, 'elf')", "nil"},
      // A number where the key goes takes the numbered form: nil on a keyed
      // table.
      {"T:GetValue(1, 7, 'name')", "nil"},
      {"T:GetValue(1, 0, 3)", "nil"},
      {"T:GetRowValue(1, 0)", "nil"},
      // Numbered: rows by position, columns by name, number or list.
      {"T:GetValue(2, 1, 'name')", "orc chief"},
      {"T:GetValue(2, 0, 3)", "goblin"},
      {"T:GetValue(2, 0, 1)", "3"},
      {"T:GetValue(2, 1, {'key', 'level'})", "{key=orc,level=5}"},
      {"T:GetRowValue(2, 1)", "{drops={1=9},key=orc,level=5,name=orc chief}"},
      {"T:GetValue(2, 2, 'name')", "nil"},
      {"T:GetValue(2, -1, 'name')", "nil"},
      {"T:GetValue(2, 0, 4)", "nil"},
      {"T:GetValue(2, 0, -1)", "nil"},
      {"T:GetValue(2, '7', 'name')", "nil"},
      {"T:GetRowValue(2, '7')", "nil"},
      {"T:GetValue(3, 0, 'name')", "nil"},
      {"T:GetRowNum(1)", "2"},
      {"T:GetRowNum(2)", "2"},
      {"T:GetRowNum(3)", "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.call), c.value) << c.call;
  EXPECT_NE(Eval("T:GetValue(1)").find("No matching overload found"), std::string::npos);
}

TEST_F(ResTableTest, CarriageReturnsAndLineFeedsGiveTheSameTable) {
  const std::string lines[] = {"number\tstring\tarray", "id\tname\tlist", "1\tone\t[1]", "2\ttwo\t[2,2]"};
  std::string lf, crlf, cr;
  for (const std::string& line : lines) {
    lf += line + "\n";
    crlf += line + "\r\n";
    cr += line + "\r";
  }
  ASSERT_TRUE(Load(1, "lf.txt", lf));
  ASSERT_TRUE(Load(2, "crlf.txt", crlf));
  ASSERT_TRUE(Load(3, "cr.txt", cr));
  // And without a line end after the last line.
  crlf.resize(crlf.size() - 2);
  ASSERT_TRUE(Load(4, "crlf-open.txt", crlf));
  const std::string rows = "show({T:GetRowValue(%, 0), T:GetRowValue(%, 1), T:GetRowNum(%)})";
  auto rowsOf = [&](int id) {
    std::string expression = rows;
    for (size_t at; (at = expression.find('%')) != std::string::npos;) expression.replace(at, 1, std::to_string(id));
    return Eval(expression);
  };
  EXPECT_EQ(rowsOf(1), "{1={id=1,list={1=1},name=one},2={id=2,list={1=2,2=2},name=two},3=2}");
  for (int id : {2, 3, 4}) EXPECT_EQ(rowsOf(id), rowsOf(1)) << id;
}

TEST_F(ResTableTest, KeyedTablesKeepTheFirstRowOfAKey) {
  ASSERT_TRUE(Load(1, "dup.txt", "string\tnumber\nkey\tvalue\na\t1\nb\t2\na\t3\n", "key"));
  EXPECT_EQ(Eval("T:GetValue(1, 'a', 'value')"), "1");
  EXPECT_EQ(Eval("T:GetRowNum(1)"), "2");
}

// Comment rows and rows of one cell are skipped; a short row is reported
// once with its file and line; "*" starts a comment in data rows only.
TEST_F(ResTableTest, CommentsAndShortRowsAreSkippedAndReported) {
  const std::string path = Write("rows.txt",
                                 "string\tnumber\n"
                                 "*name\tn\n"
                                 "* a comment\twith a tab\n"
                                 "a\t1\n"
                                 "\n"
                                 "lonely\n"
                                 "b\n"
                                 "c\t3\n");
  Reports();
  ASSERT_TRUE(ResTableManager::Instance()->LoadTable(1, path, ""));
  const std::string report = Reports();
  EXPECT_EQ(Show("T:GetRowValue(1, 0)"), "{*name=a,n=1}");
  EXPECT_EQ(Eval("T:GetValue(1, 1, '*name')"), "c");
  EXPECT_EQ(Eval("T:GetRowNum(1)"), "2");
  EXPECT_EQ(report,
            path + ": line 5 has fewer than 2 cells and is skipped\n" +
            path + ": line 6 has fewer than 2 cells and is skipped\n" +
            path + ": line 7 has fewer than 2 cells and is skipped\n");

  // A table whose rows all have one cell has no rows.
  ASSERT_TRUE(Load(2, "single.txt", "number\nn\n1\n2\n"));
  EXPECT_EQ(Eval("T:GetRowNum(2)"), "0");
}

// A column type that is none of the four would shift the types of the
// columns after it: the table is not loaded, and the report says why. A
// column without a type reads as nil; cells a short row lacks read as nil.
TEST_F(ResTableTest, UnknownTypesAreRefusedAndShortRowsKeepColumnsInPlace) {
  Reports();
  EXPECT_FALSE(Load(1, "types.txt",
                    "number\tNumber\tstring\tarray\n"
                    "a\tb\tc\td\n"
                    "1\t2\tthree\t[4]\n"));
  EXPECT_EQ(Reports(), m_Dir.File("types.txt") +
                           ":1:2: warning: column 'b' has the unknown type 'Number' (number, string, array or array2); "
                           "the table is not loaded\n");
  EXPECT_EQ(Eval("T:GetRowNum(1)"), "-1");
  ASSERT_TRUE(Load(1, "short.txt",
                   "number\tnumber\tstring\tarray\n"
                   "a\tb\tc\td\n"
                   "1\t2\tthree\t[4]\n"
                   "5\t6\n"));
  ASSERT_TRUE(Load(2, "fewtypes.txt", "string\nkey\tmore\nk\tv\n", "key"));
  const std::string report = Reports();
  EXPECT_EQ(Show("T:GetRowValue(1, 0)"), "{a=1,b=2,c=three,d={1=4}}");
  EXPECT_EQ(Show("T:GetRowValue(1, 1)"), "{a=5,b=6}");
  EXPECT_EQ(Show("T:GetValue(1, 1, 3)"), "nil");
  EXPECT_EQ(Show("T:GetRowValue(2, 'k')"), "{key=k}");
  EXPECT_NE(report.find("line 4 has 2 of 4 cells"), std::string::npos) << report;
}

// A cell its column's type does not read is named with its file, row and
// column; the table loads as the design reads it. Past the first ten of a
// table the rest are counted.
TEST_F(ResTableTest, CellsTheirTypeDoesNotReadAreNamedWhereTheyStand) {
  Reports();
  ASSERT_TRUE(Load(1, "items.txt",
                   "string\tnumber\tarray\tarray2\n"
                   "id\tprice\tcolour\tdrops\n"
                   "sword\t120\t[200,200,220]\t[[1,2],[3]]\n"
                   "shield\tfree\t150,110,60\t[[1],[x]]\n"
                   "bow\t 12 \t[]\t\n"
                   "axe\t12abc\t[1,,2]\t[1,2]\n",
                   "id"));
  const std::string path = m_Dir.File("items.txt");
  EXPECT_EQ(Reports(), path + ":4:2: warning: 'free' in column 'price' is not a number; it reads as 0\n" + path +
                           ":4:3: warning: '150,110,60' in column 'colour' is not an array of numbers like [3,5,8]\n" +
                           path + ":4:4: warning: '[[1],[x]]' in column 'drops' is not an array of arrays like "
                                  "[[1,2],[3]]\n" +
                           path + ":6:2: warning: '12abc' in column 'price' is not a number; it reads as 12\n" + path +
                           ":6:4: warning: '[1,2]' in column 'drops' is not an array of arrays like [[1,2],[3]]\n");
  EXPECT_EQ(Show("T:GetRowValue(1, 'shield')"), "{colour={1=50,2=110,3=6},drops={1={1=1},2={1=0}},id=shield,price=0}");
  std::string many = "number\tnumber\nx\ty\n";
  for (int row = 0; row < 12; ++row) many += "one\ttwo\n";
  ASSERT_TRUE(Load(2, "many.txt", many));
  const std::string report = Reports();
  size_t lines = 0;
  for (size_t at = report.find('\n'); at != std::string::npos; at = report.find('\n', at + 1)) ++lines;
  EXPECT_EQ(lines, 11u) << report;
  EXPECT_NE(report.find(m_Dir.File("many.txt") + ":7:2: warning: 'two' in column 'y'"), std::string::npos) << report;
  EXPECT_NE(report.find(m_Dir.File("many.txt") + ": warning: 14 more cells do not read as their columns' types\n"),
            std::string::npos)
      << report;
}

TEST_F(ResTableTest, LoadFailuresLeaveWhatIsLoaded) {
  ASSERT_TRUE(Load(1, "a.txt", "number\tnumber\nx\ty\n1\t2\n"));
  // A taken id keeps its table.
  EXPECT_FALSE(Load(1, "b.txt", "number\tnumber\nx\ty\n7\t8\n"));
  EXPECT_EQ(Eval("T:GetValue(1, 0, 'x')"), "1");
  EXPECT_FALSE(ResTableManager::Instance()->LoadTable(2, m_Dir.File("missing.txt"), ""));
  m_Dir.Write("folder/inside.txt", "x");
  EXPECT_FALSE(ResTableManager::Instance()->LoadTable(2, m_Dir.File("folder"), ""));
  EXPECT_FALSE(Load(2, "empty.txt", ""));
  EXPECT_FALSE(Load(2, "onerecord.txt", "number\tnumber\n"));
  Reports();
  EXPECT_FALSE(Load(2, "nokey.txt", "number\tnumber\nx\ty\n1\t2\n", "z"));
  EXPECT_NE(Reports().find("no column is named \"z\""), std::string::npos);
  EXPECT_EQ(Eval("T:GetRowNum(2)"), "-1");

  // A names record with nothing after it is a table without rows.
  EXPECT_EQ(Eval("T:LoadTable(2, '" + Write("norows.txt", "number\nx") + "', '')"), "true");
  EXPECT_EQ(Eval("T:GetRowNum(2)"), "0");
  EXPECT_EQ(Run("T:RemoveTable(2); T:RemoveTable(99)"), "");
  EXPECT_EQ(Eval("T:GetRowNum(2)"), "-1");
  EXPECT_EQ(Run("T:Reset()"), "");
  EXPECT_EQ(Eval("T:GetRowNum(1)"), "-1");

  // A framework reset empties the tables too.
  ASSERT_TRUE(Load(3, "c.txt", "number\tnumber\nx\ty\n1\t2\n"));
  m_App->DoReset();
  EXPECT_EQ(ResTableManager::Instance()->GetRowNum(3), -1);
}

// Malformed text never reads outside the table: a mutation of every byte
// of a valid table, and every truncation, loads or fails and answers every
// lookup.
TEST(TableCells, DamagedTextNeverReadsOutsideTheTable) {
  const std::string valid =
      "string\tnumber\tarray\tarray2\r\n"
      "k\tn\ta\tb\r\n"
      "\"x\"\t1.5\t[1,2]\t[[1],[],[2,3]]\r\n"
      "*c\r\n"
      "y\t2\t[]\t[[\r\n";
  const char replacements[] = {'\t', '\n', '\r', '"', '[', ']', ',', '*', 'z', '\0'};
  lua_State* L = luaL_newstate();
  auto readRow = [L](const TableData& table, const TableData::Row* row) {
    if (!row) return;
    for (size_t c = 0; c <= table.GetColumnCount() + 1; ++c) {
      table.PushCell(L, *row, c);
      lua_pop(L, 1);
    }
  };
  auto readAll = [&](const RefPointer<TableData>& table) {
    if (!table) return;
    for (int64_t r = -1; r <= int64_t(table->GetRowCount()); ++r) readRow(*table, table->GetRow(r));
    for (const char* key : {"x", "\"x\"", "y", "k", "", "z"}) readRow(*table, table->FindRow(key));
  };
  testing::internal::CaptureStderr();
  for (size_t cut = 0; cut <= valid.size(); ++cut) readAll(TableData::ParseIndexed(valid.substr(0, cut), "cut"));
  for (size_t at = 0; at < valid.size(); ++at) {
    for (char c : replacements) {
      std::string text = valid;
      text[at] = c;
      readAll(TableData::ParseIndexed(text, "mutated"));
      readAll(TableData::ParseKeyed(text, "k", "mutated"));
    }
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(lua_gettop(L), 0);
  lua_close(L);
}

}  // namespace

// A script finalizer that fails while a lookup makes its values (the row's
// table, its texts: allocations) fails the lookup with its own error, and the
// lookup's hold on its table ends: a table the finalizer removed meanwhile
// goes with the last hold. The next lookups answer.
TEST_F(ResTableTest, AFinalizerFailingWhileALookupMakesItsValues) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run("names = {'name', 'list'}"), "");
  const std::string text =
      "string\tstring\tarray\nid\tname\tlist\nk\ta name long enough to be held on the heap\t[1,2]\n";
  // The function, then its arguments.
  for (const char* lookup :
       {"T.GetRowValue, T, 1, 'k'", "T.GetValue, T, 1, 'k', 'name'", "T.GetValue, T, 1, 'k', names"}) {
    SCOPED_TRACE(lookup);
    ASSERT_TRUE(Load(1, "rows.txt", text, "id"));
    const RefPointer<TableData> table = ResTableManager::Instance()->GetTable(1);
    ASSERT_TRUE(table);
    const std::string call(lookup);
    const size_t comma = call.find(',');
    ASSERT_EQ(Run("local F = " + call.substr(0, comma) +
                  "; ArmFinalizer(function() T:RemoveTable(1); error('wrapper finalizer failed') end);"
                  " armedProxy = nil; local ok, err = pcall(F" + call.substr(comma) + "); DisarmFinalizer();"
                  " okText = tostring(ok); errText = tostring(err)"),
              "");
    EXPECT_EQ(Eval("okText"), "false");
    EXPECT_EQ(Eval("errText"), "test:1: wrapper finalizer failed");
    EXPECT_EQ(Eval("T:GetRowNum(1)"), "-1");
    // Only this test holds the removed table now.
    EXPECT_EQ(table->GetRefCount(), 1);
  }
  ASSERT_TRUE(Load(1, "rows.txt", text, "id"));
  EXPECT_EQ(Show("T:GetValue(1, 'k', names)"), "{list={1=1,2=2},name=a name long enough to be held on the heap}");
}
