// The binding layer, part three: a bound C++ callable (method, free
// function, constructor, field accessor, operator) as one entry of an
// overload set. Included by registration files only.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ScriptFailureHold.h"
#include "ScriptValue.h"

namespace Glimmet {
namespace Script {

using DescribeFn = void (*)(const StateData* state, std::string& out);
using ScoreFn = int (*)(lua_State* L, int index);

// The types of a bound callable, for the candidate lists of the overload
// errors: one constant per signature, shared by every entry that has it.
// Per parameter also, for saying in a script's terms which argument did
// not fit: whether it takes a script argument (a lua_State* takes none),
// how an argument scores for it, and what a script passes for it.
struct Signature {
  DescribeFn result;
  const DescribeFn* params;
  int count;
  const bool* takesSlot = nullptr;
  const ScoreFn* scores = nullptr;
  const DescribeFn* wanted = nullptr;
};

// One bound callable. Not polymorphic: what differs between callables is
// only the three function pointers and the stored target.
struct FunctionEntry {
  // Converts the arguments starting at `base` and calls: the number of
  // results pushed, kNoMatch when an argument does not convert, kFailed when
  // the call threw (the text is then in the state's error buffer).
  int (*invoke)(lua_State* L, const FunctionEntry* self, int base) = nullptr;
  // The sum of the conversion scores, -1 when an argument does not convert.
  int (*score)(lua_State* L, int base) = nullptr;
  const Signature* signature = nullptr;
  int arity = 0;  // script arguments taken
  // Whether `score` depends only on the kinds of the arguments (ArgumentKind),
  // not on their values: then a resolution holds for every call with
  // arguments of the same kinds.
  bool scoredByKind = true;
  StateData* state = nullptr;
  // The function, member function or data member pointer that is called.
  alignas(8) unsigned char target[16] = {};

  template <typename F>
  void Store(F f) {
    static_assert(sizeof(F) <= sizeof(target), "callable too large");
    std::memcpy(target, &f, sizeof(F));
  }
  template <typename F>
  F Load() const {
    F f;
    std::memcpy(&f, target, sizeof(F));
    return f;
  }
};

// Appends "result name(params)".
void DescribeEntry(const FunctionEntry* entry, const char* name, std::string& out);
void DescribeVoid(const StateData* state, std::string& out);

// Stores the exception being handled as the state's error text; kFailed.
int CaptureException(StateData* state) noexcept;

// The overloads that share one script name, called through one closure.
class OverloadSet {
 public:
  OverloadSet(StateData* state, std::string name, const void* owner)
      : m_State(state), m_Name(std::move(name)), m_Owner(owner) {}
  ~OverloadSet();
  OverloadSet(const OverloadSet&) = delete;
  OverloadSet& operator=(const OverloadSet&) = delete;

  // Takes `entry` over. Throws std::logic_error when an entry of the set
  // already takes the same script arguments (the same conversion at every
  // place, a lua_State* aside): the two would tie at every call, and each
  // call would raise "Ambiguous".
  void Add(FunctionEntry* entry) {
    m_Entries.push_back(entry);
    m_ScoredByKind = m_ScoredByKind && entry->scoredByKind;
    m_Last = Resolution();
    RefuseTwin(entry);
  }
  // Resolves and calls with the arguments from `base` to the top. Returns
  // the number of results, or kFailed with the error text in the state.
  int Call(lua_State* L, int base) const;
  const std::string& Name() const { return m_Name; }
  const void* Owner() const { return m_Owner; }
  StateData* State() const { return m_State; }
  const std::vector<FunctionEntry*>& Entries() const { return m_Entries; }

 private:
  static constexpr int kRememberedArgs = 6;
  // The last call's resolution: the kinds of its arguments and the entry
  // that won for them.
  struct Resolution {
    int count = -1;
    uintptr_t kinds[kRememberedArgs] = {};
    const FunctionEntry* entry = nullptr;
  };

  // Fills the state's error text with `head` and the candidates (only those
  // scoring `tiedScore` when it is not negative); kFailed.
  int Fail(lua_State* L, const char* head, int base, int count, int tiedScore) const;
  void RefuseTwin(const FunctionEntry* added) const;

