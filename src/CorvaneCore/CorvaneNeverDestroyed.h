// A static object that is built on first use and never destroyed.
//
// std::exit (a script's AppFramework:Terminate) runs the destructors of
// statics on the thread that calls it while the pool's workers go on with
// their tasks until the process ends: a table a task reads (the warnings
// written, the codecs) must still be there when its destructor would have
// run. The memory manager's allocator outlives everything for the same
// reason. What such an object holds is still reachable from static storage
// at exit, so the leak check does not count it.
#pragma once

#include <new>
#include <utility>

namespace Corvane {

template <typename T>
class NeverDestroyed {
 public:
  template <typename... Args>
  explicit NeverDestroyed(Args&&... args) {
    new (m_Storage) T(std::forward<Args>(args)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;

  T& Get() { return *std::launder(reinterpret_cast<T*>(m_Storage)); }
  const T& Get() const { return *std::launder(reinterpret_cast<const T*>(m_Storage)); }

 private:
  alignas(T) unsigned char m_Storage[sizeof(T)];
};

}  // namespace Corvane
