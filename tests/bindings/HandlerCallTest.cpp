// Calling script functions by handler name and by stored value.
#include "ScriptCall.h"
#include "ScriptErrorReport.h"
#include "ScriptTestSupport.h"

using Glimmet::Script::CallHandler;
using Glimmet::Script::HandlerCall;
using Glimmet::Script::ScriptObject;

namespace {

// A message handler that marks what it formatted.
int MarkingHandler(lua_State* L) {
  lua_pushfstring(L, "handled: %s", lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
  return 1;
}

class HandlerCallTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    Glimmet::Script::SetErrorFunction(MarkingHandler);
    ASSERT_EQ(Run(R"(
      calls = {}
      T = {}
      function T.F(self, a, b) calls[#calls + 1] = (self == T and 'T' or tostring(self)) .. ':' .. tostring(a) .. ':' .. tostring(b) return 7 end
      function F(a, b) calls[#calls + 1] = 'F:' .. tostring(a) .. ':' .. tostring(b) end
      function Fails() error('boom', 0) end
      function Inspect(v, c) calls[#calls + 1] = v.x .. ',' .. c:Kind() return 7 end
      Classy = setmetatable({}, { __index = function(t, k) if k == 'G' then return function(self, a) calls[#calls + 1] = 'G:' .. a end end end })
    )"),
              "");
  }
  void TearDown() override {
    Glimmet::Script::SetErrorFunction(nullptr);
    ScriptTest::TearDown();
  }
  std::string Calls() { return Eval("table.concat(calls, ' ')"); }
};

}  // namespace

TEST_F(HandlerCallTest, NamesFollowTheColonRule) {
  struct Case {
    const char* name;
    bool called;
    bool ok;
    const char* calls;
  } cases[] = {
      {"T:F", true, true, "T:1:x"},
      {"T::F", true, true, "T:1:x"},
      {"T:F:x", true, true, "T:1:x"},
      {"F", true, true, "F:1:x"},
      {"", false, false, ""},
      {":F", true, false, ""},
      {"T:", true, false, ""},
      {":::", true, false, ""},
      {"Missing", true, false, ""},
      {"Missing:F", true, false, ""},
      {"T:Missing", true, false, ""},
      {"Classy:G", true, true, "G:1"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run("calls = {}"), "");
    const int top = lua_gettop(L);
    auto result = CallHandler(L, c.name, 1, "x");
    EXPECT_EQ(lua_gettop(L), top) << c.name;
    EXPECT_EQ(result.called, c.called) << c.name;
    EXPECT_EQ(result.ok, c.ok) << c.name << ": " << result.error;
    EXPECT_EQ(Calls(), c.calls) << c.name;
    if (c.called && !c.ok) {
      EXPECT_EQ(result.error.rfind("handled: ", 0), 0u) << c.name << ": " << result.error;
    }
  }
  EXPECT_EQ(CallHandler(L, "Missing").error, "handled: attempt to call a nil value");
  EXPECT_EQ(CallHandler(L, "Missing:F").error, "handled: attempt to index a nil value");
  EXPECT_EQ(CallHandler(L, "Fails").error, "handled: boom");
}

TEST_F(HandlerCallTest, LookupsThatRaiseStayProtected) {
  // A strict global table and a non-table before the colon must not end the
  // process: they fail like script errors of the handler.
  ASSERT_EQ(Run("N = 5; setmetatable(_G, { __index = function(t, k) error('undefined global ' .. k, 0) end })"), "");
  EXPECT_EQ(CallHandler(L, "Nope").error, "handled: undefined global Nope");
  EXPECT_EQ(CallHandler(L, "N:F").error, "handled: attempt to index a number value");
  EXPECT_TRUE(CallHandler(L, "T:F", 2));
  // A class object before the colon is looked up through its own __index.
  EXPECT_EQ(CallHandler(L, "Vec:Lerp", Fixture::Vec(0, 0), 1.0f).error.rfind("handled: No matching overload", 0), 0u);
}

// A name that finds no function says in its report what it found, and the
// name that calls what was meant: a table's function named with a dot
// ("R.Button") is called with a colon, a misspelt one is offered its near
// name (also among the functions a table inherits through __index), a
// table's field named with its table again is offered its function, a
// global that is no table cannot hold one, and a table inside a global
// table is named by no handler.
TEST_F(HandlerCallTest, ANameThatFindsNoFunctionSaysWhatWasMeant) {
  ASSERT_EQ(Run(R"(
    R = {}
    function R:Button(args) end
    Base = {}
    function Base:Inherited() end
    Derived = setmetatable({}, { __index = Base })
    UI = { Shop = { OnBuy = function() end } }
    Plain = function() end
  )"),
            "");
  const std::pair<const char*, const char*> cases[] = {
      {"R.Button", "no global function 'R.Button' (did you mean 'R:Button'?)"},
      {"R.Buton", "no global function 'R.Buton' (did you mean 'R:Button'?)"},
      {"Derived.Inherited", "no global function 'Derived.Inherited' (did you mean 'Derived:Inherited'?)"},
      {"R.Nothing", "no global function 'R.Nothing'"},
      {"R:Buton", "no function 'Buton' in the table 'R' (did you mean 'Button'?)"},
      {"Derived:Inheritd", "no function 'Inheritd' in the table 'Derived' (did you mean 'Inherited'?)"},
      {"R:R.Button", "no function 'R.Button' in the table 'R' (did you mean 'Button'?)"},
      {"R", "the global 'R' is a table, not a function"},
      {"Plain:Button", "the global 'Plain' is a function, not a table, for the handler 'Plain:Button'"},
      {"UI.Shop:OnBuy",
       "no global table 'UI.Shop' for the handler 'UI.Shop:OnBuy' (the name before the colon names a global: 'Shop' "
       "is a field of the table 'UI')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    const auto result = CallHandler(L, c.first, 1);
    ASSERT_TRUE(result.called && !result.ok);
    Glimmet::Script::ScriptFailure failure;
    ASSERT_TRUE(Glimmet::Script::FindFailure(result.error, failure)) << result.error;
    EXPECT_EQ(failure.headline, c.second);
  }
  // A table's field named with a dot or a colon, looked up in the table
  // (an effect's event function).
  lua_getglobal(L, "R");
  const ScriptObject table(L, -1);
  lua_pop(L, 1);
  HandlerCall call(L, table, "R:Button", "R");
  EXPECT_FALSE(call.Invoke());
  Glimmet::Script::ScriptFailure failure;
  ASSERT_TRUE(Glimmet::Script::FindFailure(call.Error(), failure)) << call.Error();
  EXPECT_EQ(failure.headline, "no function 'R:Button' in the table 'R' (did you mean 'Button'?)");
}

TEST_F(HandlerCallTest, ResultsAndStoredFunctions) {
  {
    HandlerCall call(L, "Inspect");
    call.Arg(Fixture::Vec(3, 4)).Arg(&Fixture::TheWorld().circle);
    ASSERT_TRUE(call.Invoke(1));
    int result = 0;
    ASSERT_TRUE(call.Result(1, result));
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(call.Invoke(1));  // one call per lookup
  }
  EXPECT_EQ(Calls(), "3,circle");
  ASSERT_EQ(Run("calls = {}"), "");
  lua_getglobal(L, "F");
  ScriptObject stored(L, -1);
  lua_pop(L, 1);
  {
    HandlerCall call(L, stored);
    call.Arg(std::string("s")).Arg(true);
    EXPECT_TRUE(call.Invoke());
  }
  EXPECT_EQ(Calls(), "F:s:true");
  HandlerCall none(L, ScriptObject());
  EXPECT_FALSE(none.Invoke());
  EXPECT_EQ(none.Error(), "handled: attempt to call a nil value");
}

TEST_F(HandlerCallTest, ArgumentsOfUnknownClassesThrowInCpp) {
  const int top = lua_gettop(L);
  EXPECT_THROW(CallHandler(L, "F", Fixture::Hidden()), std::runtime_error);
  EXPECT_EQ(lua_gettop(L), top);
}

// A script finalizer that fails while the engine prepares a call (the
// handler's name looked up, an argument made: allocations) fails that call
// with its error, formatted as a failing handler's, and unwinds nothing of
// the engine's; the next call goes through.
TEST_F(HandlerCallTest, AFinalizerFailingWhileACallIsPreparedFailsTheCall) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_TRUE(CallHandler(L, "F", 1));  // the message handler's closure is made
  lua_getglobal(L, "F");
  const ScriptObject stored(L, -1);
  lua_pop(L, 1);
  const std::string text(40, 'w');  // held on the heap while the call fails
  struct Case {
    const char* what;
    void (*prepare)(lua_State* L, const ScriptObject& stored, const std::string& text);
  } cases[] = {
      {"a table and function name", [](lua_State* S, const ScriptObject&, const std::string& t) {
         HandlerCall call(S, "T:F");
         call.Arg(t);
         EXPECT_FALSE(call.Invoke());
         EXPECT_EQ(call.Error(), "handled: test:1: wrapper finalizer failed");
       }},
      {"a text argument", [](lua_State* S, const ScriptObject& f, const std::string& t) {
         HandlerCall call(S, f);
         call.Arg(1).Arg(t);
         EXPECT_FALSE(call.Invoke());
         EXPECT_EQ(call.Error(), "test:1: wrapper finalizer failed");
       }},
      {"an object argument", [](lua_State* S, const ScriptObject& f, const std::string&) {
         HandlerCall call(S, f);
         call.Arg(&Fixture::TheWorld().circle).Arg(2);
         EXPECT_FALSE(call.Invoke());
         EXPECT_EQ(call.Error(), "test:1: wrapper finalizer failed");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run("calls = {}; ArmFinalizer(function() error('wrapper finalizer failed') end)"), "");
    const int top = lua_gettop(L);
    lua_pushnil(L);
    lua_setglobal(L, "armedProxy");
    c.prepare(L, stored, text);
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_EQ(Run("DisarmFinalizer()"), "");
    EXPECT_EQ(Calls(), "");
    EXPECT_TRUE(CallHandler(L, "T:F", 1, text));
  }
}
