// Classes written in script: `class 'Name'` or `class 'Name' (Base)`, with
// `property(get, set)` members, `Base.__init(self, ...)` chaining and engine
// classes as bases; and the class-information globals `class_info` and
// `class_names`.
//
// A script class instance is a userdata of the layer (so engine functions
// accept it where its engine base is expected) whose environment table holds
// the instance's own fields.
#include <new>
#include <stdexcept>

#include "ScriptClass.h"
#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

namespace {

// Both helpers cast upvalue 1 without a check, so a closure must be pushed with exactly the
// pointer its function reads. Lua only borrows the pointer: a class has to stay in the state's
// list as long as closures made for it can run.
StateData* UpvalueState(lua_State* L) { return static_cast<StateData*>(lua_touserdata(L, lua_upvalueindex(1))); }
ClassRep* UpvalueClass(lua_State* L) { return static_cast<ClassRep*>(lua_touserdata(L, lua_upvalueindex(1))); }

// Allocation failure comes back as null rather than as a C++ exception, and ClassFunction turns it
// into a Lua error.
ClassRep* NewScriptClass(StateData* state, const char* name) noexcept {
  try {
    state->classes.push_back(std::make_unique<ClassRep>());
    ClassRep* rep = state->classes.back().get();
    rep->name = name;
    rep->state = state;
    rep->isScript = true;
    return rep;
  } catch (...) {
    return nullptr;
  }
}

// Expects the marker table on top and the object at index 1. Slot 1 of the marker holds the
// getter, which is called with the object alone.
int CallPropertyGetter(lua_State* L) {
  lua_rawgeti(L, -1, 1);
  lua_pushvalue(L, 1);
  lua_call(L, 1, 1);
  return 1;
}

// __index of script class instances. Upvalue 1: the script class.
int ScriptInstanceIndex(lua_State* L) {
  ClassRep* rep = UpvalueClass(L);
  ObjectHeader* header = ToObject(L, 1);
  if (!header) return 0;
  lua_settop(L, 2);
  // The instance's own fields come first, so a field hides a method or property of the same name.
  // A field set to nil counts as absent and the search goes on.
  if (header->hasEnv) {
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return 1;
    lua_settop(L, 2);
  }
  if (PushScriptMember(L, rep, 2)) {
    if (IsPropertyMarker(L, -1, rep->state)) return CallPropertyGetter(L);
    return 1;
  }
  // Until the engine base is constructed, ptr is null and the engine's members read as nil.
  // Afterwards a function is returned as it is, while a light userdata is a PropertyEntry and is
  // read at once.
  if (rep->engineBase && header->ptr) {
    PushMembers(L, rep->engineBase);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    const int type = lua_type(L, -1);
    if (type == LUA_TFUNCTION) return 1;
    if (type == LUA_TLIGHTUSERDATA) return ReadProperty(L, static_cast<PropertyEntry*>(lua_touserdata(L, -1)));
  }
  lua_pushnil(L);
  return 1;
}

}  // namespace

// A write tries script properties, then engine properties, then the object's own table. A script
// member that is no property does not stop it: assigning to a method's name stores a field on this
// object, which ScriptInstanceIndex then finds before the method.
int ScriptInstanceNewIndex(lua_State* L) {
  ClassRep* rep = UpvalueClass(L);
  ObjectHeader* header = ToObject(L, 1);
  if (!header) return 0;
  lua_settop(L, 3);
  if (PushScriptMember(L, rep, 2)) {
    if (IsPropertyMarker(L, -1, rep->state)) {
      // Slot 2 is nil when property() was given no setter.
      lua_rawgeti(L, -1, 2);
      if (lua_isnil(L, -1)) {
        const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "?";
        return RaiseMessage(L, "property '%s' is read only", key);
      }
      lua_pushvalue(L, 1);
      lua_pushvalue(L, 3);
      lua_call(L, 2, 0);
      return 0;
    }
    lua_settop(L, 3);
  }
  if (rep->engineBase && header->ptr) {
    PushMembers(L, rep->engineBase);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) == LUA_TLIGHTUSERDATA) {
      auto* property = static_cast<PropertyEntry*>(lua_touserdata(L, -1));
      // The name is noted before the key's slot is overwritten: the replace below moves the value
      // from slot 3 to slot 2.
      rep->state->assignedName = lua_tostring(L, 2);
      lua_settop(L, 3);
      lua_replace(L, 2);  // (object, value)
      return WriteProperty(L, property);
    }
  }
  return StoreInObjectTable(L, header);
}

