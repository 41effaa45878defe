// The plain halves of the conversions: making script objects, references
// that keep their owner alive, lists, and the type names of signatures.
#include "ScriptValue.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

namespace {

char g_OwnerKey;  // key of the owner in a reference's table

// The userdata is made under protection (RunProtected): its allocation may
// run a script's finalizer, whose failure must not unwind the caller.
ObjectHeader* NewHeader(lua_State* L, ClassRep* cls, size_t bytes, int metatableRef) {
  ObjectHeader* header = nullptr;
  RunProtected(L, [&header, cls, bytes, metatableRef](lua_State* S) {
    header = static_cast<ObjectHeader*>(lua_newuserdata(S, bytes));
    *header = ObjectHeader{kObjectMagic, Holding::Reference, 0, 0, 0, cls, nullptr, nullptr, nullptr, nullptr};
    lua_rawgeti(S, LUA_REGISTRYINDEX, metatableRef);
    lua_setmetatable(S, -2);
  });
  return header;
}

// The script class instance that owns the engine object at `complete`.
bool PushBackReference(lua_State* L, StateData* state, void* complete) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->backRefsRef);
  lua_pushlightuserdata(L, complete);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return false;
  }
  lua_remove(L, -2);
  return true;
}

}  // namespace

void ThrowUnregistered() { throw std::runtime_error("Trying to use unregistered class"); }

ObjectHeader* PushReference(lua_State* L, StateData* state, int index, void* ptr,
                            const std::type_info* dynamicType, void* complete, bool isConst,
                            const Corvane::MemoryObject* watched) {
  // Taken before the userdata is made: the allocation may run a finalizer
  // that destroys the object, and the reference must then read as
  // destroyed instead of reading the freed object.
  return PushWatchedReference(L, state, index, ptr, dynamicType, complete, isConst,
                              watched ? watched->ReferenceLifetime() : nullptr);
}

ObjectHeader* PushWatchedReference(lua_State* L, StateData* state, int index, void* ptr,
                                   const std::type_info* dynamicType, void* complete, bool isConst,
                                   Corvane::LifetimeWatch* watch) {
  try {
    if (!state) ThrowUnregistered();
    ClassRep* cls = FindClass(state, index);
    if (dynamicType && (!cls || *dynamicType != *cls->type)) {
      // The most derived registered class, when the object's own class is one.
      if (ClassRep* dynamic = FindDynamicClass(state, *dynamicType)) {
        cls = dynamic;
        ptr = complete;
      }
    }
    if (!cls) ThrowUnregistered();
    // A script instance stands for a live object only.
    if (state->engineBackedInstances > 0 && (!watch || watch->IsAlive()) && PushBackReference(L, state, complete)) {
      if (watch) watch->ReleaseReference();
      return nullptr;
    }
    ObjectHeader* header = NewHeader(L, cls, sizeof(ObjectHeader), cls->metatableRef);
    header->ptr = ptr;
    header->isConst = isConst ? 1 : 0;
    header->watch = watch;
    return header;
  } catch (...) {
    if (watch) watch->ReleaseReference();
    throw;
  }
}

ObjectHeader* NewValueObject(lua_State* L, StateData* state, int index, size_t size, size_t align,
                             void (*destroy)(void*)) {
  ClassRep* cls = FindClass(state, index);
  if (!cls) ThrowUnregistered();
  // Lua 5.1 hands out userdata blocks aligned to 8 bytes; stricter types get
  // room to move up to their alignment.
  const size_t slack = align > 8 ? align - 8 : 0;
  // A userdata whose metatable has __gc costs the collector a finalizer
  // call and keeps its block for one more cycle: values that need no
  // destructor go without.
  const int metatable = !destroy && cls->valueMetatableRef != LUA_NOREF ? cls->valueMetatableRef : cls->metatableRef;
  ObjectHeader* header = NewHeader(L, cls, sizeof(ObjectHeader) + slack + size, metatable);
  uintptr_t storage = reinterpret_cast<uintptr_t>(header + 1);
  storage = (storage + align - 1) & ~uintptr_t(align - 1);
  header->holding = Holding::Value;
  header->ptr = reinterpret_cast<void*>(storage);
  header->owned = destroy ? header->ptr : nullptr;
  header->release = destroy;
  return header;
}

WatchedElements::~WatchedElements() {
  for (const Element& e : m_Elements)
    if (e.watch) e.watch->ReleaseReference();
}

void WatchedElements::Push(lua_State* L, StateData* state, int classIndex, size_t index) {
  Element& e = m_Elements[index];
  if (!e.ptr) {
    lua_pushnil(L);
    return;
  }
  Corvane::LifetimeWatch* watch = e.watch;
  e.watch = nullptr;
  PushWatchedReference(L, state, classIndex, e.ptr, e.type, e.complete, false, watch);
}

void ReleaseCounted(void* refObject) { static_cast<Corvane::RefObject*>(refObject)->DecRefCount(); }

