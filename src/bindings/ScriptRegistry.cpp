// The per-state class registry, the metatables of script objects and class
// objects, overload resolution and the shared operator dispatch.
//
// Lua errors are raised with longjmp: every Lua C function here raises only
// from a frame that holds no C++ object with a destructor, and every C++
// exception is caught before it could cross a Lua frame.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>

#include "CorvaneException.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "ScriptClass.h"
#include "ScriptErrorReport.h"
#include "ScriptFailureHold.h"
#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

const char* const kOperatorNames[kOperatorCount] = {
    "__add", "__sub", "__mul", "__div", "__mod", "__pow", "__unm",
    "__concat", "__len", "__eq", "__lt", "__le", "__tostring"};

namespace {

char g_StateKey;  // registry key of a state's StateData box
// Bumped whenever a StateData comes or goes, so a cached (state, data) pair
// can never outlive a closed state whose address is reused.
std::atomic<uint64_t> g_StateEpoch{1};
std::atomic<lua_CFunction> g_ErrorFunction{nullptr};

struct TypeTable {
  std::mutex mutex;
  std::unordered_map<std::type_index, int> indices;
  std::vector<const std::type_info*> types;
};
TypeTable& Types() {
  static TypeTable* table = new TypeTable;  // lives to the end of the process
  return *table;
}

// What RunProtected hands its C function.
struct Work {
  ProtectedWork run;
  void* context;
  std::exception_ptr thrown;
};

// Runs the work of the light userdata at 1 and returns what it pushed. No
// C++ exception may cross the Lua frames around it: it is kept for the
// caller.
int RunWork(lua_State* L) {
  auto* work = static_cast<Work*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  try {
    work->run(work->context, L);
  } catch (...) {
    work->thrown = std::current_exception();
  }
  return lua_gettop(L);
}

int DeleteStateData(lua_State* L) {
  auto** box = static_cast<StateData**>(lua_touserdata(L, 1));
  if (box && *box) {
    delete *box;
    *box = nullptr;
  }
  return 0;
}

}  // namespace

int CollectObject(lua_State* L) {
  ObjectHeader* header = ToObject(L, 1);
  if (!header) return 0;
  if (header->isInstance && header->ptr && header->scriptClass) --header->scriptClass->state->engineBackedInstances;
  // Run by hand while a call works on the object: the call keeps it, and
  // its end lets go of what the header holds. Unusable from now on.
  if (header->callHolds > 0) {
    header->ptr = nullptr;
    header->collectPending = 1;
    return 0;
  }
  ReleaseCollected(header);
  return 0;
}

void ReleaseCollected(ObjectHeader* header) {
  void (*release)(void*) = header->release;
  void* owned = header->owned;
  Corvane::LifetimeWatch* watch = header->watch;
  // What the engine destroyed is not released a second time.
  if (IsDead(header)) release = nullptr;
  header->collectPending = 0;
  header->release = nullptr;
  header->owned = nullptr;
  header->ptr = nullptr;
  header->watch = nullptr;
  if (release) release(owned);
  if (watch) watch->ReleaseReference();
}

