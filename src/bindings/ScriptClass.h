// The registration vocabulary: how an engine class becomes a script class.
// A registration reads like the class's table in its documentation:
//
//   Script::Class<Rect>(L, "Rect")
//       .Constructor<>()
//       .Constructor<float, float, float, float>()
//       .Method("Offset", &Rect::Offset)
//       .Method("GetUnion", &Rect::GetUnion)          // free function, object first
//       .Property("Width", &Rect::GetWidth, &Rect::SetWidth)
//       .Property("Area", &Rect::GetArea)             // read-only
//       .Field("left", &Rect::left)
//       .ReadOnlyField("m_Id", &Rect::m_Id)
//       .Operator<Script::OpEq, const Rect&>()
//       .Static("Intersects", &Rect::Intersects)
//       .Enum("EMPTY", 0)
//       .StaticValue("ZERO", Rect::ZERO);
//   Script::Class<Button, Label>(L, "Button")
//       .DownCastFrom<UIControl*>()                   // Button(ctrl), set by DownCast
//       .Properties(Button::ms_Declaration);          // declared once, beside the class
//   Script::DownCast(L, "Button");                    // at its step: the global
//
// Include this header only in registration files (one .cpp per family):
// every line instantiates a few small templates.
#pragma once

#include <cstddef>
#include <string>
#include <typeinfo>
#include <vector>

#include "ScriptFunction.h"

namespace Glimmet {
namespace Script {

// --- plain registration steps (ScriptRegistry.cpp) ------------------------

// `plainValues`: script-owned values of the class need no destructor.
ClassRep* CreateClass(lua_State* L, const char* name, int index, const std::type_info& type, size_t size,
                      bool polymorphic, void* (*toComplete)(void*), std::vector<BaseLink> bases,
                      bool plainValues);
void AddMethod(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* entry);
void AddProperty(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* getter, FunctionEntry* setter);
void AddOperator(lua_State* L, ClassRep* rep, Operator op, FunctionEntry* entry);
void AddConstructor(lua_State* L, ClassRep* rep, FunctionEntry* entry);
void AddStatic(lua_State* L, ClassRep* rep, const char* name, FunctionEntry* entry);
// Pops the value on top into the class object under `name`.
void SetStaticValue(lua_State* L, ClassRep* rep, const char* name);
Operator OperatorByName(const char* metamethod);
// Registers `entry` as the global function `name`: a further overload when
// the global already holds a bound function, else it replaces the value.
void AddGlobalFunction(lua_State* L, const char* name, FunctionEntry* entry);
// Registers the down-cast that the class named `className` (by default
// `name`) declared with DownCastFrom as the global function `name`,
// replacing the class object there (the class stays registered). Throws
// std::logic_error when no such class is registered or it declared no cast.
void DownCast(lua_State* L, const char* name, const char* className = nullptr);
// The names of the classes registered so far whose down-cast takes a
// `from` (DownCastFrom<From>), in their order of registration.
std::vector<std::string> ClassesCastFrom(lua_State* L, const std::type_info& from);
StateData* RequireStateData(lua_State* L);

// An integer constant of a class scope as scripts know it (name and value),
// beside the engine's own value of that name: a registration checks at
// compile time that the two agree (static_assert(FirstDisagreement(list) <
// 0)), so a renumbered engine value cannot silently change what scripts read.
struct Constant {
  const char* name;
  int value;
  int engine;
};

template <size_t N>
constexpr int FirstDisagreement(const Constant (&list)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (list[i].value != list[i].engine) return int(i);
  return -1;
}

// --- counts scripts take (ScriptCounts.cpp) -------------------------------

// How a count a state took is given back when the state closes with it
// still taken.
using GiveBackCount = void (*)(const Corvane::MemoryObject* object);
// Notes that L's state took one count of `object`.
void NoteCountTaken(lua_State* L, const Corvane::MemoryObject* object, GiveBackCount giveBack);
// Takes one of the counts L's state noted for `object` off its ledger; false
// when it holds none (it never took one, gave them all back, or the object
// it took them of is gone).
bool TakeBackCount(lua_State* L, const Corvane::MemoryObject* object);
// Throws the script error of a give-back without a count taken, naming the
// class of the object at `index` and the method.
[[noreturn]] void ThrowNoCountTaken(lua_State* L, int index, const char* method);

template <typename T>
void IncRefCountOf(T& object) {
  object.IncRefCount();
}
template <typename T>
void DecRefCountOf(T& object) {
  object.DecRefCount();
}
template <typename T, void (*kGiveBack)(T&)>
void GiveBackLeftCount(const Corvane::MemoryObject* object) {
  if (auto* counted = dynamic_cast<const T*>(object)) kGiveBack(*const_cast<T*>(counted));
}

// IncRefCount and DecRefCount as scripts call them: the state notes every
// count it takes and gives back only those; one more DecRefCount is a script
// error and touches nothing; the counts left when the state closes are
// given back then (no script could any more). Described as `void Name(T&)`.
template <typename T, void (*kTake)(T&), void (*kGiveBack)(T&), bool kGive>
struct CountInvoker {
  static_assert(std::is_base_of_v<Corvane::MemoryObject, T>, "counted script objects are engine objects");
  using B = Binder<void, T&>;
  static int Invoke(lua_State* L, const FunctionEntry* e, int base) {
    auto call = [L, base](T& object) {
      if constexpr (kGive) {
        if (!TakeBackCount(L, &object)) ThrowNoCountTaken(L, base, "DecRefCount");
        kGiveBack(object);
      } else {
        // The stack slot names the argument only in a refusal.
        (void)base;
        kTake(object);
        NoteCountTaken(L, &object, &GiveBackLeftCount<T, kGiveBack>);
      }
    };
    return B::Run(L, e->state, base, call, typename B::Seq{});
  }
};

template <typename Derived, typename Base>
void* UpCast(void* p) {
  return static_cast<Base*>(static_cast<Derived*>(p));
}

template <typename T, typename... Bases>
class Class {
 public:
  Class(lua_State* L, const char* name)
      : m_L(L),
        m_Rep(CreateClass(L, name, ClassIndex<T>(), typeid(T), sizeof(T), std::is_polymorphic_v<T>,
                          &CompleteAddress<T>, {BaseLink{ClassIndex<Bases>(), &UpCast<T, Bases>, nullptr}...},
                          std::is_trivially_destructible_v<T> && !kIsCounted<T>)) {
    m_Rep->callHold = CallHoldOf<T>();
  }

