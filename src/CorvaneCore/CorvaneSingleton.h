// Base of the engine's managers: the constructor publishes the one instance,
// the destructor withdraws it. Managers are created and destroyed explicitly
// (core start-up, the application object), never lazily.
#pragma once

#include <cassert>

namespace Corvane {

template <typename T>
class Singleton {
 public:
  // The cast happens here, once the object is whole: in the constructor the
  // object is not yet a T (a polymorphic T's base is still being built).
  static T* Instance() { return static_cast<T*>(ms_Singleton); }

 protected:
  Singleton() {
    assert(ms_Singleton == nullptr && "a second instance of a singleton");
    ms_Singleton = this;
  }
  ~Singleton() {
    if (ms_Singleton == this) ms_Singleton = nullptr;
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  static inline Singleton* ms_Singleton = nullptr;
};

}  // namespace Corvane
