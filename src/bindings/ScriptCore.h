// The engine's script binding layer, part one: what every script object looks
// like in memory, the per-state class registry and the process-wide error
// function of protected calls. No heavy templates here: this header is
// included by every file that talks to Lua.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <typeinfo>
#include <vector>

#include "CorvaneMemoryObject.h"

namespace Glimmet {
namespace Script {

class StateData;
class OverloadSet;
class FailureHold;
struct ClassRep;
struct FunctionEntry;
struct PropertyEntry;

// How a script object holds the engine object it stands for.
enum class Holding : uint8_t {
  Reference,    // the engine owns it; the script only refers to it
  Value,        // a copy stored inside the script object, destroyed with it
  Heap,         // created by a script class instance, deleted with it
  Counted,      // a RefObject the script holds one count of
  Empty,        // a script class instance whose engine part is not built yet
  ClassObject,  // the class object itself (Vector2), not an instance
};

constexpr uint32_t kObjectMagic = 0x6A5C0B1Du;

// The head of every userdata the layer makes. `ptr` points at the object as
// an instance of `cls` (the most derived registered class).
struct ObjectHeader {
  uint32_t magic;
  Holding holding;
  uint8_t isConst;      // a read-only reference: only const access
  uint8_t hasEnv;       // the userdata environment is the layer's own table
  uint8_t isInstance;   // made by a script class (`class 'X'`)
  ClassRep* cls;        // engine class of *ptr; null for pure script instances
  void* ptr;
  void* owned;          // what `release` ends (may differ from ptr)
  void (*release)(void* owned);
  ClassRep* scriptClass;  // the script class of an instance
  // The life of the engine object behind a reference (or of the engine
  // object a reference points into), held as a reference of the watch (the
  // object's owner may ask whether a script still reaches it); null for
  // script-owned values.
  Corvane::LifetimeWatch* watch = nullptr;
  // Calls that work on the object now (CallHold): a finalizer a script runs
  // by hand meanwhile leaves what the header holds to the last of them.
  uint16_t callHolds = 0;
  uint8_t collectPending = 0;  // such a finalizer ran: let go at that end
};

// A reference whose engine object has been destroyed: nothing may touch
// *ptr, though the class and the address stay readable.
inline bool IsDead(const ObjectHeader* header) { return header->watch && !header->watch->IsAlive(); }

// The userdata at `index` when it is one of the layer's objects, else null.
// Foreign userdata (io files) are told apart by size and magic.
inline ObjectHeader* ToObject(lua_State* L, int index) {
  auto* header = static_cast<ObjectHeader*>(lua_touserdata(L, index));
  // Light userdata and short foreign blocks have a length below a header.
  if (!header || lua_objlen(L, index) < sizeof(ObjectHeader)) return nullptr;
  return header->magic == kObjectMagic ? header : nullptr;
}

// One small integer per C++ type that ever takes part in a conversion; the
// per-state tables are indexed by it.
int RegisterTypeIndex(const std::type_info& type);
template <typename T>
inline int ClassIndex() {
  static const int index = RegisterTypeIndex(typeid(T));
  return index;
}

enum Operator : int {
  kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod, kOpPow, kOpUnm, kOpConcat, kOpLen,
  kOpEq, kOpLt, kOpLe, kOpToString, kOperatorCount
};
extern const char* const kOperatorNames[kOperatorCount];

struct BaseLink {
  int index;                 // ClassIndex of the base
  void* (*cast)(void*);      // derived pointer -> base pointer
  ClassRep* rep;             // filled when the class is made
};

// One thing a class registration added, in the order it was added: what the
// members table and the class scope (hash tables) cannot tell. The script API
// walk and the reference read it.
struct MemberRecord {
  enum Kind : uint8_t { Method, Property, Static, Value, Constructor, Operator };
  Kind kind;
  std::string name;
  const FunctionEntry* entry;        // Method, Static, Constructor, Operator
  const PropertyEntry* property;     // Property
};

// How a script's call keeps an engine object of one class from the moment
// it reads it as an argument (the object it is called on included) until
// the call returns (CallHold, ScriptValue.h). `begin` answers whether it
// holds the object at `object` (as an instance of the class); `end` lets go.
struct CallHoldOps {
  bool (*begin)(void* object);
  void (*end)(void* object);
};

// One registered class of one Lua state (engine class or script class).
struct ClassRep {
  std::string name;
  int index = -1;                        // ClassIndex; -1 for script classes
  // Null for a class whose objects a call cannot hold (not counted engine
  // objects). Beside the index, which every argument's conversion reads.
  const CallHoldOps* callHold = nullptr;
  const std::type_info* type = nullptr;
  StateData* state = nullptr;
  std::vector<BaseLink> bases;
  size_t size = 0;
  bool polymorphic = false;
  void* (*toComplete)(void*) = nullptr;  // address of the most derived object
  int metatableRef = LUA_NOREF;          // metatable of instances
  // The same metatable without __gc, for script-owned values of a class
  // that needs no destructor: the collector then frees them without a
  // finalizer. Its __metatable field names metatableRef's table, so that
  // getmetatable shows scripts one metatable per class. LUA_NOREF for other
  // classes.
  int valueMetatableRef = LUA_NOREF;
  int membersRef = LUA_NOREF;            // name -> method closure | property
  int classObjectRef = LUA_NOREF;        // the class object (env: statics)
  OverloadSet* ops[kOperatorCount] = {};
  OverloadSet* constructors = nullptr;
  std::vector<std::string> attributes;   // property and field names
  std::vector<MemberRecord> registered;  // the class's own, in registration order
  // Makes the class's down-cast function (Class::DownCastFrom); null when
  // scripts cannot cast to the class.
  FunctionEntry* (*downCast)(StateData* state) = nullptr;
  const std::type_info* downCastFrom = nullptr;  // the cast's argument type

