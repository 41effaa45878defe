// The main Lua state: its libraries, running chunks and files, and the
// handler calls of the user interface with their error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "CorvaneException.h"
#include "CorvaneRandom.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"
#include "ScriptClass.h"
#include "TestSupport.h"

using Glimmet::LuaScriptVM;

namespace {

class LuaScriptVMTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
    vm = new LuaScriptVM(Glimmet::CreateLuaState());
    L = vm->GetLuaState();
  }
  void TearDown() override {
    delete vm;
    Glimmet::Script::SetErrorFunction(nullptr);
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
    lua_pop(L, 1);
    return text;
  }
  // The description and line of the Exception `run` throws.
  template <typename F>
  std::string Thrown(F run) {
    try {
      run();
    } catch (const Corvane::Exception& e) {
      return e.what();
    }
    return "(nothing thrown)";
  }

  LuaScriptVM* vm = nullptr;
  lua_State* L = nullptr;
};

std::string Report(int line, const std::string& description) {
  return Corvane::Exception(line, "GlimmetLuaScriptVM", description).what();
}

}  // namespace

TEST_F(LuaScriptVMTest, TheStateHasItsLibrariesAndNoPackageLibrary) {
  testing::internal::CaptureStdout();
  EXPECT_TRUE(LuaScriptVM::DoString(L, "print(type(cjson), type(bit), type(require))"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "table\ttable\tnil\n");
  EXPECT_TRUE(LuaScriptVM::DoString(L, R"(
    libs = table.concat({type(coroutine), type(math), type(string), type(table), type(debug), type(io),
                         type(os), type(package), type(module), type(class), type(property),
                         type(class_info), type(class_names), type(xmlParseString), type(xmlParseFile)}, ' ')
    json = cjson.encode({1, 2})
    bits = bit.band(12, 10)
  )"));
  EXPECT_EQ(Global("libs"),
            "table table table table table table table nil nil function function function function function function");
  EXPECT_EQ(Global("json"), "[1,2]");
  EXPECT_EQ(Global("bits"), "8");
  EXPECT_EQ(LuaScriptVM::Instance(), vm);
}

TEST_F(LuaScriptVMTest, MathRandomRunsOnTheEngineGenerator) {
  EXPECT_TRUE(LuaScriptVM::DoString(L, "math.randomseed(7) a = math.random() b = math.random(10) c = math.random(5, 6)"));
  Corvane::RandomGenerator::Seed(7);
  const double r1 = double(Corvane::RandomGenerator::Next() % 32767) / 32767.0;
  const double r2 = double(Corvane::RandomGenerator::Next() % 32767) / 32767.0;
  const double r3 = double(Corvane::RandomGenerator::Next() % 32767) / 32767.0;
  lua_getglobal(L, "a");
  EXPECT_EQ(lua_tonumber(L, -1), r1);
  lua_getglobal(L, "b");
  EXPECT_EQ(lua_tonumber(L, -1), std::floor(r2 * 10) + 1);
  lua_getglobal(L, "c");
  EXPECT_EQ(lua_tonumber(L, -1), std::floor(r3 * 2) + 5);
  lua_pop(L, 3);
  EXPECT_EQ(Thrown([&] { LuaScriptVM::DoString(L, "math.random(0)"); }),
            Report(136, "a script text failed: [string \"math.random(0)\"]:1: "
                        "bad argument #1 to 'random' (interval is empty)"));
}

TEST_F(LuaScriptVMTest, FailingChunksAndFilesThrowWithThePrefix) {
  testing::internal::CaptureStderr();
  const std::string text = "cannot load a script text: [string \"x=\"]:1: unexpected symbol near '<eof>'";
  EXPECT_EQ(Thrown([&] { LuaScriptVM::DoString(L, "x="); }), Report(136, text));
  // Nothing is written on the way: the report, written where the failure
  // ends, leads with the fault's own place.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Glimmet::Script::ErrorReportFor(Report(136, text)),
            "[string \"x=\"]:1: unexpected symbol near '<eof>', while loading a script text");
  EXPECT_EQ(lua_gettop(L), 0);

  EngineTest::TempDir dir;
  const std::string missing = dir.File("missing.lua");
  EXPECT_EQ(Thrown([&] { LuaScriptVM::DoFile(L, missing.c_str()); }),
            Report(157, "cannot load the script file " + missing + ": cannot open " + missing + ": No such file or directory"));
  dir.Write("bad.lua", "local a = 1\nerror('file failed')\n");
  const std::string bad = dir.File("bad.lua");
  EXPECT_EQ(Thrown([&] { LuaScriptVM::DoFile(L, bad.c_str()); }),
            Report(157, "the script file " + bad + " failed: " + bad + ":2: file failed"));
  dir.Write("good.lua", "fromFile = 'yes' return 1, 2");
  EXPECT_TRUE(LuaScriptVM::DoFile(L, dir.File("good.lua").c_str()));
  EXPECT_EQ(Global("fromFile"), "yes");
  EXPECT_EQ(lua_gettop(L), 0);
  // A chunk raising a non-text error value still gives a message.
  EXPECT_EQ(Thrown([&] { LuaScriptVM::DoString(L, "error({})"); }),
            Report(136, "a script text failed (its error value is no text)"));
}

// What loading a file gives: its results or the load's error, the file's
// path read as "F".
std::string LoadedAs(lua_State* L, int status, const std::string& path) {
  if (status == 0) status = lua_pcall(L, 0, 1, 0);
  std::string text = (status == 0 ? "ok " : "error " + std::to_string(status) + " ") + Glimmet::Script::ValueText(L, -1);
  lua_pop(L, 1);
  for (size_t at; (at = text.find(path)) != std::string::npos;) text.replace(at, path.size(), "F");
  return text;
}

// LoadFile loads a file as luaL_loadfile does, and a file with a UTF-8
// byte-order mark in front as the same file without it: its rows keep their
// numbers, a '#' first line after the mark is skipped, a precompiled chunk
// after it loads.
TEST_F(LuaScriptVMTest, AFileLoadsAsLuaLoadsItAndTheSameBehindAByteOrderMark) {
  ASSERT_EQ(luaL_dostring(L, "dumped = string.dump(function() return 7 end)"), 0);
  lua_getglobal(L, "dumped");
  const std::string precompiled(lua_tostring(L, -1), lua_objlen(L, -1));
  lua_pop(L, 1);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a chunk", "return 1 + 1"},
      {"an empty file", ""},
      {"one byte", "x"},
      {"a row's number", "\n\nerror('on the third row')"},
      {"a syntax error", "local t = {\nreturn t"},
      {"a '#' first line", "#!/usr/bin/env lua\nreturn debug.getinfo(1, 'l').currentline"},
      {"a '#' line alone", "# nothing else"},
      {"a precompiled chunk", precompiled},
      {"the mark's first bytes only", "\xEF\xBB"},
      {"a mark after a space", " \xEF\xBB\xBFreturn 1"},
  };
  EngineTest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("plain.lua", c.text);
    dir.Write("marked.lua", "\xEF\xBB\xBF" + c.text);
    const std::string plain = dir.File("plain.lua");
    const std::string marked = dir.File("marked.lua");
    const std::string lua = LoadedAs(L, luaL_loadfile(L, plain.c_str()), plain);
    EXPECT_EQ(LoadedAs(L, LuaScriptVM::LoadFile(L, plain.c_str()), plain), lua);
    EXPECT_EQ(LoadedAs(L, LuaScriptVM::LoadFile(L, marked.c_str()), marked), lua);
    EXPECT_EQ(lua_gettop(L), 0);
  }
  const std::string missing = dir.File("missing.lua");
  EXPECT_EQ(LoadedAs(L, LuaScriptVM::LoadFile(L, missing.c_str()), missing),
            LoadedAs(L, luaL_loadfile(L, missing.c_str()), missing));
  // The base library's loaders of the state load the same way.
  dir.Write("marked.lua", "\xEF\xBB\xBF" "return ..., 'read'");
  const std::string code = "local f = loadfile('" + dir.File("marked.lua") + "') __result = f('x') .. ' ' .. "
                           "select(2, dofile('" + dir.File("marked.lua") + "'))";
  ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
  EXPECT_EQ(Global("__result"), "x read");
}

