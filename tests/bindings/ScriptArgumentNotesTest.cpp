// What the layer says of a script's arguments in the script's terms: a
// number that a narrow integer parameter does not hold, on every road a
// number takes into one, and which argument a call did not take.
#include <cstdint>
#include <cstring>

#include "CorvaneWarning.h"
#include "ScriptClass.h"
#include "ScriptTestSupport.h"

namespace {

// A message with a 16-bit id and 8 bits of flags.
struct Packet {
  unsigned short id = 0;
  uint8_t flags = 0;
  Packet() = default;
  explicit Packet(uint8_t f) : flags(f) {}
  int SetId(short value) {
    id = static_cast<unsigned short>(value);
    return value;
  }
  int GetFlags() const { return flags; }
  void SetFlags(uint8_t value) { flags = value; }
  Packet operator+(short value) const {
    Packet sum;
    sum.id = static_cast<unsigned short>(id + value);
    return sum;
  }
  static int Make(unsigned short value) { return value; }
};

class ScriptArgumentNotesTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    using namespace Glimmet::Script;
    Class<Packet>(L, "Packet")
        .Constructor<>()
        .Constructor<uint8_t>()
        .Method("SetId", &Packet::SetId)
        .Property("Flags", &Packet::GetFlags, &Packet::SetFlags)
        .Field("m_Id", &Packet::id)
        .Operator<OpAdd, short>()
        .Static("Make", &Packet::Make);
    Function(L, "U16", +[](unsigned short v) { return int(v); });
    Function(L, "S16", +[](short v) { return int(v); });
    Function(L, "U8", +[](uint8_t v) { return int(v); });
    Function(L, "S8", +[](int8_t v) { return int(v); });
    Function(L, "S32", +[](int v) { return double(v); });
    Function(L, "U32", +[](unsigned v) { return double(v); });
    Function(L, "S64", +[](long long v) { return double(v); });
    ASSERT_EQ(Run("p = Packet()\n"
                  "class 'Sub' (Packet)\n"
                  "function Sub:__init(flags) Packet.__init(self, flags) end\n"
                  "s = Sub(1)"),
              "");
  }

  // Runs `code` as line 1 of game.lua, every warning due again.
  std::pair<std::string, std::string> Play(const std::string& code) {
    Corvane::Warnings::Forget();
    return PlayGame(code);
  }
};

}  // namespace

