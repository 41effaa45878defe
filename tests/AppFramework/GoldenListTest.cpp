// The golden list of the script API: every class of a real main state (engine,
// framework and shell bindings) with its members, their kinds and signatures,
// compared with the list checked in as data/script_api.golden. A renamed member, a misspelling fixed by
// accident or a lost overload shows up as a line of the diff.
//
// To accept a change on purpose: GLIMMET_UPDATE_GOLDEN=1 build/bin/test_AppFramework
// --gtest_filter='GoldenList.*', then review the file's diff.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GlimmetLuaScriptVM.h"
#include "RegisterFrameworkBindings.h"
#include "RegisterShellFunctions.h"
#include "ScriptInternal.h"
#include "TestSupport.h"

namespace {

using namespace Glimmet::Script;

const std::string kGoldenPath = std::string(ENGINE_TEST_DATA_DIR) + "/script_api.golden";

// binding_details(class object): {operators = {signature...}, attributes =
// {name = "<type>, read-only|read-write"}} from the state's registry.
int BindingDetails(lua_State* L) {
  const ObjectHeader* header = ToObject(L, 1);
  if (!header || header->holding != Holding::ClassObject) return luaL_error(L, "not a class object");
  const ClassRep* rep = header->cls;
  lua_newtable(L);
  lua_newtable(L);
  int key = 0;
  for (int op = 0; op < kOperatorCount; ++op) {
    if (!rep->ops[op]) continue;
    for (const FunctionEntry* entry : rep->ops[op]->Entries()) {
      std::string text;
      DescribeEntry(entry, kOperatorNames[op], text);
      lua_pushstring(L, text.c_str());
      lua_rawseti(L, -2, ++key);
    }
  }
  lua_setfield(L, -2, "operators");
  lua_newtable(L);
  PushMembers(L, rep);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
      const auto* property = static_cast<const PropertyEntry*>(lua_touserdata(L, -1));
      std::string text;
      property->getter->signature->result(rep->state, text);
      text += property->setter ? ", read-write" : ", read-only";
      lua_pushvalue(L, -2);
      lua_pushstring(L, text.c_str());
      lua_rawset(L, -6);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  lua_setfield(L, -2, "attributes");
  return 1;
}

// class_object(name): the class object registered under that name, also
// when a down-cast function has taken over its global.
int ClassObject(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  StateData* state = GetStateData(L);
  for (const auto& rep : state->classes) {
    if (rep->name != name) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, rep->classObjectRef);
    return 1;
  }
  return luaL_error(L, "no class '%s'", name);
}

std::string CurrentList() {
  // The main state as the client has it when "main.lua" runs: the engine
  // bindings, the framework's own, then the shell's.
  lua_State* L = Glimmet::CreateLuaState();
  Glimmet::RegisterFrameworkBindings(L);
  Corvane::RegisterShellFunctions(L);
  lua_register(L, "binding_details", BindingDetails);
  lua_register(L, "class_object", ClassObject);
  std::string list;
  if (luaL_dofile(L, (std::string(ENGINE_TEST_DATA_DIR) + "/golden.lua").c_str()))
    ADD_FAILURE() << lua_tostring(L, -1);
  else
    list = lua_tostring(L, -1);
  lua_close(L);
  return list;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines only one side has, each under the class it belongs to.
std::string Diff(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  const size_t n = want.size(), m = got.size();
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = want[i] == got[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::string out, cls, shown;
  auto emit = [&](char sign, const std::string& line) {
    if (cls != shown) {
      out += "  in " + cls + ":\n";
      shown = cls;
    }
    out += std::string(1, sign) + line + "\n";
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && want[i] == got[j]) {
      if (want[i].rfind(' ', 0) != 0) cls = want[i];
      ++i, ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      emit('+', got[j++]);
    } else {
      emit('-', want[i++]);
    }
  }
  return out;
}

TEST(GoldenList, EveryClassAndMemberMatchesTheCheckedInList) {
  const std::string current = CurrentList();
  ASSERT_FALSE(current.empty());
  const char* update = std::getenv("GLIMMET_UPDATE_GOLDEN");
  if (update && *update && std::string(update) != "0") {
    std::ofstream(kGoldenPath, std::ios::binary | std::ios::trunc) << current;
    GTEST_SKIP() << "wrote " << kGoldenPath;
  }
  const std::string golden = EngineTest::ReadFile(kGoldenPath);
  if (golden != current)
    ADD_FAILURE() << "the script API differs from " << kGoldenPath << " (- checked in, + now):\n"
                  << Diff(Lines(golden), Lines(current))
                  << "If the change is meant, regenerate with GLIMMET_UPDATE_GOLDEN=1 and review the file's diff.";
}

TEST(GoldenList, TheDiffNamesTheClassOfEachChangedLine) {
  const std::string diff = Diff({"Size", "  attribute Width: float", "  attribute width: float", "Vector2"},
                                {"Size", "  attribute Width: float", "  attribute Width2: float", "Vector2"});
  EXPECT_EQ(diff, "  in Size:\n+  attribute Width2: float\n-  attribute width: float\n");
}

}  // namespace