namespace {

// __index of engine objects: methods and properties of the class, then the
// object's own table. Upvalue 1: the class's members table. (A read asks
// the members table first: most reads are of methods, which the property
// cache would only delay.)
int InstanceIndex(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  // Members are functions or property entries (light userdata).
  const int type = lua_type(L, -1);
  if (type == LUA_TFUNCTION) return 1;
  if (type == LUA_TLIGHTUSERDATA) return ReadProperty(L, static_cast<PropertyEntry*>(lua_touserdata(L, -1)));
  lua_pop(L, 1);
  ObjectHeader* header = ToObject(L, 1);
  if (header && header->hasEnv) {
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

constexpr int kJudgedFieldsKept = 1024;
constexpr char kFieldWarningKey[] = "script field\n";
constexpr char kKeptAsField[] = "the value is kept as a field of the script's own, which ";
constexpr char kKeptAsFieldEnd[] = " does not read";

std::string Lowered(std::string text) {
  Corvane::StringUtil::ToLower(text);
  return text;
}

// What a script's write of `name`, which the class has no property of, is
// told (empty: nothing, a field of the game's own). Never throws.
std::string FieldNameWarning(const ClassRep* rep, const char* name, bool method) noexcept {
  try {
    const std::string quoted = std::string("'") + name + "'";
    if (method)
      return quoted + " is a method of " + rep->name + ", not a property: " + kKeptAsField + rep->name +
             kKeptAsFieldEnd + ", and reading " + quoted + " gives the method";
    // A name of another family the class lists, in any case; else a slip
    // of a property's name; else a slip of such a name.
    std::string meant;
    const std::string lowered = Lowered(name);
    Corvane::NearName nearMistaken(name, Corvane::NearName::Reach::kSlip);
    for (const ClassRep::MistakenName& mistaken : rep->mistakenNames) {
      if (Lowered(mistaken.name) == lowered) meant = "'" + mistaken.meant + "'? " + mistaken.note;
      nearMistaken.Offer(mistaken.name);
    }
    if (meant.empty()) {
      Corvane::NearName near(name, Corvane::NearName::Reach::kSlip);
      for (const std::string& attribute : rep->attributes) near.Offer(attribute);
      if (!near.Best().empty()) meant = "'" + near.Best() + "'?";
    }
    for (const ClassRep::MistakenName& mistaken : rep->mistakenNames) {
      if (meant.empty() && mistaken.name == nearMistaken.Best())
        meant = "'" + mistaken.meant + "'? " + mistaken.note;
    }
    if (meant.empty()) return std::string();
    return "no property " + quoted + " in " + rep->name + " (did you mean " + meant + "); " + kKeptAsField +
           rep->name + kKeptAsFieldEnd;
  } catch (...) {
    return std::string();
  }
}

// Writes the warning of a field name once per class and name, at L's
// script line. Never throws.
void WarnOfFieldName(lua_State* L, const ClassRep* rep, const char* name, bool method) noexcept {
  try {
    const std::string text = FieldNameWarning(rep, name, method);
    if (text.empty() || !Corvane::Warnings::IsDue(kFieldWarningKey + rep->name + '\n' + name)) return;
    Corvane::Warnings::WriteAt(ScriptPlaceOf(L), text);
  } catch (...) {
  }
}

// A write of a string key (at 2) that names no property of the class keeps
// the value as the object's own field, as games rightly do (`slot.itemId =
// 7`). A name near one of the class's properties (a case or typing slip,
// or a name of another family the class lists) is most likely a property
// meant, and a method's name a field that no read reaches (reads find the
// method): those are named once per class and name, at the script's line.
// Each name is judged once, and cached: a game's own field written every
// frame costs less than a look-up in the members table. Holds no C++
// object: Lua errors may unwind it.
void JudgeFieldName(lua_State* L, ClassRep* rep, const char* name, bool method) {
  if (rep->judgedFieldsRef != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rep->judgedFieldsRef);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    const bool judged = lua_toboolean(L, -1);
    lua_pop(L, 2);
    if (judged) {
      rep->CacheOwnField(name);
      return;
    }
  }
  WarnOfFieldName(L, rep, name, method);
  // A game that makes names without end (keys built from ids) is judged
  // afresh now and then rather than kept in memory.
  if (rep->judgedFieldsRef == LUA_NOREF || rep->judgedFields >= kJudgedFieldsKept) {
    lua_newtable(L);
    const int fresh = luaL_ref(L, LUA_REGISTRYINDEX);
    luaL_unref(L, LUA_REGISTRYINDEX, rep->judgedFieldsRef);
    rep->judgedFieldsRef = fresh;
    rep->judgedFields = 0;
    // The texts the cache names may go with the old table.
    rep->ForgetCachedOwnFields();
    ++rep->judgedTables;
  }
  // An allocation may run a finalizer that writes a field too, and replace
  // the table meanwhile: the name is cached only while its table stands.
  const uint32_t table = rep->judgedTables;
  lua_rawgeti(L, LUA_REGISTRYINDEX, rep->judgedFieldsRef);
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  ++rep->judgedFields;
  if (rep->judgedTables == table) rep->CacheOwnField(name);
}

// A property's write: stack (object, key, value).
int WriteNamedProperty(lua_State* L, ClassRep* rep, const char* name, PropertyEntry* property) {
  lua_replace(L, 2);  // (object, value)
  rep->state->assignedName = name;
  return WriteProperty(L, property);
}

// InstanceNewIndex's write of a key its class's property cache does not
// hold: a property found in the members table, or the object's own field.
// Kept out of line, so that a cached property's write stays as short as it
// was.
[[gnu::noinline]] int WriteUncachedKey(lua_State* L, ClassRep* rep, const char* name) {
  if (!name || !rep->IsCachedOwnField(name)) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    const int type = lua_type(L, -1);
    if (type == LUA_TLIGHTUSERDATA) {
      auto* property = static_cast<PropertyEntry*>(lua_touserdata(L, -1));
      if (name) rep->CacheProperty(name, property);
      lua_settop(L, 3);
      return WriteNamedProperty(L, rep, name, property);
    }
    lua_settop(L, 3);
    if (!ToObject(L, 1)) return 0;
    if (name) JudgeFieldName(L, rep, name, type == LUA_TFUNCTION);
  }
  ObjectHeader* header = ToObject(L, 1);
  return header ? StoreInObjectTable(L, header) : 0;
}

}  // namespace

// __newindex of engine objects: property setters; other keys go into the
// object's own table. Upvalue 1: the class's members table; 2: the class,
// whose property cache a write asks first (writes are of properties).
int InstanceNewIndex(lua_State* L) {
  auto* rep = static_cast<ClassRep*>(lua_touserdata(L, lua_upvalueindex(2)));
  const char* name = lua_type(L, 2) == LUA_TSTRING ? lua_tolstring(L, 2, nullptr) : nullptr;
  PropertyEntry* property = name ? rep->CachedPropertyNamed(name) : nullptr;
  if (!property) return WriteUncachedKey(L, rep, name);
  return WriteNamedProperty(L, rep, name, property);
}