// A whole number that a narrow integer parameter's bits hold, read signed
// or unsigned, is taken as it is; any other (beyond those bits, NaN, an
// infinity) is cut as it always was and named at the script's line with the
// call, the argument, the value and the range. Parameters of methods,
// statics, globals, constructors and operators, a property's setter and a
// field written from a script (or through a script class's instance) take
// the same rule; 64 bits and fractions are as they were.
TEST_F(ScriptArgumentNotesTest, ANumberANarrowIntegerDoesNotHoldIsNamedWhereverItGoes) {
  const char* const r16 = "outside the 16-bit range -32768..65535";
  const char* const r8 = "outside the 8-bit range -128..255";
  const char* const r32 = "outside the 32-bit range -2147483648..4294967295";
  const struct {
    const char* code;
    const char* result;
    std::string warning;               // empty: none
    const char* place = "game.lua:1";  // the line that passed the number
  } cases[] = {
      {"__result = U16(40000)", "40000", ""},
      {"__result = U16(-1)", "65535", ""},
      {"__result = U16(65535.9)", "65535", ""},
      {"__result = U16(-32768.5)", "32768", ""},
      {"__result = U16(70000)", "4464", std::string("argument 1 of U16 is 70000, ") + r16 + "; it is taken as 4464"},
      {"__result = U16(-32769)", "32767", std::string("argument 1 of U16 is -32769, ") + r16 + "; it is taken as 32767"},
      {"__result = S16(40000)", "-25536", ""},
      {"__result = S16(65536)", "0", std::string("argument 1 of S16 is 65536, ") + r16 + "; it is taken as 0"},
      {"__result = U8(-128) .. ',' .. S8(255)", "128,-1", ""},
      {"__result = U8(256)", "0", std::string("argument 1 of U8 is 256, ") + r8 + "; it is taken as 0"},
      {"__result = S8(-129)", "127", std::string("argument 1 of S8 is -129, ") + r8 + "; it is taken as 127"},
      {"__result = S32(2^32 - 1) .. ',' .. U32(-2^31)", "-1,2147483648", ""},
      {"__result = S32(3e12)", "2112827392",
       std::string("argument 1 of S32 is 3000000000000, ") + r32 + "; it is taken as 2112827392"},
      {"__result = U32(-2^31 - 1)", "2147483647",
       std::string("argument 1 of U32 is -2147483649, ") + r32 + "; it is taken as 2147483647"},
      {"__result = U16(0/0)", "0", "argument 1 of U16 is nan, not a whole number; it is taken as 0"},
      {"__result = U16(1/0)", "65535", "argument 1 of U16 is inf, not a whole number; it is taken as 65535"},
      {"__result = S32(-1/0)", "0", "argument 1 of S32 is -inf, not a whole number; it is taken as 0"},
      {"__result = S64(2^40)", "1099511627776", ""},
      // Every road a number takes into a narrow integer.
      {"__result = p:SetId(70000)", "4464", std::string("argument 2 of Packet:SetId is 70000, ") + r16 + "; it is taken as 4464"},
      {"__result = Packet.Make(70000)", "4464", std::string("argument 1 of Packet.Make is 70000, ") + r16 + "; it is taken as 4464"},
      {"__result = Packet(300).Flags", "44", std::string("argument 1 of Packet is 300, ") + r8 + "; it is taken as 44"},
      {"p.Flags = 511; __result = p.Flags", "255", std::string("Packet.Flags = 511 is ") + r8 + "; it is taken as 255"},
      {"p.m_Id = 70000; __result = p.m_Id", "4464", std::string("Packet.m_Id = 70000 is ") + r16 + "; it is taken as 4464"},
      {"__result = (p + 70000).m_Id", "8928", std::string("argument 2 of Packet __add is 70000, ") + r16 + "; it is taken as 4464"},
      // Sub's __init passes it on, at its line.
      {"__result = Sub(300).Flags", "44", std::string("argument 1 of Packet is 300, ") + r8 + "; it is taken as 44",
       "test:3"},
      {"s.m_Id = 70000; __result = s.m_Id", "4464", std::string("Sub.m_Id = 70000 is ") + r16 + "; it is taken as 4464"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(Run("p.m_Id = 4464"), "");
    const auto [result, said] = Play(c.code);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(said, c.warning.empty() ? "" : c.place + std::string(": warning: ") + c.warning + "\n");
  }
  // Once per place and argument, whatever the numbers.
  const auto [result, said] = Play("for i = 1, 3 do __result = U16(65535 + i) end");
  EXPECT_EQ(result, "2");
  EXPECT_EQ(said, std::string("game.lua:1: warning: argument 1 of U16 is 65536, ") + r16 + "; it is taken as 0\n");
  // The engine reading a script's value itself (a table's field) names no
  // call: the number is cut without a word.
  lua_newtable(L);
  lua_pushnumber(L, 70000);
  lua_setfield(L, -2, "id");
  const Glimmet::Script::ScriptObject table(L, -1);
  lua_pop(L, 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(table.Get<unsigned short>("id"), 4464);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A call no candidate takes keeps the binding's text, the candidates'
// signatures, and says after them which argument did not fit and what it
// was, in a script's terms: counted as the candidates list them (a
// method's object first), the wanted kind of value, and nil, a number, a
// string, an object of which class. Of several candidates, each says it.
TEST_F(ScriptArgumentNotesTest, ANoMatchSaysWhichArgumentDidNotFitAndWhatItWas) {
  const char* const head = "error: No matching overload found, candidates:\n";
  const struct {
    const char* code;
    std::string error;  // after the head
  } cases[] = {
      {"__result = Vec(1, 2):Offset(nil, 1)", "Vec& Offset(Vec&, float, float)\nargument 2: a number wanted, got nil"},
      {"__result = Vec(1, 2):Offset(1)", "Vec& Offset(Vec&, float, float)\nargument count: 3 wanted, got 2"},
      {"__result = Vec.Lerp(Vec(), 'far', 0.5)",
       "Vec Lerp(Vec const&, Vec const&, float)\nargument 2: a Vec wanted, got a string"},
      {"__result = Vec.Length(Vec)", "float Length(Vec const&)\nargument 1: a Vec wanted, got the class Vec"},
      {"__result = Vec.Length(io.stdout)", "float Length(Vec const&)\nargument 1: a Vec wanted, got a userdata"},
      {"__result = Vec.Length(Packet())", "float Length(Vec const&)\nargument 1: a Vec wanted, got a Packet"},
      {"Fill(Gadget.Kept().Position)", "void Fill(Vec&)\nargument 1: a writable Vec wanted, got a read-only Vec"},
      {"__result = ShapeId(5)", "int ShapeId(Shape const*)\nargument 1: a Shape or nil wanted, got 5"},
      {"__result = FruitNumber(3)", "int FruitNumber(enum)\nargument 1: one of the enum's values wanted, got 3"},
      {"TakeName('x')", "void TakeName(std::string&)\nargument 1: no script value fits it, got a string"},
      {"Vec(1, 2).X = true", "void X(Vec&, float)\nargument 2: a number wanted, got true"},
      {"__result = Vec('a')",
       "void Vec()\nvoid Vec(float, float)\ncandidate 1, argument count: 0 wanted, got 1\n"
       "candidate 2, argument count: 2 wanted, got 1"},
      {"__result = Pick({})",
       "int Pick(int)\nint Pick(float)\ncandidate 1, argument 1: a number wanted, got a table\n"
       "candidate 2, argument 1: a number wanted, got a table"},
      {"__result = U16(nil)", "int U16(unsigned short)\nargument 1: a number wanted, got nil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(Play(c.code).first, head + c.error);
  }
  // An equal score is no mismatch: the ambiguity's text stays as it was.
  EXPECT_EQ(Play("__result = Pick(1)").first, "error: Ambiguous, candidates:\nint Pick(int)\nint Pick(float)");
}
