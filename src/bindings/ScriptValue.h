// The binding layer, part two: how a value crosses between C++ and a script.
// `Arg<P>` reads a parameter of type P from the stack (and scores how well
// it fits, for overload resolution); `Result<R>` pushes a result of type R.
// The templates only pick a category; the work is done by plain functions in
// ScriptValue.cpp so that every bound function costs little to compile.
#pragma once

#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "ScriptConversion.h"
#include "ScriptCore.h"
#include "ScriptHeldResult.h"
#include "ScriptObject.h"

namespace Glimmet {
namespace Script {

// Results of an invocation other than a count of pushed values.
constexpr int kNoMatch = -1;  // the arguments do not fit the parameters
constexpr int kFailed = -2;   // the call failed; the text is in the state
// The score of the catch-all parameter: worse than any real conversion.
constexpr int kCatchAllScore = 1 << 20;

// --- plain helpers (ScriptValue.cpp) ------------------------------------

// Throws std::runtime_error("Trying to use unregistered class").
[[noreturn]] void ThrowUnregistered();
// Pushes a reference to `ptr` (static class `index`) as its most derived
// registered class, or the script instance that owns it. Returns the new
// header, or null when an existing object was pushed. `watched` is the
// object's MemoryObject part, whose destruction the reference then notices
// (null for classes that are not engine objects): the reference reads as
// destroyed when a finalizer that its allocation ran destroyed the object.
// Throws LuaError when that allocation fails (see RunProtected).
ObjectHeader* PushReference(lua_State* L, StateData* state, int index, void* ptr,
                            const std::type_info* dynamicType, void* complete, bool isConst,
                            const Corvane::MemoryObject* watched);
// The same with the object's watch taken by the caller already, as a
// reference (ReferenceLifetime), maybe long before: the pushed reference
// takes it over (it is let go when nothing is pushed). An object destroyed
// since the watch was taken is pushed as a reference that reads as
// destroyed, its class as `dynamicType` named it then.
ObjectHeader* PushWatchedReference(lua_State* L, StateData* state, int index, void* ptr,
                                   const std::type_info* dynamicType, void* complete, bool isConst,
                                   Corvane::LifetimeWatch* watch);
// Pushes a new userdata for a value of class `index` and returns its header;
// header->ptr is the (aligned) storage to construct the value in, which
// `destroy` ends when the script lets go of it. A value without `destroy`
// (its type needs no destructor) is collected without a finalizer.
ObjectHeader* NewValueObject(lua_State* L, StateData* state, int index, size_t size, size_t align,
                             void (*destroy)(void*));
void ReleaseCounted(void* refObject);
// Ends what a header's finalizer, run by hand while calls held its object,
// left to the end of the last of them (ScriptRegistry.cpp).
void ReleaseCollected(ObjectHeader* header);
// A result that points into the object at `ownerIndex` keeps that object
// alive while the result lives.
void KeepOwnerAlive(lua_State* L, int ownerIndex);
void PushStringList(lua_State* L, const std::vector<std::string>& list);
bool FetchStringList(lua_State* L, int index, std::vector<std::string>& out);
// The string values of the table at `index` in Lua's traversal order (other
// values skipped; empty for a non-table).
std::vector<std::string> LuaTableToStringVector(lua_State* L, int index);
// Number -> integer with a defined result for every input (NaN gives 0).
int64_t NumberToInteger(lua_Number n);
// A number as a script wrote it ("%.14g" in the C locale, as Lua prints
// it): "70000", "3e+20", and "nan", "inf", "-inf" whatever the sign bit of
// a NaN (0/0 has it set, which the C library writes "-nan").
std::string NumberText(lua_Number n);
void DescribeClass(const StateData* state, int index, const char* suffix, std::string& out);
void DescribeType(const std::type_info& type, const char* suffix, std::string& out);
// What a script passes for a parameter of class `index`, in its terms: "a
// Vector2", "a writable Vector2" (a non-const reference), "... or nil" (a
// pointer).
void WantedObject(const StateData* state, int index, bool writable, bool orNil, std::string& out);

template <typename T>
void DestroyValue(void* p) {
  static_cast<T*>(p)->~T();
}
// What ends a script-owned value of T: nothing for a type without a
// destructor of its own.
template <typename T>
constexpr auto ValueDestroyer() {
  using Destroy = void (*)(void*);
  if constexpr (std::is_trivially_destructible_v<T>) return Destroy(nullptr);
  else return Destroy(&DestroyValue<T>);
}
template <typename T>
void DeleteObject(void* p) {
  delete static_cast<T*>(p);
}
template <typename T>
constexpr bool kIsCounted = std::is_base_of_v<Corvane::RefObject, T>;

template <typename T>
void* CompleteAddress(void* p) {
  if constexpr (std::is_polymorphic_v<T>) {
    return dynamic_cast<void*>(static_cast<T*>(p));
  } else {
    return p;
  }
}

// The part of an object whose destruction script references watch: every
// engine object (a MemoryObject) has one, plain values have none. An
// interface that is not an engine object itself (a property set, an event
// set) is watched through the engine object it is part of.
template <typename T>
const Corvane::MemoryObject* WatchedPart(const T* p) {
  if constexpr (std::is_base_of_v<Corvane::MemoryObject, T>) return p;
  else if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const Corvane::MemoryObject*>(p);
  else return nullptr;
}

// --- the call's hold ---------------------------------------------------------

// A script's call keeps every engine object it reads as an argument (the
// object it is called on included) until it returns, so that a handler the
// call runs cannot free what the call then goes on with. A counted object
// is held by one count, while someone else holds one (a count taken and
// given back on an object nobody owns yet would free it); a class that
// keeps its objects more cheaply declares its own hold beside itself, found
// by argument-dependent lookup when the class is registered:
//
//   friend bool BeginScriptCallHold(Element& element);  // whether it holds
//   friend void EndScriptCallHold(Element& element);
//
// (the user interface's elements count the walks in progress: one released
// meanwhile tells the call's work to stop, and goes when the call ends).
// Only what the engine owns is held: a script-owned value or count cannot
// go while the call's arguments stay on the stack. An object its owner
// destroyed regardless is known gone through its watch, and the hold then
// ends nothing.
//
// The hold keeps what it began on: the object and its class's hold, not
// the header, which a script can clear by calling the class's finalizer by
// hand (getmetatable(c).__gc(c)). Such a finalizer, run while a call holds
// the object (a script value or a reference alike), leaves what the header
// holds (the object, its count, its watch) to the end of the last call
// that holds it, and the reference reads as unusable meanwhile.
class CallHold {
 public:
  CallHold() = default;
  ~CallHold() {
    if (!m_Header) return;
    if (m_Ops && !IsDead(m_Header)) m_Ops->end(m_Object);
    if (--m_Header->callHolds == 0 && m_Header->collectPending) ReleaseCollected(m_Header);
  }
  CallHold(const CallHold&) = delete;
  CallHold& operator=(const CallHold&) = delete;