  // A constructor taking A...: T(a...) makes a script-owned value.
  template <typename... A>
  Class& Constructor() {
    AddConstructor(m_L, m_Rep, NewEntry<ConstructorInvoker<T, A...>>(m_Rep->state, NoTarget{}));
    return *this;
  }
  // A member function of T (or of a base of T), or a free function whose
  // first parameter is the object. Several calls with one name overload.
  template <typename F>
  Class& Method(const char* name, F f) {
    AddMethod(m_L, m_Rep, name, MakeEntry<T>(m_Rep->state, f));
    return *this;
  }
  // "IncRefCount" and "DecRefCount" for scripts, each state giving back only
  // the counts it took. kTake and kGiveBack are the engine's operations (by
  // default T's own IncRefCount and DecRefCount).
  template <void (*kTake)(T&) = &IncRefCountOf<T>, void (*kGiveBack)(T&) = &DecRefCountOf<T>>
  Class& CountedByScripts() {
    AddMethod(m_L, m_Rep, "IncRefCount",
              NewEntry<CountInvoker<T, kTake, kGiveBack, false>>(m_Rep->state, NoTarget{}));
    AddMethod(m_L, m_Rep, "DecRefCount",
              NewEntry<CountInvoker<T, kTake, kGiveBack, true>>(m_Rep->state, NoTarget{}));
    return *this;
  }
  // A read-only property.
  template <typename G>
  Class& Property(const char* name, G getter) {
    AddProperty(m_L, m_Rep, name, MakeEntry<T>(m_Rep->state, getter), nullptr);
    return *this;
  }
  template <typename G, typename S>
  Class& Property(const char* name, G getter, S setter) {
    AddProperty(m_L, m_Rep, name, MakeEntry<T>(m_Rep->state, getter), MakeEntry<T>(m_Rep->state, setter));
    return *this;
  }
  // A property declared once elsewhere: `declaration.GetName()` names it,
  // and its type adds it (D::AddScriptAttribute(L, rep, name), with the
  // getter and the setter it declares). The user interface's declared
  // properties are such declarations.
  template <typename D, typename = decltype(&D::AddScriptAttribute)>
  Class& Property(const D& declaration) {
    D::AddScriptAttribute(m_L, m_Rep, declaration.GetName());
    return *this;
  }
  // Properties declared elsewhere as a list that adds them itself, in its
  // order (`list.AddTo(L, rep)`): the user interface's class declarations
  // are such lists.
  template <typename List>
  Class& Properties(const List& list) {
    list.AddTo(m_L, m_Rep);
    return *this;
  }
  template <typename M, typename C>
  Class& Field(const char* name, M C::*member) {
    M T::*field = member;
    AddProperty(m_L, m_Rep, name, NewEntry<FieldGetInvoker<T, M, true>>(m_Rep->state, field),
                NewEntry<FieldSetInvoker<T, M>>(m_Rep->state, field));
    return *this;
  }
  template <typename M, typename C>
  Class& ReadOnlyField(const char* name, M C::*member) {
    using Plain = std::remove_const_t<M>;
    Plain T::*field = const_cast<Plain T::*>(static_cast<M T::*>(member));
    AddProperty(m_L, m_Rep, name, NewEntry<FieldGetInvoker<T, Plain, false>>(m_Rep->state, field), nullptr);
    return *this;
  }
  // T op Rhs with the C++ operator: Operator<OpMul, float>() gives v * 2.
  template <typename Op, typename Rhs>
  Class& Operator() {
    AddOperator(m_L, m_Rep, Op::kOp, MakeEntry<T>(m_Rep->state, &OperatorFunction<Op, T, Rhs>::Call));
    return *this;
  }
  // Any metamethod ("__mul", "__unm", "__tostring" ...) from a function
  // whose parameters are the operands in written order.
  template <typename F>
  Class& Operator(const char* metamethod, F f) {
    AddOperator(m_L, m_Rep, OperatorByName(metamethod), MakeEntry<T>(m_Rep->state, f));
    return *this;
  }
  // A function without object in the class's scope: Math.Sin(x).
  template <typename F>
  Class& Static(const char* name, F f) {
    AddStatic(m_L, m_Rep, name, MakeEntry<T>(m_Rep->state, f));
    return *this;
  }
  // An enumeration constant: an integer in the class's scope.
  template <typename E>
  Class& Enum(const char* name, E value) {
    lua_pushnumber(m_L, static_cast<lua_Number>(value));
    SetStaticValue(m_L, m_Rep, name);
    return *this;
  }
  // How scripts cast to this class: a function taking an object as `From`
  // (Base*, const Base& or const Base*) and giving it back as T when it is
  // one, nil otherwise. Only declared here: DownCast(L, name) puts it into
  // the globals at its own step, after every class whose name it reuses.
  template <typename From>
  Class& DownCastFrom() {
    m_Rep->downCast = &DownCastInvoker<T, From>::Make;
    m_Rep->downCastFrom = &typeid(From);
    return *this;
  }
  // The constants of a list, in its order.
  template <size_t N>
  Class& Constants(const Constant (&list)[N]) {
    for (const Constant& constant : list) Enum(constant.name, constant.value);
    return *this;
  }
  // A name scripts write on this class's objects by mistake, taken from
  // another family, and the property they mean, with a word on its form:
  // .MistakenName("Visible", "Visibility", "...") on controls, which a scene
  // node's `Visible` does not hide. Such a write (in any letter case) is
  // named once per class, as a slip of a property's spelling is, and kept
  // as the script's own field as any other name. Classes derived later
  // take it too.
  Class& MistakenName(const char* name, const char* meant, const char* note) {
    m_Rep->mistakenNames.push_back({name, meant, note});
    return *this;
  }
  // A copy of `value` taken now, kept in the class object (Vector2.ZERO).
  template <typename V>
  Class& StaticValue(const char* name, const V& value) {
    Script::Push(m_L, value);
    SetStaticValue(m_L, m_Rep, name);
    return *this;
  }

  ClassRep* Rep() const { return m_Rep; }

 private:
  lua_State* m_L;
  ClassRep* m_Rep;
};

// A free function in the global scope.
template <typename F>
void Function(lua_State* L, const char* name, F f) {
  AddGlobalFunction(L, name, MakeEntry<void>(RequireStateData(L), f));
}

}  // namespace Script
}  // namespace Glimmet
