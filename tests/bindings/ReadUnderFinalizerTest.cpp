// What a call reads while scripts run: a callback that runs finalizers by
// hand (getmetatable(x).__gc(x)) on what the call works on, and finalizers
// the collector runs while a value read from an engine object is pushed.
// Nothing freed is read (the ASan run), nothing is leaked (its leak check
// and the fixtures' counts), and a finalized object is unusable afterwards.
#include <memory>
#include <string>

#include "ScriptCall.h"
#include "ScriptObject.h"
#include "ScriptTestSupport.h"
#include "ScriptValue.h"

using Fixture::Counted;
using Fixture::Gadget;

namespace {

// An engine object's text that a script finalizer replaces: the old text's
// storage is freed (it is long enough to be on the heap).
std::unique_ptr<std::string> g_Text;
int ReplaceText(lua_State*) {
  g_Text = std::make_unique<std::string>(std::string(48, 'n'));
  return 0;
}

}  // namespace

// A call whose callback runs the finalizers of its receiver and of its
// argument by hand: the call reads both as they were to its end, and then
// lets go what their headers held (a value's destructor, a counted object's
// count, a reference's watch), once. Each is unusable afterwards; a result
// that points into a value finalized so is too.
TEST_F(ScriptTest, ACallKeepsWhatItBeganOnWhenACallbackFinalizesItByHand) {
  struct Case {
    const char* make;  // two objects of a kind, a and b
    const char* read;  // what the call reads of them
  };
  const Case cases[] = {
      {"a, b = Widget(), Widget() a.name = string.rep('a', 40) b.name = string.rep('b', 40)",
       "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa,bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"},
      {"a, b = Counted(1), Counted(2)", "1,2"},
      {"a, b = Gadget.Make(), Gadget.Make() a.value, b.value = 1, 2 made = Gadget.List(a, b, nil)", "1,2"},
  };
  const int counted = Counted::ms_Alive;
  const int gadgets = Gadget::ms_Alive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    ASSERT_EQ(Run(c.make), "");
    ASSERT_EQ(Run("got = a:Visit(b, function() getmetatable(a).__gc(a) getmetatable(b).__gc(b) end)"), "");
    EXPECT_EQ(Eval("got"), c.read);
    EXPECT_NE(Run("a:Visit(a, function() end)"), "");
    EXPECT_NE(Run("b:Visit(b, function() end)"), "");
    // The finalizers the collector runs later let go of nothing again.
    ASSERT_EQ(Run("a, b = nil collectgarbage() collectgarbage()"), "");
  }
  EXPECT_EQ(Counted::ms_Alive, counted);
  // A reference's finalizer ends the script's reference, not the engine's
  // object: other references to it still reach it.
  EXPECT_EQ(Eval("made[1].value .. ',' .. made[2].value"), "1,2");
  ASSERT_EQ(Run("for _, g in ipairs(made) do Gadget.Destroy(g) end made = nil collectgarbage()"), "");
  EXPECT_EQ(Gadget::ms_Alive, gadgets);

  // The receiver handed back by reference, from a value the callback
  // finalized: unusable, and the value's memory goes when the collector
  // takes it.
  ASSERT_EQ(Run("w = Widget() w.id = 5 shape = w:Reshape(function() getmetatable(w).__gc(w) end)"), "");
  EXPECT_NE(Run("return shape.id"), "");
  ASSERT_EQ(Run("w = nil collectgarbage() collectgarbage()"), "");
  EXPECT_NE(Run("return shape.id"), "");
  ASSERT_EQ(Run("shape = nil collectgarbage()"), "");
}

// A field of class type is a reference into its owner: a finalizer run
// while that reference is made, that finalizes the owner by hand, leaves it
// unusable rather than pointing into what the collector frees next.
TEST_F(ScriptTest, AFieldReadWhileAFinalizerFinalizesItsOwnerIsUnusable) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  ASSERT_EQ(Run("corners = Corners() corners.LeftTop.x = 3 local gc = getmetatable(Widget()).__gc "
                "local read = function() return corners.LeftTop end "
                "ArmFinalizer(function() gc(corners) end) armedProxy = nil "
                "ok, corner = pcall(read) DisarmFinalizer()"),
            "");
  EXPECT_EQ(Eval("ok"), "true");
  ASSERT_EQ(Run("corners = nil collectgarbage() collectgarbage()"), "");
  EXPECT_NE(Run("return corner.x"), "");
  ASSERT_EQ(Run("corner = nil"), "");
}

// A value the engine reads from one of its objects, pushed while a
// finalizer (run by the push's allocations) frees that object: a handler's
// name, a field set in a script table, an argument of class type. Each is
// taken before anything is allocated: the call gets what it was given.
TEST_F(ScriptTest, ValuesReadFromEngineObjectsAreTakenBeforeAnythingIsAllocated) {
  ASSERT_EQ(Run(kFinalizerAtNextAllocation), "");
  lua_register(L, "ReplaceText", &ReplaceText);
  const std::string handler = "T" + std::string(40, 't') + ":F";
  ASSERT_EQ(Run("T" + std::string(40, 't') + " = { F = function(self, v) seen = v and v.x or 'called' end }"), "");
  // The next allocation runs `finalizer`: the proxy is let go by a set
  // that allocates nothing.
  const auto arm = [this](const std::string& finalizer) {
    ASSERT_EQ(Run("seen = nil ArmFinalizer(" + finalizer + ")"), "");
    lua_pushnil(L);
    lua_setglobal(L, "armedProxy");
  };

  // A handler's name, the engine's own text.
  g_Text = std::make_unique<std::string>(handler);
  arm("ReplaceText");
  {
    Glimmet::Script::HandlerCall call(L, *g_Text);
    EXPECT_TRUE(call.Invoke());
  }
  ASSERT_EQ(Run("DisarmFinalizer()"), "");
  EXPECT_EQ(Eval("seen"), "called");

  // A field's value set in a table the engine holds.
  ASSERT_EQ(Run("fields = {}"), "");
  lua_getglobal(L, "fields");
  const Glimmet::Script::ScriptObject fields(L, -1);
  lua_pop(L, 1);
  g_Text = std::make_unique<std::string>(std::string(40, 'v'));
  arm("ReplaceText");
  fields.Set("field", *g_Text);
  ASSERT_EQ(Run("DisarmFinalizer()"), "");
  EXPECT_EQ(Eval("fields.field"), std::string(40, 'v'));

  // A handler's argument of class type, copied from an object that the
  // finalizer of the copy's own allocation destroys.
  Gadget* gadget = new Gadget;
  gadget->position = Fixture::Vec(3.0f, 4.0f);
  Glimmet::Script::Push(L, gadget);
  lua_setglobal(L, "target");
  {
    Glimmet::Script::HandlerCall call(L, handler);
    arm("function() Gadget.Destroy(target) end");
    call.Arg(gadget->position);
    EXPECT_TRUE(call.Invoke());
  }
  ASSERT_EQ(Run("DisarmFinalizer() target = nil"), "");
  EXPECT_EQ(Eval("seen"), "3");
  g_Text.reset();
}