  StateData* m_State;
  std::string m_Name;
  const void* m_Owner;  // the class or scope that made it (for overload merging)
  std::vector<FunctionEntry*> m_Entries;
  bool m_ScoredByKind = true;  // every entry's
  mutable Resolution m_Last;
};

// What the scores of a value as an argument follow from: its Lua type, and
// for one of the layer's objects its class, constness and whether it can
// still be used.
inline uintptr_t ArgumentKind(lua_State* L, int index) {
  const int type = lua_type(L, index);
  if (type == LUA_TUSERDATA) {
    if (const ObjectHeader* header = ToObject(L, index)) {
      // Class records are at least 8-byte aligned: the low bits are free.
      return reinterpret_cast<uintptr_t>(header->cls) | (header->isConst ? 1u : 0u) |
             (!header->ptr || IsDead(header) ? 2u : 0u);
    }
  }
  return (uintptr_t(type + 1) << 3) | 4u;
}

// The stack offsets of a parameter list: a lua_State* parameter takes none.
template <typename... P>
struct ParamLayout {
  static constexpr bool kTakesSlot[sizeof...(P) + 1] = {!std::is_same_v<std::decay_t<P>, lua_State*>..., false};
  static constexpr std::array<int, sizeof...(P) + 1> Offsets() {
    std::array<int, sizeof...(P) + 1> offsets{};
    int slot = 0;
    for (size_t i = 0; i < sizeof...(P); ++i) {
      offsets[i] = slot;
      if (kTakesSlot[i]) ++slot;
    }
    offsets[sizeof...(P)] = slot;
    return offsets;
  }
  static constexpr std::array<int, sizeof...(P) + 1> kOffsets = Offsets();
  static constexpr int kArity = kOffsets[sizeof...(P)];
};

// Whether a parameter's score follows from the kind of its argument alone;
// a conversion of the type's own may look at the value.
template <typename A>
struct ScoredByKind : std::true_type {};
template <typename T>
struct ScoredByKind<CustomArg<T>> : std::false_type {};
template <typename E>
struct ScoredByKind<EnumArg<E>> : std::false_type {};

// Whether a parameter of type P is an engine object a call only reads (a
// const reference or pointer to one).
template <typename P>
constexpr bool ReadsObject() {
  using R = std::remove_reference_t<P>;
  using D = std::remove_cv_t<R>;
  if constexpr (std::is_pointer_v<D>) {
    using X = std::remove_pointer_t<D>;
    return std::is_class_v<X> && std::is_const_v<X>;
  } else {
    return std::is_lvalue_reference_v<P> && std::is_class_v<D> && std::is_const_v<R> &&
           !std::is_same_v<D, std::string> && !std::is_same_v<D, std::vector<std::string>> &&
           !std::is_same_v<D, ScriptObject>;
  }
}

// Whether a call only reads: a getter, which takes nothing but the object
// it reads and hands back what it read. Any other call can run the
// engine's work and its handlers, whatever binds it: a setter tells its
// observers, a method or a free function given arguments may make or load
// what has handlers (a control from a template), a static may walk a
// group of controls.
template <typename R, typename... P>
constexpr bool OnlyReads() {
  if constexpr (std::is_void_v<R> || sizeof...(P) != 1) return false;
  else return (ReadsObject<P>() && ...);
}

// Nothing held: the stand-in for a call that only reads.
struct NoFailureHold {
  explicit constexpr NoFailureHold(FailureHold::ScriptCall) {}
};

// Conversion, scoring and description of one parameter list and result.
template <typename R, typename... P>
struct Binder {
  using Layout = ParamLayout<P...>;
  using Seq = std::index_sequence_for<P...>;

  template <size_t... I>
  static int ScoreImpl(lua_State* L, int base, std::index_sequence<I...>) {
    (void)L;
    (void)base;
    int total = 0;
    bool ok = true;
    ((ok = ok && Add(total, Arg<P>::Score(L, base + Layout::kOffsets[I]))), ...);
    return ok ? total : -1;
  }
  static bool Add(int& total, int score) {
    if (score < 0) return false;
    total += score;
    return true;
  }
  static int Score(lua_State* L, int base) { return ScoreImpl(L, base, Seq{}); }
  static constexpr bool kScoredByKind = (ScoredByKind<Arg<P>>::value && ...);

