#include "CorvaneAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>

namespace Corvane {

// ---------------------------------------------------------------------------
// ExternalMemAllocator: glibc's malloc already returns 16-byte-aligned blocks,
// so only stricter alignments need posix_memalign.

void* ExternalMemAllocator::Allocate(size_t size, size_t alignment, int, const char*, int, const char*) {
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  void* block = nullptr;
  if (posix_memalign(&block, alignment, size) != 0) return nullptr;
  return block;
}

void* ExternalMemAllocator::Reallocate(void* block, size_t newSize, size_t alignment, int category,
                                       size_t, const char* file, int line, const char* function) {
  if (!block) return Allocate(newSize, alignment, category, file, line, function);
  if (newSize == 0) newSize = 1;
  if (alignment <= alignof(std::max_align_t)) return std::realloc(block, newSize);
  void* moved = Allocate(newSize, alignment, category, file, line, function);
  if (!moved) return nullptr;
  const size_t oldSize = malloc_usable_size(block);
  std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
  std::free(block);
  return moved;
}

void ExternalMemAllocator::Deallocate(void* block, int) { std::free(block); }

// ---------------------------------------------------------------------------
// Per-thread block caches of the engine allocator. Each thread keeps, per
// pool, a stack of free blocks; it refills and drains half a stack at a time
// under one pool lock. Cached blocks still count as held by the pools, so the
// statistics only move when a pool gains or loses chunks.

struct GCThreadCache {
  static constexpr size_t kMaxCached = 64;
  struct Bin {
    uint32_t count = 0;
    uint32_t capacity = 0;
    void* blocks[kMaxCached];
  };

  GCAllocator* owner = nullptr;
  Bin bins[GCAllocator::kPoolCount];

  explicit GCThreadCache(GCAllocator* a) : owner(a) {
    for (size_t i = 0; i < GCAllocator::kPoolCount; ++i) {
      const size_t blockSize = GCAllocator::kPoolStep * (i + 1);
      size_t cap = 32768 / blockSize;
      if (cap < 16) cap = 16;
      if (cap > kMaxCached) cap = kMaxCached;
      bins[i].capacity = uint32_t(cap);
    }
  }

