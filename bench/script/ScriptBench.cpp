// The binding layer against the raw Lua C API doing the same work: a bound
// method call, a property read and write, a game's own field written,
// overload resolution and a handler call by name. Each iteration runs a Lua
// loop of kScriptCalls calls.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "ScriptCall.h"
#include "ScriptBenchLoop.h"
#include "ScriptClass.h"

namespace {

struct Vec2 {
  float x = 0.0f, y = 0.0f;
  Vec2() = default;
  Vec2(float x_, float y_) : x(x_), y(y_) {}
  float Length() const { return std::sqrt(x * x + y * y); }
  void Scale(float s) {
    x *= s;
    y *= s;
  }
  void Scale(const Vec2& s) {
    x *= s.x;
    y *= s.y;
  }
};

// A 16-bit id, as a message's or a control's: a whole number narrower than
// a script's numbers.
struct Channel {
  unsigned short id = 0;
  void SetId(unsigned short value) { id = value; }
};

// The hand-written way: a userdata with a named metatable.
int RawNew(lua_State* L) {
  auto* v = static_cast<Vec2*>(lua_newuserdata(L, sizeof(Vec2)));
  *v = Vec2(float(luaL_checknumber(L, 1)), float(luaL_checknumber(L, 2)));
  luaL_getmetatable(L, "RawVec2");
  lua_setmetatable(L, -2);
  return 1;
}
int RawLength(lua_State* L) {
  const auto* v = static_cast<const Vec2*>(luaL_checkudata(L, 1, "RawVec2"));
  lua_pushnumber(L, v->Length());
  return 1;
}
int RawScale(lua_State* L) {
  auto* v = static_cast<Vec2*>(luaL_checkudata(L, 1, "RawVec2"));
  v->Scale(float(luaL_checknumber(L, 2)));
  return 0;
}
int RawNewChannel(lua_State* L) {
  new (lua_newuserdata(L, sizeof(Channel))) Channel;
  luaL_getmetatable(L, "RawChannel");
  lua_setmetatable(L, -2);
  return 1;
}
int RawSetId(lua_State* L) {
  auto* c = static_cast<Channel*>(luaL_checkudata(L, 1, "RawChannel"));
  c->SetId(static_cast<unsigned short>(luaL_checkinteger(L, 2)));
  return 0;
}
int RawIndex(lua_State* L) {
  const auto* v = static_cast<const Vec2*>(lua_touserdata(L, 1));
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "x") == 0) lua_pushnumber(L, v->x);
  else if (key && std::strcmp(key, "y") == 0) lua_pushnumber(L, v->y);
  else lua_pushnil(L);
  return 1;
}
// A game's own field kept the hand-written way: in the userdata's
// environment table.
int RawStoreField(lua_State* L) {
  lua_getfenv(L, 1);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}
int RawNewIndex(lua_State* L) {
  auto* v = static_cast<Vec2*>(lua_touserdata(L, 1));
  const char* key = lua_tostring(L, 2);
  if (key && std::strcmp(key, "x") == 0) v->x = float(luaL_checknumber(L, 3));
  else if (key && std::strcmp(key, "y") == 0) v->y = float(luaL_checknumber(L, 3));
  return 0;
}

lua_State* NewState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  Glimmet::Script::Open(L);
  using namespace Glimmet::Script;
  Class<Vec2>(L, "Vec2")
      .Constructor<float, float>()
      .Method("Length", &Vec2::Length)
      .Method<void (Vec2::*)(float)>("Scale", &Vec2::Scale)
      .Method<void (Vec2::*)(const Vec2&)>("Scale", &Vec2::Scale)
      .Method<void (Vec2::*)(float)>("ScaleBy", &Vec2::Scale)
      .Field("x", &Vec2::x)
      .Field("y", &Vec2::y);
  Class<Channel>(L, "Channel").Constructor<>().Method("SetId", &Channel::SetId);

  luaL_newmetatable(L, "RawVec2");
  lua_newtable(L);
  lua_pushcfunction(L, RawLength);
  lua_setfield(L, -2, "Length");
  lua_pushcfunction(L, RawScale);
  lua_setfield(L, -2, "ScaleBy");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  luaL_newmetatable(L, "RawVec2Fields");
  lua_pushcfunction(L, RawIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, RawNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  luaL_newmetatable(L, "RawChannel");
  lua_newtable(L);
  lua_pushcfunction(L, RawSetId);
  lua_setfield(L, -2, "SetId");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  lua_register(L, "RawChannel", RawNewChannel);
  lua_register(L, "RawVec2", RawNew);
  lua_pushcfunction(L, [](lua_State* S) {
    RawNew(S);
    luaL_getmetatable(S, "RawVec2Fields");
    lua_setmetatable(S, -2);
    return 1;
  });
  lua_setglobal(L, "RawVec2Fields");
  luaL_newmetatable(L, "RawVec2Own");
  lua_pushcfunction(L, RawStoreField);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  lua_pushcfunction(L, [](lua_State* S) {
    RawNew(S);
    lua_newtable(S);
    lua_setfenv(S, -2);
    luaL_getmetatable(S, "RawVec2Own");
    lua_setmetatable(S, -2);
    return 1;
  });
  lua_setglobal(L, "RawVec2Own");

  luaL_dostring(L, R"(
    Handlers = {}
    function Handlers.OnTimer(self, value) return value end
  )");
  return L;
}