namespace {

// `class 'X' (Base)`: the function `class 'X'` returns. Upvalue: the class.
int SetScriptBase(lua_State* L) {
  ClassRep* rep = UpvalueClass(L);
  if (lua_gettop(L) != 1) return RaiseMessage(L, "class '%s' takes exactly one base class", rep->name.c_str());
  ObjectHeader* base = ToObject(L, 1);
  if (!base || base->holding != Holding::ClassObject)
    return RaiseMessage(L, "the base of class '%s' is not a class", rep->name.c_str());
  if (base->cls->isScript) {
    // The walk starts at the base itself, so it catches both A(A) and the longer loop where B
    // derives from A and A is then given B. Such a loop would keep PushScriptMember running
    // forever on a name no class has.
    for (const ClassRep* c = base->cls; c; c = c->scriptBase)
      if (c == rep) return RaiseMessage(L, "class '%s' cannot derive from itself", rep->name.c_str());
    rep->scriptBase = base->cls;
    // The engine base is copied, not looked up later, so a script class must have its own base set
    // before others derive from it.
    rep->engineBase = base->cls->engineBase;
  } else {
    rep->engineBase = base->cls;
  }
  return 0;
}

// Builds the class table, the metatable for instances and the class object, and sets the global
// before returning. `class 'X'` alone is therefore a complete class, and calling the returned
// function only adds a base.
int ClassFunction(lua_State* L) {
  StateData* state = UpvalueState(L);
  const char* name = luaL_checkstring(L, 1);
  ClassRep* rep = NewScriptClass(state, name);
  if (!rep) return luaL_error(L, "not enough memory");

  lua_newtable(L);  // the class table: methods and class fields
  lua_pushvalue(L, -1);
  // luaL_ref pops the copy; the table itself stays on the stack to become the class object's
  // environment below.
  rep->membersRef = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_createtable(L, 0, kOperatorCount + 3);
  lua_pushlightuserdata(L, rep);
  lua_pushcclosure(L, ScriptInstanceIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushlightuserdata(L, rep);
  lua_pushcclosure(L, ScriptInstanceNewIndex, 1);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, CollectObject);
  lua_setfield(L, -2, "__gc");
  // Lua looks metamethods up in the metatable itself, so every class gets its own entries for the
  // state's shared operator functions.
  for (int op = 0; op < kOperatorCount; ++op) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->operatorRefs[op]);
    lua_setfield(L, -2, kOperatorNames[op]);
  }
  rep->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

  auto* header = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader)));
  *header = ObjectHeader{kObjectMagic, Holding::ClassObject, 0, 0, 0, rep, nullptr, nullptr, nullptr, nullptr};
  lua_pushvalue(L, -2);
  lua_setfenv(L, -2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->classObjectMetaRef);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  rep->classObjectRef = luaL_ref(L, LUA_REGISTRYINDEX);
  // The raw set needs the key below the value, hence the insert. It replaces any global of that
  // name without running metamethods of the globals table.
  lua_pushvalue(L, 1);
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);

  lua_pushlightuserdata(L, rep);
  lua_pushcclosure(L, SetScriptBase, 1);
  return 1;
}

int PropertyFunction(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  // Pads a missing setter with nil, so slot 2 of the marker stays empty and the property is read
  // only.
  lua_settop(L, 2);
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, 2);
  lua_rawseti(L, -2, 2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, UpvalueState(L)->propertyMetaRef);
  lua_setmetatable(L, -2);
  return 1;
}