  // Holds the object of `header`, a live one a conversion has just read.
  void Take(ObjectHeader* header) {
    ++header->callHolds;
    m_Header = header;
    if (header->holding != Holding::Reference) return;
    const CallHoldOps* ops = header->cls->callHold;
    if (!ops || !ops->begin(header->ptr)) return;
    m_Ops = ops;
    m_Object = header->ptr;
  }

 private:
  // The userdata stays on the call's stack, and with it the watch it holds.
  ObjectHeader* m_Header = nullptr;
  const CallHoldOps* m_Ops = nullptr;  // the class's hold, when it holds
  void* m_Object = nullptr;            // what it holds
};

template <typename T, typename = void>
struct DeclaresCallHold : std::false_type {};
template <typename T>
struct DeclaresCallHold<T, std::void_t<decltype(BeginScriptCallHold(std::declval<T&>()))>> : std::true_type {};

template <typename T>
bool BeginOwnCallHold(void* object) {
  return BeginScriptCallHold(*static_cast<T*>(object));
}
template <typename T>
void EndOwnCallHold(void* object) {
  EndScriptCallHold(*static_cast<T*>(object));
}
template <typename T>
bool BeginCountedCallHold(void* object) {
  Corvane::RefObject* counted = static_cast<T*>(object);
  if (counted->GetRefCount() <= 0) return false;
  counted->IncRefCount();
  return true;
}
template <typename T>
void EndCountedCallHold(void* object) {
  static_cast<Corvane::RefObject*>(static_cast<T*>(object))->DecRefCount();
}
template <typename T>
inline constexpr CallHoldOps kOwnCallHold{&BeginOwnCallHold<T>, &EndOwnCallHold<T>};
template <typename T>
inline constexpr CallHoldOps kCountedCallHold{&BeginCountedCallHold<T>, &EndCountedCallHold<T>};

// The hold of T's objects a registration records (null: none).
template <typename T>
constexpr const CallHoldOps* CallHoldOf() {
  if constexpr (DeclaresCallHold<T>::value) return &kOwnCallHold<T>;
  else if constexpr (kIsCounted<T>) return &kCountedCallHold<T>;
  else return nullptr;
}

template <typename T>
ObjectHeader* PushReferenceTo(lua_State* L, StateData* state, const T* p, bool isConst) {
  T* object = const_cast<T*>(p);
  if constexpr (std::is_polymorphic_v<T>) {
    return PushReference(L, state, ClassIndex<T>(), object, &typeid(*p), dynamic_cast<void*>(object), isConst,
                         WatchedPart(p));
  } else {
    return PushReference(L, state, ClassIndex<T>(), object, nullptr, object, isConst, WatchedPart(p));
  }
}

template <typename T>
void PushPointer(lua_State* L, StateData* state, const T* p, bool isConst) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  PushReferenceTo<T>(L, state, p, isConst);
}

// A counted reference: the script holds one count of the RefObject.
template <typename T>
void PushCounted(lua_State* L, StateData* state, T* p) {
  if (!p) {
    lua_pushnil(L);
    return;
  }
  ObjectHeader* header = PushReferenceTo<T>(L, state, p, false);
  // An object a finalizer destroyed while the reference was made is not
  // counted: the reference reads as destroyed.
  if (header && !IsDead(header)) {
    Corvane::RefObject* counted = p;
    counted->IncRefCount();
    header->holding = Holding::Counted;
    header->owned = counted;
    header->release = &ReleaseCounted;
  }
}

// A new script-owned copy of `value`.
template <typename T, typename V>
void PushCopy(lua_State* L, StateData* state, V&& value) {
  if constexpr (kIsCounted<T>) {
    if (!FindClass(state, ClassIndex<T>())) ThrowUnregistered();  // before anything is made
    // Held until the script holds it: a failed push frees it.
    const Corvane::RefPointer<T> made(new T(std::forward<V>(value)));
    PushCounted<T>(L, state, made.Get());
  } else if constexpr (std::is_lvalue_reference_v<V>) {
    // Taken before the userdata is allocated: it may be an engine object's
    // (a field, an event's argument), which a finalizer the allocation
    // runs may free.
    T taken(value);
    PushCopy<T>(L, state, std::move(taken));
  } else {
    ObjectHeader* header = NewValueObject(L, state, ClassIndex<T>(), sizeof(T), alignof(T), ValueDestroyer<T>());
    new (header->ptr) T(std::forward<V>(value));
  }
}

// --- parameter categories ------------------------------------------------

template <typename N>
const char* NumberTypeName() {
  if constexpr (std::is_enum_v<N>) return "enum";
  else if constexpr (std::is_same_v<N, float>) return "float";
  else if constexpr (std::is_same_v<N, double>) return "double";
  else if constexpr (std::is_same_v<N, int>) return "int";
  else if constexpr (std::is_same_v<N, unsigned>) return "unsigned int";
  else if constexpr (std::is_same_v<N, short>) return "short";
  else if constexpr (std::is_same_v<N, unsigned short>) return "unsigned short";
  else if constexpr (std::is_same_v<N, char>) return "char";
  else if constexpr (std::is_same_v<N, signed char>) return "signed char";
  else if constexpr (std::is_same_v<N, unsigned char>) return "unsigned char";
  else if constexpr (sizeof(N) == 8 && std::is_signed_v<N>) return "int64";
  else if constexpr (sizeof(N) == 8) return "uint64";
  else return "number";
}

// The whole numbers an integer parameter narrower than 64 bits takes as
// they are: those whose whole part (cut toward zero) its bits hold read
// either way, signed or unsigned (-1 and 65535 alike for 16 bits), since
// scripts write ids and masks both ways. The bounds are open.
template <typename N>
struct NarrowWhole {
  static constexpr bool kChecked = std::is_integral_v<N> && sizeof(N) < 8;
  static constexpr int kBits = int(sizeof(N)) * 8;
  static constexpr lua_Number Below() {
    if constexpr (kChecked) return -lua_Number(int64_t(1) << (kBits - 1)) - 1;
    else return 0;
  }
  static constexpr lua_Number Above() {
    if constexpr (kChecked) return lua_Number(int64_t(1) << kBits);
    else return 0;
  }
};

// A number a narrow integer parameter does not hold (NaN, an infinity, or
// beyond its bits read either way), at stack index `index` of the bound
// call running on L: named at the calling script's line with the call, the
// argument and the range, once per place. Returns what the parameter takes
// all the same: the number cut as it always was (NumberToInteger).
int64_t UnfitWholeNumber(lua_State* L, int index, lua_Number given, int bits, bool isSigned);

template <typename N>
struct NumberArg {
  using Holder = N;
  using Whole = NarrowWhole<N>;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    const lua_Number n = lua_tonumber(L, i);
    if constexpr (std::is_floating_point_v<N>) {
      h = static_cast<N>(n);
    } else if constexpr (Whole::kChecked) {
      // Two comparisons on the good path; NaN fails both.
      if (__builtin_expect(n > Whole::Below() && n < Whole::Above(), 1))
        h = static_cast<N>(static_cast<int64_t>(n));
      else
        h = static_cast<N>(UnfitWholeNumber(L, i, n, Whole::kBits, std::is_signed_v<N>));
    } else {
      h = static_cast<N>(NumberToInteger(n));
    }
    return true;
  }
  // The same without a word: the engine reading a script's value itself
  // (a table's field), where no call of the script's takes it.
  static bool Read(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    const lua_Number n = lua_tonumber(L, i);
    if constexpr (std::is_floating_point_v<N>) h = static_cast<N>(n);
    else h = static_cast<N>(NumberToInteger(n));
    return true;
  }
  static N Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += NumberTypeName<N>(); }
  static void Wanted(const StateData*, std::string& out) { out += "a number"; }
};

