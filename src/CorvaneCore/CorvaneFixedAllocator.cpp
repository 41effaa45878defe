/*
 * Hands out and takes back blocks of one size, asking the parent allocator for a new chunk only
 * when no chunk has a free block. The allocating and freeing calls lock the pool, run the Locked
 * helpers and report the change in footprint. Three pointers into the chunk array steer the work:
 * the chunk to allocate from, the chunk last freed to, and the one wholly free chunk kept in
 * reserve. Whatever moves or shortens the array must put them right. The parent is called with the
 * pool's lock held, so it must not come back to this pool.
 */
#include "CorvaneFixedAllocator.h"

#include <cstring>
#include <utility>

#include "CorvaneAllocator.h"

#if defined(CORVANE_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
// Free blocks stay poisoned except their first byte, which carries the free
// chain, until the pool hands them out again. (The engine's own allocator
// uses no pool under ASan: GCAllocator::EnableHeapBlocks.)
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Corvane {

bool FixedAllocator::Chunk::Init(Allocator* allocator, size_t blockSize, uint8_t blocks) {
  m_Data = static_cast<uint8_t*>(allocator->Allocate(blockSize * blocks, Allocator::kDefaultAlignment,
                                                     MEMCATEGORY_BUFFER,
                                                     "Corvane::FixedAllocator::Chunk::Init", 21, nullptr));
  if (!m_Data) return false;
  m_Allocator = allocator;
  m_FirstAvailableBlock = 0;
  m_BlocksAvailable = blocks;
  // With 255 blocks, block 0 holds 1 and block 254 holds 255, which is no block. That end mark is
  // never followed, because m_BlocksAvailable reaches 0 first.
  uint8_t* p = m_Data;
  for (uint8_t i = 0; i != blocks; p += blockSize) {
    *p = ++i;
    POOL_POISON(p + 1, blockSize - 1);
  }
  return true;
}

void FixedAllocator::Chunk::Release() {
  if (!m_Data) return;
  m_Allocator->Deallocate(m_Data, -MEMCATEGORY_BUFFER);
  m_Data = nullptr;
}

FixedAllocator::~FixedAllocator() {
  for (size_t i = 0; i < m_ChunkCount; ++i) {
    // Poison left on the chunk would outlive it in the parent's memory.
    POOL_UNPOISON(m_Chunks[i].m_Data, m_BlockSize * m_NumBlocks);
    m_Chunks[i].Release();
  }
  if (m_Chunks && m_Parent) m_Parent->Deallocate(m_Chunks, -MEMCATEGORY_BUFFER);
  m_Chunks = nullptr;
  m_ChunkCount = m_ChunkCapacity = 0;
}

void FixedAllocator::Initialize(size_t blockSize, Allocator* parent) {
  m_BlockSize = blockSize;
  m_Parent = parent;
}

bool FixedAllocator::reserve(size_t newCapacity) {
  // Chunk has no destructor, so moving the array releases nothing. After success, pointers into
  // the old array may be stale; after failure the fields stay as they were.
  void* moved = m_Parent->Reallocate(m_Chunks, newCapacity * sizeof(Chunk), Allocator::kDefaultAlignment,
                                     MEMCATEGORY_BUFFER, m_ChunkCapacity * sizeof(Chunk), nullptr, 243,
                                     "Corvane::FixedAllocator::reserve");
  if (!moved) return false;
  m_Chunks = static_cast<Chunk*>(moved);
  m_ChunkCapacity = newCapacity;
  return true;
}

void* FixedAllocator::Allocate(ptrdiff_t& footprintDelta) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const size_t before = GetFootprint();
  void* block = AllocateLocked();
  // The first block of a 16-byte pool reports 255 * 16 = 4080 plus the size of one Chunk; later
  // blocks from that chunk report 0.
  footprintDelta = ptrdiff_t(GetFootprint()) - ptrdiff_t(before);
  return block;
}

size_t FixedAllocator::AllocateBatch(void** blocks, size_t count, ptrdiff_t& footprintDelta) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const size_t before = GetFootprint();
  size_t got = 0;
  while (got < count && (blocks[got] = AllocateLocked()) != nullptr) ++got;
  footprintDelta = ptrdiff_t(GetFootprint()) - ptrdiff_t(before);
  return got;
}