TEST_F(LuaScriptVMTest, EventHandlersFollowTheNameRule) {
  ASSERT_TRUE(LuaScriptVM::DoString(L, R"(
    seen = ''
    Panel = {}
    function Panel:OnClick(args) seen = seen .. (self == Panel and 'self' or '?') .. ';' args.m_bHandled = true return 5 end
    function OnClick(args, extra) seen = seen .. 'global:' .. tostring(extra) .. ';' end
  )"));
  struct Case {
    const char* name;
    const char* seen;
    bool handled;
  } cases[] = {{"Panel:OnClick", "self;", true}, {"Panel::OnClick", "self;", true},
               {"Panel:OnClick:x", "self;", true}, {"OnClick", "global:nil;", false}};
  for (const Case& c : cases) {
    ASSERT_TRUE(LuaScriptVM::DoString(L, "seen = ''"));
    Glimmet::UIEventArgs args;
    EXPECT_TRUE(vm->ExecuteScriptedEventHandler(c.name, &args)) << c.name;
    EXPECT_EQ(Global("seen"), c.seen) << c.name;
    EXPECT_EQ(args.m_bHandled, c.handled) << c.name;
  }
  Glimmet::UIEventArgs args;
  EXPECT_FALSE(vm->ExecuteScriptedEventHandler("", &args));
  // A handler that names no function fails as a call of nil; its report
  // says which name found nothing, and what it was for.
  testing::internal::CaptureStderr();
  const std::pair<const char*, const char*> missing[] = {
      {"Missing", "no global function 'Missing', in the handler 'Missing'"},
      {"OnClik", "no global function 'OnClik' (did you mean 'OnClick'?), in the handler 'OnClik'"},
      {"Panel:onclick", "no function 'onclick' in the table 'Panel' (did you mean 'OnClick'?), in the handler 'Panel:onclick'"},
      {":OnClick", "the handler name ':OnClick' names no function: it is 'Table:Function', in the handler ':OnClick'"},
  };
  for (const auto& name : missing) {
    const std::string thrown = Thrown([&] { vm->ExecuteScriptedEventHandler(name.first, &args); });
    EXPECT_EQ(thrown, Report(82, " [attempt to call a nil value]\n"));
    EXPECT_EQ(Glimmet::Script::ErrorReportFor(thrown), name.second);
  }
  // A name of any length is quoted cut short, on a character's edge: a
  // failing event carries its report through every hold.
  const std::string longName = "\xC3\xA9" + std::string(200, 'w');
  const std::string cut = "'\xC3\xA9" + std::string(158, 'w') + "...' (202 bytes)";
  const std::string thrown = Thrown([&] { vm->ExecuteScriptedEventHandler(longName, &args, "Visual::MovedEvent"); });
  EXPECT_EQ(Glimmet::Script::ErrorReportFor(thrown), "no global function " + cut + ", in the handler " + cut + " of Visual::MovedEvent");
  EXPECT_EQ(thrown.find(longName), std::string::npos);
  const std::string oddCut = "\xC3\xA9" + std::string(157, 'w') + "\xC3\xA9\xC3\xA9";
  EXPECT_EQ(Glimmet::Script::QuotedName(oddCut), "'\xC3\xA9" + std::string(157, 'w') + "...' (163 bytes)");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lua_gettop(L), 0);
}