// The metamethods of every script object, one closure per operator shared
// by all metatables of a state (Lua compares __eq, __lt and __le handlers
// by identity). Upvalue 1: the operator.
int OperatorDispatch(lua_State* L) {
  const int op = int(lua_tointeger(L, lua_upvalueindex(1)));
  if (op == kOpUnm || op == kOpLen || op == kOpToString) lua_settop(L, 1);
  const int count = lua_gettop(L);
  // Script classes answer with their own metamethods first.
  for (int side = 1; side <= count && side <= 2; ++side) {
    ObjectHeader* header = ToObject(L, side);
    if (header && header->isInstance && PushScriptMember(L, header->scriptClass, kOperatorNames[op])) {
      lua_insert(L, 1);
      lua_call(L, count, 1);
      if (op == kOpEq || op == kOpLt || op == kOpLe) lua_pushboolean(L, lua_toboolean(L, -1));
      return 1;
    }
  }
  ObjectHeader* left = ToObject(L, 1);
  ObjectHeader* right = count >= 2 ? ToObject(L, 2) : nullptr;
  // A destroyed object still compares by identity and prints as its class.
  if ((left && IsDead(left)) || (right && IsDead(right))) {
    if (op == kOpEq) {
      lua_pushboolean(L, left && right && left->cls == right->cls && left->ptr == right->ptr);
      return 1;
    }
    if (op == kOpToString) {
      lua_pushfstring(L, "%s: %p", left->cls ? left->cls->name.c_str() : "userdata", lua_touserdata(L, 1));
      return 1;
    }
  }
  OverloadSet* set = nullptr;
  if (left && left->cls) set = left->cls->ops[op];
  if (!set && right && right->cls) set = right->cls->ops[op];
  if (!set) {
    // Script class instances without an __eq of their own compare by
    // identity (distinct instances are unequal).
    if (op == kOpEq && ((left && left->isInstance) || (count >= 2 && ToObject(L, 2) && ToObject(L, 2)->isInstance))) {
      lua_pushboolean(L, 0);
      return 1;
    }
    if (op == kOpToString) {
      lua_pushfstring(L, "%s: %p", left && left->cls ? left->cls->name.c_str() : "userdata", lua_touserdata(L, 1));
      return 1;
    }
    lua_pushstring(L, "No such operator defined");
    return lua_error(L);
  }
  int results;
  {
    const CallingStateScope calling(L);
    results = set->Call(L, 1);
  }
  if (results < 0) return RaiseStateError(L, set->State());
  if (op == kOpEq || op == kOpLt || op == kOpLe) {
    lua_pushboolean(L, results > 0 && lua_toboolean(L, -1));
    return 1;
  }
  return results;
}

namespace {

// __index of class objects: statics (static functions, constants, static
// values), then methods (Base.Method(self) calls), else an error.
int ClassObjectIndex(lua_State* L) {
  ObjectHeader* header = ToObject(L, 1);
  if (!header || header->holding != Holding::ClassObject) return RaiseMessage(L, "%s%s", "not a class object");
  ClassRep* rep = header->cls;
  if (rep->isScript) return ScriptClassIndex(L, rep);
  lua_getfenv(L, 1);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (!lua_isnil(L, -1)) return 1;
  lua_settop(L, 2);
  PushMembers(L, rep);
  lua_pushvalue(L, 2);
  lua_rawget(L, -2);
  if (lua_isfunction(L, -1)) return 1;
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
  return RaiseMessage(L, "no static '%s' in class '%s'", key, rep->name.c_str());
}

// Assigning into a class object: scripts may add functions to an engine
// class; instances see them too.
int ClassObjectNewIndex(lua_State* L) {
  ObjectHeader* header = ToObject(L, 1);
  if (!header || header->holding != Holding::ClassObject) return RaiseMessage(L, "%s%s", "not a class object");
  ClassRep* rep = header->cls;
  if (rep->isScript) {
    PushMembers(L, rep);
  } else {
    if (lua_isfunction(L, 3)) {
      // A function may take a property's name: its instances' writes go
      // by the members table again.
      rep->ForgetCachedProperties();
      PushMembers(L, rep);
      lua_pushvalue(L, 2);
      lua_pushvalue(L, 3);
      lua_rawset(L, -3);
      lua_pop(L, 1);
    }
    lua_getfenv(L, 1);
  }
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}

}  // namespace

int ClassObjectCall(lua_State* L) {
  ObjectHeader* header = ToObject(L, 1);
  if (!header || header->holding != Holding::ClassObject) return RaiseMessage(L, "%s%s", "not a class object");
  ClassRep* rep = header->cls;
  if (rep->isScript) return ScriptClassCall(L);
  if (!rep->constructors) return RaiseMessage(L, "no constructor in class '%s'", rep->name.c_str());
  int results;
  {
    const CallingStateScope calling(L);
    results = rep->constructors->Call(L, 2);
  }
  if (results < 0) return RaiseStateError(L, rep->state);
  return 1;
}

int CallTrampoline(lua_State* L) {
  const auto* set = static_cast<const OverloadSet*>(lua_touserdata(L, lua_upvalueindex(1)));
  int results;
  {
    // Ended before an error unwinds this frame, which would skip it.
    const CallingStateScope calling(L);
    results = set->Call(L, 1);
  }
  if (results >= 0) return results;
  return RaiseStateError(L, set->State());
}

namespace {

ClassRep* NewClassRep(StateData* state, const char* name) {
  state->classes.push_back(std::make_unique<ClassRep>());
  ClassRep* rep = state->classes.back().get();
  rep->name = name;
  rep->state = state;
  return rep;
}

void SetGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace

// --- types and states ------------------------------------------------------

int RegisterTypeIndex(const std::type_info& type) {
  TypeTable& table = Types();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto found = table.indices.find(std::type_index(type));
  if (found != table.indices.end()) return found->second;
  const int index = int(table.types.size());
  table.types.push_back(&type);
  table.indices.emplace(std::type_index(type), index);
  return index;
}

const std::type_info* TypeOfIndex(int index) {
  TypeTable& table = Types();
  std::lock_guard<std::mutex> lock(table.mutex);
  return index >= 0 && size_t(index) < table.types.size() ? table.types[size_t(index)] : nullptr;
}

PropertyEntry::~PropertyEntry() {
  delete getter;
  delete setter;
}

OverloadSet::~OverloadSet() {
  for (FunctionEntry* entry : m_Entries) delete entry;
}

namespace {

// Whether every script argument of the two is converted, and so scored, by
// the same function: a lua_State* parameter takes none, wherever it stands.
bool TakesTheSameArguments(const FunctionEntry* a, const FunctionEntry* b) {
  const Signature* x = a->signature;
  const Signature* y = b->signature;
  if (a->arity != b->arity || !x || !y || !x->takesSlot || !y->takesSlot || !x->scores || !y->scores) return false;
  int i = 0;
  int j = 0;
  for (;;) {
    while (i < x->count && !x->takesSlot[i]) ++i;
    while (j < y->count && !y->takesSlot[j]) ++j;
    if (i == x->count || j == y->count) return i == x->count && j == y->count;
    if (x->scores[i] != y->scores[j]) return false;
    ++i;
    ++j;
  }
}

}  // namespace

void OverloadSet::RefuseTwin(const FunctionEntry* added) const {
  for (const FunctionEntry* entry : m_Entries) {
    if (entry == added || !TakesTheSameArguments(entry, added)) continue;
    std::string text = "two overloads take the same script arguments, so no call could choose between them: ";
    DescribeEntry(entry, m_Name.c_str(), text);
    text += " and ";
    DescribeEntry(added, m_Name.c_str(), text);
    throw std::logic_error(text);
  }
}

StateData::StateData() : alive(std::make_shared<int>(0)) {
  for (int& ref : operatorRefs) ref = LUA_NOREF;
  g_StateEpoch.fetch_add(1, std::memory_order_relaxed);
}

StateData::~StateData() {
  // Closed from here on for what its give-backs end: their script values
  // are not taken out of a state that is going.
  alive.reset();
  ReleaseTakenCounts(this);
  g_StateEpoch.fetch_add(1, std::memory_order_relaxed);
}

void Open(lua_State* L) {
  // The engine's warnings name the line of the script that called.
  Corvane::Warnings::SetScriptLocator(&CallingScriptPlace);
  auto* state = new StateData;
  state->main = L;
  auto** box = static_cast<StateData**>(lua_newuserdata(L, sizeof(StateData*)));
  *box = state;
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, DeleteStateData);
  lua_setfield(L, -2, "__gc");
  lua_setmetatable(L, -2);
  lua_pushlightuserdata(L, &g_StateKey);
  lua_insert(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);

