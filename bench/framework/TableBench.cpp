// Data tables: loading a large table against reading the file and cutting
// it into cells with no typing, and a scripted lookup against a plain C
// function reading a prebuilt Lua table.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../script/ScriptBenchLoop.h"
#include "CorvaneFileSystem.h"
#include "CorvaneResTableManager.h"
#include "GlimmetLuaScriptVM.h"
#include "RegisterFrameworkBindings.h"

using namespace Corvane;

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 20;

// A keyed table of kRows x kColumns: a key column, then numbers, strings and
// arrays in turn, written once to the temp folder.
const std::string& TablePath() {
  static const std::string path = [] {
    std::string file = "/tmp/engine-bench-table.txt";
    std::string text;
    for (int c = 0; c < kColumns; ++c) text += c == 0 ? "string" : c % 3 == 1 ? "\tnumber" : c % 3 == 2 ? "\tstring" : "\tarray";
    text += "\n";
    for (int c = 0; c < kColumns; ++c) text += (c ? "\tc" : "c") + std::to_string(c);
    text += "\n";
    for (int r = 0; r < kRows; ++r) {
      text += "k" + std::to_string(r);
      for (int c = 1; c < kColumns; ++c) {
        if (c % 3 == 1) text += "\t" + std::to_string(r * 7 + c) + ".5";
        else if (c % 3 == 2) text += "\tname" + std::to_string(r + c);
        else text += "\t[" + std::to_string(c) + "," + std::to_string(r) + "]";
      }
      text += "\n";
    }
    FILE* out = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    return file;
  }();
  return path;
}

struct Tables {
  Tables() {
    if (!FileSystem::Instance()) fileSystem.reset(new FileSystem());
  }
  std::unique_ptr<FileSystem> fileSystem;
  ResTableManager manager;
};

void BM_LoadTable(benchmark::State& state) {
  Tables tables;
  const std::string& path = TablePath();
  for (auto _ : state) {
    if (!tables.manager.LoadTable(1, path, "c0")) state.SkipWithError("table did not load");
    tables.manager.RemoveTable(1);
  }
}
BENCHMARK(BM_LoadTable)->Unit(benchmark::kMillisecond);

// Read the file whole and cut it into rows of cell texts.
void BM_LoadTable_Baseline(benchmark::State& state) {
  const std::string& path = TablePath();
  for (auto _ : state) {
    FILE* in = std::fopen(path.c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    std::string text(size_t(std::ftell(in)), '\0');
    std::fseek(in, 0, SEEK_SET);
    benchmark::DoNotOptimize(std::fread(text.data(), 1, text.size(), in));
    std::fclose(in);
    std::vector<std::vector<std::string>> rows(1);
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\t' && text[i] != '\n') continue;
      rows.back().emplace_back(text, start, i - start);
      start = i + 1;
      if (text[i] == '\n') rows.emplace_back();
    }
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(BM_LoadTable_Baseline)->Unit(benchmark::kMillisecond);

void BM_ScriptGetValue(benchmark::State& state) {
  Tables tables;
  if (!tables.manager.LoadTable(1, TablePath(), "c0")) state.SkipWithError("table did not load");
  lua_State* L = Glimmet::CreateLuaState();
  Glimmet::RegisterResTableManager(L);
  RunScriptLoop(state, L, "local T = ResTableManager.Instance()", "local v = T:GetValue(1, 'k4321', 'c7')");
}
BENCHMARK(BM_ScriptGetValue);

// The same lookup on a prebuilt Lua table: tables[id][key][column] through
// lua_getfield in a C function.
int GetPrebuiltValue(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, static_cast<int>(lua_tointeger(L, lua_upvalueindex(1))));
  lua_rawgeti(L, -1, static_cast<int>(lua_tointeger(L, 1)));
  lua_getfield(L, -1, lua_tostring(L, 2));
  lua_getfield(L, -1, lua_tostring(L, 3));
  return 1;
}

void BM_ScriptGetValue_Baseline(benchmark::State& state) {
  lua_State* L = Glimmet::CreateLuaState();
  lua_newtable(L);
  lua_newtable(L);
  for (int r = 0; r < kRows; ++r) {
    lua_newtable(L);
    for (int c = 1; c < kColumns; c += 3) {
      lua_pushnumber(L, r * 7 + c + 0.5);
      lua_setfield(L, -2, ("c" + std::to_string(c)).c_str());
    }
    lua_setfield(L, -2, ("k" + std::to_string(r)).c_str());
  }
  lua_rawseti(L, -2, 1);
  lua_pushinteger(L, luaL_ref(L, LUA_REGISTRYINDEX));
  lua_pushcclosure(L, GetPrebuiltValue, 1);
  lua_setglobal(L, "getv");
  RunScriptLoop(state, L, "local getv = getv", "local v = getv(1, 'k4321', 'c7')");
}
BENCHMARK(BM_ScriptGetValue_Baseline);

}  // namespace