  // Names scripts write on the class's objects by mistake, taken from
  // another family (a scene node's `Visible` on a control): the property
  // meant and a word on its form. The bases' come first.
  struct MistakenName {
    std::string name;
    std::string meant;
    std::string note;
  };
  std::vector<MistakenName> mistakenNames;
  // The names of script fields written on its objects that were judged
  // already (JudgeFieldName): a table in the registry, LUA_NOREF until the
  // first, and how many names it holds.
  int judgedFieldsRef = LUA_NOREF;
  int judgedFields = 0;
  uint32_t judgedTables = 0;  // how many such tables were made

  // Script classes (`class 'X'`).
  bool isScript = false;
  ClassRep* scriptBase = nullptr;
  ClassRep* engineBase = nullptr;

  // The properties its instances' lookups found, by the address of their
  // name's text: a lookup that finds one here skips the members table,
  // which is most of a property's read and write. Lua interns every string
  // and the members table keeps each member's name alive, so an address
  // names the same member as long as the table keeps it; the cache is
  // forgotten whenever the class's members change (AddMethod,
  // AddProperty). What a script's debug library does to the table behind
  // the layer's back can at worst leave a property reachable that it took
  // out: the entries live as long as the state.
  struct CachedProperty {
    const char* name = nullptr;
    PropertyEntry* entry = nullptr;
  };
  static constexpr size_t kPropertyCacheSize = 32;
  CachedProperty propertyCache[kPropertyCacheSize] = {};
  static size_t CacheSlot(const char* name) { return (reinterpret_cast<uintptr_t>(name) >> 3) % kPropertyCacheSize; }
  PropertyEntry* CachedPropertyNamed(const char* name) const {
    const CachedProperty& slot = propertyCache[CacheSlot(name)];
    return slot.name == name ? slot.entry : nullptr;
  }
  void CacheProperty(const char* name, PropertyEntry* entry) { propertyCache[CacheSlot(name)] = {name, entry}; }
  // The names of fields of the scripts' own its objects' writes found and
  // judged (JudgeFieldName), kept the same way: a write that finds its name
  // here goes straight to the object's table. The table of judged names
  // keeps each text alive, and the cache is forgotten when that table is
  // replaced, as well as with the properties.
  const char* ownFieldCache[kPropertyCacheSize] = {};
  bool IsCachedOwnField(const char* name) const { return ownFieldCache[CacheSlot(name)] == name; }
  void CacheOwnField(const char* name) { ownFieldCache[CacheSlot(name)] = name; }
  void ForgetCachedOwnFields() {
    for (const char*& slot : ownFieldCache) slot = nullptr;
  }
  void ForgetCachedProperties() {
    for (CachedProperty& slot : propertyCache) slot = CachedProperty{};
    ForgetCachedOwnFields();
  }
};

// Casts the object of `header` to the class with `index`: the pointer, and
// the number of inheritance steps in `distance`; null when it is not one.
void* CastObjectSlow(const ObjectHeader* header, int index, int* distance);
inline void* CastObject(const ObjectHeader* header, int index, int* distance) {
  if (!header->ptr || IsDead(header)) return nullptr;
  if (header->cls->index == index) {
    *distance = 0;
    return header->ptr;
  }
  return CastObjectSlow(header, index, distance);
}

// --- the state ---------------------------------------------------------

// Opens the layer on a fresh state: the per-state registry, the shared
// metatables and the script class system (globals `class` and `property`).
void Open(lua_State* L);
// The globals `class_info` and `class_names`.
void BindClassInfo(lua_State* L);
// The registry of a state the layer was opened on (null otherwise).
StateData* GetStateData(lua_State* L);
ClassRep* FindClass(const StateData* state, int index);
// The class the C++ type `type` is registered as in the state, if any.
ClassRep* FindDynamicClass(StateData* state, const std::type_info& type);
// Every class of the state in registration order.
std::vector<ClassRep*> AllClasses(const StateData* state);
// The C++ type behind a ClassIndex.
const std::type_info* TypeOfIndex(int index);

// --- errors -------------------------------------------------------------

// The message handler of every protected call the engine makes (the script
// error formatter installed by the entry point, replaced by render steps).
// Null means none.
void SetErrorFunction(lua_CFunction function);
lua_CFunction GetErrorFunction();
// lua_pcall of the function below the `nargs` arguments on top, with the
// process-wide error function as message handler. Returns lua_pcall's status.
int ProtectedCall(lua_State* L, int nargs, int nresults);
// Pushes the process-wide error function (one closure per state); false,
// with nothing pushed, when there is none. For callers that lay out the
// handler below the function themselves.
bool PushErrorFunction(lua_State* L);

// --- the calling script ---------------------------------------------------

// The state (a coroutine's own when a coroutine calls) whose script is
// calling into the engine on this thread: set by every bound function call
// and property write, and by every protected call the engine makes; null
// when no script runs.
lua_State* CallingState();
// "file:line" of the innermost script function of the calling state that
// has a line; empty when no script is calling.
std::string CallingScriptPlace();
// The same of L's.
std::string ScriptPlaceOf(lua_State* L);
// Makes `L` the calling state while it lives. It also starts the call's
// own holding of failures (see FailureHold): the holds of the engine's work
// around the call, and a failure they hold, are not the call's.
class CallingStateScope {
 public:
  explicit CallingStateScope(lua_State* L);
  ~CallingStateScope();
  CallingStateScope(const CallingStateScope&) = delete;
  CallingStateScope& operator=(const CallingStateScope&) = delete;