  // Made now, so that a protected run allocates nothing before it is
  // protected.
  lua_pushcfunction(L, RunWork);
  state->runWorkRef = luaL_ref(L, LUA_REGISTRYINDEX);

  for (int op = 0; op < kOperatorCount; ++op) {
    lua_pushinteger(L, op);
    lua_pushcclosure(L, OperatorDispatch, 1);
    state->operatorRefs[op] = luaL_ref(L, LUA_REGISTRYINDEX);
  }

  lua_createtable(L, 0, 4);
  lua_pushcfunction(L, ClassObjectIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, ClassObjectNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, ClassObjectCall);
  lua_setfield(L, -2, "__call");
  state->classObjectMetaRef = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  state->backRefsRef = luaL_ref(L, LUA_REGISTRYINDEX);

  OpenClassSystem(L, state);
}

StateData* GetStateData(lua_State* L) {
  thread_local lua_State* cachedState = nullptr;
  thread_local StateData* cachedData = nullptr;
  thread_local uint64_t cachedEpoch = 0;
  const uint64_t epoch = g_StateEpoch.load(std::memory_order_relaxed);
  if (L == cachedState && epoch == cachedEpoch) return cachedData;
  lua_pushlightuserdata(L, &g_StateKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto** box = static_cast<StateData**>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  StateData* state = box ? *box : nullptr;
  cachedState = L;
  cachedData = state;
  cachedEpoch = epoch;
  return state;
}

StateData* RequireStateData(lua_State* L) {
  StateData* state = GetStateData(L);
  if (!state) throw std::logic_error("the script binding layer is not open on this Lua state");
  return state;
}

ClassRep* FindClass(const StateData* state, int index) {
  if (!state || index < 0 || size_t(index) >= state->byIndex.size()) return nullptr;
  return state->byIndex[size_t(index)];
}

ClassRep* FindDynamicClass(StateData* state, const std::type_info& type) {
  auto cached = state->dynamicCache.find(&type);
  if (cached != state->dynamicCache.end()) return cached->second;
  auto found = state->byType.find(std::type_index(type));
  ClassRep* rep = found == state->byType.end() ? nullptr : found->second;
  state->dynamicCache.emplace(&type, rep);
  return rep;
}

std::vector<ClassRep*> AllClasses(const StateData* state) {
  std::vector<ClassRep*> list;
  for (const auto& rep : state->classes) list.push_back(rep.get());
  return list;
}

void* CastObjectSlow(const ObjectHeader* header, int index, int* distance) {
  // Depth-first through the registered bases; class trees are shallow.
  struct Walk {
    static void* Find(const ClassRep* rep, void* p, int index, int* distance) {
      for (const BaseLink& base : rep->bases) {
        void* q = base.cast(p);
        if (base.index == index) {
          *distance = 1;
          return q;
        }
        if (base.rep) {
          int deeper;
          if (void* found = Find(base.rep, q, index, &deeper)) {
            *distance = deeper + 1;
            return found;
          }
        }
      }
      return nullptr;
    }
  };
  return header->cls ? Walk::Find(header->cls, header->ptr, index, distance) : nullptr;
}

// --- errors ------------------------------------------------------------------

void SetErrorFunction(lua_CFunction function) { g_ErrorFunction.store(function, std::memory_order_release); }

lua_CFunction GetErrorFunction() { return g_ErrorFunction.load(std::memory_order_acquire); }

namespace {

// The message handler as pushed: records the failure's report, then lets
// the process-wide formatter (its upvalue) make the text the call fails
// with. The formatter is called directly, so the stack levels it reads are
// those of the failure.
int ReportingErrorFunction(lua_State* L) {
  const auto formatter = reinterpret_cast<lua_CFunction>(lua_touserdata(L, lua_upvalueindex(1)));
  RecordErrorReport(L);
  const int results = formatter(L);
  RecordErrorMessage(ValueText(L, -1));
  return results;
}

void PushReportingClosure(lua_State* L, lua_CFunction handler) {
  lua_pushlightuserdata(L, reinterpret_cast<void*>(handler));
  lua_pushcclosure(L, &ReportingErrorFunction, 1);
}

}  // namespace

bool PushErrorFunction(lua_State* L) {
  const lua_CFunction handler = GetErrorFunction();
  if (!handler) return false;
  StateData* state = GetStateData(L);
  if (!state) {
    PushReportingClosure(L, handler);
    return true;
  }
  // One closure per state and handler, so a call allocates nothing. The
  // caller may hold what a failing finalizer must not skip: the closure is
  // made under protection.
  if (state->errorFunction != handler) {
    RunProtected(L, [state, handler](lua_State* S) {
      PushReportingClosure(S, handler);
      const int ref = luaL_ref(S, LUA_REGISTRYINDEX);
      luaL_unref(S, LUA_REGISTRYINDEX, state->errorFunctionRef);
      state->errorFunctionRef = ref;
      state->errorFunction = handler;
    });
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->errorFunctionRef);
  return true;
}

namespace {

thread_local lua_State* t_CallingState = nullptr;

}  // namespace

lua_State* CallingState() { return t_CallingState; }

CallingStateScope::CallingStateScope(lua_State* L)
    : m_Outer(t_CallingState),
      m_OuterHold(FailureHold::ms_Open),
      m_OuterHolder(FailureHold::ms_Holder),
      m_SetAside(m_OuterHolder && FailureHold::SetAsideForCall()) {
  t_CallingState = L;
  FailureHold::ms_Open = nullptr;
}

CallingStateScope::~CallingStateScope() {
  t_CallingState = m_Outer;
  FailureHold::ms_Open = m_OuterHold;
  if (m_SetAside || FailureHold::ms_Holder != m_OuterHolder) FailureHold::PutBackAfterCall(m_SetAside);
}

std::string CallingScriptPlace() { return ScriptPlaceOf(t_CallingState); }

std::string ScriptPlaceOf(lua_State* L) {
  if (!L) return std::string();
  lua_Debug record;
  for (int level = 0; lua_getstack(L, level, &record); ++level) {
    lua_getinfo(L, "Sl", &record);
    if (record.currentline > 0) return std::string(record.short_src) + ":" + std::to_string(record.currentline);
  }
  return std::string();
}

int ProtectedCall(lua_State* L, int nargs, int nresults) {
  // A Lua error that unwound a bound call skipped its scope's end: this
  // one puts the calling state right again whatever happened inside.
  const CallingStateScope calling(L);
  const int functionIndex = lua_gettop(L) - nargs;
  if (!PushErrorFunction(L)) return lua_pcall(L, nargs, nresults, 0);
  lua_insert(L, functionIndex);
  const int status = lua_pcall(L, nargs, nresults, functionIndex);
  lua_remove(L, functionIndex);
  return status;
}

std::string NumberText(lua_Number n) {
  if (n != n) return "nan";
  char text[64];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, n, std::chars_format::general, 14);
  return std::string(text, written.ptr);
}