// A subscription calls its name at every raise: the note of a name that
// finds no function, with its walk over every global for "did you mean",
// is made at the first call and kept while the name finds the same; what
// the name finds changes, the note is made again.
TEST_F(LuaScriptVMTest, ASubscriptionMakesTheNoteOfANameThatFindsNoFunctionOnce) {
  ASSERT_TRUE(LuaScriptVM::DoString(L, "function OnClick(args) clicked = 'yes' end"));
  Glimmet::Script::UncallableNote kept;
  Glimmet::UIEventArgs args;
  const auto reportOfCall = [&] {
    testing::internal::CaptureStderr();
    const std::string thrown = Thrown([&] { vm->ExecuteScriptedEventHandler("OnClik", &args, "", &kept); });
    testing::internal::GetCapturedStderr();
    return Glimmet::Script::ErrorReportFor(thrown);
  };
  EXPECT_EQ(reportOfCall(), "no global function 'OnClik' (did you mean 'OnClick'?), in the handler 'OnClik'");
  EXPECT_EQ(kept.text, "no global function 'OnClik' (did you mean 'OnClick'?)");
  // Made no more: what is kept is what the report says.
  kept.text = "kept";
  EXPECT_EQ(reportOfCall(), "kept, in the handler 'OnClik'");
  ASSERT_TRUE(LuaScriptVM::DoString(L, "OnClik = 5"));
  EXPECT_EQ(reportOfCall(), "the global 'OnClik' is a number, not a function, in the handler 'OnClik'");
  ASSERT_TRUE(LuaScriptVM::DoString(L, "OnClik = OnClick"));
  EXPECT_TRUE(vm->ExecuteScriptedEventHandler("OnClik", &args, "", &kept));
  EXPECT_EQ(Global("clicked"), "yes");
}

