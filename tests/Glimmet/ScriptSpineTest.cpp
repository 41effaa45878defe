// The registration spine: one call per step of the table in
// docs/SCRIPT_BINDINGS.md, the classes of a new main state in that order and
// the same in every state, and the constant classes (pixel formats and
// input) with the values scripts compare against.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetLuaScriptVM.h"
#include "GlimmetPixelFormat.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "TestSupport.h"

namespace {

const std::string kSourceRoot = std::string(ENGINE_TEST_DATA_DIR) + "/../../..";

// One row of the step table in docs/SCRIPT_BINDINGS.md.
struct Step {
  std::string number;  // "87", "80-81", or a dash for a registration of ours
  std::string function;
  std::vector<std::string> classes;  // none for a step of global functions
  std::string file;                  // below src/Glimmet/src/
  bool filled = false;
};

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::istringstream in(line.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The names in backticks of a cell.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> names;
  for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
    const size_t close = cell.find('`', open + 1);
    names.push_back(cell.substr(open + 1, close - open - 1));
    open = close;
  }
  return names;
}

std::vector<Step> StepTable() {
  std::istringstream doc(EngineTest::ReadFile(kSourceRoot + "/docs/SCRIPT_BINDINGS.md"));
  std::vector<Step> steps;
  bool inTable = false;
  for (std::string line; std::getline(doc, line);) {
    if (line.rfind("| Step | Function |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.rfind("|", 0) != 0) break;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() != 5) {
      ADD_FAILURE() << "a row of the step table without its five cells: " << line;
      continue;
    }
    Step step;
    step.number = cells[0];
    step.function = Quoted(cells[1]).at(0);
    if (cells[2].rfind("functions", 0) != 0) step.classes = Quoted(cells[2]);
    step.file = Quoted(cells[3]).at(0);
    step.filled = cells[4] == "filled";
    EXPECT_TRUE(step.filled || cells[4] == "waiting") << line;
    steps.push_back(step);
  }
  return steps;
}

// The steps of the spine, in its order: its Register...(L) calls, and in
// place of the walk of the controls' table (RegisterControlRows) the rows
// with a step, each as the registration function it names or else as
// itself ("Control<CheckBox>").
std::vector<std::string> SpineCalls() {
  std::istringstream spine(
      EngineTest::ReadFile(kSourceRoot + "/src/Glimmet/src/spine/RegisterEngineBindings.cpp"));
  std::vector<std::string> calls, rows;
  for (std::string line; std::getline(spine, line);) {
    const size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos) continue;
    const size_t open = line.find('(', at);
    if (line.find("),  // ", at) != std::string::npos && open != std::string::npos) {
      const size_t named = line.find("&Register", open);
      rows.push_back(named == std::string::npos ? line.substr(at, open - at)
                                                : line.substr(named + 1, line.find(')', named) - named - 1));
      continue;
    }
    if (line.compare(at, 8, "Register") != 0) continue;
    const size_t call = line.find("(L);", at);
    if (call == std::string::npos) continue;
    if (line.compare(at, call - at, "RegisterControlRows") == 0)
      calls.insert(calls.end(), rows.begin(), rows.end());
    else
      calls.push_back(line.substr(at, call - at));
  }
  return calls;
}

