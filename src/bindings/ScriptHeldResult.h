// An engine object a method hands back after it ran handlers.
//
// A method that makes or finds an object and then runs handlers (tells its
// observers, raises an event, lays out) before it returns cannot hand the
// object back as a plain pointer: a handler may have let it go, and the
// pointer would name freed memory by the time the script's reference is
// made. Such a method watches its result from the moment it has it, before
// any handler runs, and returns the watch:
//
//   Script::HeldResult<BrushElement> CombinedElement::AddBrushEx(...) {
//     const RefPointer<BrushElement> element = MakeElement<BrushElement>();
//     Script::HeldResult<BrushElement> result(element.Get());  // before the handlers
//     Append(element.Get());                                    // the row's Size handlers run
//     return result;
//   }
//
// A script gets nil for a result its handlers let go, and a reference that
// reads as destroyed for one a finalizer frees while the reference is made
// (the binding layer hands the watch on to that reference); C++ callers
// read Get(), null for a result that went. Described to scripts as T*.
#pragma once

#include <type_traits>
#include <utility>

#include "CorvaneMemoryObject.h"

namespace Glimmet {
namespace Script {

template <typename T>
class HeldResult {
 public:
  HeldResult() = default;
  // An interface (an event set) is watched through the engine object it is
  // part of; one that is part of none cannot be, and reads as gone.
  explicit HeldResult(T* object) : m_Object(object), m_Watch(WatchOf(object)) {}
  HeldResult(HeldResult&& other) noexcept
      : m_Object(std::exchange(other.m_Object, nullptr)), m_Watch(std::exchange(other.m_Watch, nullptr)) {}
  HeldResult& operator=(HeldResult&& other) noexcept {
    if (this != &other) {
      Reset();
      m_Object = std::exchange(other.m_Object, nullptr);
      m_Watch = std::exchange(other.m_Watch, nullptr);
    }
    return *this;
  }
  // The same object as one of its bases (an instance as its event set).
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  HeldResult(HeldResult<U>&& other) noexcept {  // NOLINT: converts as the pointers do
    m_Object = other.Release(m_Watch);
  }
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;
  ~HeldResult() { Reset(); }

  // The object, or null when there is none or it went.
  T* Get() const { return m_Watch && m_Watch->IsAlive() ? m_Object : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

  // For the binding layer: the object (null when it went) and the watch,
  // which the caller then ends or hands on to a script's reference.
  T* Release(Corvane::LifetimeWatch*& watch) {
    T* object = Get();
    watch = std::exchange(m_Watch, nullptr);
    m_Object = nullptr;
    return object;
  }

 private:
  void Reset() {
    if (m_Watch) m_Watch->ReleaseReference();
    m_Watch = nullptr;
    m_Object = nullptr;
  }

  static Corvane::LifetimeWatch* WatchOf(T* object) {
    static_assert(std::is_base_of_v<Corvane::MemoryObject, T> || std::is_polymorphic_v<T>,
                  "a held result is an engine object (or an interface of one), watched");
    if (!object) return nullptr;
    const Corvane::MemoryObject* watched;
    if constexpr (std::is_base_of_v<Corvane::MemoryObject, T>) watched = object;
    else watched = dynamic_cast<const Corvane::MemoryObject*>(object);
    return watched ? watched->ReferenceLifetime() : nullptr;
  }

  T* m_Object = nullptr;
  Corvane::LifetimeWatch* m_Watch = nullptr;
};

}  // namespace Script
}  // namespace Glimmet