std::string ValueText(lua_State* L, int index) {
  const int type = lua_type(L, index);
  // As Lua writes a number ("%.14g"), without making its string in the
  // state: that allocation could run a finalizer under the caller.
  if (type == LUA_TNUMBER) return NumberText(lua_tonumber(L, index));
  if (type != LUA_TSTRING) return std::string();
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return std::string(text, size);
}

void RunProtected(lua_State* L, ProtectedWork run, void* context, int nargs, int handler) {
  StateData* state = GetStateData(L);
  if (!state) {
    if (nargs > 0) throw std::logic_error("the script binding layer is not open on this Lua state");
    run(context, L);
    return;
  }
  Work work{run, context, nullptr};
  const int base = lua_gettop(L) - nargs;
  if (handler < 0 && handler > LUA_REGISTRYINDEX) handler = base + nargs + handler + 1;
  // Reading the registry, pushing a light userdata and moving values
  // allocate nothing.
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->runWorkRef);
  lua_insert(L, base + 1);
  lua_pushlightuserdata(L, &work);
  lua_insert(L, base + 2);
  int status;
  {
    // Put right after the call, whatever an error inside it unwound.
    const CallingStateScope calling(CallingState());
    status = lua_pcall(L, nargs + 1, LUA_MULTRET, handler);
  }
  if (status != 0) {
    std::string text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                           ? ValueText(L, -1)
                           : std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
    lua_settop(L, base);
    throw LuaError(std::move(text));
  }
  if (work.thrown) {
    lua_settop(L, base);
    std::rethrow_exception(work.thrown);
  }
}

void PushNewString(lua_State* L, const char* text, size_t size) {
  const TakenText taken(std::string_view(text, size));
  RunProtected(L, [&taken](lua_State* S) {
    const std::string_view copy = taken.View();
    lua_pushlstring(S, copy.data(), copy.size());
  });
}

bool ReportDeadObject(lua_State* L, StateData* state, int first, int last) {
  for (int i = first; i <= last; ++i) {
    const ObjectHeader* header = ToObject(L, i);
    if (!header || !IsDead(header)) continue;
    try {
      state->errorText = std::string("Trying to use a destroyed object of class '") +
                         (header->cls ? header->cls->name : std::string("?")) + "'";
    } catch (...) {
      state->errorText.clear();
    }
    return true;
  }
  return false;
}

int RaiseStateError(lua_State* L, StateData* state) {
  lua_pushlstring(L, state->errorText.data(), state->errorText.size());
  return lua_error(L);
}

int RaiseMessage(lua_State* L, const char* format, const char* a, const char* b) {
  lua_pushfstring(L, format, a, b);
  return lua_error(L);
}