TEST_F(LuaScriptVMTest, ScriptErrorsAreLocatedByTheErrorHandler) {
  ASSERT_TRUE(LuaScriptVM::DoString(L, "function Fail(set, property)\n"
                                       "  error('bad property')\n"
                                       "end\n"
                                       "function Outer(set, property) Fail(set, property) end\n"
                                       "function Number() error(42) end\n"
                                       "function Caller(s, p) Number() end\n"
                                       "Handlers = { Seen = function(self, set, property) seenSet = class_info(set).name .. class_info(property).name end }"));
  Glimmet::UIPropertySet set;
  Glimmet::BoundUIProperty property("Fixture", "Value", "Int", "0", "", true, "");
  EXPECT_TRUE(vm->ExecuteScriptedPropertyHandler("Handlers:Seen", &set, &property));
  EXPECT_EQ(Global("seenSet"), "UIPropertySetUIProperty");
  const std::string chunk = "[string \"function Fail(set, property)...\"]";
  auto quietly = [&](const char* handler) {
    testing::internal::CaptureStderr();
    const std::string thrown = Thrown([&] { vm->ExecuteScriptedPropertyHandler(handler, &set, &property); });
    testing::internal::GetCapturedStderr();
    return thrown;
  };
  // Level 1 is `error` itself, level 2 the script function that called it.
  EXPECT_EQ(quietly("Outer"), Report(115, chunk + ":line 2(global Fail)\n [" + chunk + ":2: bad property]\n"));
  EXPECT_EQ(quietly("Caller"), Report(115, chunk + ":line 5(global Number)\n [" + chunk + ":5: 42]\n"));
  // Called straight from the engine, the function has no name.
  EXPECT_EQ(quietly("Fail"), Report(115, chunk + ":line 2 [" + chunk + ":2: bad property]\n"));
  // A runtime error: level 1 is the failing function, level 2 its caller
  // (UseAdd, itself called from the engine, so without a name).
  ASSERT_TRUE(LuaScriptVM::DoString(L, "function Add(a) return a + 1 end\nfunction UseAdd() Add(nil) end"));
  const std::string addChunk = "[string \"function Add(a) return a + 1 end...\"]";
  EXPECT_EQ(quietly("UseAdd"), Report(115, addChunk + ":line 2 [" + addChunk +
                                               ":1: attempt to perform arithmetic on local 'a' (a nil value)]\n"));
}

TEST_F(LuaScriptVMTest, AnExceptionInsideABoundCallBecomesAScriptError) {
  // A script that runs a failing chunk through a bound function sees the
  // engine Exception as its own error and can catch it.
  Glimmet::Script::Function(L, "DoScript", +[](const char* text) { return LuaScriptVM::DoString(LuaScriptVM::Instance()->GetLuaState(), text); });
  testing::internal::CaptureStderr();
  ASSERT_TRUE(LuaScriptVM::DoString(L, "ok, err = pcall(DoScript, 'y=')"));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Global("ok"), "boolean");
  const std::string err = Global("err");
  // Its readable line: the engine's message and the chunk's own error.
  EXPECT_EQ(err, "cannot load a script text: [string \"y=\"]:1: unexpected symbol near '<eof>'");
}