// Every enum parameter takes the enum's own values only: a number that is
// none of them matches no overload (a cast would make a value the engine's
// switches and tables never expect). The enum lists its values beside
// itself, found by argument-dependent lookup (a hidden friend for an enum
// inside a class):
//
//   struct Visibility {
//     enum TYPE : int { Visible = 0, Collapsed = 1, Hidden = 2 };
//     friend constexpr bool IsEnumValue(TYPE, long long v) { return v >= Visible && v <= Hidden; }
//   };
template <typename E, typename = void>
struct DeclaresEnumValues : std::false_type {};
template <typename E>
struct DeclaresEnumValues<E, std::void_t<decltype(IsEnumValue(E{}, 0LL))>> : std::true_type {};

template <typename E>
struct EnumArg {
  static_assert(DeclaresEnumValues<E>::value,
                "a script passes this enum: declare its values beside it, IsEnumValue(E, long long)");
  using Holder = E;
  static bool IsValue(lua_State* L, int i) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    const lua_Number n = lua_tonumber(L, i);
    return n == n && IsEnumValue(E{}, static_cast<long long>(NumberToInteger(n)));
  }
  static int Score(lua_State* L, int i) { return IsValue(L, i) ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (!IsValue(L, i)) return false;
    h = static_cast<E>(NumberToInteger(lua_tonumber(L, i)));
    return true;
  }
  static E Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "enum"; }
  static void Wanted(const StateData*, std::string& out) { out += "one of the enum's values"; }
};

