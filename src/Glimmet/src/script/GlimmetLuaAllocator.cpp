#include "GlimmetLuaAllocator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CorvaneFixedAllocator.h"  // CORVANE_ADDRESS_SANITIZER

namespace Glimmet {

namespace {

constexpr size_t kClassStep = 16;
constexpr size_t kClassCount = 32;
// Blocks up to this size come from the pools.
constexpr size_t kLargestPooled = kClassStep * kClassCount;
// A class's first slab is small (a state that makes a few blocks of it
// keeps little), each next one twice the last, up to the largest.
constexpr size_t kFirstSlab = 4 << 10;
constexpr size_t kLargestSlab = 64 << 10;
// The head of every slab: the chain of the state's slabs. Its size keeps
// the blocks behind it 16-byte aligned, as the C heap's are.
constexpr size_t kSlabHead = 16;

size_t ClassOf(size_t size) { return (size - 1) / kClassStep; }

struct FreeBlock {
  FreeBlock* next;
};

class Pools {
 public:
  Pools() = default;
  Pools(const Pools&) = delete;
  Pools& operator=(const Pools&) = delete;
  ~Pools() {
    while (m_Slabs) {
      void* slab = m_Slabs;
      m_Slabs = *static_cast<void**>(slab);
      std::free(slab);
    }
  }

  // `size` is 1 to kLargestPooled.
  void* Allocate(size_t size) {
    const size_t index = ClassOf(size);
    if (!m_Free[index] && !Grow(index)) return nullptr;
    FreeBlock* block = m_Free[index];
    m_Free[index] = block->next;
    // A freed block has usually left the cache by the time it is handed
    // out again (a collection frees a frame's worth at once): fetch the
    // next one now, while the caller fills this one.
    __builtin_prefetch(block->next, 1);
    return block;
  }
  void Free(void* block, size_t size) {
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    const size_t index = ClassOf(size);
    freed->next = m_Free[index];
    m_Free[index] = freed;
  }

  // The state's own block (lua_State and global state in one), the first
  // one lua_newstate asks for: freeing it is the last thing lua_close does,
  // and ends the pools once the state is open (a state that fails to open
  // frees it too, and its maker ends the pools).
  void* state = nullptr;
  bool open = false;

 private:
  bool Grow(size_t index) {
    size_t bytes = m_NextSlab[index] ? m_NextSlab[index] : kFirstSlab;
    void* slab = std::malloc(bytes);
    if (!slab) return false;
    *static_cast<void**>(slab) = m_Slabs;
    m_Slabs = slab;
    m_NextSlab[index] = bytes < kLargestSlab ? bytes * 2 : kLargestSlab;
    // Chained from the slab's end so that blocks go out in address order.
    const size_t blockSize = (index + 1) * kClassStep;
    unsigned char* first = static_cast<unsigned char*>(slab) + kSlabHead;
    const size_t count = (bytes - kSlabHead) / blockSize;
    FreeBlock* chain = m_Free[index];
    for (size_t i = count; i-- > 0;) {
      FreeBlock* block = reinterpret_cast<FreeBlock*>(first + i * blockSize);
      block->next = chain;
      chain = block;
    }
    m_Free[index] = chain;
    return true;
  }

  FreeBlock* m_Free[kClassCount] = {};
  size_t m_NextSlab[kClassCount] = {};
  void* m_Slabs = nullptr;
};

#if defined(CORVANE_ADDRESS_SANITIZER)
// Under AddressSanitizer every block is the C heap's, so that a block the
// collector freed stays in the sanitizer's quarantine and any later use of
// it is reported, instead of being handed out again at once.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* PooledAlloc(void* ud, void* block, size_t oldSize, size_t newSize) {
  Pools* pools = static_cast<Pools*>(ud);
  const bool wasPooled = kPooled && block && oldSize <= kLargestPooled;
  if (newSize == 0) {
    if (!block) return nullptr;
    const bool last = pools->open && block == pools->state;
    if (wasPooled)
      pools->Free(block, oldSize);
    else
      std::free(block);
    if (last) delete pools;
    return nullptr;
  }
  const bool pooled = kPooled && newSize <= kLargestPooled;
  if (!block) {
    void* made = pooled ? pools->Allocate(newSize) : std::malloc(newSize);
    if (!pools->state) pools->state = made;
    return made;
  }
  if (wasPooled && pooled && ClassOf(oldSize) == ClassOf(newSize)) return block;
  if (!wasPooled && !pooled) return std::realloc(block, newSize);
  void* moved = pooled ? pools->Allocate(newSize) : std::malloc(newSize);
  if (!moved) return nullptr;
  std::memcpy(moved, block, oldSize < newSize ? oldSize : newSize);
  if (wasPooled)
    pools->Free(block, oldSize);
  else
    std::free(block);
  return moved;
}

// What luaL_newstate's states do on an error outside any protected call.
int Panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

}  // namespace

lua_State* NewPooledLuaState() {
  Pools* pools = new (std::nothrow) Pools();
  if (!pools) return nullptr;
  lua_State* L = lua_newstate(&PooledAlloc, pools);
  if (!L) {
    delete pools;
    return nullptr;
  }
  pools->open = true;
  lua_atpanic(L, &Panic);
  return L;
}

}  // namespace Glimmet
