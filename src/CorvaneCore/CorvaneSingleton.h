// Base of the engine's managers: the constructor publishes the one instance,
// the destructor withdraws it. Managers are created and destroyed explicitly
// (core start-up, the application object), never lazily.
#pragma once

#include <cassert>

namespace Corvane {

template <typename T>
class Singleton {
 public:
  static T* Instance() { return ms_Singleton; }

 protected:
  Singleton() {
    assert(ms_Singleton == nullptr && "a second instance of a singleton");
    ms_Singleton = static_cast<T*>(this);
  }
  ~Singleton() {
    if (ms_Singleton == static_cast<T*>(this)) ms_Singleton = nullptr;
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  static inline T* ms_Singleton = nullptr;
};

}  // namespace Corvane