// An index a script passes into a fixed array of N elements (a matrix's
// rows): a number whose integer part lies in 0..N-1, as every such index is
// checked. Anything else (NaN, -1, N, 2^31) raises a script error naming
// the range; described as int.
template <int N>
struct FixedIndex {
  int value = 0;
};
// Throws std::out_of_range unless n's integer part lies in 0..size-1.
int CheckFixedIndex(lua_Number n, int size);

template <int N>
struct FixedIndexArg {
  using Holder = FixedIndex<N>;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    h.value = CheckFixedIndex(lua_tonumber(L, i), N);
    return true;
  }
  static Holder Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "int"; }
  static void Wanted(const StateData*, std::string& out) { out += "a number"; }
};
template <typename T>
struct IsFixedIndex : std::false_type {};
template <int N>
struct IsFixedIndex<FixedIndex<N>> : std::true_type {
  static constexpr int kSize = N;
};

// A whole number of type N as the script gave it, not yet narrowed: the
// callee sees a NaN, an infinity or a number beyond N's range and may
// refuse it, where an N parameter would take 0 or a wrapped value.
// Described as N.
template <typename N>
struct GivenNumber {
  lua_Number value = 0;
};
template <typename N>
struct GivenNumberArg {
  using Holder = GivenNumber<N>;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TNUMBER) return false;
    h.value = lua_tonumber(L, i);
    return true;
  }
  static Holder Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += NumberTypeName<N>(); }
  static void Wanted(const StateData*, std::string& out) { out += "a number"; }
};
template <typename T>
struct IsGivenNumber : std::false_type {};
template <typename N>
struct IsGivenNumber<GivenNumber<N>> : std::true_type {
  using Number = N;
};

struct BoolArg {
  using Holder = bool;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TBOOLEAN ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TBOOLEAN) return false;
    h = lua_toboolean(L, i) != 0;
    return true;
  }
  static bool Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "bool"; }
  static void Wanted(const StateData*, std::string& out) { out += "a boolean"; }
};

struct StringArg {
  using Holder = std::string;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TSTRING) return false;
    size_t size = 0;
    const char* text = lua_tolstring(L, i, &size);
    h.assign(text, size);
    return true;
  }
  static std::string& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "std::string"; }
  static void Wanted(const StateData*, std::string& out) { out += "a string"; }
};

struct CStringArg {
  using Holder = const char*;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TSTRING ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    if (lua_type(L, i) != LUA_TSTRING) return false;
    h = lua_tostring(L, i);
    return true;
  }
  static const char* Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "char const*"; }
  static void Wanted(const StateData*, std::string& out) { out += "a string"; }
};

// A table's string values, in Lua's traversal order (other values skipped).
struct StringListArg {
  using Holder = std::vector<std::string>;
  static int Score(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) { return FetchStringList(L, i, h); }
  static Holder& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "std::vector<std::string> const&"; }
  static void Wanted(const StateData*, std::string& out) { out += "a table of strings"; }
};

// Any script value: scored last so that every real conversion wins.
struct AnyArg {
  using Holder = ScriptObject;
  static int Score(lua_State*, int) { return kCatchAllScore; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    h = ScriptObject(L, i);
    return true;
  }
  static ScriptObject& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "object"; }
  static void Wanted(const StateData*, std::string& out) { out += "any value"; }
};

// The calling script's own state; takes no script argument.
struct StateArg {
  using Holder = lua_State*;
  static int Score(lua_State*, int) { return 0; }
  static bool Fetch(lua_State* L, int, Holder& h) {
    h = L;
    return true;
  }
  static lua_State* Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += "lua_State*"; }
  static void Wanted(const StateData*, std::string&) {}  // takes no argument
};

// An untyped address: only nil (a null pointer) converts.
template <typename P>
struct NullOnlyArg {
  using Holder = P;
  static int Score(lua_State* L, int i) { return lua_isnil(L, i) ? 0 : -1; }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    h = nullptr;
    return lua_isnil(L, i);
  }
  static P Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { DescribeType(typeid(P), "", out); }
  static void Wanted(const StateData*, std::string& out) { out += "nil"; }
};

// A parameter kind scripts cannot supply (non-const references to numbers
// or strings, pointers to plain data): no call ever matches it.
template <typename P>
struct UnusableArg {
  using Holder = std::remove_cv_t<std::remove_reference_t<P>>;
  static int Score(lua_State*, int) { return -1; }
  static bool Fetch(lua_State*, int, Holder&) { return false; }
  static Holder& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) {
    DescribeType(typeid(Holder), std::is_reference_v<P> ? "&" : "", out);
  }
  static void Wanted(const StateData*, std::string&) {}  // nothing a script has
};

// A const reference taken from a non-const object scores this much worse, so
// that an overload taking the object mutably wins for a mutable object
// (`r * 2` on a Rect registered for both a mutable and a constant left
// operand), as in the binding library scripts were written against.
constexpr int kConstReferencePenalty = 10;

// An object argument as its conversion read it, held for the call.
template <typename P>
struct HeldObject {
  P object = nullptr;
  CallHold hold;
};