int CaptureException(StateData* state) noexcept {
  try {
    try {
      throw;
    } catch (const LuaError& e) {
      // A Lua error the engine caught in its own work: the script sees it
      // as it was raised.
      state->errorText = e.what();
    } catch (const Corvane::Exception& e) {
      // An engine failure reads as its line on the log does (where in the
      // file, what, and its English), whether the script catches it or not:
      // the report behind what() names the engine's own source. A
      // handler's failure carried up keeps the report it always gave.
      state->errorText = e.IsScriptFailure() ? std::string("std::exception: '") + e.what() + "'" : e.ReadableLine();
    } catch (const std::runtime_error& e) {
      state->errorText = std::string("std::runtime_error: '") + e.what() + "'";
    } catch (const std::exception& e) {
      state->errorText = std::string("std::exception: '") + e.what() + "'";
    } catch (const char* text) {
      state->errorText = text ? text : "";
    } catch (...) {
      state->errorText = "Unknown C++ exception";
    }
  } catch (...) {
    state->errorText.clear();  // no memory even for the text
  }
  return kFailed;
}

// --- overload resolution -----------------------------------------------------

void DescribeVoid(const StateData*, std::string& out) { out += "void"; }

void DescribeEntry(const FunctionEntry* entry, const char* name, std::string& out) {
  const Signature* signature = entry->signature;
  signature->result(entry->state, out);
  out += ' ';
  out += name;
  out += '(';
  for (int i = 0; i < signature->count; ++i) {
    if (i) out += ", ";
    signature->params[i](entry->state, out);
  }
  out += ')';
}

int OverloadSet::Call(lua_State* L, int base) const {
  const int count = lua_gettop(L) - base + 1;
  if (m_Entries.size() == 1) {
    const FunctionEntry* entry = m_Entries[0];
    if (entry->arity == count) {
      const int results = entry->invoke(L, entry, base);
      if (results != kNoMatch) return results;
    }
    return Fail(L, "No matching overload found, candidates:\n", base, count, -1);
  }
  // Scripts call a set with the same kinds of arguments again and again:
  // the entry that won for them last time wins again, with no scoring. Its
  // own conversion still checks every argument.
  uintptr_t kinds[kRememberedArgs];
  const bool remember = m_ScoredByKind && count <= kRememberedArgs;
  if (remember) {
    for (int i = 0; i < count; ++i) kinds[i] = ArgumentKind(L, base + i);
    // A plain loop: std::equal becomes a call of memcmp, costly for a few words.
    bool same = m_Last.entry && m_Last.count == count;
    for (int i = 0; same && i < count; ++i) same = kinds[i] == m_Last.kinds[i];
    if (same) {
      const int results = m_Last.entry->invoke(L, m_Last.entry, base);
      if (results != kNoMatch) return results;
    }
  }
  const FunctionEntry* best = nullptr;
  int bestScore = 0;
  bool tie = false;
  for (const FunctionEntry* entry : m_Entries) {
    if (entry->arity != count) continue;
    const int score = entry->score(L, base);
    if (score < 0) continue;
    if (!best || score < bestScore) {
      best = entry;
      bestScore = score;
      tie = false;
    } else if (score == bestScore) {
      tie = true;
    }
  }
  if (!best) return Fail(L, "No matching overload found, candidates:\n", base, count, -1);
  if (tie) return Fail(L, "Ambiguous, candidates:\n", base, count, bestScore);
  if (remember) {
    m_Last.count = count;
    std::copy(kinds, kinds + count, m_Last.kinds);
    m_Last.entry = best;
  }
  const int results = best->invoke(L, best, base);
  if (results == kNoMatch)  // scored but did not convert: cannot happen
    return Fail(L, "No matching overload found, candidates:\n", base, count, -1);
  return results;
}

int OverloadSet::Fail(lua_State* L, const char* head, int base, int count, int tiedScore) const {
  // A destroyed object matches no parameter: say that, not which overloads
  // there are.
  if (ReportDeadObject(L, m_State, base, base + count - 1)) return kFailed;
  std::string& text = m_State->errorText;
  try {
    text = head;
    bool first = true;
    for (const FunctionEntry* entry : m_Entries) {
      if (tiedScore >= 0 && (entry->arity != count || entry->score(L, base) != tiedScore)) continue;
      if (!first) text += '\n';
      first = false;
      DescribeEntry(entry, m_Name.c_str(), text);
    }
    if (tiedScore < 0) ExplainMismatch(L, m_Entries.data(), m_Entries.size(), base, count, text);
  } catch (...) {
    text.clear();  // no memory left even for the text
  }
  return kFailed;
}

// --- properties ----------------------------------------------------------------

namespace {

// The accessor takes its arguments from stack index 1 (the object, then
// the value of an assignment).
void DescribeNoMatch(lua_State* L, const FunctionEntry* accessor, const PropertyEntry* property) noexcept {
  std::string& text = accessor->state->errorText;
  try {
    text = "No matching overload found, candidates:\n";
    DescribeEntry(accessor, property->name.c_str(), text);
    ExplainMismatch(L, &accessor, 1, 1, accessor->arity, text);
  } catch (...) {
    text.clear();
  }
}

int RaisePropertyError(lua_State* L, const FunctionEntry* accessor, const PropertyEntry* property, int results) {
  if (results == kNoMatch && !ReportDeadObject(L, accessor->state, 1, 1)) DescribeNoMatch(L, accessor, property);
  return RaiseStateError(L, accessor->state);
}

}  // namespace

int ReadProperty(lua_State* L, PropertyEntry* property) {
  // The getter reads the object at 1 and pushes on top; what lies between
  // (the key, the entry) does not matter.
  const FunctionEntry* getter = property->getter;
  const int results = getter->invoke(L, getter, 1);
  if (results >= 0) return results;
  return RaisePropertyError(L, getter, property, results);
}

