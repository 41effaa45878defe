// Calls through the binding layer: members of every kind, overload
// resolution and every error text scripts can see.
#include <cstring>
#include <stdexcept>
#include <string>

#include "ScriptClass.h"
#include "ScriptTestSupport.h"

using Fixture::TheWorld;

TEST_F(ScriptTest, MembersOfEveryKindReachTheEngineObject) {
  EXPECT_EQ(Eval("Vec(3, 4):Length()"), "5");
  EXPECT_EQ(Eval("Vec(1, 2):Dot(Vec(3, 4))"), "11");  // free function, object first
  EXPECT_EQ(Eval("Vec.Lerp(Vec(0, 0), Vec(10, 20), 0.5).y"), "10");
  EXPECT_EQ(Eval("Vec.DIMENSIONS"), "2");
  EXPECT_EQ(Run("v = Vec(1, 2); v.X = 7; v.y = 9"), "");
  EXPECT_EQ(Eval("v.x .. ',' .. v.X .. ',' .. v.Sum"), "7,7,16");
  EXPECT_EQ(Eval("Vec().x"), "0");
  // Several overloads under one name, told apart by the argument's class.
  EXPECT_EQ(Run("v = Vec(1, 2); v:Scale(2); w = Vec(1, 2); w:Scale(Vec(3, 4))"), "");
  EXPECT_EQ(Eval("v.x .. ',' .. v.y .. ',' .. w.x .. ',' .. w.y"), "2,4,3,8");
}