std::vector<std::string> ClassNames(lua_State* L) {
  std::vector<std::string> names;
  lua_getglobal(L, "class_names");
  lua_call(L, 0, 1);
  for (int i = 1;; ++i) {
    lua_rawgeti(L, -1, i);
    if (lua_isnil(L, -1)) break;
    names.push_back(lua_tostring(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return names;
}

std::vector<std::string> NamesOfState(lua_State* L) {
  std::vector<std::string> names = ClassNames(L);
  lua_close(L);
  return names;
}

// The table names every step once, in order, each function where it says;
// the spine calls exactly those functions in that order.
TEST(ScriptSpine, CallsOneFunctionPerStepOfTheTableInItsOrder) {
  const std::vector<Step> steps = StepTable();
  ASSERT_FALSE(steps.empty());
  int next = 1;
  std::vector<std::string> functions;
  for (const Step& step : steps) {
    functions.push_back(step.function);
    const std::string source = EngineTest::ReadFile(kSourceRoot + "/src/Glimmet/src/" + step.file);
    // A registration function, or a row of the controls' table.
    const bool row = step.function.rfind("Register", 0) != 0;
    EXPECT_NE(source.find(row ? step.function + "()" : "void " + step.function + "(lua_State"), std::string::npos)
        << step.function << " in " << step.file;
    if (step.number.find_first_of("0123456789") != 0) continue;  // ours, no step
    const size_t dash = step.number.find('-');
    EXPECT_EQ(std::stoi(step.number), next) << step.function;
    next = (dash == std::string::npos ? std::stoi(step.number) : std::stoi(step.number.substr(dash + 1))) + 1;
  }
  EXPECT_EQ(next, 140);
  EXPECT_EQ(SpineCalls(), functions);
}

// The classes of a new state follow the table: every class has its row, in
// the table's order; a filled step's classes are all there, a waiting
// step's none. Every state has the same, at start-up and after a reset.
TEST(ScriptSpine, EveryStateHasTheClassesInTheStepOrder) {
  const std::vector<std::string> first = NamesOfState(Glimmet::CreateLuaState());
  const std::set<std::string> registered(first.begin(), first.end());
  ASSERT_EQ(registered.size(), first.size()) << "a class name registered twice";
  std::vector<std::string> expected;
  for (const Step& step : StepTable()) {
    for (const std::string& name : step.classes) {
      EXPECT_EQ(registered.count(name) == 1, step.filled) << name << " of " << step.function;
      if (registered.count(name)) expected.push_back(name);
    }
  }
  EXPECT_EQ(first, expected) << "a class out of its step's place, or one without a step";

  EXPECT_EQ(NamesOfState(Glimmet::CreateLuaState()), first);
  Glimmet::UISystem ui;
  EXPECT_EQ(ClassNames(ui.GetLuaState()), first);
  ui.Reset();
  EXPECT_EQ(ClassNames(ui.GetLuaState()), first);
}

class ScriptConstants : public ::testing::Test {
 protected:
  void SetUp() override { L = Glimmet::CreateLuaState(); }
  void TearDown() override { lua_close(L); }
  std::string Eval(const std::string& expression) { return ResultOf(L, "__result = tostring(" + expression + ")"); }
  lua_State* L = nullptr;
};

TEST_F(ScriptConstants, ReadAsScriptsCompareThem) {
  struct Case {
    const char* expression;
    const char* value;
  };
  const Case cases[] = {
      // Pixel formats: the BYTE_ names count bytes in memory, the others
      // bits of a word.
      {"PixelFormat.PF_BYTE_RGB", "11"},
      {"PixelFormat.PF_B8G8R8", "11"},
      {"PixelFormat.PF_BYTE_BGR", "10"},
      {"PixelFormat.PF_R8G8B8", "10"},
      {"PixelFormat.PF_BYTE_L + PixelFormat.PF_SHORT_L + PixelFormat.PF_BYTE_A", "6"},
      {"PixelFormat.PF_COUNT", "42"},
      // Scan codes and virtual-key codes number one key differently.
      {"Key.SKEY_Escape", "1"},
      {"Key.VKEY_ESCAPE", "27"},
      {"Key.SKEY_A", "30"},
      {"Key.VKEY_A", "65"},
      {"Key.SKEY_One .. ' ' .. Key.VKEY_ONE", "2 49"},
      {"Key.SKEY_ArrowUp .. ' ' .. Key.SKEY_ArrowLeft .. ' ' .. Key.SKEY_ArrowRight .. ' ' .. Key.SKEY_ArrowDown",
       "200 203 205 208"},
      {"Key.SKEY_RightWindow .. ' ' .. Key.SKEY_RightWindows", "220 220"},
      {"Key.VKEY_KANA .. ' ' .. Key.VKEY_HANGEUL .. ' ' .. Key.VKEY_HANGUL", "21 21 21"},
      {"Key.VKEY_OEM_NEC_EQUAL .. ' ' .. Key.VKEY_OEM_FJ_JISHO", "146 146"},
      {"Key.SKEY_MediaSelect .. ' ' .. Key.VKEY_OEM_CLEAR", "237 254"},
      {"Mouse.NoButton", "6"},
      {"Mouse.MouseButtonCount", "5"},
      {"Mouse.RightButton", "1"},
      {"SystemKey.Shift + SystemKey.Control", "12"},
      {"SystemKey.Alt", "128"},
      // A misspelled name is an error, never nil.
      {"Key.SKEY_Nope", "error: no static 'SKEY_Nope' in class 'Key'"},
      {"PixelFormat.PF_RGB", "error: no static 'PF_RGB' in class 'PixelFormat'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

// Each of the 42 formats is the script constant of the format table's own
// name for it (the seven further names are in the cases above).
TEST_F(ScriptConstants, PixelFormatsAreTheFormatTablesOwn) {
  for (int value = Glimmet::PF_UNKNOWN; value < Glimmet::PF_COUNT; ++value) {
    const std::string name = Glimmet::PixelUtil::GetFormatName(Glimmet::PixelFormat(value));
    EXPECT_EQ(Eval("PixelFormat." + name), std::to_string(value)) << name;
  }
}

}  // namespace
