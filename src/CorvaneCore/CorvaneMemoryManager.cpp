#include "CorvaneMemoryManager.h"

#include <malloc.h>

#include <new>

#include "CorvaneAllocator.h"

namespace Corvane {

namespace {
// Static storage that is never destroyed: the allocator must outlive every
// static object of the program, whatever the order of their destructors.
alignas(GCAllocator) unsigned char g_AllocatorStorage[sizeof(GCAllocator)];
alignas(MemoryManager) unsigned char g_ManagerStorage[sizeof(MemoryManager)];
}  // namespace

MemoryManager::MemoryManager() {
  GCAllocator* allocator = new (g_AllocatorStorage) GCAllocator();
#if defined(CORVANE_ADDRESS_SANITIZER)
  // Every object its own heap block, which the sanitizer keeps poisoned once
  // freed: a use of a destroyed object is then reported with the stacks of
  // its allocation and its release.
  allocator->EnableHeapBlocks(true);
#else
  allocator->EnableThreadCache(true);
#endif
  m_Allocator = allocator;
}

MemoryManager* MemoryManager::Instance() {
  // Thread-safe one-time construction; later calls are one load.
  static MemoryManager* const instance = new (g_ManagerStorage) MemoryManager();
  return instance;
}

size_t MemoryManager::GetCurMemorySize() const { return m_Allocator->GetCurMemorySize(); }
size_t MemoryManager::GetMaxMemorySize() const { return m_Allocator->GetMaxMemorySize(); }
void MemoryManager::Shrink() { m_Allocator->Shrink(); }

void MemoryManager::ConfigureSystemHeap() {
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
}

void* MemoryManager::Malloc(size_t size) {
  if (size == 0) size = 1;
  return Instance()->m_Allocator->Allocate(size, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, nullptr, -1,
                                           nullptr);
}

void* MemoryManager::Realloc(void* block, size_t size) {
  if (size == 0) {
    if (block) {
      Free(block);
      return nullptr;
    }
    return Malloc(0);
  }
  if (!block) return Malloc(size);
  return Instance()->m_Allocator->Reallocate(block, size, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0,
                                             nullptr, -1, nullptr);
}

void MemoryManager::Free(void* block) {
  if (!block) return;
  Instance()->m_Allocator->Deallocate(block, -MEMCATEGORY_BUFFER);
}

}  // namespace Corvane