TEST_F(ScriptTest, ErrorsCarryTheBindingTexts) {
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {
      {"Vec(1, 2):Length(3)",
       "No matching overload found, candidates:\nfloat Length(Vec const&)\nargument count: 1 wanted, got 2"},
      {"Vec('a')",
       "No matching overload found, candidates:\nvoid Vec()\nvoid Vec(float, float)\n"
       "candidate 1, argument count: 0 wanted, got 1\ncandidate 2, argument count: 2 wanted, got 1"},
      {"Pick(1)", "Ambiguous, candidates:\nint Pick(int)\nint Pick(float)"},
      {"Vec(1, 2).Sum = 3", "property 'Sum' is read only"},
      {"Corners().m_Id = 3", "property 'm_Id' is read only"},
      {"local x = Vec.NOPE", "no static 'NOPE' in class 'Vec'"},
      {"local x = Shape.Kind2", "no static 'Kind2' in class 'Shape'"},
      {"MakeHidden()", "std::runtime_error: 'Trying to use unregistered class'"},
      {"HiddenPointer()", "std::runtime_error: 'Trying to use unregistered class'"},
      {"RawAddress(false)", "std::runtime_error: 'Trying to use unregistered class'"},
      {"ThrowRuntime()", "std::runtime_error: 'runtime went wrong'"},
      {"ThrowLogic()", "std::exception: 'logic went wrong'"},
      {"ThrowOther()", "Unknown C++ exception"},
      {"Shape()", "no constructor in class 'Shape'"},
      {"TakeName('x')",
       "No matching overload found, candidates:\nvoid TakeName(std::string&)\nargument 1: no script value fits it, got a string"},
      {"Vec(1, 2).X = 'text'",
       "No matching overload found, candidates:\nvoid X(Vec&, float)\nargument 2: a number wanted, got a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.error) << c.code;
  // An engine exception reaches the script as its readable line, not the
  // report that names the engine's source file and line.
  EXPECT_EQ(Run("ThrowEngine()"), "engine went wrong");
  // A failed call changes nothing and the state goes on.
  EXPECT_EQ(Eval("RawAddress(true)"), "nil");
  EXPECT_EQ(Eval("Vec(3, 4):Length()"), "5");
}

TEST_F(ScriptTest, OperatorsFollowTheSharedDispatch) {
  EXPECT_EQ(Eval("(Vec(1, 2) * 2).y"), "4");
  EXPECT_EQ(Eval("(Vec(1, 2) * Vec(3, 4)).y"), "8");
  EXPECT_EQ(Eval("(Vec(1, 2) + Vec(3, 4)).x"), "4");
  EXPECT_EQ(Run("local x = 2 * Vec(1, 2)"),
            "No matching overload found, candidates:\nVec __mul(Vec const&, float)\nVec __mul(Vec const&, Vec const&)\n"
            "candidate 1, argument 1: a Vec wanted, got 2\ncandidate 2, argument 1: a Vec wanted, got 2");
  for (const char* code : {"local x = -Vec(1, 2)", "local x = #Vec(1, 2)", "local x = Vec(1, 2) .. 'x'",
                           "local x = 'x' .. Vec(1, 2)", "local x = Vec(1, 2) < Vec(3, 4)",
                           "local x = Vec(1, 2) - Vec(3, 4)", "local x = Shape.Get('circle') == Shape.Get('widget')",
                           "local x = Shape.Get('circle') == Shape.Get('circle')"})
    EXPECT_EQ(Run(code), "No such operator defined") << code;
  // Equality: the same object without a call, distinct objects through __eq,
  // never equal to a value of another type.
  EXPECT_EQ(Eval("(function() local s = Shape.Get('circle') return s == s end)()"), "true");
  EXPECT_EQ(Eval("Vec(1, 2) == Vec(1, 2)"), "true");
  EXPECT_EQ(Eval("Vec(1, 2) ~= Vec(1, 3)"), "true");
  EXPECT_EQ(Eval("Vec(1, 2) == 1"), "false");
  EXPECT_EQ(Eval("Vec(1, 2) == nil"), "false");
  // Ordering, unary and text operators where a class registers them; > and
  // >= come from Lua swapping the operands.
  EXPECT_EQ(Eval("Angle(1) < Angle(2)"), "true");
  EXPECT_EQ(Eval("Angle(3) > Angle(2)"), "true");
  EXPECT_EQ(Eval("Angle(2) >= Angle(2)"), "true");
  EXPECT_EQ(Eval("(-Angle(5)).value"), "-5");
  EXPECT_EQ(Eval("Angle(7)"), "Angle 7");
  EXPECT_EQ(Eval("Vec(1, 2)").rfind("userdata: ", 0), 0u);  // no __tostring: Lua's own text
  EXPECT_EQ(Run("local x = Vec(1, 2) == Shape.Get('circle')"),
            "No matching overload found, candidates:\nbool __eq(Vec const&, Vec const&)\nargument 2: a Vec wanted, got a Circle");
}

TEST_F(ScriptTest, OverloadResolutionPrefersTheClosestConversion) {
  EXPECT_EQ(Eval("Choose('text')"), "1");
  EXPECT_EQ(Eval("Choose(Vec())"), "3");
  EXPECT_EQ(Eval("Choose(12)"), "2");  // only the catch-all takes a number
  EXPECT_EQ(Eval("Choose({})"), "2");
  EXPECT_EQ(Eval("Kind(Circle())"), "2");  // exact class beats its base
  EXPECT_EQ(Eval("Kind(Widget())"), "1");
  EXPECT_EQ(Eval("ObjectType(nil)"), "0");
  EXPECT_EQ(Eval("ObjectType('a')"), "4");
}

// A set remembers what won for the last call's kinds of arguments: a call
// with other kinds, or with an object that has since died, is resolved anew.
TEST_F(ScriptTest, EveryCallIsResolvedForItsOwnArguments) {
  using namespace Glimmet::Script;
  Function(L, "Touch", +[](Fixture::Vec&) { return 1; });
  Function(L, "Touch", +[](const Fixture::Vec&) { return 2; });
  Function(L, "ConstZero", +[]() -> const Fixture::Vec& { return Fixture::Vec::ZERO; });
  Function(L, "Probe", +[](const Fixture::Gadget& g) { return g.value; });
  Function(L, "Probe", +[](const std::string&) { return -1; });
  EXPECT_EQ(Run("out = {}\n"
                "local args = {Circle(), Widget(), Circle(), Circle(), Widget()}\n"
                "for i, a in ipairs(args) do out[#out + 1] = Kind(a) end\n"
                "for i, a in ipairs({'t', Vec(), 12, Vec(), 't', {}}) do out[#out + 1] = Choose(a) end\n"
                "for i, a in ipairs({Vec(), ConstZero(), ConstZero(), Vec()}) do out[#out + 1] = Touch(a) end"),
            "");
  EXPECT_EQ(Eval("table.concat(out, ',')"), "2,1,2,2,1,1,3,2,3,1,2,1,2,2,1");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Run("Pick(1)"), "Ambiguous, candidates:\nint Pick(int)\nint Pick(float)");
  EXPECT_EQ(Eval("Pick(true)"),
            "error: No matching overload found, candidates:\nint Pick(int)\nint Pick(float)\n"
            "candidate 1, argument 1: a number wanted, got true\ncandidate 2, argument 1: a number wanted, got true");
  ASSERT_EQ(Run("g = Gadget.Make(); first = Probe(g) + Probe(g)"), "");
  EXPECT_EQ(Eval("first"), "14");
  ASSERT_EQ(Run("Gadget.Destroy(g)"), "");
  EXPECT_EQ(Eval("Probe(g)"), "error: Trying to use a destroyed object of class 'Gadget'");
  EXPECT_EQ(Eval("Probe('x')"), "-1");
}

namespace {

struct Tally {
  int Count(const std::string&) { return 1; }
};
int CountInState(Tally&, lua_State*, const std::string&) { return 2; }

// The registration's refusal, or "" when it was taken.
template <typename Register>
std::string Refusal(Register doRegister) {
  try {
    doRegister();
  } catch (const std::logic_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// The calling state is the layer's to pass: a form with it and one without
// take the same script arguments, and every call of the two would raise
// "Ambiguous". Such a pair is refused where it is registered, method or
// function, wherever the state stands; arguments of other conversions, or
// another count of them, tell a pair apart.
TEST_F(ScriptTest, OverloadsThatTakeTheSameScriptArgumentsAreRefused) {
  using namespace Glimmet::Script;
  EXPECT_EQ(Refusal([this] {
              Class<Tally>(L, "Tally").Method("Count", &Tally::Count).Method("Count", &CountInState);
            }),
            "two overloads take the same script arguments, so no call could choose between them: "
            "int Count(Tally&, std::string) and int Count(Tally&, lua_State*, std::string)");
  Function(L, "Twin", +[](int, const char*) { return 1; });
  EXPECT_NE(Refusal([this] { Function(L, "Twin", +[](int, const char*, lua_State*) { return 2; }); }), "");
  EXPECT_NE(Refusal([this] { Function(L, "Twin", +[](int, const char*) { return 3; }); }), "");
  Function(L, "Told", +[](lua_State*, int) { return 1; });
  EXPECT_EQ(Refusal([this] { Function(L, "Told", +[](lua_State*, const char*) { return 2; }); }), "");
  EXPECT_EQ(Refusal([this] { Function(L, "Told", +[](int, int) { return 3; }); }), "");
  EXPECT_EQ(Eval("Told(5) .. Told('a') .. Told(1, 2)"), "123");
}

TEST_F(ScriptTest, AMutableObjectPrefersTheOverloadTakingItMutably) {
  using namespace Glimmet::Script;
  Function(L, "Touch", +[](Fixture::Vec&) { return 1; });
  Function(L, "Touch", +[](const Fixture::Vec&) { return 2; });
  Function(L, "ConstZero", +[]() -> const Fixture::Vec& { return Fixture::Vec::ZERO; });
  EXPECT_EQ(Eval("Touch(Vec(1, 2))"), "1");
  EXPECT_EQ(Eval("Touch(ConstZero())"), "2");  // a read-only reference takes the const one only
}

TEST_F(ScriptTest, UnconvertibleValuesExistInNameOnly) {
  using namespace Glimmet::Script;
  Function(L, "Stamp", +[]() { return Unconvertible<int64_t>{5}; });
  Function(L, "Poke", +[](Unconvertible<void*>, int) {});
  EXPECT_EQ(Run("Stamp()"), "std::runtime_error: 'Trying to use unregistered class'");
  EXPECT_EQ(Run("Poke(nil, 1)"),
            "No matching overload found, candidates:\nvoid Poke(void*, int)\nargument 1: no script value fits it, got nil");
  EXPECT_EQ(Run("Stamp(1)"), "No matching overload found, candidates:\nint64 Stamp()\nargument count: 0 wanted, got 1");
}

TEST_F(ScriptTest, ResultsComeBackAsTheirMostDerivedRegisteredClass) {
  EXPECT_EQ(Eval("Shape.Get('circle').radius"), "1");
  EXPECT_EQ(Eval("Shape.Get('widget').name"), "unnamed");
  EXPECT_EQ(Eval("Shape.Get('widget'):Kind()"), "widget");
  EXPECT_EQ(Eval("Shape.Get('nothing')"), "nil");
  EXPECT_EQ(Eval("class_info(Shape.Get('circle')).name"), "Circle");
  // A reference is the engine's own object; a second base converts with
  // its offset.
  TheWorld().widget.name = "w1";
  EXPECT_EQ(Run("local w = Shape.Get('widget'); w.id = 5; w.name = 'w2'"), "");
  EXPECT_EQ(TheWorld().widget.id, 5);
  EXPECT_EQ(TheWorld().widget.name, "w2");
  EXPECT_EQ(Eval("NameOf(Shape.Get('widget'))"), "w2");
  EXPECT_EQ(Eval("ShapeId(Shape.Get('widget'))"), "5");
  EXPECT_EQ(Eval("ShapeId(nil)"), "-1");
  EXPECT_EQ(Run("NameOf(Shape.Get('circle'))"),
            "No matching overload found, candidates:\nstd::string NameOf(Named const&)\nargument 1: a Named wanted, got a Circle");
}

TEST_F(ScriptTest, ValuesListsAndInOutParameters) {
  EXPECT_EQ(Run("v = Vec(); Fill(v)"), "");
  EXPECT_EQ(Eval("v.x + v.y"), "30");
  EXPECT_EQ(Run("n = CountStrings({'a', 2, 'b', x = 'c', y = true})"), "");
  EXPECT_EQ(Eval("n"), "3");
  EXPECT_EQ(TheWorld().lastList, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Eval("CountStrings({})"), "0");
  EXPECT_EQ(Run("CountStrings('a')"),
            "No matching overload found, candidates:\nuint64 CountStrings(std::vector<std::string> const&)\n"
            "argument 1: a table of strings wanted, got a string");
  EXPECT_EQ(Eval("#Words() .. ':' .. #Words()[2] .. ':' .. Words()[3]"), "3:3:");
  EXPECT_EQ(Eval("Shapes()[1]:Kind() .. ',' .. tostring(Shapes()[2]) .. ',' .. Shapes()[3]:Kind()"), "circle,nil,widget");
  EXPECT_EQ(Eval("Negate(Vec(1, 2)).y"), "-2");
  EXPECT_EQ(Eval("Describe(Vec(3, 4))"), "Vec(3,4)");
}

// A value kind declares its own conversion beside its type: parameters,
// results, overload scores and candidate lists follow it.
TEST_F(ScriptTest, ValueKindsConvertThroughTheirOwnDeclaredForm) {
  EXPECT_EQ(Eval("Halve('50%')"), "25%");
  EXPECT_EQ(Eval("Halve(9)"), "4%");
  EXPECT_EQ(Eval("Which('5%') .. Which(5)"), "12");
  EXPECT_EQ(Run("Halve('fifty')"),
            "No matching overload found, candidates:\nPercent Halve(Percent)\nargument 1: a Percent wanted, got a string");
}

// An enum parameter takes only the enum's own values; any other number (a
// gap between values, beyond the type, NaN) matches no overload instead of
// being cast into the enum. Fields of enum type are written the same way.
TEST_F(ScriptTest, EnumParametersTakeOnlyTheEnumsValues) {
  struct Case {
    const char* call;
    const char* result;
  };
  const std::string fruitNoMatch = "error: No matching overload found, candidates:\nint FruitNumber(enum)\nargument 1: ";
  const std::string seasonNoMatch = "error: No matching overload found, candidates:\nint SeasonNumber(enum)\nargument 1: ";
  const Case cases[] = {
      {"FruitNumber(1)", "1"},         {"FruitNumber(4)", "4"},     {"FruitNumber(2.5)", "2"},
      {"FruitNumber(0)", nullptr},     {"FruitNumber(3)", nullptr}, {"FruitNumber(2^32 + 1)", nullptr},
      {"FruitNumber(0/0)", nullptr},   {"FruitNumber('1')", nullptr},
      {"SeasonNumber(0)", "0"},        {"SeasonNumber(3)", "3"},    {"SeasonNumber(4)", nullptr},
      {"SeasonNumber(-1)", nullptr},   {"SeasonNumber(138)", nullptr}, {"SeasonNumber(1e300)", nullptr},
      {"SeasonNumber(-1/0)", nullptr},
  };
  for (const Case& c : cases) {
    const bool fruit = std::string(c.call).rfind("Fruit", 0) == 0;
    const std::string result = Eval(c.call);
    if (c.result) EXPECT_EQ(result, c.result) << c.call;
    else EXPECT_EQ(result.rfind(fruit ? fruitNoMatch : seasonNoMatch, 0), 0u) << c.call << ": " << result;
  }
  // The same set called with a value, then a non-value, then a value again.
  EXPECT_EQ(Eval("FruitNumber(2) + FruitNumber(4)"), "6");
  EXPECT_EQ(Eval("FruitNumber(5)"), fruitNoMatch + "one of the enum's values wanted, got 5");
  EXPECT_EQ(Eval("FruitNumber(1)"), "1");
  Glimmet::Script::Class<Fixture::Basket>(L, "Basket").Constructor<>().Field("fruit", &Fixture::Basket::fruit);
  ASSERT_EQ(Run("b = Basket(); b.fruit = 4"), "");
  EXPECT_NE(Run("b.fruit = 3"), "");
  EXPECT_EQ(Eval("b.fruit"), "4");
}

// An index into a fixed array: its integer part within 0..N-1, anything
// else a script error naming the range.
TEST_F(ScriptTest, FixedArrayIndicesAreCheckedBeforeTheCall) {
  EXPECT_EQ(Eval("Pick3(0) .. Pick3(2) .. Pick3(2.9) .. Pick3(-0.5)"), "0220");
  for (const char* index : {"-1", "3", "2^31", "2^63", "0/0", "1/0"})
    EXPECT_EQ(Eval(std::string("Pick3(") + index + ")").rfind("error: std::exception: 'index ", 0), 0u) << index;
  EXPECT_EQ(Eval("Pick3(3)"), "error: std::exception: 'index 3 outside 0..2'");
  EXPECT_EQ(Eval("Pick3('1')"),
            "error: No matching overload found, candidates:\nint Pick3(int)\nargument 1: a number wanted, got a string");
}

// The engine's warnings name the line of the script that called into it:
// the calling state is the one whose script made the bound call (a
// coroutine's own), and no script calls once the calls have returned, also
// after one failed.
TEST_F(ScriptTest, TheCallingScriptIsKnownWhileItCallsIntoTheEngine) {
  Glimmet::Script::Function(L, "Where", +[] { return Glimmet::Script::CallingScriptPlace(); });
  const char* const game =
      "places = {}\n"                                                      // 1
      "places[#places + 1] = Where()\n"                                    // 2
      "local co = coroutine.create(function()\n"                           // 3
      "  places[#places + 1] = Where()\n"                                  // 4
      "  coroutine.yield()\n"                                              // 5
      "  places[#places + 1] = Where()\n"                                  // 6
      "end)\n"                                                             // 7
      "coroutine.resume(co)\n"                                             // 8
      "pcall(Vec, 'not a number')\n"                                       // 9
      "coroutine.resume(co)\n"                                             // 10
      "places[#places + 1] = select(2, pcall(Where))\n";                   // 11
  ASSERT_EQ(luaL_loadbuffer(L, game, std::strlen(game), "@game.lua"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(Eval("table.concat(places, ' ')"), "game.lua:2 game.lua:4 game.lua:6 game.lua:11");
  EXPECT_EQ(Glimmet::Script::CallingState(), nullptr);
  EXPECT_EQ(Glimmet::Script::CallingScriptPlace(), "");
}