  static constexpr DescribeFn kParams[sizeof...(P) + 1] = {&Arg<P>::Describe..., nullptr};
  static constexpr ScoreFn kScores[sizeof...(P) + 1] = {&Arg<P>::Score..., nullptr};
  static constexpr DescribeFn kWanted[sizeof...(P) + 1] = {&Arg<P>::Wanted..., nullptr};
  static constexpr DescribeFn ResultDescriber() {
    if constexpr (std::is_void_v<R>) return &DescribeVoid;
    else return &Result<R>::Describe;
  }
  static constexpr Signature kSignature{ResultDescriber(), kParams, int(sizeof...(P)), Layout::kTakesSlot,
                                        kScores,           kWanted};

  // A call that can run handlers holds their failures (Script::FailureHold):
  // every setter, method, function, static and constructor a script calls
  // completes its work past a failing handler, and the first failure
  // reaches the script at the call's end, as the call's error. A getter
  // holds nothing and costs nothing.
  static constexpr bool kHoldsFailures = !OnlyReads<R, P...>();
  using Failures = std::conditional_t<kHoldsFailures, FailureHold, NoFailureHold>;

  // Converts, calls `call` with the converted arguments and pushes its
  // result. Every C++ exception stops here. (`Hold`: what the call holds;
  // the benchmarks weigh the hold against NoFailureHold.)
  template <typename Hold = Failures, typename Call, size_t... I>
  static int Run(lua_State* L, StateData* state, int base, const Call& call, std::index_sequence<I...>) {
    (void)L;
    (void)base;
    (void)state;
    try {
      std::tuple<typename Arg<P>::Holder...> holders;
      if (!(Arg<P>::Fetch(L, base + Layout::kOffsets[I], std::get<I>(holders)) && ...)) return kNoMatch;
      // Ends before the holders: the first failure goes on while the call
      // still holds what it works on.
      [[maybe_unused]] const Hold failures(FailureHold::kScriptCall);
      if constexpr (std::is_void_v<R>) {
        call(Arg<P>::Pass(std::get<I>(holders))...);
        return 0;
      } else {
        const int pushed = Result<R>::Push(L, state, call(Arg<P>::Pass(std::get<I>(holders))...));
        if constexpr (IsReferenceResult<R>::value && sizeof...(P) > 0) KeepOwnerAlive(L, base);
        return pushed;
      }
    } catch (...) {
      return CaptureException(state);
    }
  }
};

template <typename Invoker, typename F>
FunctionEntry* NewEntry(StateData* state, F target) {
  using B = typename Invoker::B;
  auto* entry = new FunctionEntry;
  entry->invoke = &Invoker::Invoke;
  entry->score = &B::Score;
  entry->signature = &B::kSignature;
  entry->arity = B::Layout::kArity;
  entry->scoredByKind = B::kScoredByKind;
  entry->state = state;
  entry->Store(target);
  return entry;
}

// A free function R(P...); as a method its first parameter is the object.
template <typename R, typename... P>
struct FreeInvoker {
  using B = Binder<R, P...>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    return B::Run(L, e->state, base, e->Load<R (*)(P...)>(), typename B::Seq{});
  }
};

// A member function of T or of one of its bases, called on a T.
template <typename Self, typename F, typename R, typename... A>
struct MemberInvoker {
  using B = Binder<R, Self, A...>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    const F fn = e->Load<F>();
    auto call = [fn](Self self, A... args) -> R { return (self.*fn)(std::forward<A>(args)...); };
    return B::Run(L, e->state, base, call, typename B::Seq{});
  }
};

template <typename T, typename F>
struct MemberTraits;
#define GLIMMET_SCRIPT_MEMBER_TRAITS(QUALIFIERS, SELF)                        \
  template <typename T, typename C, typename R, typename... A>                \
  struct MemberTraits<T, R (C::*)(A...) QUALIFIERS> {                         \
    using Invoker = MemberInvoker<SELF, R (C::*)(A...) QUALIFIERS, R, A...>;  \
  };
GLIMMET_SCRIPT_MEMBER_TRAITS(, T&)
GLIMMET_SCRIPT_MEMBER_TRAITS(const, const T&)
GLIMMET_SCRIPT_MEMBER_TRAITS(noexcept, T&)
GLIMMET_SCRIPT_MEMBER_TRAITS(const noexcept, const T&)
#undef GLIMMET_SCRIPT_MEMBER_TRAITS