// A field's setter run as the binding layer runs every setter, with the
// failure hold it opens (FailureHold) or without (NoFailureHold).
template <typename Hold>
struct SetX {
  using B = Glimmet::Script::Binder<void, Vec2&, const float&>;
  static int Invoke(lua_State* L, const Glimmet::Script::FunctionEntry* e, int base) {
    return B::Run<Hold>(L, e->state, base, [](Vec2& v, const float& x) { v.x = x; }, B::Seq{});
  }
};

// A state whose Vec2 has the property `held` set through SetX<Hold>.
template <typename Hold>
lua_State* NewStateSettingThrough() {
  lua_State* L = NewState();
  using namespace Glimmet::Script;
  StateData* data = RequireStateData(L);
  AddProperty(L, FindClass(data, ClassIndex<Vec2>()), "held",
              NewEntry<FieldGetInvoker<Vec2, float, true>>(data, &Vec2::x), NewEntry<SetX<Hold>>(data, NoTarget{}));
  return L;
}

// Runs `body` (with v = setup in scope) kScriptCalls times per iteration.
void RunLoop(benchmark::State& state, const char* setup, const char* body) {
  RunScriptLoop(state, NewState(), std::string("local v = ") + setup, body);
}

void BM_MethodCall(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "local l = v:Length()"); }
void BM_MethodCall_Baseline(benchmark::State& state) { RunLoop(state, "RawVec2(3, 4)", "local l = v:Length()"); }

void BM_PropertyRead(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "local x = v.x"); }
void BM_PropertyRead_Baseline(benchmark::State& state) { RunLoop(state, "RawVec2Fields(3, 4)", "local x = v.x"); }

// A set that runs no handler: the setter's work and nothing else.
void BM_PropertyWrite(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "v.x = i"); }
void BM_PropertyWrite_Baseline(benchmark::State& state) { RunLoop(state, "RawVec2Fields(3, 4)", "v.x = i"); }

// A game's own field written on an object (`slot.itemId = 7`, a name no
// property has), against the hand-written store into the userdata's own
// table.
void BM_OwnFieldWrite(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "v.itemId = i"); }
void BM_OwnFieldWrite_Baseline(benchmark::State& state) { RunLoop(state, "RawVec2Own(3, 4)", "v.itemId = i"); }

// What the failure hold costs such a set: the same set without it.
void BM_SetterHold(benchmark::State& state) {
  RunScriptLoop(state, NewStateSettingThrough<Glimmet::Script::FailureHold>(), "local v = Vec2(3, 4)", "v.held = i");
}
void BM_SetterHold_Baseline(benchmark::State& state) {
  RunScriptLoop(state, NewStateSettingThrough<Glimmet::Script::NoFailureHold>(), "local v = Vec2(3, 4)",
                "v.held = i");
}

// A whole-number argument, checked against its parameter's bits, against
// the hand-written call that takes it as it comes.
void BM_WholeNumberArgument(benchmark::State& state) { RunLoop(state, "Channel()", "v:SetId(i)"); }
void BM_WholeNumberArgument_Baseline(benchmark::State& state) { RunLoop(state, "RawChannel()", "v:SetId(i)"); }

// Overload resolution over two candidates against the same call with one.
void BM_OverloadedCall(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "v:Scale(1)"); }
void BM_OverloadedCall_Baseline(benchmark::State& state) { RunLoop(state, "Vec2(3, 4)", "v:ScaleBy(1)"); }

void BM_HandlerCallByName(benchmark::State& state) {
  lua_State* L = NewState();
  const std::string name = "Handlers:OnTimer";
  for (auto _ : state) {
    for (int i = 0; i < kScriptCalls; ++i) {
      Glimmet::Script::HandlerCall call(L, name);
      call.Arg(i);
      benchmark::DoNotOptimize(call.Invoke());
    }
  }
  state.SetItemsProcessed(state.iterations() * kScriptCalls);
  lua_close(L);
}
void BM_HandlerCallByName_Baseline(benchmark::State& state) {
  lua_State* L = NewState();
  for (auto _ : state) {
    for (int i = 0; i < kScriptCalls; ++i) {
      lua_getglobal(L, "Handlers");
      lua_getfield(L, -1, "OnTimer");
      lua_insert(L, -2);
      lua_pushinteger(L, i);
      benchmark::DoNotOptimize(lua_pcall(L, 2, 0, 0));
    }
  }
  state.SetItemsProcessed(state.iterations() * kScriptCalls);
  lua_close(L);
}

}  // namespace

BENCHMARK(BM_MethodCall);
BENCHMARK(BM_MethodCall_Baseline);
BENCHMARK(BM_PropertyRead);
BENCHMARK(BM_PropertyRead_Baseline);
BENCHMARK(BM_PropertyWrite);
BENCHMARK(BM_PropertyWrite_Baseline);
BENCHMARK(BM_OwnFieldWrite);
BENCHMARK(BM_OwnFieldWrite_Baseline);
BENCHMARK(BM_SetterHold);
BENCHMARK(BM_SetterHold_Baseline);
BENCHMARK(BM_WholeNumberArgument);
BENCHMARK(BM_WholeNumberArgument_Baseline);
BENCHMARK(BM_OverloadedCall);
BENCHMARK(BM_OverloadedCall_Baseline);
BENCHMARK(BM_HandlerCallByName);
BENCHMARK(BM_HandlerCallByName_Baseline);
