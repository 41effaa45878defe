// What a call reads while scripts run: finalizers the collector runs while
// a value read from an engine object is pushed. Nothing freed is read (the
// ASan run) and nothing is leaked (its leak check).
#include <memory>
#include <string>

#include "ScriptCall.h"
#include "ScriptObject.h"
#include "ScriptTestSupport.h"
#include "ScriptValue.h"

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
