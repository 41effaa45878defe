// Lifetimes of script objects, static values, script classes, class
// information and values held by the engine.
#include <atomic>
#include <thread>
#include <vector>

#include "ScriptClass.h"
#include "ScriptCore.h"
#include "ScriptTestSupport.h"

using Fixture::Counted;
using Fixture::TheWorld;
using Fixture::Vec;
using Glimmet::Script::ScriptObject;

TEST_F(ScriptTest, StaticValuesAreCopiesOwnedByTheState) {
  EXPECT_EQ(Eval("Vec.ZERO == Vec.ZERO and rawequal(Vec.ZERO, Vec.ZERO)"), "true");
  EXPECT_EQ(Run("Vec.ZERO.x = 5"), "");
  EXPECT_EQ(Eval("Vec.ZERO.x"), "5");
  EXPECT_EQ(Vec::ZERO.x, 0.0f);
  lua_close(L);
  L = NewState();
  EXPECT_EQ(Eval("Vec.ZERO.x"), "0");
}

TEST_F(ScriptTest, ValuesAreStoredAtTheirOwnAlignment) {
  EXPECT_EQ(Eval("(function() local bad = 0 for i = 1, 64 do bad = bad + Aligned():Misalignment() end return bad end)()"), "0");
}

TEST_F(ScriptTest, ReferencesIntoScriptValuesKeepTheirOwnerAlive) {
  // Offset returns the object itself; the temporary is gone from the script
  // but must live as long as the reference.
  EXPECT_EQ(Run("r = Vec(1, 2):Offset(1, 1); c = Corners(); lt = Corners().LeftTop"), "");
  EXPECT_EQ(Run("collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Eval("r.x .. ',' .. r.y .. ',' .. lt.x"), "2,3,0");
  // A field of class type is a reference into its owner.
  EXPECT_EQ(Run("c.LeftTop.x = 4; c.RightBottom = Vec(8, 9)"), "");
  EXPECT_EQ(Eval("c.LeftTop.x .. ',' .. c.RightBottom.y"), "4,9");
  // Writing a field of a copy changes only the copy.
  EXPECT_EQ(Run("a = Vec(1, 1); b = a * 1; b.x = 3"), "");
  EXPECT_EQ(Eval("a.x"), "1");
}

// A reference taken through a reference points into the same script value:
// it keeps that value alive, however long the chain, for methods and for
// fields read and written (the ASan run checks no freed block is reached).
TEST_F(ScriptTest, ReferencesTakenThroughReferencesKeepTheValueAlive) {
  ASSERT_EQ(Run("chain = Vec(1, 1):Offset(1, 0):Offset(0, 1):Offset(1, 1)\n"
                "field = Corners().RightBottom:Offset(1, 1)\n"
                "written = Corners().LeftTop:Offset(0, 0)"),
            "");
  ASSERT_EQ(Run("collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Run("chain:Offset(1, 1); written.x = 5; field.y = field.y + 1"), "");
  ASSERT_EQ(Run("for i = 1, 4 do Vec(9, 9); Corners() end collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Eval("chain.x .. ',' .. chain.y .. ',' .. field.x .. ',' .. field.y .. ',' .. written.x"), "4,4,2,3,5");
}

TEST_F(ScriptTest, CountedObjectsLiveWhileScriptOrEngineHoldThem) {
  const int before = Counted::ms_Alive;
  EXPECT_EQ(Run("local c = Counted(5); Counted.Keep(c)"), "");
  EXPECT_EQ(Run("Counted(6); collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Counted::ms_Alive, before + 1);  // the kept one only
  ASSERT_TRUE(TheWorld().counted);
  EXPECT_EQ(TheWorld().counted->value, 5);
  EXPECT_EQ(Eval("Counted.Value(Counted.Shared())"), "5");
  TheWorld().counted = nullptr;
  EXPECT_EQ(Run("collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Counted::ms_Alive, before);
  // A raw pointer result is a plain reference: the script does not own it,
  // and whoever made the object frees it (here the test).
  EXPECT_EQ(Run("held = Counted.New(3)"), "");
  lua_getglobal(L, "held");
  const Glimmet::Script::ObjectHeader* header = Glimmet::Script::ToObject(L, -1);
  ASSERT_NE(header, nullptr);
  Counted* made = static_cast<Counted*>(header->ptr);
  lua_pop(L, 1);
  EXPECT_EQ(Run("held = nil; collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Counted::ms_Alive, before + 1);
  EXPECT_EQ(made->value, 3);
  delete made;
  EXPECT_EQ(Counted::ms_Alive, before);
}

// The engine destroys an object a script still refers to: every later use
// is a script error naming the class, never a read of freed memory (the
// ASan run of this suite checks the second half).
TEST_F(ScriptTest, ReferencesToDestroyedEngineObjectsRaiseInsteadOfReadingFreedMemory) {
  const int before = Fixture::Gadget::ms_Alive;
  ASSERT_EQ(Run("g = Gadget.Make(); same = g; again = Gadget.Make(); pos = g.Position; copy = g:PositionCopy()"), "");
  EXPECT_EQ(Eval("g:Value() + g.value + Gadget.ValueOf(g)"), "21");
  ASSERT_EQ(Run("Gadget.Destroy(g)"), "");
  EXPECT_EQ(Fixture::Gadget::ms_Alive, before + 1);

  const std::string dead = "error: Trying to use a destroyed object of class 'Gadget'";
  for (const char* use : {"g:Value()", "g.value", "Gadget.ValueOf(g)", "g.value + 0", "g.Position"})
    EXPECT_EQ(Eval(use), dead) << use;
  EXPECT_EQ("error: " + Run("g.value = 3"), dead);
  // A reference into the destroyed object dies with it; a copy does not.
  EXPECT_EQ(Eval("pos.x"), "error: Trying to use a destroyed object of class 'Vec'");
  EXPECT_EQ(Eval("copy.x + copy.y"), "3");
  // Identity and the text form still work.
  EXPECT_EQ(Eval("g == same"), "true");
  EXPECT_EQ(Eval("g == again"), "false");
  EXPECT_EQ(Eval("tostring(g):sub(1, 9)"), "userdata:");
  EXPECT_EQ(Eval("again:Value()"), "7");
  ASSERT_EQ(Run("Gadget.Destroy(again); g = nil; same = nil; again = nil; pos = nil"), "");
  EXPECT_EQ(Run("collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Fixture::Gadget::ms_Alive, before);

  // An interface of an engine object is watched through that object.
  ASSERT_EQ(Run("dial = Dial.MakeKnob()"), "");
  EXPECT_EQ(Eval("dial:Turn()"), "3");
  ASSERT_EQ(Run("Dial.DestroyKnob(dial)"), "");
  EXPECT_EQ(Eval("dial:Turn()"), "error: Trying to use a destroyed object of class 'Dial'");
  ASSERT_EQ(Run("dial = nil"), "");

  // What a script made and the engine then destroyed is not freed again
  // when the script lets go.
  ASSERT_EQ(Run("class 'MyGadget' (Gadget); mine = MyGadget(); Gadget.Destroy(mine)"), "");
  EXPECT_EQ(Eval("mine:Value()"), dead);
  EXPECT_EQ(Run("mine = nil; collectgarbage(); collectgarbage()"), "");
  EXPECT_EQ(Fixture::Gadget::ms_Alive, before);
}

// A script finalizer that the collector runs while the engine hands an object
// back (the reference is made after the call, and making it allocates): one
// that destroys the object leaves a reference that reads as destroyed; one
// that fails, there or while an argument converts, fails the call with its
// own error. Either way what the call holds in C++ (argument holders, a new
// object, the watch taken for the reference) ends, which the leak check of
// the ASan run sees, and the state goes on.
TEST_F(ScriptTest, FinalizersThatRunWhileAnObjectIsHandedBack) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  // Texts long enough to be held on the heap by the argument holders.
  ASSERT_EQ(Run("long = string.rep('w', 40); longTag = string.rep('t', 40)"), "");
  // Calls function(args) with `finalizer` run at its first allocation; the
  // globals okText and got hold what pcall gave. The function is read
  // before the collector is armed: an __index call allocates too.
  const auto callArmed = [this](const std::string& function, const std::string& args, const std::string& finalizer) {
    return Run("local F = " + function + "; ArmFinalizer(function() " + finalizer +
               " end); armedProxy = nil; local ok, second = pcall(F" + args +
               "); DisarmFinalizer(); okText = tostring(ok); got = second");
  };
  const int gadgets = Fixture::Gadget::ms_Alive;

  struct Case {
    const char* function;
    const char* args;
  };
  for (const Case& c : {Case{"Gadget.Kept", ""}, Case{"Gadget.KeptAs", ", long"}}) {
    ASSERT_EQ(Run("target = Gadget.Kept()"), "");
    ASSERT_EQ(callArmed(c.function, c.args, "Gadget.Destroy(target)"), "") << c.function;
    EXPECT_EQ(Eval("okText"), "true") << c.function;
    EXPECT_EQ(Eval("select(2, pcall(function() return got:Value() end))"),
              "Trying to use a destroyed object of class 'Gadget'")
        << c.function;
    EXPECT_EQ(Fixture::Gadget::ms_Alive, gadgets) << c.function;
  }

  const int counted = Counted::ms_Alive;
  const Case failing[] = {
      {"Gadget.Kept", ""},                  // the returned object's reference
      {"Gadget.KeptAs", ", long"},          // the same, under an argument holder
      {"Gadget.KeptFor", ", long, 12"},     // an argument's own conversion
      {"Gadget.Label", ", long, longTag"},  // a text result
      {"Counted", ", 5"},                   // a new counted object
      {"Vec", ", 1, 2"},                    // a new value
  };
  for (const Case& c : failing) {
    ASSERT_EQ(callArmed(c.function, c.args, "error('wrapper finalizer failed')"), "") << c.function << c.args;
    EXPECT_EQ(Eval("okText"), "false") << c.function << c.args;
    EXPECT_EQ(Eval("got"), "test:1: wrapper finalizer failed") << c.function << c.args;
  }
  EXPECT_EQ(Counted::ms_Alive, counted);
  EXPECT_EQ(Eval("Gadget.KeptFor(long, 12):Value()"), "7");
  ASSERT_EQ(Run("Gadget.Destroy(Gadget.Kept())"), "");
  EXPECT_EQ(Fixture::Gadget::ms_Alive, gadgets);
}

// A list handed back is pushed element by element, and each allocation may
// run a finalizer that destroys elements: one pushed already, or not pushed
// yet, reads as destroyed, and nothing freed is read; a finalizer
// that fails there fails the call with its own error. No watch taken for
// the push is left behind (the ASan run's leak check).
TEST_F(ScriptTest, AListHandedBackGivesWhatAFinalizerDestroysBeforeItsTurnAsDestroyed) {
  // ArmAt(n, action) as ArmFinalizer(action), but `action` runs at the
  // n-th allocation after armedProxy is cleared: each one before runs a
  // finalizer that leaves the next proxy behind.
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run(R"(
    function ArmAt(at, action)
      local n = 0
      local function step()
        n = n + 1
        if n < at then getmetatable(newproxy(true)).__gc = step else action() end
      end
      ArmFinalizer(step)
    end
    function Show(list)
      if type(list) ~= 'table' then return tostring(list) end
      local shown = {}
      for i = 1, 3 do
        local ok, value = pcall(function() return list[i] and list[i]:Value() end)
        shown[i] = ok and tostring(value) or value
      end
      return table.concat(shown, ',')
    end
  )"),
            "");
  struct Case {
    int at;  // 1 and 2: the table's allocations, 3 and 4: the first and second reference's
    const char* finalizer;
    std::string got;
  };
  const std::string dead = "Trying to use a destroyed object of class 'Gadget'";
  const Case cases[] = {
      {1, "Gadget.Destroy(b) Gadget.Destroy(c)", "7," + dead + "," + dead},
      {3, "Gadget.Destroy(a) Gadget.Destroy(c)", dead + ",7," + dead},
      {4, "Gadget.Destroy(c)", "7,7," + dead},
      {1, "Gadget.Destroy(b) error('wrapper finalizer failed')", "test:1: wrapper finalizer failed"},
  };
  const int gadgets = Fixture::Gadget::ms_Alive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.finalizer);
    ASSERT_EQ(Run(std::string("a, b, c = Gadget.Make(), Gadget.Make(), Gadget.Make() local F = Gadget.List "
                              "ArmAt(") +
                      std::to_string(c.at) + ", function() " + c.finalizer +
                      " end) armedProxy = nil local ok, list = pcall(F, a, b, c) DisarmFinalizer() got = Show(list)"),
              "");
    EXPECT_EQ(Eval("got"), c.got);
    ASSERT_EQ(Run("for _, g in ipairs({a, b, c}) do pcall(Gadget.Destroy, g) end a, b, c, got = nil"), "");
    EXPECT_EQ(Fixture::Gadget::ms_Alive, gadgets);
  }
}

// A value that needs no destructor is collected without a finalizer; scripts
// still see one metatable per class, and every value keeps its own contents.
TEST_F(ScriptTest, PlainValuesNeedNoFinalizer) {
  EXPECT_EQ(Eval("debug.getmetatable(Vec(1, 2)).__gc"), "nil");
  EXPECT_EQ(Eval("getmetatable(Vec(1, 2)) == getmetatable(Corners().LeftTop)"), "true");
  EXPECT_EQ(Eval("getmetatable(Vec(1, 2)) == getmetatable(Vec.ZERO)"), "true");
  // References and values with a destructor keep theirs (the ASan run checks
  // that the long name is freed).
  EXPECT_EQ(Eval("type(debug.getmetatable(Corners().LeftTop).__gc)"), "function");
  EXPECT_EQ(Eval("type(debug.getmetatable(Widget()).__gc)"), "function");
  ASSERT_EQ(Run("local w = Widget(); w.name = string.rep('n', 200); w = nil; collectgarbage(); collectgarbage()"), "");
  ASSERT_EQ(Run("kept = {}\n"
                "for i = 1, 2000 do local v = Vec(i, -i); v:Scale(Vec(1, 1)); kept[i] = v; Vec(0, 0) end\n"
                "collectgarbage(); collectgarbage()"),
            "");
  EXPECT_EQ(Eval("kept[1].x .. ',' .. kept[1000].y .. ',' .. kept[2000].x"), "1,-1000,2000");
  EXPECT_EQ(Eval("Angle(3)"), "Angle 3");  // the text form reaches plain values too
}

TEST_F(ScriptTest, ForeignUserdataNeverPassesAsAnObject) {
  const std::string noMatch = "No matching overload found, candidates:\nfloat Length(Vec const&)\nargument 1: a Vec wanted, got ";
  EXPECT_EQ(Run("Vec.Length(io.stdout)"), noMatch + "a userdata");
  EXPECT_EQ(Run("Vec.Length(newproxy())"), noMatch + "a userdata");
  EXPECT_EQ(Run("Vec.Length(Vec)"), noMatch + "the class Vec");
  EXPECT_NE(Run("getmetatable(Vec(1, 1)).__index(5, 'x')"), "");
  EXPECT_NE(Run("getmetatable(Vec).__index(5, 'x')"), "");
}

TEST_F(ScriptTest, ObjectsKeepFieldsScriptsGiveThem) {
  EXPECT_EQ(Run("v = Vec(1, 2); v.tag = 'mine'"), "");
  EXPECT_EQ(Eval("v.tag .. tostring(v.other)"), "minenil");
  EXPECT_EQ(Run("function Vec:Twice() return self.x * 2 end"), "");
  EXPECT_EQ(Eval("Vec(4, 0):Twice()"), "8");
}

// A property's write finds its setter by the name's text once and goes
// straight to it from then on: the same name on other classes (an inherited
// one included) keeps its own setter, keys that are no property's name
// (numbers among them) stay the object's own, and once a script puts a
// function in the property's place its setter hears no more writes.
TEST_F(ScriptTest, PropertyWritesKeepToTheirOwnClassesSetter) {
  EXPECT_EQ(Run("g, c, a, s = Gadget(), Counted(0), Angle(0), Circle()\n"
                "for i = 1, 3 do g.value = i; c.value = 10 * i; a.value = 100 * i; s.id = i; s.radius = i end\n"
                "v = Vec(1, 2)\n"
                "for i = 1, 3 do v.x = i; v[1] = 'one'; v['1'] = 'text' end"),
            "");
  EXPECT_EQ(Eval("g.value .. ' ' .. c.value .. ' ' .. a.value .. ' ' .. s.id .. ' ' .. s.radius"), "3 30 300 3 3");
  EXPECT_EQ(Eval("v.x .. ' ' .. v[1] .. ' ' .. v['1']"), "3 one text");
  EXPECT_EQ(Run("function Vec:x() return 'a method' end; v.x = 7"), "");
  EXPECT_EQ(Eval("tostring(rawequal(v.x, Vec.x)) .. ' ' .. v.X"), "true 3");
}

TEST_F(ScriptTest, ScriptClassesDeriveFromScriptAndEngineClasses) {
  const char* script = R"(
    class 'Animal'
    function Animal:__init(name) self.name = name end
    function Animal:Speak() return self.name .. ' makes a sound' end
    Animal.Loud = property(function(self) return string.upper(self.name) end)
    class 'Dog' (Animal)
    function Dog:__init(name) Animal.__init(self, name .. ' the dog') end
    function Dog:Speak() return Animal.Speak(self) .. ': woof' end

    class 'Arrow' (Vec)
    function Arrow:__init(x, y) Vec.__init(self, x, y); self.kind = 'arrow' end
    function Arrow:Double() return self:Length() * 2 end
    function Arrow:__tostring() return 'Arrow' end
    class 'Plain' (Vec)
    class 'Broken' (Vec)
    function Broken:__init() end
  )";
  ASSERT_EQ(Run(script), "");
  EXPECT_EQ(Eval("Dog('Rex'):Speak()"), "Rex the dog makes a sound: woof");
  EXPECT_EQ(Eval("Dog('Rex').Loud"), "REX THE DOG");
  EXPECT_EQ(Run("Dog('Rex').Loud = 1"), "property 'Loud' is read only");
  EXPECT_EQ(Eval("Arrow(3, 4):Double()"), "10");
  EXPECT_EQ(Eval("Arrow(3, 4).x + Arrow(3, 4).X"), "6");
  EXPECT_EQ(Eval("Arrow(3, 4):Dot(Vec(1, 1))"), "7");  // an engine function takes the instance
  EXPECT_EQ(Eval("(Arrow(1, 2) * 2).y"), "4");
  EXPECT_EQ(Eval("tostring(Arrow(1, 2))"), "Arrow");
  EXPECT_EQ(Eval("Plain(5, 0):Length()"), "5");  // the engine constructor is the default __init
  EXPECT_EQ(Run("Broken()"), "class 'Broken' did not construct its engine base 'Vec' in __init");
  EXPECT_EQ(Run("Vec.__init(Vec(), 1, 2)"), "Vec.__init needs a new instance of a script class derived from it");
  EXPECT_EQ(Eval("Dog('a') == Dog('a')"), "false");
  EXPECT_EQ(Eval("class_info(Dog('x')).name .. class_info(Arrow(1, 1)).name"), "DogArrow");
}

TEST_F(ScriptTest, EngineResultsGiveBackTheScriptInstanceThatOwnsTheObject) {
  ASSERT_EQ(Run(R"(
    class 'Ring' (Circle)
    function Ring:Hello() return 'ring ' .. self.radius end
    ring = Ring()
    ring.radius = 3
  )"),
            "");
  // The engine object of `ring`, pushed back through a reference result.
  Glimmet::Script::Function(L, "Same", +[](Fixture::Shape* s) { return s; });
  EXPECT_EQ(Eval("Same(ring):Hello()"), "ring 3");
  EXPECT_EQ(Eval("rawequal(Same(ring), ring)"), "true");
}

TEST_F(ScriptTest, ClassInformation) {
  EXPECT_EQ(Run("info = class_info(Vec(1, 2)); names = class_names()"), "");
  EXPECT_EQ(Eval("info.name"), "Vec");
  EXPECT_EQ(Eval("type(info.methods.Length) .. type(info.methods.Scale) .. tostring(info.methods.x)"),
            "functionfunctionnil");
  EXPECT_EQ(Eval("table.concat(info.attributes, ',')"), "X,Sum,x,y");
  EXPECT_EQ(Eval("table.concat(names, ',')"), "Vec,Angle,Aligned,Corners,Shape,Circle,Named,Widget,Counted,Gadget,Dial");
  EXPECT_EQ(Eval("table.concat(class_info(Shape.Get('widget')).attributes, ',')"), "id,name");
  EXPECT_EQ(Eval("class_info(5).name"), "number");
}

TEST_F(ScriptTest, HeldValuesCompareRawAndOutliveTheirState) {
  ASSERT_EQ(Run(R"(
    t = {}
    mt = { __eq = function() error('must not run') end }
    a = setmetatable({}, mt)
    b = setmetatable({}, mt)
  )"),
            "");
  auto hold = [&](const char* global) {
    lua_getglobal(L, global);
    ScriptObject object(L, -1);
    lua_pop(L, 1);
    return object;
  };
  ScriptObject a = hold("a"), b = hold("b"), t = hold("t");
  ScriptObject a2 = a;
  EXPECT_TRUE(a == a2);
  EXPECT_FALSE(a == b);  // __eq would raise outside any protected call
  EXPECT_TRUE(ScriptObject() == ScriptObject());
  EXPECT_FALSE(a == ScriptObject());
  EXPECT_EQ(t.Type(), LUA_TTABLE);

  t.Set("count", 3);
  t.Set("label", std::string("x"));
  t.Set("size", Vec(2, 3));
  EXPECT_EQ(Eval("t.count .. t.label .. t.size.y"), "3x3");
  EXPECT_EQ(t.Get<int>("count"), 3);
  EXPECT_EQ(t.Get<std::string>("label"), "x");
  EXPECT_EQ(t.Get<Vec>("size").x, 2.0f);
  EXPECT_THROW(t.Get<int>("label"), Glimmet::Script::CastError);
  EXPECT_THROW(hold("Vec").Set("x", 1), Glimmet::Script::CastError);

  lua_close(L);
  L = nullptr;
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(a.Type(), LUA_TNONE);
  ScriptObject copy = a;  // nothing of the closed state is touched
  EXPECT_FALSE(copy.IsValid());
}

// The fight computation runs its own state on a worker while the main state
// runs: states share nothing but the type indices and the error function.
TEST(ScriptThreaded, StatesOnSeveralThreadsWorkApart) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&failures] {
      for (int round = 0; round < 20; ++round) {
        lua_State* L = luaL_newstate();
        luaL_openlibs(L);
        Glimmet::Script::Open(L);
        Fixture::RegisterFixtures(L);
        const std::string error = RunChunk(L, R"(
          local total = 0
          for i = 1, 200 do total = total + Vec(3, 4):Length() + (Vec(1, 1) * i).x end
          assert(total == 200 * 5 + 200 * 201 / 2)
          assert(Shape.Get('circle'):Kind() == 'circle')
        )");
        if (!error.empty()) ++failures;
        lua_close(L);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}