TEST_F(LuaScriptVMTest, FailedCallsLeaveATracebackReportWithTheGamesFileAndLineFirst) {
  EngineTest::TempDir dir;
  const std::string path = dir.File("game.lua");
  dir.Write("game.lua",
            "function Fail(x)\n"                                          // 1
            "  error('no such level')\n"                                  // 2
            "end\n"                                                       // 3
            "function Outer() Fail(1) end\n"                              // 4
            "function Table() error({}) end\n"                            // 5
            "function Deep(n) if n == 0 then error('deep') end Deep(n - 1) end\n"  // 6
            "function Inner(args) error('in a handler') end\n"            // 7
            "function Through() CallHandler() end\n"                      // 8
            "function Arithmetic() return nil + 1 end\n"                  // 9
            "function Deeply() Deep(30) end\n");                          // 10
  ASSERT_TRUE(LuaScriptVM::DoFile(L, path.c_str()));
  Glimmet::Script::Function(L, "CallHandler", +[] {
    Glimmet::UIEventArgs args;
    LuaScriptVM::Instance()->ExecuteScriptedEventHandler("Inner", &args);
  });
  auto report = [&](const char* handler) {
    testing::internal::CaptureStderr();
    const auto result = Glimmet::Script::CallHandler(L, handler);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(result.ok) << handler;
    return Glimmet::Script::ErrorReportFor(result.error);
  };
  // The traceback, innermost first, then the line that says what went wrong
  // where (no caller said from where it called: CallHandler is the bare
  // road).
  EXPECT_EQ(report("Outer"), "stack traceback:\n\t[C]: in function 'error'\n\t" + path + ":2: in function 'Fail'\n\t" +
                                 path + ":4: in function <" + path + ":4>\n" + path + ":2: no such level");
  // An error that says nowhere where it happened is placed at the script's
  // line that raised it.
  auto lastLine = [](const std::string& text) { return text.substr(text.rfind('\n') + 1); };
  EXPECT_EQ(lastLine(report("Table")), path + ":5: (error object is a table value)");
  EXPECT_EQ(lastLine(report("Arithmetic")), path + ":9: attempt to perform arithmetic on a nil value");
  // Deep stacks keep their first and last frames, as debug.traceback does.
  const std::string deep = report("Deeply");
  size_t frames = 0;
  for (size_t at = deep.find("\n\t"); at != std::string::npos; at = deep.find("\n\t", at + 1)) ++frames;
  EXPECT_EQ(frames, 22u) << deep;
  EXPECT_NE(deep.find("\n\t...\n"), std::string::npos) << deep;
  // A handler that fails inside an engine function fails its caller: the
  // report goes from the handler's error down to the caller, each frame
  // once, and keeps the handler's message and place.
  EXPECT_EQ(report("Through"), "stack traceback:\n\t[C]: in function 'error'\n\t" + path + ":7: in function <" + path +
                                   ":7>\n\t[C]: in function 'CallHandler'\n\t" + path + ":8: in function <" + path +
                                   ":8>\n" + path + ":7: in a handler, in the handler 'Inner'");
  EXPECT_EQ(Glimmet::Script::ErrorReportFor("another failure"), "");
  // A file that fails as it runs: the report of its main chunk.
  dir.Write("bad.lua", "local a = 1\nUndefined()\n");
  const std::string bad = dir.File("bad.lua");
  testing::internal::CaptureStderr();
  const std::string thrown = Thrown([&] { LuaScriptVM::DoFile(L, bad.c_str()); });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(Glimmet::Script::ErrorReportFor(thrown), "stack traceback:\n\t" + bad + ":2: in main chunk\n" + bad +
                                                        ":2: attempt to call global 'Undefined' (a nil value), while running " +
                                                        bad);
  EXPECT_EQ(lua_gettop(L), 0);
}

// A fight script runs on the pool and may fail there while
// AppFramework:Terminate's std::exit destroys the statics: its report, the
// exception's description in place of the wrapped report, is made whole.
namespace {

lua_State* g_FightState = nullptr;  // kept to the end, as the task runs to it

void PrepareAFailingFight() {
  Glimmet::Script::SetErrorFunction(Glimmet::LuaErrorHandler);
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  Glimmet::Script::Open(L);
  const std::string wrapped = "std::exception: '" + Report(12, "the fight broke") + "'";
  lua_pushlstring(L, wrapped.data(), wrapped.size());
  lua_setglobal(L, "wrapped");
  LuaScriptVM::DoString(L, "function Fight() error(wrapped, 0) end");
  g_FightState = L;
}

void FailTheFight() {
  const auto result = Glimmet::Script::CallHandler(g_FightState, "Fight");
  const std::string report = Glimmet::Script::ErrorReportFor(result.error);
  if (!result.ok && report.find("the fight broke") != std::string::npos &&
      report.find("An exception has been thrown") == std::string::npos)
    return;
  std::fputs(("the fight's report is not whole: " + report + "\n").c_str(), stderr);
  std::_Exit(4);
}

}  // namespace

TEST(ScriptErrorReport, ThreadedAScriptFailingOnThePoolThroughExitIsReportedWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(EngineTest::ExitWhileAPoolTaskRuns(&PrepareAFailingFight, &FailTheFight), testing::ExitedWithCode(0), "");
}

TEST_F(LuaScriptVMTest, AResetStateStartsFromNothing) {
  ASSERT_TRUE(LuaScriptVM::DoString(L, "kept = 1"));
  vm->SetLuaState(Glimmet::CreateLuaState());
  L = vm->GetLuaState();
  EXPECT_EQ(Global("kept"), "nil");
  EXPECT_EQ(Global("xmlParseString"), "function");
  EXPECT_EQ(vm->GetErrorText(), "");
  lua_pushnumber(L, 12);
  EXPECT_EQ(vm->GetErrorText(), "12");
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);  // converted in place, left on the stack
  lua_pop(L, 1);
}