void KeepOwnerAlive(lua_State* L, int ownerIndex) {
  ObjectHeader* result = ToObject(L, -1);
  ObjectHeader* owner = ToObject(L, ownerIndex);
  if (!result || !owner || result == owner || !owner->cls) return;
  if (owner->holding == Holding::Empty || owner->holding == Holding::ClassObject) return;
  // A reference that an engine object hands out (a value inside it, a
  // member's record) is no longer valid than that object, unless what it
  // points at is an engine object watched on its own.
  if (owner->watch && !result->watch && result->holding == Holding::Reference) {
    owner->watch->AddReference();
    result->watch = owner->watch;
  }
  const int resultIndex = lua_gettop(L);
  if (ownerIndex < 0) ownerIndex = resultIndex + ownerIndex + 1;
  // A reference taken through a reference into a script-owned value points
  // into that same value: the value the first reference keeps is the owner,
  // however long the chain.
  int kept = 0;
  if (owner->holding == Holding::Reference && owner->hasEnv) {
    lua_getfenv(L, ownerIndex);
    lua_pushlightuserdata(L, &g_OwnerKey);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (ObjectHeader* root = ToObject(L, -1)) {
      owner = root;
      ownerIndex = lua_gettop(L);
      kept = 1;
    } else {
      lua_pop(L, 1);
    }
  }
  if ((owner->holding == Holding::Value || owner->holding == Holding::Heap) && owner->ptr && owner->cls) {
    const char* begin = static_cast<const char*>(owner->ptr);
    const char* inside = static_cast<const char*>(result->ptr);
    if (inside >= begin && inside < begin + owner->cls->size) {
      if (!result->hasEnv) {
        // Made under protection, as any allocation under C++ objects.
        RunProtected(L, [](lua_State* S) { lua_newtable(S); });
        lua_setfenv(L, resultIndex);
        result->hasEnv = 1;
      }
      PushObjectTable(L, resultIndex, result);
      lua_pushlightuserdata(L, &g_OwnerKey);
      lua_pushvalue(L, ownerIndex);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
  }
  // An owner whose finalizer a script ran by hand meanwhile (its header is
  // cleared) let go of what the result may point into, or will at its
  // call's end: the result is as unusable as the owner, unless a watch of
  // its own or the owner's tells when its object goes.
  if (!owner->ptr && result->holding == Holding::Reference && !result->watch) result->ptr = nullptr;
  lua_pop(L, kept);
}

void PushStringList(lua_State* L, const std::vector<std::string>& given) {
  // Copied first: the list may be an engine object's, which a finalizer
  // the table's allocation runs may free.
  const std::vector<std::string> list = given;
  RunProtected(L, [&list](lua_State* S) {
    lua_createtable(S, int(list.size()), 0);
    int key = 0;
    for (const std::string& text : list) {
      lua_pushlstring(S, text.data(), text.size());
      lua_rawseti(S, -2, ++key);
    }
  });
}

bool FetchStringList(lua_State* L, int index, std::vector<std::string>& out) {
  if (lua_type(L, index) != LUA_TTABLE) return false;
  if (index < 0) index = lua_gettop(L) + index + 1;
  out.clear();
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_type(L, -1) == LUA_TSTRING) {
      size_t size = 0;
      const char* text = lua_tolstring(L, -1, &size);
      out.emplace_back(text, size);
    }
    lua_pop(L, 1);
  }
  return true;
}

std::vector<std::string> LuaTableToStringVector(lua_State* L, int index) {
  std::vector<std::string> list;
  FetchStringList(L, index, list);
  return list;
}

int64_t NumberToInteger(lua_Number n) {
  if (!(n == n)) return 0;
  if (n >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (n <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(n);
}

int CheckFixedIndex(lua_Number n, int size) {
  // Compared as a number: NaN and values beyond int fail before any cast.
  if (n == n && n > -1.0 && n < double(size)) return static_cast<int>(n);
  char text[96];
  std::snprintf(text, sizeof text, "index %.17g outside 0..%d", double(n), size - 1);
  throw std::out_of_range(text);
}

void DescribeType(const std::type_info& type, const char* suffix, std::string& out) {
  if (type == typeid(std::string)) {
    out += "std::string";
    out += suffix;
    return;
  }
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  out += status == 0 && name ? name : type.name();
  std::free(name);
  out += suffix;
}

void DescribeClass(const StateData* state, int index, const char* suffix, std::string& out) {
  if (const ClassRep* rep = FindClass(state, index)) {
    out += rep->name;
    out += suffix;
    return;
  }
  out += "[unregistered ";
  if (const std::type_info* type = TypeOfIndex(index)) DescribeType(*type, "", out);
  out += "]";
  out += suffix;
}

// --- script class instances ------------------------------------------------------

void CheckConstructTarget(const ObjectHeader* target) {
  if (target->holding != Holding::ClassObject && target->ptr)
    throw std::logic_error("the engine part of this instance is already built");
}

void AttachEngineObject(lua_State* L, StateData* state, int index, void* object, void* complete, void* owned,
                        void (*release)(void*), const Corvane::MemoryObject* watched) {
  ObjectHeader* target = ToObject(L, 1);
  target->cls = FindClass(state, index);
  target->ptr = object;
  // The engine may still destroy what a script made (a render step it
  // created, then DestroyRenderStep): the instance must notice.
  if (watched) target->watch = watched->ReferenceLifetime();
  target->owned = owned;
  target->release = release;
  target->holding = release == &ReleaseCounted ? Holding::Counted : Holding::Heap;
  ++state->engineBackedInstances;
  // Engine results that point at this object give the script back this
  // instance, with its script members. A new key may grow the table: the
  // instance owns the object already, so a failure there leaks nothing.
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->backRefsRef);
  lua_pushvalue(L, 1);
  RunProtected(
      L,
      [complete](lua_State* S) {
        lua_pushlightuserdata(S, complete);
        lua_insert(S, 2);
        lua_rawset(S, 1);
        lua_pop(S, 1);
      },
      2);
}

}  // namespace Script
}  // namespace Glimmet
