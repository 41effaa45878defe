// A callback made of an object and one of its member functions, or of a plain
// function when there is no object. Two pointers and a trampoline: no heap, no
// type erasure beyond the trampoline, cheap to copy into per-frame tables.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace Corvane {

template <typename Signature>
class SingleDelegate;

template <typename R, typename... Args>
class SingleDelegate<R(Args...)> {
 public:
  using PlainFunction = R (*)(Args...);

  SingleDelegate() = default;

  // A plain function (the "null object" form).
  SingleDelegate(PlainFunction function) : m_Function(function) {
    if (function) m_Invoke = &InvokePlain;
  }

  // An object and a member function of its class.
  template <typename T>
  SingleDelegate(T* object, R (T::*method)(Args...)) {
    Bind(object, method);
  }
  template <typename T>
  SingleDelegate(const T* object, R (T::*method)(Args...) const) {
    BindConst(object, method);
  }

  template <typename T>
  void Bind(T* object, R (T::*method)(Args...)) {
    static_assert(sizeof(method) <= sizeof(m_Method), "member pointer too large");
    Clear();
    if (!method) return;
    if (!object) return;
    m_Object = object;
    new (&m_Method) (R(T::*)(Args...))(method);
    m_Invoke = &InvokeMember<T>;
  }
  template <typename T>
  void BindConst(const T* object, R (T::*method)(Args...) const) {
    static_assert(sizeof(method) <= sizeof(m_Method), "member pointer too large");
    Clear();
    if (!method || !object) return;
    m_Object = const_cast<T*>(object);
    new (&m_Method) (R(T::*)(Args...) const)(method);
    m_Invoke = &InvokeConstMember<T>;
  }

  void Clear() {
    m_Object = nullptr;
    m_Function = nullptr;
    m_Invoke = nullptr;
  }

  bool IsEmpty() const { return m_Invoke == nullptr; }
  explicit operator bool() const { return m_Invoke != nullptr; }
  void* GetObject() const { return m_Object; }

  // Calling an empty delegate returns a value-initialised R.
  R operator()(Args... args) const {
    if (!m_Invoke) {
      if constexpr (std::is_void_v<R>) return;
      else return R();
    }
    return m_Invoke(*this, std::forward<Args>(args)...);
  }

  bool operator==(const SingleDelegate& other) const {
    if (m_Invoke != other.m_Invoke || m_Object != other.m_Object) return false;
    if (m_Function != other.m_Function) return false;
    for (size_t i = 0; i < sizeof(m_Method); ++i)
      if (m_Method.bytes[i] != other.m_Method.bytes[i]) return false;
    return true;
  }
  bool operator!=(const SingleDelegate& other) const { return !(*this == other); }

 private:
  // Storage large enough for any member-function pointer of a single- or
  // multiple-inheritance class (two machine words on the Itanium ABI).
  struct MethodStorage {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)] = {};
  };

  static R InvokePlain(const SingleDelegate& self, Args... args) {
    return self.m_Function(std::forward<Args>(args)...);
  }
  template <typename T>
  static R InvokeMember(const SingleDelegate& self, Args... args) {
    auto method = *reinterpret_cast<R (T::* const*)(Args...)>(&self.m_Method);
    return (static_cast<T*>(self.m_Object)->*method)(std::forward<Args>(args)...);
  }
  template <typename T>
  static R InvokeConstMember(const SingleDelegate& self, Args... args) {
    auto method = *reinterpret_cast<R (T::* const*)(Args...) const>(&self.m_Method);
    return (static_cast<const T*>(self.m_Object)->*method)(std::forward<Args>(args)...);
  }

  void* m_Object = nullptr;
  PlainFunction m_Function = nullptr;
  MethodStorage m_Method;
  R (*m_Invoke)(const SingleDelegate&, Args...) = nullptr;
};

}  // namespace Corvane
