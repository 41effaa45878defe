// One pool of equal-sized blocks, carved from chunks of 255 blocks whose free
// blocks chain through their first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Builds under AddressSanitizer poison the pools' free blocks. GCC and clang
// announce the sanitizer differently.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace Corvane {

class Allocator;

class FixedAllocator {
 public:
  static constexpr uint8_t kBlocksPerChunk = 255;

  struct Chunk {
    uint8_t* m_Data = nullptr;
    uint8_t m_FirstAvailableBlock = 0;
    uint8_t m_BlocksAvailable = 0;
    Allocator* m_Allocator = nullptr;  // supplied m_Data; releases it

    bool Init(Allocator* allocator, size_t blockSize, uint8_t blocks);
    void Release();
    bool HasBlock(const uint8_t* p, size_t chunkLength) const {
      return m_Data <= p && p < m_Data + chunkLength;
    }
  };

  FixedAllocator() = default;
  ~FixedAllocator();
  FixedAllocator(const FixedAllocator&) = delete;
  FixedAllocator& operator=(const FixedAllocator&) = delete;

  // Set once, right after construction.
  void Initialize(size_t blockSize, Allocator* parent);

  // Both take the pool's lock and report how many bytes the pool's
  // footprint (chunk memory + chunk array) changed by.
  void* Allocate(ptrdiff_t& footprintDelta);
  // False when the block belongs to no chunk of this pool.
  bool Deallocate(void* block, ptrdiff_t& footprintDelta);

  // The same for many blocks under one lock (the per-thread caches refill and
  // drain through these). Returns how many blocks were obtained.
  size_t AllocateBatch(void** blocks, size_t count, ptrdiff_t& footprintDelta);
  void DeallocateBatch(void* const* blocks, size_t count, ptrdiff_t& footprintDelta);

  // The chunk owning `block`, searched outward from the last chunk freed to;
  // null when none does. Caller holds the lock.
  Chunk* FindChunk(const void* block);

  size_t GetBlockSize() const { return m_BlockSize; }
  size_t GetChunkCount() const { return m_ChunkCount; }
  size_t GetChunkCapacity() const { return m_ChunkCapacity; }
  bool HasEmptyChunk() const { return m_EmptyChunk != nullptr; }
  size_t GetFootprint() const {
    return size_t(kBlocksPerChunk) * m_ChunkCount * m_BlockSize + m_ChunkCapacity * sizeof(Chunk);
  }

 private:
  bool reserve(size_t newCapacity);
  void* AllocateLocked();
  bool DeallocateLocked(void* block);
  void DeallocateInChunk(void* block);

  Allocator* m_Parent = nullptr;
  size_t m_BlockSize = 0;
  uint8_t m_NumBlocks = kBlocksPerChunk;
  Chunk* m_Chunks = nullptr;
  size_t m_ChunkCapacity = 0;
  size_t m_ChunkCount = 0;
  Chunk* m_AllocChunk = nullptr;
  Chunk* m_DeallocChunk = nullptr;
  Chunk* m_EmptyChunk = nullptr;
  // Never re-entered, so a plain mutex: the pool lock is on every small
  // allocation and must cost as little as possible.
  std::mutex m_Lock;
};

}  // namespace Corvane