 private:
  lua_State* m_Outer;
  FailureHold* m_OuterHold;
  FailureHold* m_OuterHolder;  // the hold around the call holding a failure
  bool m_SetAside;             // which is set aside for the call
};

// The text of the value at `index`: strings as they are, numbers as text,
// anything else empty. Allocates nothing in the state (a number is not
// turned into a string in place), so it is safe while C++ objects live.
std::string ValueText(lua_State* L, int index);

// --- Lua errors inside the engine's own work -------------------------------

// Lua raises its errors with longjmp (Debian's Lua is built as C), and any
// call that allocates in a state may run a script's `__gc` finalizer, which
// may fail (or memory may run out). Such an error must never unwind C++
// frames that hold something to end (a count, a walk's guard, a string):
// the engine's pushes and lookups that allocate while C++ objects live run
// through RunProtected, which turns the error into a LuaError. That C++
// exception ends every guard on its way up as usual; the binding boundary
// raises its text again as the bound call's error (CaptureException), and a
// handler call reports it as its own failure.
class LuaError : public std::exception {
 public:
  explicit LuaError(std::string text) : m_Text(std::move(text)) {}
  const char* what() const noexcept override { return m_Text.c_str(); }

 private:
  std::string m_Text;
};

using ProtectedWork = void (*)(void* context, lua_State* L);
// Runs work(context, L) as a protected call on the `nargs` values on top of
// the stack, which it takes (it sees a frame of its own: these at 1..nargs
// and what it pushes, no other index of the caller's stack). The values it
// leaves stay on L's stack in their place. A Lua error inside leaves the
// stack as it was without the arguments and throws LuaError with the error
// value's text, made by the message handler at stack index `handler` when it
// is not 0; a C++ exception of the work is thrown on. On a state the layer is
// not open on, the work runs directly on the caller's stack (and takes no
// arguments there).
void RunProtected(lua_State* L, ProtectedWork work, void* context, int nargs, int handler);
template <typename F>
void RunProtected(lua_State* L, F&& work, int nargs = 0, int handler = 0) {
  using Work = std::remove_reference_t<F>;
  RunProtected(
      L, [](void* context, lua_State* S) { (*static_cast<Work*>(context))(S); }, &work, nargs, handler);
}
// A text taken before anything is allocated in a state: it may lie in an
// engine object (a name read from a field, the name of a handler a
// callback keeps) that a finalizer the allocation runs frees or changes.
// Most texts are short: those are copied without an allocation.
class TakenText {
 public:
  explicit TakenText(std::string_view text) : m_Size(text.size()) {
    if (m_Size > kOnStack) m_Long.assign(text.data(), m_Size);
    else if (m_Size > 0) std::memcpy(m_Short, text.data(), m_Size);
  }
  TakenText(const TakenText&) = delete;
  TakenText& operator=(const TakenText&) = delete;
  std::string_view View() const { return std::string_view(m_Size > kOnStack ? m_Long.data() : m_Short, m_Size); }

 private:
  static constexpr size_t kOnStack = 256;
  size_t m_Size;
  char m_Short[kOnStack];
  std::string m_Long;
};
// Pushes a string (which may allocate) through RunProtected, taken first
// (TakenText).
void PushNewString(lua_State* L, const char* text, size_t size);

// When one of the values from `first` to `last` is a reference to a
// destroyed engine object, sets the state's error text to say so, naming
// its class, and returns true.
bool ReportDeadObject(lua_State* L, StateData* state, int first, int last);

}  // namespace Script
}  // namespace Glimmet