int WriteProperty(lua_State* L, PropertyEntry* property) {
  if (!property->setter) return RaiseMessage(L, "property '%s' is read only", property->name.c_str());
  const FunctionEntry* setter = property->setter;
  int results;
  {
    const CallingStateScope calling(L);
    results = setter->invoke(L, setter, 1);
  }
  if (results >= 0) return 0;
  return RaisePropertyError(L, setter, property, results);
}

// --- helpers shared with the class system --------------------------------------

void PushMembers(lua_State* L, const ClassRep* rep) { lua_rawgeti(L, LUA_REGISTRYINDEX, rep->membersRef); }

void PushStatics(lua_State* L, const ClassRep* rep) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, rep->classObjectRef);
  lua_getfenv(L, -1);
  lua_remove(L, -2);
}

OverloadSet* BoundSet(lua_State* L, int index, const StateData* state) {
  if (lua_tocfunction(L, index) != CallTrampoline) return nullptr;
  if (!lua_getupvalue(L, index, 1)) return nullptr;
  auto* set = static_cast<OverloadSet*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return set && set->State() == state ? set : nullptr;
}

void PushBoundFunction(lua_State* L, OverloadSet* set) {
  lua_pushlightuserdata(L, set);
  lua_pushcclosure(L, CallTrampoline, 1);
}

bool IsPropertyMarker(lua_State* L, int index, const StateData* state) {
  if (lua_type(L, index) != LUA_TTABLE || !lua_getmetatable(L, index)) return false;
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->propertyMetaRef);
  const bool marker = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  return marker;
}

int StoreInObjectTable(lua_State* L, ObjectHeader* header) {
  lua_settop(L, 3);
  PushObjectTable(L, 1, header);
  lua_pushvalue(L, 2);
  lua_pushvalue(L, 3);
  lua_rawset(L, -3);
  return 0;
}

void PushObjectTable(lua_State* L, int index, ObjectHeader* header) {
  if (index < 0) index = lua_gettop(L) + index + 1;
  if (header->hasEnv) {
    lua_getfenv(L, index);
    return;
  }
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfenv(L, index);
  header->hasEnv = 1;
}

// --- registration ----------------------------------------------------------------

namespace {

// Pushes an instance metatable over the members table at `members`: the
// lookups, the operators, and __gc unless `collect` is false.
void PushInstanceMetatable(lua_State* L, const StateData* state, ClassRep* rep, int members, bool collect) {
  lua_createtable(L, 0, kOperatorCount + 3);
  lua_pushvalue(L, members);
  lua_pushcclosure(L, InstanceIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, members);
  lua_pushlightuserdata(L, rep);
  lua_pushcclosure(L, InstanceNewIndex, 2);
  lua_setfield(L, -2, "__newindex");
  if (collect) {
    lua_pushcfunction(L, CollectObject);
    lua_setfield(L, -2, "__gc");
  }
  for (int op = 0; op < kOperatorCount; ++op) {
    if (op == kOpToString && !rep->ops[op]) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, state->operatorRefs[op]);
    lua_setfield(L, -2, kOperatorNames[op]);
  }
}

