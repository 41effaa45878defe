// Object-lifetime bases: MemoryObject (allocation through the engine's
// allocator), RefObject (intrusive atomic count), RefPointer (one counted
// reference) and AutoPointer (sole owner).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Corvane {

class MemoryObject {
 public:
  virtual ~MemoryObject() = default;

  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
  static void* operator new[](size_t size);
  static void operator delete[](void* block) noexcept;
  // Declaring the above hides the global placement forms; bring them back.
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
};

class RefObject : public MemoryObject {
 public:
  RefObject() = default;
  // A copy is a new object: it starts unreferenced.
  RefObject(const RefObject&) : MemoryObject(), m_RefCount(0) {}
  RefObject& operator=(const RefObject&) { return *this; }
  ~RefObject() override = default;

  // Default: delete through the virtual destructor.
  virtual void DeleteSelf() { delete this; }

  int32_t IncRefCount() { return m_RefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t DecRefCount() {
    const int32_t now = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (now == 0) {
      DeleteSelf();
      return 0;
    }
    return now;
  }
  int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> m_RefCount{0};
};

template <typename T>
class RefPointer {
 public:
  RefPointer() = default;
  RefPointer(std::nullptr_t) {}
  RefPointer(T* object) : m_Object(object) {
    if (m_Object) m_Object->IncRefCount();
  }
  RefPointer(const RefPointer& other) : RefPointer(other.m_Object) {}
  template <typename U>
  RefPointer(const RefPointer<U>& other) : RefPointer(other.Get()) {}
  RefPointer(RefPointer&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
  ~RefPointer() {
    if (m_Object) m_Object->DecRefCount();
  }

  RefPointer& operator=(const RefPointer& other) {
    Reset(other.m_Object);
    return *this;
  }
  RefPointer& operator=(RefPointer&& other) noexcept {
    if (this != &other) {
      T* old = m_Object;
      m_Object = other.m_Object;
      other.m_Object = nullptr;
      if (old) old->DecRefCount();
    }
    return *this;
  }
  RefPointer& operator=(T* object) {
    Reset(object);
    return *this;
  }

  // Takes the new reference before dropping the old one, so assigning an
  // object to the pointer that holds its last reference is safe.
  void Reset(T* object = nullptr) {
    if (object) object->IncRefCount();
    T* old = m_Object;
    m_Object = object;
    if (old) old->DecRefCount();
  }

  T* Get() const { return m_Object; }
  T* operator->() const { return m_Object; }
  T& operator*() const { return *m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }
  bool IsNull() const { return m_Object == nullptr; }

  friend bool operator==(const RefPointer& a, const RefPointer& b) { return a.m_Object == b.m_Object; }
  friend bool operator!=(const RefPointer& a, const RefPointer& b) { return a.m_Object != b.m_Object; }
  friend bool operator==(const RefPointer& a, const T* b) { return a.m_Object == b; }
  friend bool operator!=(const RefPointer& a, const T* b) { return a.m_Object != b; }
  friend bool operator<(const RefPointer& a, const RefPointer& b) { return a.m_Object < b.m_Object; }

 private:
  T* m_Object = nullptr;
};

template <typename T>
class AutoPointer : public MemoryObject {
 public:
  AutoPointer() = default;
  explicit AutoPointer(T* object) : m_Object(object) {}
  AutoPointer(const AutoPointer&) = delete;
  AutoPointer& operator=(const AutoPointer&) = delete;
  AutoPointer(AutoPointer&& other) noexcept : m_Object(other.Release()) {}
  AutoPointer& operator=(AutoPointer&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~AutoPointer() override { Reset(); }

  AutoPointer& operator=(T* object) {
    Reset(object);
    return *this;
  }
  void Reset(T* object = nullptr) {
    T* old = m_Object;
    m_Object = object;
    if (old && old != object) delete old;
  }
  T* Release() {
    T* object = m_Object;
    m_Object = nullptr;
    return object;
  }

  T* Get() const { return m_Object; }
  T* operator->() const { return m_Object; }
  T& operator*() const { return *m_Object; }
  explicit operator bool() const { return m_Object != nullptr; }

 private:
  T* m_Object = nullptr;
};

}  // namespace Corvane
