// The core script API as game scripts see it: every suite file under
// data/core runs in a real main state (CreateLuaState, so through every
// registration of the engine) with the checks of data/harness.lua.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneThreadPool.h"
#include "CorvaneVector.h"
#include "GlimmetLuaScriptVM.h"
#include "TestSupport.h"

namespace {

const std::string kDataDir = ENGINE_TEST_DATA_DIR;

std::vector<std::string> SuiteNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(kDataDir + "/core"))
    if (entry.path().extension() == ".lua") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A main state with the checks loaded; `tempDir` is the global TEST_DIR.
lua_State* NewSuiteState(const std::string& tempDir) {
  lua_State* L = Glimmet::CreateLuaState();
  lua_pushlstring(L, tempDir.data(), tempDir.size());
  lua_setglobal(L, "TEST_DIR");
  if (luaL_dofile(L, (kDataDir + "/harness.lua").c_str())) ADD_FAILURE() << lua_tostring(L, -1);
  lua_settop(L, 0);
  return L;
}

// Runs `code` (a file path when `isFile`) and adds one failure per failed check.
void RunSuite(lua_State* L, const std::string& code, bool isFile) {
  const int status = isFile ? luaL_dofile(L, code.c_str()) : luaL_dostring(L, code.c_str());
  if (status) ADD_FAILURE() << "the suite stopped: " << lua_tostring(L, -1);
  lua_settop(L, 0);
  lua_getglobal(L, "failures");
  const int count = int(lua_objlen(L, 1));
  for (int i = 1; i <= count; ++i) {
    lua_rawgeti(L, 1, i);
    ADD_FAILURE() << lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_settop(L, 0);
}

bool AddEntry(Corvane::FileSystem& fs, const std::string& path, const std::string& data) {
  Corvane::FILEHEADINFO info;
  info.m_OriginalSize = uint32_t(data.size());
  Corvane::PathTreeNode* node = nullptr;
  return fs.AddFile(path, info, data.data(), node);
}

// What the suites find in TEST_DIR: pack.pkg with version 1.0.0.0 (ui/a.txt,
// ui/b.txt) and 2.0.0.0 (also new.txt), saved and unloaded, and disk.txt.
void MakeFiles(Corvane::FileSystem& fs, const EngineTest::TempDir& dir) {
  const Corvane::FileVersion v1(1, 0, 0, 0), v2(2, 0, 0, 0);
  ASSERT_TRUE(fs.Create(dir.Path() + "/", "pack", v1));
  ASSERT_TRUE(AddEntry(fs, "ui/a.txt", "alpha") && AddEntry(fs, "ui/b.txt", "bravo"));
  ASSERT_TRUE(fs.CreateFileVersion(v2, v1) && fs.SetCurFileVersion(v2));
  ASSERT_TRUE(AddEntry(fs, "new.txt", "only in two"));
  ASSERT_TRUE(fs.Save() && fs.Unload());
  dir.Write("disk.txt", "on disk");
}

class CoreScriptSuite : public ::testing::TestWithParam<std::string> {};

TEST_P(CoreScriptSuite, EveryCaseHolds) {
  EngineTest::TempDir dir;
  std::unique_ptr<Corvane::FileSystem> fileSystem;
  if (!Corvane::FileSystem::Instance()) fileSystem.reset(new Corvane::FileSystem());
  MakeFiles(*Corvane::FileSystem::Instance(), dir);
  lua_State* L = NewSuiteState(dir.Path());
  RunSuite(L, kDataDir + "/core/" + GetParam() + ".lua", true);
  lua_close(L);
}

INSTANTIATE_TEST_SUITE_P(Scripts, CoreScriptSuite, ::testing::ValuesIn(SuiteNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(CoreScript, StaticValuesAreCopiesOfTheirState) {
  EngineTest::TempDir dir;
  lua_State* L = NewSuiteState(dir.Path());
  RunSuite(L, R"lua(
    Vector2.ZERO.X = 5
    expect {
      {"Vector2.ZERO.X", 5},
      {"rawequal(Vector2.ZERO, Vector2.ZERO)", true},
      {"Vector2.ZERO + Vector2(1, 1)", is("Vector2", {X = 6, Y = 1})},
    })lua",
           false);
  // The engine's constant is untouched, and a new state (a reset) starts over.
  EXPECT_EQ(Corvane::Vector2::ZERO.x, 0.0f);
  lua_close(L);
  L = NewSuiteState(dir.Path());
  RunSuite(L, R"lua(expect { {"Vector2.ZERO.X", 0} })lua", false);
  lua_close(L);
}

TEST(CoreScript, ThreadPoolCountersSeeTheEnginePool) {
  EngineTest::TempDir dir;
  lua_State* L = NewSuiteState(dir.Path());
  RunSuite(L, R"lua(expect { {"ThreadPool.Instance()", NIL} })lua", false);
  {
    Corvane::ThreadPool pool;
    pool.SetThreadRange(1, 1);
    std::atomic<bool> release{false}, started{false};
    struct Task {
      std::atomic<bool>* release;
      std::atomic<bool>* started;
      void Run() {
        started->store(true);
        while (!release->load()) std::this_thread::yield();
      }
    } task{&release, &started};
    pool.AddTask(Corvane::ThreadFunc(&task, &Task::Run));
    while (!started.load()) std::this_thread::yield();
    RunSuite(L, R"lua(expect {
      {"ThreadPool.Instance():IsThreadFuncFinished()", false},
      {"ThreadPool.Instance():GetThreadFuncNum()", 1},
      {"ThreadPool()", err("no constructor in class 'ThreadPool'")},
    })lua",
             false);
    release.store(true);
    pool.WaitAllFinished();
    RunSuite(L, R"lua(expect {
      {"ThreadPool.Instance():IsThreadFuncFinished()", true},
      {"ThreadPool.Instance():GetThreadFuncNum()", 0},
    })lua",
             false);
  }
  lua_close(L);
}

}  // namespace