// T by value or const T&: any object of T or a class derived from it.
template <typename T, bool kConstRef = false>
struct ClassConstArg {
  using Holder = HeldObject<const T*>;
  static int Score(lua_State* L, int i) {
    const ObjectHeader* header = ToObject(L, i);
    int distance = -1;
    if (header) CastObject(header, ClassIndex<T>(), &distance);
    if (kConstRef && distance >= 0 && !header->isConst) distance += kConstReferencePenalty;
    return distance;
  }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    ObjectHeader* header = ToObject(L, i);
    int distance;
    h.object = header ? static_cast<const T*>(CastObject(header, ClassIndex<T>(), &distance)) : nullptr;
    if (!h.object) return false;
    h.hold.Take(header);
    return true;
  }
  static const T& Pass(Holder& h) { return *h.object; }
  static void Describe(const StateData* s, std::string& out) { DescribeClass(s, ClassIndex<T>(), " const&", out); }
  static void Wanted(const StateData* s, std::string& out) { WantedObject(s, ClassIndex<T>(), false, false, out); }
};

// T& (in-out) and T* / const T* (nil gives null).
template <typename T, bool kConst, bool kPointer>
struct ClassRefArg {
  using Pointer = std::conditional_t<kConst, const T*, T*>;
  using Holder = HeldObject<Pointer>;
  // The object (null for nil) and, for an object, its header; false when
  // the value does not convert.
  static bool Get(lua_State* L, int i, Pointer& p, ObjectHeader*& header, int* distance) {
    header = nullptr;
    if (kPointer && lua_isnil(L, i)) {
      p = nullptr;
      *distance = 0;
      return true;
    }
    header = ToObject(L, i);
    if (!header || (!kConst && header->isConst)) return false;
    p = static_cast<Pointer>(CastObject(header, ClassIndex<T>(), distance));
    return p != nullptr;
  }
  static int Score(lua_State* L, int i) {
    Pointer p;
    ObjectHeader* header;
    int distance = -1;
    if (!Get(L, i, p, header, &distance)) return -1;
    if (kConst && p && !header->isConst) distance += kConstReferencePenalty;
    return distance;
  }
  static bool Fetch(lua_State* L, int i, Holder& h) {
    ObjectHeader* header;
    int distance;
    if (!Get(L, i, h.object, header, &distance)) return false;
    if (header) h.hold.Take(header);
    return true;
  }
  static decltype(auto) Pass(Holder& h) {
    if constexpr (kPointer) return h.object;
    else return static_cast<std::conditional_t<kConst, const T&, T&>>(*h.object);
  }
  static void Describe(const StateData* s, std::string& out) {
    DescribeClass(s, ClassIndex<T>(), kPointer ? (kConst ? " const*" : "*") : "&", out);
  }
  static void Wanted(const StateData* s, std::string& out) { WantedObject(s, ClassIndex<T>(), !kConst, kPointer, out); }
};

template <typename T>
struct IsRefPointer : std::false_type {};
template <typename T>
struct IsRefPointer<Corvane::RefPointer<T>> : std::true_type {
  using Inner = T;
};

template <typename T>
struct RefPointerArg {
  using Inner = ClassRefArg<T, false, true>;
  using Holder = typename Inner::Holder;
  static int Score(lua_State* L, int i) { return Inner::Score(L, i); }
  static bool Fetch(lua_State* L, int i, Holder& h) { return Inner::Fetch(L, i, h); }
  static Corvane::RefPointer<T> Pass(Holder& h) { return Corvane::RefPointer<T>(h.object); }
  static void Describe(const StateData* s, std::string& out) { Inner::Describe(s, out); }
  static void Wanted(const StateData* s, std::string& out) { Inner::Wanted(s, out); }
};

// An engine value scripts have no conversion for (a 64-bit time, a raw
// address), named in a registration where the engine member must exist for
// scripts in name only: as a parameter it matches no script value, as a
// result it raises "Trying to use unregistered class". Described as T.
template <typename T>
struct Unconvertible {
  T value{};
};

template <typename T>
struct IsUnconvertible : std::false_type {};
template <typename T>
struct IsUnconvertible<Unconvertible<T>> : std::true_type {
  using Inner = T;
};

template <typename T>
void DescribeUnconvertible(std::string& out) {
  if constexpr (std::is_arithmetic_v<T>) out += NumberTypeName<T>();
  else DescribeType(typeid(T), "", out);
}

template <typename T>
struct UnconvertibleArg {
  using Holder = Unconvertible<T>;
  static int Score(lua_State*, int) { return -1; }
  static bool Fetch(lua_State*, int, Holder&) { return false; }
  static Holder& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { DescribeUnconvertible<T>(out); }
  static void Wanted(const StateData*, std::string&) {}  // nothing a script has
};

// A value kind with its own script form (see ScriptConversion.h).
template <typename T, typename = void>
struct HasConversion : std::false_type {};
template <typename T>
struct HasConversion<T, std::void_t<decltype(&Conversion<T>::Fetch)>> : std::true_type {};

template <typename T>
struct CustomArg {
  using Holder = T;
  static int Score(lua_State* L, int i) { return Conversion<T>::Score(L, i); }
  // A conversion of its own may allocate (a number read as text): it runs
  // under protection on a copy of the value, while the holders of the
  // arguments before it live.
  static bool Fetch(lua_State* L, int i, Holder& h) {
    bool fetched = false;
    lua_pushvalue(L, i);
    RunProtected(
        L,
        [&fetched, &h](lua_State* S) {
          fetched = Conversion<T>::Fetch(S, 1, h);
          lua_settop(S, 0);
        },
        1);
    return fetched;
  }
  static const T& Pass(Holder& h) { return h; }
  static void Describe(const StateData*, std::string& out) { out += Conversion<T>::Name(); }
  static void Wanted(const StateData*, std::string& out) {
    out += "a ";
    out += Conversion<T>::Name();
  }
};

