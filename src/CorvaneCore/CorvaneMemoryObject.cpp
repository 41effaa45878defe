#include "CorvaneMemoryObject.h"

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

void* MemoryObject::operator new(size_t size) { return AllocateObject(size); }
void MemoryObject::operator delete(void* block) noexcept { ReleaseObject(block); }
void* MemoryObject::operator new[](size_t size) { return AllocateObject(size); }
void MemoryObject::operator delete[](void* block) noexcept { ReleaseObject(block); }

}  // namespace Corvane