  void Drain(size_t index, uint32_t keep) {
    Bin& bin = bins[index];
    if (bin.count <= keep) return;
    ptrdiff_t delta = 0;
    owner->m_Pools[index].DeallocateBatch(bin.blocks + keep, bin.count - keep, delta);
    bin.count = keep;
    owner->AddCurrent(delta);
  }
  void DrainAll() {
    for (size_t i = 0; i < GCAllocator::kPoolCount; ++i) Drain(i, 0);
  }
};

namespace {

// The cache pointer is a plain thread-local (no construction guard on the hot
// path); its storage is owned by a second thread-local whose destructor gives
// the blocks back when the thread ends and leaves a marker, so frees that run
// later on that thread go straight to the pools.
GCThreadCache* const kCacheGone = reinterpret_cast<GCThreadCache*>(uintptr_t(1));
thread_local GCThreadCache* t_Cache = nullptr;

struct ThreadCacheOwner {
  ~ThreadCacheOwner() {
    GCThreadCache* cache = t_Cache;
    t_Cache = kCacheGone;
    if (cache && cache != kCacheGone) {
      cache->DrainAll();
      cache->~GCThreadCache();
      std::free(cache);
    }
  }
};
thread_local ThreadCacheOwner t_CacheOwner;

GCThreadCache* ThreadCacheFor(GCAllocator* allocator) {
  GCThreadCache* cache = t_Cache;
  if (cache == kCacheGone) return nullptr;
  if (!cache) {
    void* storage = std::malloc(sizeof(GCThreadCache));
    if (!storage) return nullptr;
    cache = new (storage) GCThreadCache(allocator);
    t_Cache = cache;
    (void)&t_CacheOwner;  // registers the owner's destructor for this thread
  }
  return cache->owner == allocator ? cache : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// GCAllocator

namespace {
inline void WriteHeader(void* base, size_t total) { std::memcpy(base, &total, sizeof(total)); }
inline uint8_t* HeaderOf(const void* block) {
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - GCAllocator::kHeaderSize;
}
}  // namespace

GCAllocator::GCAllocator() {
  for (size_t i = 0; i < kPoolCount; ++i) m_Pools[i].Initialize(kPoolStep * (i + 1), &m_External);
}

GCAllocator::~GCAllocator() = default;

size_t GCAllocator::GetBlockTotal(const void* block) {
  size_t total;
  std::memcpy(&total, HeaderOf(block), sizeof(total));
  return total;
}

void GCAllocator::AddCurrent(ptrdiff_t delta) {
  if (delta == 0) return;
  const size_t now = m_CurSize.fetch_add(size_t(delta), std::memory_order_relaxed) + size_t(delta);
  if (delta < 0) return;
  size_t peak = m_MaxSize.load(std::memory_order_relaxed);
  while (now > peak && !m_MaxSize.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

void* GCAllocator::Allocate(size_t size, size_t alignment, int category, const char* file, int line,
                            const char* function) {
  // Blocks without a header: their size is not recorded, so they are left out
  // of the statistics altogether (the engine itself never asks for them).
  if (category == MEMCATEGORY_NOHEADER || alignment > kDefaultAlignment)
    return m_External.Allocate(size, alignment, category, file, line, function);

  const size_t total = size + kHeaderSize;
  if (total < size) return nullptr;  // size_t overflow
  uint8_t* base;
  if (total > kLargestPooledBlock || m_HeapBlocks) {
    base = static_cast<uint8_t*>(m_External.Allocate(total, kDefaultAlignment, category, file, line, function));
    if (base) AddCurrent(ptrdiff_t(total));
  } else {
    base = static_cast<uint8_t*>(AllocatePooled(total));
  }
  if (!base) return nullptr;
  WriteHeader(base, total);
  return base + kHeaderSize;
}

void* GCAllocator::Reallocate(void* block, size_t newSize, size_t alignment, int category, size_t oldSize,
                              const char* file, int line, const char* function) {
  if (category == MEMCATEGORY_NOHEADER || alignment > kDefaultAlignment)
    return m_External.Reallocate(block, newSize, alignment, category, oldSize, file, line, function);
  if (!block) return Allocate(newSize, alignment, category, file, line, function);

  const size_t oldTotal = GetBlockTotal(block);
  const size_t newTotal = newSize + kHeaderSize;
  if (newTotal < newSize) return nullptr;
  if (newTotal <= oldTotal) return block;

  if (!m_HeapBlocks && (newTotal <= kLargestPooledBlock || oldTotal <= kLargestPooledBlock)) {
    void* moved = Allocate(newSize, alignment, category, file, line, function);
    if (!moved) return nullptr;
    std::memcpy(moved, block, oldTotal - kHeaderSize);
    Deallocate(block, -category);
    return moved;
  }

  uint8_t* base = static_cast<uint8_t*>(
      m_External.Reallocate(HeaderOf(block), newTotal, kDefaultAlignment, category, oldTotal, file, line, function));
  if (!base) return nullptr;
  AddCurrent(ptrdiff_t(newTotal - oldTotal));
  WriteHeader(base, newTotal);
  return base + kHeaderSize;
}

void GCAllocator::Deallocate(void* block, int negatedCategory) {
  if (!block) return;
  if (negatedCategory == -MEMCATEGORY_NOHEADER) {
    m_External.Deallocate(block, negatedCategory);
    return;
  }
  uint8_t* base = HeaderOf(block);
  const size_t total = GetBlockTotal(block);
  if (total > kLargestPooledBlock || m_HeapBlocks) {
    m_External.Deallocate(base, negatedCategory);
    AddCurrent(-ptrdiff_t(total));
    return;
  }
  DeallocatePooled(base, total);
}

void* GCAllocator::AllocatePooled(size_t total) {
  const size_t index = PoolIndexForTotal(total);
  if (m_UseThreadCache) {
    if (GCThreadCache* cache = ThreadCacheFor(this)) {
      GCThreadCache::Bin& bin = cache->bins[index];
      if (bin.count == 0) {
        ptrdiff_t delta = 0;
        bin.count = uint32_t(m_Pools[index].AllocateBatch(bin.blocks, bin.capacity / 2, delta));
        AddCurrent(delta);
        if (bin.count == 0) return nullptr;
      }
      return bin.blocks[--bin.count];
    }
  }
  ptrdiff_t delta = 0;
  void* block = m_Pools[index].Allocate(delta);
  AddCurrent(delta);
  return block;
}

void GCAllocator::DeallocatePooled(uint8_t* base, size_t total) {
  const size_t index = PoolIndexForTotal(total);
  if (m_UseThreadCache) {
    if (GCThreadCache* cache = ThreadCacheFor(this)) {
      GCThreadCache::Bin& bin = cache->bins[index];
      if (bin.count == bin.capacity) cache->Drain(index, bin.capacity / 2);
      bin.blocks[bin.count++] = base;
      return;
    }
  }
  ptrdiff_t delta = 0;
  // A block owned by no chunk is outside the contract; it is ignored.
  m_Pools[index].Deallocate(base, delta);
  AddCurrent(delta);
}

void GCAllocator::Shrink() {
  if (!m_UseThreadCache) return;
  GCThreadCache* cache = t_Cache;
  if (cache && cache != kCacheGone && cache->owner == this) cache->DrainAll();
}

}  // namespace Corvane