template <typename T>
struct CustomResult {
  static int Push(lua_State* L, StateData*, const T& given) {
    // Taken before anything is allocated: it may be an engine object's
    // field, which a finalizer the push runs may free.
    const T v = given;
    RunProtected(L, [&v](lua_State* S) { Conversion<T>::Push(S, v); });
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += Conversion<T>::Name(); }
};

template <typename T>
struct TypeTag {
  using type = T;
};

template <typename P>
constexpr auto SelectArg() {
  using R = std::remove_reference_t<P>;
  using D = std::remove_cv_t<R>;
  constexpr bool kReadOnly = !std::is_reference_v<P> || std::is_const_v<R>;
  if constexpr (std::is_same_v<D, lua_State*>) {
    return TypeTag<StateArg>{};
  } else if constexpr (HasConversion<D>::value) {
    if constexpr (kReadOnly) return TypeTag<CustomArg<D>>{};
    else return TypeTag<UnusableArg<P>>{};
  } else if constexpr (IsUnconvertible<D>::value) {
    return TypeTag<UnconvertibleArg<typename IsUnconvertible<D>::Inner>>{};
  } else if constexpr (!kReadOnly) {
    if constexpr (std::is_class_v<D> && !std::is_same_v<D, std::string> &&
                  !std::is_same_v<D, std::vector<std::string>> && !std::is_same_v<D, ScriptObject> &&
                  !IsRefPointer<D>::value) {
      return TypeTag<ClassRefArg<D, false, false>>{};
    } else {
      return TypeTag<UnusableArg<P>>{};
    }
  } else if constexpr (std::is_same_v<D, bool>) {
    return TypeTag<BoolArg>{};
  } else if constexpr (std::is_enum_v<D>) {
    return TypeTag<EnumArg<D>>{};
  } else if constexpr (IsFixedIndex<D>::value) {
    return TypeTag<FixedIndexArg<IsFixedIndex<D>::kSize>>{};
  } else if constexpr (IsGivenNumber<D>::value) {
    return TypeTag<GivenNumberArg<typename IsGivenNumber<D>::Number>>{};
  } else if constexpr (std::is_arithmetic_v<D>) {
    return TypeTag<NumberArg<D>>{};
  } else if constexpr (std::is_same_v<D, std::string>) {
    return TypeTag<StringArg>{};
  } else if constexpr (std::is_same_v<D, std::vector<std::string>>) {
    return TypeTag<StringListArg>{};
  } else if constexpr (std::is_same_v<D, ScriptObject>) {
    return TypeTag<AnyArg>{};
  } else if constexpr (IsRefPointer<D>::value) {
    return TypeTag<RefPointerArg<typename IsRefPointer<D>::Inner>>{};
  } else if constexpr (std::is_pointer_v<D>) {
    using X = std::remove_pointer_t<D>;
    using XD = std::remove_cv_t<X>;
    if constexpr (std::is_same_v<X, const char>) {
      return TypeTag<CStringArg>{};
    } else if constexpr (std::is_void_v<XD>) {
      return TypeTag<NullOnlyArg<D>>{};
    } else if constexpr (std::is_class_v<XD> && !std::is_same_v<XD, std::string>) {
      return TypeTag<ClassRefArg<XD, std::is_const_v<X>, true>>{};
    } else {
      return TypeTag<UnusableArg<P>>{};
    }
  } else if constexpr (std::is_class_v<D>) {
    return TypeTag<ClassConstArg<D, std::is_reference_v<P>>>{};
  } else {
    return TypeTag<UnusableArg<P>>{};
  }
}

template <typename P>
using Arg = typename decltype(SelectArg<P>())::type;

// --- result categories ---------------------------------------------------

struct NoResult {
  static void Describe(const StateData*, std::string& out) { out += "void"; }
};

template <typename N>
struct NumberResult {
  template <typename V>
  static int Push(lua_State* L, StateData*, V&& v) {
    lua_pushnumber(L, static_cast<lua_Number>(v));
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += NumberTypeName<N>(); }
};

struct BoolResult {
  static int Push(lua_State* L, StateData*, bool v) {
    lua_pushboolean(L, v);
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "bool"; }
};

struct StringResult {
  static int Push(lua_State* L, StateData*, const std::string& v) {
    PushNewString(L, v.data(), v.size());
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "std::string"; }
};

struct CStringResult {
  static int Push(lua_State* L, StateData*, const char* v) {
    if (v) PushNewString(L, v, std::strlen(v));
    else lua_pushnil(L);
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "char const*"; }
};

struct StringListResult {
  static int Push(lua_State* L, StateData*, const std::vector<std::string>& v) {
    PushStringList(L, v);
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "std::vector<std::string>"; }
};

// The elements of a list result as they stood before anything was
// allocated for the list: each one's address, class and watch (taken as a
// reference for its script reference to take over), so that a finalizer
// run by a later allocation may destroy any of them, or the list itself.
class WatchedElements {
 public:
  explicit WatchedElements(size_t count) { m_Elements.reserve(count); }
  ~WatchedElements();
  WatchedElements(const WatchedElements&) = delete;
  WatchedElements& operator=(const WatchedElements&) = delete;

  template <typename X>
  void Add(X* p) {
    Element e{p, nullptr, p, nullptr};
    if (p) {
      if constexpr (std::is_polymorphic_v<X>) {
        e.type = &typeid(*p);
        e.complete = dynamic_cast<void*>(p);
      }
      if (const Corvane::MemoryObject* watched = WatchedPart(p)) e.watch = watched->ReferenceLifetime();
    }
    m_Elements.push_back(e);
  }
  size_t size() const { return m_Elements.size(); }
  // Pushes element `index` (nil for a null one) as a reference of class
  // `classIndex`: one that reads as destroyed when its object went since
  // it was added.
  void Push(lua_State* L, StateData* state, int classIndex, size_t index);