void* FixedAllocator::AllocateLocked() {
  if (m_AllocChunk && m_AllocChunk->m_BlocksAvailable == 0) m_AllocChunk = nullptr;
  if (m_EmptyChunk) {
    // The reserve is about to lose a block, so it must stop counting as wholly free.
    m_AllocChunk = m_EmptyChunk;
    m_EmptyChunk = nullptr;
  }
  if (!m_AllocChunk) {
    for (size_t i = 0; i < m_ChunkCount; ++i) {
      if (m_Chunks[i].m_BlocksAvailable) {
        m_AllocChunk = &m_Chunks[i];
        break;
      }
    }
  }
  if (!m_AllocChunk) {
    // Releasing a chunk does not lower the capacity, so a later chunk can take the vacant slot
    // without a new array.
    if (m_ChunkCapacity < m_ChunkCount + 1 && !reserve(m_ChunkCount + 1)) return nullptr;
    Chunk fresh;
    if (!fresh.Init(m_Parent, m_BlockSize, m_NumBlocks)) {
      // reserve() may have moved the array under the remembered chunk.
      m_DeallocChunk = m_ChunkCount ? &m_Chunks[0] : nullptr;
      return nullptr;
    }
    m_Chunks[m_ChunkCount++] = fresh;
    m_AllocChunk = &m_Chunks[m_ChunkCount - 1];
    m_DeallocChunk = &m_Chunks[0];
  }

  Chunk& chunk = *m_AllocChunk;
  uint8_t* block = chunk.m_Data + size_t(chunk.m_FirstAvailableBlock) * m_BlockSize;
  chunk.m_FirstAvailableBlock = *block;
  --chunk.m_BlocksAvailable;
  POOL_UNPOISON(block, m_BlockSize);
  return block;
}

FixedAllocator::Chunk* FixedAllocator::FindChunk(const void* block) {
  if (m_ChunkCount == 0) return nullptr;
  const uint8_t* p = static_cast<const uint8_t*>(block);
  const size_t chunkLength = size_t(m_NumBlocks) * m_BlockSize;
  Chunk* const first = m_Chunks;
  Chunk* const end = m_Chunks + m_ChunkCount;
  // The search alternates downward and upward: with five chunks and the last free in chunk 2, it
  // tries 2, 3, 1, 4, 0.
  Chunk* lo = m_DeallocChunk ? m_DeallocChunk : first;
  Chunk* hi = lo + 1;
  for (;;) {
    if (lo) {
      if (lo->HasBlock(p, chunkLength)) return lo;
      lo = (lo == first) ? nullptr : lo - 1;
    }
    if (hi) {
      if (hi == end) {
        hi = nullptr;
      } else {
        if (hi->HasBlock(p, chunkLength)) return hi;
        ++hi;
      }
    }
    if (!lo && !hi) return nullptr;
  }
}

bool FixedAllocator::Deallocate(void* block, ptrdiff_t& footprintDelta) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const size_t before = GetFootprint();
  const bool owned = DeallocateLocked(block);
  footprintDelta = ptrdiff_t(GetFootprint()) - ptrdiff_t(before);
  return owned;
}

void FixedAllocator::DeallocateBatch(void* const* blocks, size_t count, ptrdiff_t& footprintDelta) {
  std::lock_guard<std::mutex> guard(m_Lock);
  const size_t before = GetFootprint();
  // A block that no chunk here holds is passed over without a report.
  for (size_t i = 0; i < count; ++i) DeallocateLocked(blocks[i]);
  footprintDelta = ptrdiff_t(GetFootprint()) - ptrdiff_t(before);
}

bool FixedAllocator::DeallocateLocked(void* block) {
  Chunk* owner = FindChunk(block);
  if (!owner) return false;
  m_DeallocChunk = owner;
  DeallocateInChunk(block);
  return true;
}

void FixedAllocator::DeallocateInChunk(void* block) {
  // DeallocateLocked has just set m_DeallocChunk to the block's owner. The block becomes the head
  // of the chain, so it is the next one this chunk gives out.
  Chunk* chunk = m_DeallocChunk;
  uint8_t* p = static_cast<uint8_t*>(block);
  *p = chunk->m_FirstAvailableBlock;
  chunk->m_FirstAvailableBlock = static_cast<uint8_t>((p - chunk->m_Data) / m_BlockSize);
  ++chunk->m_BlocksAvailable;
  POOL_POISON(p + 1, m_BlockSize - 1);

  if (chunk->m_BlocksAvailable != m_NumBlocks) return;

  // Keep at most one wholly free chunk: release the surplus one, which is
  // moved to the end of the array first so that the array stays dense.
  if (m_EmptyChunk) {
    Chunk* last = &m_Chunks[m_ChunkCount - 1];
    // If the chunk just emptied is last, it goes and the old reserve stays. Otherwise the old
    // reserve goes, swapped into the last slot unless it is there already.
    if (last == m_DeallocChunk) {
      m_DeallocChunk = m_EmptyChunk;
    } else if (last != m_EmptyChunk) {
      std::swap(*m_EmptyChunk, *last);
    }
    POOL_UNPOISON(last->m_Data, m_BlockSize * m_NumBlocks);
    last->Release();
    --m_ChunkCount;
    // The old m_AllocChunk may point to the dropped slot or to one whose contents were swapped.
    m_AllocChunk = m_DeallocChunk;
  }
  m_EmptyChunk = m_DeallocChunk;
}

}  // namespace Corvane