template <typename F>
struct FreeTraits;
template <typename R, typename... P>
struct FreeTraits<R (*)(P...)> {
  using Invoker = FreeInvoker<R, P...>;
  using Fn = R (*)(P...);
};
template <typename R, typename... P>
struct FreeTraits<R (*)(P...) noexcept> {
  using Invoker = FreeInvoker<R, P...>;
  using Fn = R (*)(P...);
};

// Any callable a registration names: a member function (called on a T), a
// free function, or a lambda without captures.
template <typename T, typename F>
FunctionEntry* MakeEntry(StateData* state, F f) {
  if constexpr (std::is_member_function_pointer_v<F>) {
    return NewEntry<typename MemberTraits<T, F>::Invoker>(state, f);
  } else if constexpr (std::is_class_v<F>) {
    return MakeEntry<T>(state, +f);
  } else {
    using Traits = FreeTraits<F>;
    return NewEntry<typename Traits::Invoker>(state, static_cast<typename Traits::Fn>(f));
  }
}

// Field accessors: the getter gives numbers and strings by value and class
// members as references into the owner (read-only when the owner or the
// field is); the setter assigns.
template <typename T, typename M, bool kWritable>
struct FieldGetInvoker {
  using B = Binder<M, const T&>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    const ObjectHeader* header = ToObject(L, base);
    int distance;
    T* object = header ? static_cast<T*>(CastObject(header, ClassIndex<T>(), &distance)) : nullptr;
    if (!object) return kNoMatch;
    M& member = object->*(e->Load<M T::*>());
    try {
      if constexpr (std::is_class_v<M> && std::is_same_v<Result<M>, ValueResult<M>>) {
        PushPointer<M>(L, e->state, &member, !kWritable || header->isConst);
        KeepOwnerAlive(L, base);
        return 1;
      } else {
        return Result<const M&>::Push(L, e->state, member);
      }
    } catch (...) {
      return CaptureException(e->state);
    }
  }
};

template <typename T, typename M>
struct FieldSetInvoker {
  using B = Binder<void, T&, const M&>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    const auto field = e->Load<M T::*>();
    auto call = [field](T& object, const M& value) { object.*field = value; };
    return B::Run(L, e->state, base, call, typename B::Seq{});
  }
};

// Constructors: a new script-owned value when called through the class
// object, the engine part of a script class instance through `__init`.
// Throws when `target` is an instance whose engine part is built already.
void CheckConstructTarget(const ObjectHeader* target);
void AttachEngineObject(lua_State* L, StateData* state, int index, void* object, void* complete,
                        void* owned, void (*release)(void*), const Corvane::MemoryObject* watched);

struct NoTarget {};

template <typename T, typename... A>
struct ConstructorInvoker {
  using B = Binder<void, A...>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    StateData* state = e->state;
    ObjectHeader* target = ToObject(L, 1);
    const bool newValue = target->holding == Holding::ClassObject;
    auto call = [L, state, target, newValue](A... args) {
      CheckConstructTarget(target);
      if (newValue) {
        if constexpr (kIsCounted<T>) {
          // Held until the script holds it: a failed push frees it.
          const Corvane::RefPointer<T> made(new T(std::forward<A>(args)...));
          PushCounted<T>(L, state, made.Get());
        } else {
          ObjectHeader* header =
              NewValueObject(L, state, ClassIndex<T>(), sizeof(T), alignof(T), ValueDestroyer<T>());
          new (header->ptr) T(std::forward<A>(args)...);
        }
      } else {
        T* object = new T(std::forward<A>(args)...);
        void* owned = object;
        void (*release)(void*) = &DeleteObject<T>;
        if constexpr (kIsCounted<T>) {
          Corvane::RefObject* counted = object;
          counted->IncRefCount();
          owned = counted;
          release = &ReleaseCounted;
        }
        AttachEngineObject(L, state, ClassIndex<T>(), object, CompleteAddress<T>(object), owned, release,
                           WatchedPart<T>(object));
      }
    };
    const int r = B::Run(L, state, base, call, typename B::Seq{});
    if (r < 0) return r;
    return newValue ? 1 : 0;
  }
};