 private:
  struct Element {
    void* ptr;
    const std::type_info* type;
    void* complete;
    Corvane::LifetimeWatch* watch;  // a reference not handed over yet
  };
  std::vector<Element> m_Elements;
};

template <typename X>
struct PointerListResult {
  template <typename V>
  static int Push(lua_State* L, StateData* s, const V& list) {
    // The table's allocation and each reference's may run a finalizer that
    // destroys later elements, or the list itself when an object owns it:
    // the elements and their watches are taken first, and one destroyed
    // before its turn reads as destroyed rather than being read.
    WatchedElements elements(list.size());
    for (X* p : list) elements.Add(p);
    const int size = int(elements.size());
    RunProtected(L, [size](lua_State* S) { lua_createtable(S, size, 0); });
    for (size_t i = 0; i < elements.size(); ++i) {
      elements.Push(L, s, ClassIndex<X>(), i);
      lua_rawseti(L, -2, int(i) + 1);
    }
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "table"; }
};

struct ObjectResult {
  static int Push(lua_State* L, StateData*, const ScriptObject& v) {
    v.Push(L);
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "object"; }
};

template <typename X>
struct CountedResult {
  static int Push(lua_State* L, StateData* s, const Corvane::RefPointer<X>& v) {
    PushCounted<X>(L, s, v.Get());
    return 1;
  }
  static void Describe(const StateData* s, std::string& out) { DescribeClass(s, ClassIndex<X>(), "*", out); }
};

template <typename X, bool kConst>
struct PointerResult {
  static constexpr bool kIsReference = true;
  static int Push(lua_State* L, StateData* s, const X* v) {
    PushPointer<X>(L, s, v, kConst);
    return 1;
  }
  static void Describe(const StateData* s, std::string& out) {
    DescribeClass(s, ClassIndex<X>(), kConst ? " const*" : "*", out);
  }
};

template <typename X, bool kConst>
struct ReferenceResult {
  static constexpr bool kIsReference = true;
  static int Push(lua_State* L, StateData* s, const X& v) {
    PushPointer<X>(L, s, &v, kConst);
    return 1;
  }
  static void Describe(const StateData* s, std::string& out) {
    DescribeClass(s, ClassIndex<X>(), kConst ? " const&" : "&", out);
  }
};

template <typename X>
struct ValueResult {
  template <typename V>
  static int Push(lua_State* L, StateData* s, V&& v) {
    PushCopy<X>(L, s, std::forward<V>(v));
    return 1;
  }
  static void Describe(const StateData* s, std::string& out) { DescribeClass(s, ClassIndex<X>(), "", out); }
};

// An object a method watched before its handlers ran: nil when they let
// it go, else a reference that takes the watch over (and reads as
// destroyed should a finalizer its allocation runs free the object).
template <typename X>
struct HeldObjectResult {
  static constexpr bool kIsReference = true;
  static int Push(lua_State* L, StateData* s, HeldResult<X> v) {
    Corvane::LifetimeWatch* watch = nullptr;
    X* object = v.Release(watch);
    if (!object) {
      if (watch) watch->ReleaseReference();
      lua_pushnil(L);
      return 1;
    }
    if constexpr (std::is_polymorphic_v<X>) {
      PushWatchedReference(L, s, ClassIndex<X>(), object, &typeid(*object), dynamic_cast<void*>(object), false, watch);
    } else {
      PushWatchedReference(L, s, ClassIndex<X>(), object, nullptr, object, false, watch);
    }
    return 1;
  }
  static void Describe(const StateData* s, std::string& out) { DescribeClass(s, ClassIndex<X>(), "*", out); }
};

template <typename T>
struct IsHeldResult : std::false_type {};
template <typename T>
struct IsHeldResult<HeldResult<T>> : std::true_type {
  using Inner = T;
};

// void*: nil for null; any other address has no script class.
struct AddressResult {
  static int Push(lua_State* L, StateData*, const void* v) {
    if (v) ThrowUnregistered();
    lua_pushnil(L);
    return 1;
  }
  static void Describe(const StateData*, std::string& out) { out += "void*"; }
};

template <typename R>
struct UnusableResult {
  template <typename V>
  static int Push(lua_State*, StateData*, V&&) {
    ThrowUnregistered();
  }
  static void Describe(const StateData*, std::string& out) { DescribeType(typeid(R), "", out); }
};

template <typename T>
struct UnconvertibleResult {
  template <typename V>
  static int Push(lua_State*, StateData*, V&&) {
    ThrowUnregistered();
  }
  static void Describe(const StateData*, std::string& out) { DescribeUnconvertible<T>(out); }
};

template <typename T>
struct IsPointerVector : std::false_type {};
template <typename X, typename A>
struct IsPointerVector<std::vector<X*, A>> : std::bool_constant<std::is_class_v<X>> {
  using Element = X;
};

