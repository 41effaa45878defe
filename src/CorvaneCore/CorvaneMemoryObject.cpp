/*
 * Routes the class-level new and delete of MemoryObject to the process-wide allocator and creates
 * the lifetime watch on demand. An object carries no watch until WatchLifetime or
 * ReferenceLifetime asks for one; its destructor then ends the watch through EndWatch.
 */
#include "CorvaneMemoryObject.h"

#include "CorvaneAllocator.h"
#include "CorvaneMemoryManager.h"

namespace Corvane {

namespace {
// The text scripts and error boxes show for exhausted memory.
class BadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "bad allocation"; }
};

void* AllocateObject(size_t size) {
  void* block = MemoryManager::Instance()->GetAllocator()->Allocate(size, Allocator::kDefaultAlignment,
                                                                    MEMCATEGORY_OBJECT, nullptr, -1, nullptr);
  if (!block) throw BadAllocation();
  return block;
}
void ReleaseObject(void* block) {
  if (block) MemoryManager::Instance()->GetAllocator()->Deallocate(block, -MEMCATEGORY_OBJECT);
}
}  // namespace

LifetimeWatch* MemoryObject::Watch() const {
  LifetimeWatch* watch = m_Watch.load(std::memory_order_acquire);
  if (!watch) {
    auto* made = new LifetimeWatch;
    // On failure the exchange writes the winner's pointer into `watch`, so both racing threads
    // return the same watch. The loser's own was never published, which is why it can be deleted
    // directly.
    if (m_Watch.compare_exchange_strong(watch, made, std::memory_order_acq_rel)) watch = made;
    else delete made;  // another thread was first: `watch` now holds its watch
  }
  return watch;
}

LifetimeWatch* MemoryObject::WatchLifetime() const {
  LifetimeWatch* watch = Watch();
  watch->AddHolder();
  return watch;
}

LifetimeWatch* MemoryObject::ReferenceLifetime() const {
  LifetimeWatch* watch = Watch();
  watch->AddReference();
  return watch;
}

void MemoryObject::EndWatch(LifetimeWatch* watch) noexcept {
  // The flag must go first: giving up the object's own hold may free the watch.
  watch->m_Alive.store(false, std::memory_order_release);
  watch->ReleaseHolder();
}

void* MemoryObject::operator new(size_t size) { return AllocateObject(size); }
void MemoryObject::operator delete(void* block) noexcept { ReleaseObject(block); }
void* MemoryObject::operator new[](size_t size) { return AllocateObject(size); }
void MemoryObject::operator delete[](void* block) noexcept { ReleaseObject(block); }

}  // namespace Corvane