// Sets field `name` of the class's instance metatables to the value on top
// (popped).
void SetInInstanceMetatables(lua_State* L, const ClassRep* rep, const char* name) {
  for (int ref : {rep->metatableRef, rep->valueMetatableRef}) {
    if (ref == LUA_NOREF) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

}  // namespace

ClassRep* CreateClass(lua_State* L, const char* name, int index, const std::type_info& type, size_t size,
                      bool polymorphic, void* (*toComplete)(void*), std::vector<BaseLink> bases,
                      bool plainValues) {
  StateData* state = RequireStateData(L);
  if (FindClass(state, index)) throw std::logic_error(std::string("class registered twice: ") + name);
  for (BaseLink& base : bases) {
    base.rep = FindClass(state, base.index);
    if (!base.rep) throw std::logic_error(std::string("a base of '") + name + "' is not registered");
  }
  ClassRep* rep = NewClassRep(state, name);
  rep->index = index;
  rep->type = &type;
  rep->size = size;
  rep->polymorphic = polymorphic;
  rep->toComplete = toComplete;
  rep->bases = std::move(bases);
  if (state->byIndex.size() <= size_t(index)) state->byIndex.resize(size_t(index) + 1, nullptr);
  state->byIndex[size_t(index)] = rep;
  state->byType[std::type_index(type)] = rep;
  state->dynamicCache.clear();

  // Members: the bases' first (an earlier base wins a name both have).
  lua_newtable(L);
  for (const BaseLink& base : rep->bases) {
    PushMembers(L, base.rep);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
      lua_pushvalue(L, -2);
      lua_rawget(L, -5);
      const bool taken = !lua_isnil(L, -1);
      lua_pop(L, 1);
      if (taken) {
        lua_pop(L, 1);
        continue;
      }
      lua_pushvalue(L, -2);
      lua_insert(L, -2);
      lua_rawset(L, -5);
    }
    lua_pop(L, 1);
    for (const std::string& attribute : base.rep->attributes) rep->attributes.push_back(attribute);
    for (const ClassRep::MistakenName& mistaken : base.rep->mistakenNames) rep->mistakenNames.push_back(mistaken);
    for (int op = 0; op < kOperatorCount; ++op)
      if (!rep->ops[op]) rep->ops[op] = base.rep->ops[op];
  }
  lua_pushvalue(L, -1);
  rep->membersRef = luaL_ref(L, LUA_REGISTRYINDEX);

  // Instance metatables.
  const int members = lua_gettop(L);
  PushInstanceMetatable(L, state, rep, members, true);
  if (plainValues) {
    PushInstanceMetatable(L, state, rep, members, false);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__metatable");
    rep->valueMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  rep->metatableRef = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pop(L, 1);  // members

  // Class object: a userdata whose environment holds the statics.
  auto* header = static_cast<ObjectHeader*>(lua_newuserdata(L, sizeof(ObjectHeader)));
  *header = ObjectHeader{kObjectMagic, Holding::ClassObject, 0, 0, 0, rep, nullptr, nullptr, nullptr, nullptr};
  lua_newtable(L);
  lua_setfenv(L, -2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, state->classObjectMetaRef);
  lua_setmetatable(L, -2);
  lua_pushvalue(L, -1);
  rep->classObjectRef = luaL_ref(L, LUA_REGISTRYINDEX);
  SetGlobal(L, name);
  return rep;
}

namespace {

// Adds `entry` to the overload set stored in `table` (at tableIndex) under
// `name` when that set was made by `owner`; else starts a new set there.
void AddToTable(lua_State* L, int tableIndex, StateData* state, const void* owner, const char* name,
                FunctionEntry* entry) {
  lua_pushstring(L, name);
  lua_rawget(L, tableIndex);
  OverloadSet* set = BoundSet(L, -1, state);
  lua_pop(L, 1);
  if (set && (owner == nullptr || set->Owner() == owner)) {
    set->Add(entry);
    return;
  }
  state->sets.push_back(std::make_unique<OverloadSet>(state, name, owner));
  set = state->sets.back().get();
  set->Add(entry);
  lua_pushstring(L, name);
  PushBoundFunction(L, set);
  lua_rawset(L, tableIndex);
}

OverloadSet* OwnSet(StateData* state, OverloadSet*& slot, const ClassRep* rep, const std::string& name) {
  if (!slot || slot->Owner() != rep) {
    state->sets.push_back(std::make_unique<OverloadSet>(state, name, rep));
    slot = state->sets.back().get();
  }
  return slot;
}

}  // namespace

void AddMethod(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* entry) {
  rep->ForgetCachedProperties();
  rep->registered.push_back({MemberRecord::Method, name, entry, nullptr});
  PushMembers(L, rep);
  AddToTable(L, lua_gettop(L), rep->state, rep, name, entry);
  lua_pop(L, 1);
}

void AddProperty(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* getter, FunctionEntry* setter) {
  rep->ForgetCachedProperties();
  StateData* state = rep->state;
  state->properties.push_back(std::make_unique<PropertyEntry>());
  PropertyEntry* property = state->properties.back().get();
  property->name = name;
  property->getter = getter;
  property->setter = setter;
  PushMembers(L, rep);
  lua_pushstring(L, name);
  lua_pushlightuserdata(L, property);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  rep->attributes.push_back(name);
  rep->registered.push_back({MemberRecord::Property, name, nullptr, property});
}

void AddOperator(lua_State* L, ClassRep* rep, Operator op, FunctionEntry* entry) {
  rep->registered.push_back({MemberRecord::Operator, kOperatorNames[op], entry, nullptr});
  OwnSet(rep->state, rep->ops[op], rep, kOperatorNames[op])->Add(entry);
  if (op == kOpToString) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, rep->state->operatorRefs[op]);
    SetInInstanceMetatables(L, rep, kOperatorNames[op]);
  }
}

Operator OperatorByName(const char* metamethod) {
  for (int op = 0; op < kOperatorCount; ++op)
    if (std::strcmp(kOperatorNames[op], metamethod) == 0) return Operator(op);
  throw std::logic_error(std::string("not an operator metamethod: ") + metamethod);
}

void AddConstructor(lua_State* L, ClassRep* rep, FunctionEntry* entry) {
  const bool first = rep->constructors == nullptr;
  rep->registered.push_back({MemberRecord::Constructor, rep->name, entry, nullptr});
  OwnSet(rep->state, rep->constructors, rep, rep->name)->Add(entry);
  if (first) {
    // `Base.__init(self, ...)` builds the engine part of a script instance.
    PushStatics(L, rep);
    lua_pushlightuserdata(L, rep);
    lua_pushcclosure(L, InitDispatch, 1);
    lua_setfield(L, -2, "__init");
    lua_pop(L, 1);
  }
}

void AddStatic(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* entry) {
  rep->registered.push_back({MemberRecord::Static, name, entry, nullptr});
  PushStatics(L, rep);
  AddToTable(L, lua_gettop(L), rep->state, rep, name, entry);
  lua_pop(L, 1);
}

void SetStaticValue(lua_State* L, ClassRep* rep, const char* name) {
  rep->registered.push_back({MemberRecord::Value, name, nullptr, nullptr});
  PushStatics(L, rep);
  lua_pushstring(L, name);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void AddGlobalFunction(lua_State* L, const char* name, FunctionEntry* entry) {
  StateData* state = RequireStateData(L);
  entry->state = state;
  state->globalFunctions.emplace_back(name, entry);
  AddToTable(L, LUA_GLOBALSINDEX, state, nullptr, name, entry);
}

void DownCast(lua_State* L, const char* name, const char* className) {
  StateData* state = RequireStateData(L);
  const char* wanted = className ? className : name;
  const ClassRep* target = nullptr;
  for (const auto& rep : state->classes) {
    if (!rep->isScript && rep->name == wanted) target = rep.get();
  }
  if (!target) throw std::logic_error(std::string("down-cast '") + name + "' of a class not registered: " + wanted);
  if (!target->downCast) throw std::logic_error(std::string("class '") + wanted + "' declares no down-cast");
  AddGlobalFunction(L, name, target->downCast(state));
}

std::vector<std::string> ClassesCastFrom(lua_State* L, const std::type_info& from) {
  std::vector<std::string> names;
  for (const auto& rep : RequireStateData(L)->classes)
    if (!rep->isScript && rep->downCastFrom && *rep->downCastFrom == from) names.push_back(rep->name);
  return names;
}

}  // namespace Script
}  // namespace Glimmet