// `target` must be an absolute index, since the stack grows during the walk. Functions already
// there under the same name are overwritten, so the order of calls decides which one wins.
void CopyFunctions(lua_State* L, int target, const ClassRep* rep) {
  PushMembers(L, rep);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    if (lua_isfunction(L, -1) && lua_type(L, -2) == LUA_TSTRING) {
      // lua_next needs the original key for its next step, so a copy of the key goes under the
      // value and the raw set consumes that copy.
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, target);
    } else {
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

// class_info(object): {name = ..., methods = {name = function}, attributes = {names}}.
int ClassInfo(lua_State* L) {
  ObjectHeader* header = ToObject(L, 1);
  const ClassRep* named = header ? (header->isInstance ? header->scriptClass : header->cls) : nullptr;
  const ClassRep* engine = header ? header->cls : nullptr;
  // An instance whose engine part is not constructed yet has no cls, so the engine base its script
  // class names is described instead.
  if (header && header->isInstance && !engine && named) engine = named->engineBase;
  lua_createtable(L, 0, 3);
  const int result = lua_gettop(L);
  if (named) lua_pushlstring(L, named->name.data(), named->name.size());
  else lua_pushstring(L, luaL_typename(L, 1));
  lua_setfield(L, result, "name");
  lua_newtable(L);
  const int methods = lua_gettop(L);
  if (engine) CopyFunctions(L, methods, engine);
  if (header && header->isInstance) {
    // Nearest class last, so its methods win.
    const ClassRep* chain[64];
    int depth = 0;
    // The chain starts at the instance's own class; beyond 64 classes the farthest bases are left
    // out.
    for (const ClassRep* c = named; c && c->isScript && depth < 64; c = c->scriptBase) chain[depth++] = c;
    while (depth > 0) CopyFunctions(L, methods, chain[--depth]);
  }
  lua_setfield(L, result, "methods");
  lua_newtable(L);
  if (engine) {
    int key = 0;
    for (const std::string& attribute : engine->attributes) {
      lua_pushlstring(L, attribute.data(), attribute.size());
      lua_rawseti(L, -2, ++key);
    }
  }
  lua_setfield(L, result, "attributes");
  return 1;
}

// Lists names in the order of the state's class list. ClassFunction appends without looking for an
// earlier class of that name, so a class declared twice appears twice.
int ClassNames(lua_State* L) {
  StateData* state = UpvalueState(L);
  lua_createtable(L, int(state->classes.size()), 0);
  int key = 0;
  for (size_t i = 0; i < state->classes.size(); ++i) {
    const std::string& name = state->classes[i]->name;
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, ++key);
  }
  return 1;
}

}  // namespace