template <typename R>
constexpr auto SelectResult() {
  using Rm = std::remove_reference_t<R>;
  using D = std::remove_cv_t<Rm>;
  if constexpr (std::is_void_v<R>) {
    return TypeTag<NoResult>{};
  } else if constexpr (HasConversion<D>::value) {
    return TypeTag<CustomResult<D>>{};
  } else if constexpr (IsUnconvertible<D>::value) {
    return TypeTag<UnconvertibleResult<typename IsUnconvertible<D>::Inner>>{};
  } else if constexpr (std::is_same_v<D, bool>) {
    return TypeTag<BoolResult>{};
  } else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>) {
    return TypeTag<NumberResult<D>>{};
  } else if constexpr (std::is_same_v<D, std::string>) {
    return TypeTag<StringResult>{};
  } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
    return TypeTag<CStringResult>{};
  } else if constexpr (std::is_same_v<D, std::vector<std::string>>) {
    return TypeTag<StringListResult>{};
  } else if constexpr (IsPointerVector<D>::value) {
    return TypeTag<PointerListResult<typename IsPointerVector<D>::Element>>{};
  } else if constexpr (std::is_same_v<D, ScriptObject>) {
    return TypeTag<ObjectResult>{};
  } else if constexpr (IsRefPointer<D>::value) {
    return TypeTag<CountedResult<typename IsRefPointer<D>::Inner>>{};
  } else if constexpr (IsHeldResult<D>::value) {
    return TypeTag<HeldObjectResult<typename IsHeldResult<D>::Inner>>{};
  } else if constexpr (std::is_pointer_v<D>) {
    using X = std::remove_pointer_t<D>;
    using XD = std::remove_cv_t<X>;
    if constexpr (std::is_void_v<XD>) {
      return TypeTag<AddressResult>{};
    } else if constexpr (std::is_class_v<XD>) {
      return TypeTag<PointerResult<XD, std::is_const_v<X>>>{};
    } else {
      return TypeTag<UnusableResult<R>>{};
    }
  } else if constexpr (std::is_class_v<D>) {
    if constexpr (std::is_reference_v<R>) {
      return TypeTag<ReferenceResult<D, std::is_const_v<Rm>>>{};
    } else {
      return TypeTag<ValueResult<D>>{};
    }
  } else {
    return TypeTag<UnusableResult<R>>{};
  }
}

template <typename R>
using Result = typename decltype(SelectResult<R>())::type;

template <typename R, typename = void>
struct IsReferenceResult : std::false_type {};
template <typename R>
struct IsReferenceResult<R, std::void_t<decltype(Result<R>::kIsReference)>> : std::true_type {};

// --- the C++ side ---------------------------------------------------------

// Pushes a C++ value the way a bound function returns it: numbers, booleans
// and strings as Lua values, class values as script-owned copies, pointers
// as references to the engine's object (nil for null). Throws
// std::runtime_error for a class the state does not know.
template <typename T>
void Push(lua_State* L, T&& value) {
  using D = std::decay_t<T>;
  // Only objects need the state's class registry.
  constexpr bool kPlain = std::is_arithmetic_v<D> || std::is_enum_v<D> || std::is_same_v<D, std::string> ||
                          std::is_same_v<D, const char*> || std::is_same_v<D, char*> || HasConversion<D>::value;
  Result<D>::Push(L, kPlain ? nullptr : GetStateData(L), std::forward<T>(value));
}

template <typename A, typename = void>
struct ReadsQuietly : std::false_type {};
template <typename A>
struct ReadsQuietly<A, std::void_t<decltype(&A::Read)>> : std::true_type {};

// Reads the value at `index` as T the way a bound function takes a
// parameter of type T; false when it does not convert. A number a narrow
// integer does not hold is cut without a word: no call of the script's
// takes it.
template <typename T>
bool Fetch(lua_State* L, int index, T& out) {
  using A = Arg<T>;
  typename A::Holder holder{};
  if constexpr (ReadsQuietly<A>::value) {
    if (!A::Read(L, index, holder)) return false;
  } else {
    if (!A::Fetch(L, index, holder)) return false;
  }
  out = A::Pass(holder);
  return true;
}

// --- ScriptObject's templates --------------------------------------------

template <typename T>
void ScriptObject::Set(const char* field, const T& value) const {
  lua_State* L = PushTable();
  const int table = lua_gettop(L);
  // Both are taken before anything is allocated: either may be an engine
  // object's (a binding's field name, a control's text) that a finalizer
  // the pushes run frees. The value's push takes it first.
  const TakenText name(field);
  try {
    Script::Push(L, value);
    const std::string_view text = name.View();
    PushNewString(L, text.data(), text.size());
  } catch (...) {
    lua_settop(L, table - 1);
    throw;
  }
  lua_insert(L, -2);
  lua_rawset(L, table);
  lua_settop(L, table - 1);
}

template <typename T>
T ScriptObject::Get(const char* field) const {
  lua_State* L = PushTable();
  const int table = lua_gettop(L);
  try {
    PushNewString(L, field, std::strlen(field));
  } catch (...) {
    lua_settop(L, table - 1);
    throw;
  }
  lua_rawget(L, table);
  T out{};
  const bool ok = Script::Fetch<T>(L, table + 1, out);
  lua_settop(L, table - 1);
  if (!ok) throw CastError("unable to make cast");
  return out;
}

template <typename T>
T ScriptObject::As() const {
  if (!IsValid()) throw CastError("unable to make cast");
  lua_State* L = m_State;
  Push(L);
  T out{};
  const bool ok = Script::Fetch<T>(L, lua_gettop(L), out);
  lua_pop(L, 1);
  if (!ok) throw CastError("unable to make cast");
  return out;
}

}  // namespace Script
}  // namespace Glimmet
