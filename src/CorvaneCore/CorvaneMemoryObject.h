// Object-lifetime bases: MemoryObject (allocation through the engine's
// allocator), RefObject (intrusive atomic count), RefPointer (one counted
// reference) and AutoPointer (sole owner).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace Corvane {

// Shared by an engine object and every outside holder of a plain pointer to
// it that cannot be told when the object goes (script references): the
// object marks it dead as it is destroyed, holders read it before each use.
// Freed by whichever of them lets go last, on any thread.
//
// A holder that hands the object on to code that may still call it (a
// script's reference) is also a reference: while one lives, IsReferenced
// tells an owner that something outside can still reach the object. The
// two counts share one word, so a reference costs one locked step as a
// plain holder does.
class LifetimeWatch {
 public:
  LifetimeWatch(const LifetimeWatch&) = delete;
  LifetimeWatch& operator=(const LifetimeWatch&) = delete;

  bool IsAlive() const { return m_Alive.load(std::memory_order_acquire); }
  void AddHolder() { m_Holders.fetch_add(kHolder, std::memory_order_relaxed); }
  void ReleaseHolder() { Release(kHolder); }
  void AddReference() { m_Holders.fetch_add(kReference, std::memory_order_relaxed); }
  void ReleaseReference() { Release(kReference); }
  bool IsReferenced() const { return (m_Holders.load(std::memory_order_acquire) >> 32) != 0; }

 private:
  friend class MemoryObject;
  // Holders in the low half, the references among them in the high half.
  static constexpr uint64_t kHolder = 1;
  static constexpr uint64_t kReference = (uint64_t(1) << 32) + kHolder;

  LifetimeWatch() = default;
  ~LifetimeWatch() = default;
  void Release(uint64_t step) {
    if (uint32_t(m_Holders.fetch_sub(step, std::memory_order_acq_rel)) == 1) delete this;
  }

  std::atomic<bool> m_Alive{true};
  std::atomic<uint64_t> m_Holders{kHolder};  // the object itself, while it lives
};

class MemoryObject {
 public:
  MemoryObject() = default;
  // A copy is another object: its life is watched on its own.
  MemoryObject(const MemoryObject&) noexcept {}
  MemoryObject& operator=(const MemoryObject&) noexcept { return *this; }
  virtual ~MemoryObject() {
    if (LifetimeWatch* watch = m_Watch.load(std::memory_order_acquire)) EndWatch(watch);
  }

  // The watch of this object's life, made on the first request. The caller
  // becomes one of its holders and must call ReleaseHolder once.
  LifetimeWatch* WatchLifetime() const;
  // The same for a reference: the caller must call ReleaseReference once.
  LifetimeWatch* ReferenceLifetime() const;
  // Whether a reference to this object (a script's) still lives.
  bool IsReferenced() const {
    const LifetimeWatch* watch = m_Watch.load(std::memory_order_acquire);
    return watch && watch->IsReferenced();
  }
  // Whether anyone ever asked for the watch: an object nobody outside ever
  // held a plain pointer to (no script saw it) has none.
  bool IsWatched() const { return m_Watch.load(std::memory_order_acquire) != nullptr; }

  static void* operator new(size_t size);
  static void operator delete(void* block) noexcept;
  static void* operator new[](size_t size);
  static void operator delete[](void* block) noexcept;
  // Declaring the above hides the global placement forms; bring them back.
  static void* operator new(size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 private:
  static void EndWatch(LifetimeWatch* watch) noexcept;
  LifetimeWatch* Watch() const;

  mutable std::atomic<LifetimeWatch*> m_Watch{nullptr};
};

class RefObject : public MemoryObject {
 public:
  // True in a class whose objects are only ever counted on one thread (the
  // user interface's): RefPointer then counts them with a plain load and
  // store instead of a locked read-modify-write, which costs tens of cycles
  // a count on hot paths that hold a dozen objects each. Other holders may
  // still use the atomic calls below on that thread.
  static constexpr bool kCountedOnOneThread = false;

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
  // IncRefCount and DecRefCount for an object counted on one thread only.
  int32_t IncRefCountOnOneThread() {
    const int32_t now = m_RefCount.load(std::memory_order_relaxed) + 1;
    m_RefCount.store(now, std::memory_order_relaxed);
    return now;
  }
  int32_t DecRefCountOnOneThread() {
    const int32_t now = m_RefCount.load(std::memory_order_relaxed) - 1;
    m_RefCount.store(now, std::memory_order_relaxed);
    if (now == 0) {
      DeleteSelf();
      return 0;
    }
    return now;
  }
  // Gives one count back without deleting at zero: for an owner that hands
  // the object over to a caller, who then decides its life.
  int32_t DropRefCount() { return m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

 private:
  std::atomic<int32_t> m_RefCount{0};
};

// Holds the object through RefObject's own count, so a class that names
// another count IncRefCount (an image's use count) is still held by its life.
template <typename T>
class RefPointer {
 public:
  RefPointer() = default;
  RefPointer(std::nullptr_t) {}
  RefPointer(T* object) : m_Object(object) {
    if (m_Object) Acquire(m_Object);
  }
  RefPointer(const RefPointer& other) : RefPointer(other.m_Object) {}
  template <typename U>
  RefPointer(const RefPointer<U>& other) : RefPointer(other.Get()) {}
  RefPointer(RefPointer&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
  ~RefPointer() {
    if (m_Object) Release(m_Object);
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
      if (old) Release(old);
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
    if (object) Acquire(object);
    T* old = m_Object;
    m_Object = object;
    if (old) Release(old);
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
  static void Acquire(T* object) {
    if constexpr (T::kCountedOnOneThread)
      static_cast<RefObject*>(object)->IncRefCountOnOneThread();
    else
      static_cast<RefObject*>(object)->IncRefCount();
  }
  static void Release(T* object) {
    if constexpr (T::kCountedOnOneThread)
      static_cast<RefObject*>(object)->DecRefCountOnOneThread();
    else
      static_cast<RefObject*>(object)->DecRefCount();
  }

  T* m_Object = nullptr;
};

// Takes the entry at `at` out of a list of RefPointers and hands it back.
// The entries behind it move up as bytes: a RefPointer is its pointer alone
// and a move neither takes nor drops a count, so a long list losing its
// first entry (a chat log's oldest row) costs one memmove, not a count
// check per entry.
template <typename T>
RefPointer<T> TakeOutOf(std::vector<RefPointer<T>>& list, size_t at) {
  static_assert(sizeof(RefPointer<T>) == sizeof(T*), "a RefPointer moves as its pointer");
  RefPointer<T> taken = std::move(list[at]);
  RefPointer<T>* data = list.data();
  const size_t count = list.size();
  std::memmove(static_cast<void*>(data + at), static_cast<const void*>(data + at + 1),
               (count - at - 1) * sizeof(RefPointer<T>));
  // The last slot's pointer lives on in the slot before it: emptied without
  // a release, it then goes as a null pointer.
  new (static_cast<void*>(data + count - 1)) RefPointer<T>();
  list.pop_back();
  return taken;
}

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