// The property metatable is empty because it serves only to tell markers from ordinary tables. The
// operator and class object references that ClassFunction reads are not set here and must exist
// before a script declares a class.
void OpenClassSystem(lua_State* L, StateData* state) {
  lua_newtable(L);
  state->propertyMetaRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushliteral(L, "class");
  lua_pushlightuserdata(L, state);
  lua_pushcclosure(L, ClassFunction, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "property");
  lua_pushlightuserdata(L, state);
  lua_pushcclosure(L, PropertyFunction, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

void BindClassInfo(lua_State* L) {
  StateData* state = RequireStateData(L);
  lua_pushliteral(L, "class_info");
  lua_pushcfunction(L, ClassInfo);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "class_names");
  lua_pushlightuserdata(L, state);
  lua_pushcclosure(L, ClassNames, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

// Leaves exactly one value on the stack when it returns true and nothing when false. `keyIndex`
// must be absolute, as tables are pushed above it. The nearest class wins, and a member holding
// false still counts as found.
bool PushScriptMember(lua_State* L, const ClassRep* rep, int keyIndex) {
  for (const ClassRep* c = rep; c && c->isScript; c = c->scriptBase) {
    PushMembers(L, c);
    lua_pushvalue(L, keyIndex);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
      lua_remove(L, -2);
      return true;
    }
    lua_pop(L, 2);
  }
  return false;
}

bool PushScriptMember(lua_State* L, const ClassRep* rep, const char* key) {
  lua_pushstring(L, key);
  const int keyIndex = lua_gettop(L);
  if (PushScriptMember(L, rep, keyIndex)) {
    lua_remove(L, keyIndex);
    return true;
  }
  lua_pop(L, 1);
  return false;
}

// Reading a name on the class object: script members first, then the engine base's statics, then
// its methods. Engine properties need an object and give nil here. This lookup is also how a
// script reaches `Base.__init` to chain.
int ScriptClassIndex(lua_State* L, ClassRep* rep) {
  lua_settop(L, 2);
  if (PushScriptMember(L, rep, 2)) return 1;
  if (rep->engineBase) {
    PushStatics(L, rep->engineBase);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return 1;
    lua_settop(L, 2);
    PushMembers(L, rep->engineBase);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_isfunction(L, -1)) return 1;
  }
  lua_pushnil(L);
  return 1;
}

// Calling a script class: a new instance, then its __init (its own, a
// script base's, or the engine base's constructors).
int ScriptClassCall(lua_State* L) {
  ClassRep* rep = ToObject(L, 1)->cls;
  // For X(10, 20) count is 2: the class is at 1, the arguments at 2 and 3, the instance at 4.
  // __init is then called with three arguments, the instance first.
  const int count = lua_gettop(L) - 1;
  auto* instance = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader)));
  *instance = ObjectHeader{kObjectMagic, Holding::Empty, 0, 1, 1, nullptr, nullptr, nullptr, nullptr, rep};
  const int instanceIndex = lua_gettop(L);
  lua_newtable(L);
  lua_setfenv(L, instanceIndex);
  // The metatable brings __gc, so it is set only after the header and the environment are in
  // place.
  lua_rawgeti(L, LUA_REGISTRYINDEX, rep->metatableRef);
  lua_setmetatable(L, instanceIndex);
  bool hasInit = PushScriptMember(L, rep, "__init");
  // The engine's constructors run by themselves only when no script class in the chain has an
  // __init. A script __init must chain to them, or the check after the call raises an error.
  if (!hasInit && rep->engineBase) {
    PushStatics(L, rep->engineBase);
    lua_getfield(L, -1, "__init");
    lua_remove(L, -2);
    hasInit = !lua_isnil(L, -1);
    if (!hasInit) lua_pop(L, 1);
  }
  if (hasInit) {
    lua_pushvalue(L, instanceIndex);
    for (int i = 2; i <= count + 1; ++i) lua_pushvalue(L, i);
    lua_call(L, count + 1, 0);
  }
  if (rep->engineBase && !instance->ptr)
    return RaiseMessage(L, "class '%s' did not construct its engine base '%s' in __init", rep->name.c_str(),
                        rep->engineBase->name.c_str());
  lua_pushvalue(L, instanceIndex);
  return 1;
}

// `EngineClass.__init(self, ...)`. Upvalue 1: the engine class.
int InitDispatch(lua_State* L) {
  ClassRep* rep = UpvalueClass(L);
  ObjectHeader* self = ToObject(L, 1);
  // Refuses a second construction, since ptr is then set, and a class that is not exactly the
  // engine base of the instance's script class.
  if (!self || !self->isInstance || self->ptr || !self->scriptClass || self->scriptClass->engineBase != rep)
    return RaiseMessage(L, "%s.__init needs a new instance of a script class derived from it", rep->name.c_str());
  int results;
  {
    // Ended before an error unwinds this frame, which would skip it.
    const CallingStateScope calling(L);
    // The constructor's arguments start at 2, after self. A negative result means failure, and the
    // error is raised once the scope has ended.
    results = rep->constructors->Call(L, 2);
  }
  if (results < 0) return RaiseStateError(L, rep->state);
  return 0;
}

}  // namespace Script
}  // namespace Glimmet
