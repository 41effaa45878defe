// The allocator family behind MemoryManager: an interface, the heap-backed
// ExternalMemAllocator and GCAllocator, which serves small blocks from 64
// fixed-size pools and large blocks from the heap.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "CorvaneFixedAllocator.h"

namespace Corvane {

// Categories passed with each request; Deallocate receives them negated.
enum MemoryCategory : int {
  MEMCATEGORY_OBJECT = 1,     // engine objects (MemoryObject)
  MEMCATEGORY_BUFFER = 4,     // raw buffers and the pools' own memory
  MEMCATEGORY_NOHEADER = 8,   // blocks without a size header
};

class Allocator {
 public:
  // Every block handed out with this alignment carries a size header and is
  // aligned to 16 bytes, which is what x86-64 code expects of `new`.
  static constexpr size_t kDefaultAlignment = 16;

  virtual ~Allocator() = default;
  virtual size_t GetCurMemorySize() const = 0;
  virtual size_t GetMaxMemorySize() const = 0;
  virtual void* Allocate(size_t size, size_t alignment, int category, const char* file, int line,
                         const char* function) = 0;
  virtual void* Reallocate(void* block, size_t newSize, size_t alignment, int category,
                           size_t oldSize, const char* file, int line, const char* function) = 0;
  virtual void Deallocate(void* block, int negatedCategory) = 0;
  virtual void Shrink() {}
};

// Stateless front of the C heap; keeps no statistics.
class ExternalMemAllocator : public Allocator {
 public:
  size_t GetCurMemorySize() const override { return 0; }
  size_t GetMaxMemorySize() const override { return 0; }
  void* Allocate(size_t size, size_t alignment, int category, const char* file, int line,
                 const char* function) override;
  void* Reallocate(void* block, size_t newSize, size_t alignment, int category, size_t oldSize,
                   const char* file, int line, const char* function) override;
  void Deallocate(void* block, int negatedCategory) override;
};

class GCAllocator : public Allocator {
 public:
  static constexpr size_t kHeaderSize = 16;     // keeps payloads 16-byte aligned
  static constexpr size_t kPoolCount = 64;
  static constexpr size_t kPoolStep = 16;       // pool i holds blocks of 16 * (i + 1) bytes
  static constexpr size_t kLargestPooledBlock = kPoolCount * kPoolStep;  // header included

  GCAllocator();
  ~GCAllocator() override;

  size_t GetCurMemorySize() const override { return m_CurSize.load(std::memory_order_relaxed); }
  size_t GetMaxMemorySize() const override { return m_MaxSize.load(std::memory_order_relaxed); }
  void* Allocate(size_t size, size_t alignment, int category, const char* file, int line,
                 const char* function) override;
  void* Reallocate(void* block, size_t newSize, size_t alignment, int category, size_t oldSize,
                   const char* file, int line, const char* function) override;
  void Deallocate(void* block, int negatedCategory) override;

  // Puts a small per-thread stack of free blocks in front of each pool, so
  // that threads allocating at once do not queue on the pool locks. Only the
  // engine's own allocator (MemoryManager) turns it on; set it before first use.
  void EnableThreadCache(bool enable) { m_UseThreadCache = enable; }
  bool IsThreadCacheEnabled() const { return m_UseThreadCache; }
  // Gives every block its own heap block, header and count as a large
  // block has, and leaves the pools unused. The engine's allocator turns it
  // on under AddressSanitizer: a pool hands a freed block out again at once,
  // so a destroyed object's memory soon holds another one and a use of it
  // goes unseen, while the sanitizer's heap keeps each freed block poisoned
  // for a long while and names where it was allocated and freed. Set it
  // before first use.
  void EnableHeapBlocks(bool enable) { m_HeapBlocks = enable; }
  bool IsHeapBlocksEnabled() const { return m_HeapBlocks; }
  // Gives the calling thread's cached blocks back to the pools.
  void Shrink() override;

  // The total (payload + header) recorded for a block of the header path.
  static size_t GetBlockTotal(const void* block);
  static size_t PoolIndexForTotal(size_t total) { return (total + kPoolStep - 1) / kPoolStep - 1; }
  const FixedAllocator& GetPool(size_t index) const { return m_Pools[index]; }

 private:
  void AddCurrent(ptrdiff_t delta);
  void* AllocatePooled(size_t total);
  void DeallocatePooled(uint8_t* base, size_t total);

  friend struct GCThreadCache;

  ExternalMemAllocator m_External;
  FixedAllocator m_Pools[kPoolCount];
  // Read by scripts and other threads while the pools change them.
  std::atomic<size_t> m_CurSize{0};
  std::atomic<size_t> m_MaxSize{0};
  bool m_UseThreadCache = false;
  bool m_HeapBlocks = false;
};

}  // namespace Corvane