// Down-casts: one argument taken as a base class in one of three forms (B*,
// const B& or const B*), given back as T when the object is a T or derived
// from it, and as nil otherwise (nil, a base or sibling object, an object
// whose own class is no T). The test is the object's real C++ class, never
// the class the script happens to see it as, and a failed test is never an
// object seen as the wrong class. A dead reference matches nothing, so the
// call raises the destroyed-object error before any test. The result is
// read-only exactly when the argument was: a cast never gains write access.
template <typename From>
struct DownCastSource;
template <typename B>
struct DownCastSource<B*> {
  using Base = B;
  template <typename T>
  using Out = T*;
};
template <typename B>
struct DownCastSource<const B*> {
  using Base = B;
  template <typename T>
  using Out = T*;
};
template <typename B>
struct DownCastSource<const B&> {
  using Base = B;
  template <typename T>
  using Out = T&;
};

template <typename T, typename From>
struct DownCastInvoker {
  using Source = DownCastSource<From>;
  using Base = typename Source::Base;
  using R = typename Source::template Out<T>;
  // A base of the source class casts too (Visual from a UIControl): every
  // source object is one, so only nil gives nil.
  static_assert(std::is_polymorphic_v<Base> && (std::is_base_of_v<Base, T> || std::is_base_of_v<T, Base>),
                "a down-cast goes from a polymorphic base to a class derived from it, or to a base of it");

  static void Wanted(const StateData* s, std::string& out) {
    Arg<From>::Wanted(s, out);
    out += " or nil";
  }
  static int Score(lua_State* L, int base) { return lua_isnil(L, base) ? 0 : Arg<From>::Score(L, base); }

  static constexpr DescribeFn kParams[2] = {&Arg<From>::Describe, nullptr};
  static constexpr bool kTakesSlot[2] = {true, false};
  static constexpr ScoreFn kScores[2] = {&Score, nullptr};
  static constexpr DescribeFn kWanted[2] = {&Wanted, nullptr};
  static constexpr Signature kSignature{&Result<R>::Describe, kParams, 1, kTakesSlot, kScores, kWanted};

  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    if (lua_isnil(L, base)) {
      lua_pushnil(L);
      return 1;
    }
    typename Arg<From>::Holder holder{};
    if (!Arg<From>::Fetch(L, base, holder)) return kNoMatch;
    const Base* object = holder.object;
    const bool readOnly = ToObject(L, base)->isConst != 0;
    const T* result = dynamic_cast<const T*>(object);
    if (!result) {
      lua_pushnil(L);
      return 1;
    }
    try {
      PushPointer<T>(L, e->state, result, readOnly);
      KeepOwnerAlive(L, base);
    } catch (...) {
      return CaptureException(e->state);
    }
    return 1;
  }

  static FunctionEntry* Make(StateData* state) {
    auto* entry = new FunctionEntry;
    entry->invoke = &Invoke;
    entry->score = &Score;
    entry->signature = &kSignature;
    entry->arity = 1;
    entry->state = state;
    return entry;
  }
};

// Operators written as C++ expressions on (const T&, Rhs).
struct OpAdd {
  static constexpr Operator kOp = kOpAdd;
  template <typename L, typename R>
  static auto Apply(const L& l, R r) -> decltype(l + r) { return l + r; }
};
struct OpSub {
  static constexpr Operator kOp = kOpSub;
  template <typename L, typename R>
  static auto Apply(const L& l, R r) -> decltype(l - r) { return l - r; }
};
struct OpMul {
  static constexpr Operator kOp = kOpMul;
  template <typename L, typename R>
  static auto Apply(const L& l, R r) -> decltype(l * r) { return l * r; }
};
struct OpDiv {
  static constexpr Operator kOp = kOpDiv;
  template <typename L, typename R>
  static auto Apply(const L& l, R r) -> decltype(l / r) { return l / r; }
};
struct OpEq {
  static constexpr Operator kOp = kOpEq;
  template <typename L, typename R>
  static bool Apply(const L& l, R r) { return l == r; }
};
struct OpLt {
  static constexpr Operator kOp = kOpLt;
  template <typename L, typename R>
  static bool Apply(const L& l, R r) { return l < r; }
};
struct OpLe {
  static constexpr Operator kOp = kOpLe;
  template <typename L, typename R>
  static bool Apply(const L& l, R r) { return l <= r; }
};

template <typename Op, typename T, typename Rhs>
struct OperatorFunction {
  static auto Call(const T& l, Rhs r) { return Op::template Apply<T, Rhs>(l, r); }
};

}  // namespace Script
}  // namespace Glimmet
