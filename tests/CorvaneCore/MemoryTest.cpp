#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "CorvaneAllocator.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneMemoryObject.h"
#include "TestSupport.h"

using namespace Corvane;

namespace {

constexpr size_t kHeader = GCAllocator::kHeaderSize;
constexpr size_t kChunkRecord = sizeof(FixedAllocator::Chunk);

void* Alloc(GCAllocator& a, size_t size, int category = MEMCATEGORY_BUFFER) {
  return a.Allocate(size, Allocator::kDefaultAlignment, category, nullptr, -1, nullptr);
}

bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15u) == 0; }

}  // namespace

TEST(GCAllocator, SizeBoundariesPickThePoolOrTheHeap) {
  struct Case {
    size_t size;
    size_t total;       // recorded in the header
    bool pooled;
    size_t poolBlock;   // block size of the pool used
  };
  const size_t largest = GCAllocator::kLargestPooledBlock;
  const Case cases[] = {
      {0, kHeader, true, 16},                     // header alone
      {1, kHeader + 1, true, 32},
      {16, kHeader + 16, true, 32},
      {17, kHeader + 17, true, 48},
      {largest - kHeader, largest, true, largest},    // the largest pooled payload
      {largest - kHeader + 1, largest + 1, false, 0},  // first heap block
      {5000, 5000 + kHeader, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    GCAllocator a;
    void* p = Alloc(a, c.size, MEMCATEGORY_OBJECT);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Aligned16(p));
    EXPECT_EQ(GCAllocator::GetBlockTotal(p), c.total);
    std::memset(p, 0xAB, c.size);
    if (c.pooled) {
      const FixedAllocator& pool = a.GetPool(GCAllocator::PoolIndexForTotal(c.total));
      EXPECT_EQ(pool.GetBlockSize(), c.poolBlock);
      EXPECT_EQ(pool.GetChunkCount(), 1u);
      EXPECT_EQ(a.GetCurMemorySize(), 255 * c.poolBlock + kChunkRecord);
    } else {
      EXPECT_EQ(a.GetCurMemorySize(), c.total);
    }
    a.Deallocate(p, -MEMCATEGORY_OBJECT);
    if (!c.pooled) {
      EXPECT_EQ(a.GetCurMemorySize(), 0u);
    }
  }
}

TEST(GCAllocator, MallocOfZeroIsAOneByteBlock) {
  void* p = MemoryManager::Malloc(0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GCAllocator::GetBlockTotal(p), kHeader + 1);
  MemoryManager::Free(p);
  MemoryManager::Free(nullptr);  // ignored
}

TEST(GCAllocator, SecondChunkAtBlock256AndOneSpareEmptyChunk) {
  GCAllocator a;
  const size_t block = 64;  // payload 48 + header 16
  const size_t payload = block - kHeader;
  std::vector<void*> blocks;
  for (int i = 0; i < 255; ++i) blocks.push_back(Alloc(a, payload));
  const FixedAllocator& pool = a.GetPool(GCAllocator::PoolIndexForTotal(block));
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  const size_t oneChunk = a.GetCurMemorySize();
  EXPECT_EQ(oneChunk, 255 * block + kChunkRecord);

  blocks.push_back(Alloc(a, payload));  // the 256th
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  EXPECT_EQ(a.GetCurMemorySize() - oneChunk, 255 * block + kChunkRecord);

  for (int i = 256; i < 510; ++i) blocks.push_back(Alloc(a, payload));
  EXPECT_EQ(pool.GetChunkCount(), 2u);
  const size_t peak = a.GetMaxMemorySize();

  // Free everything: one wholly free chunk stays, the other goes back.
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  for (void* p : blocks) a.Deallocate(p, -MEMCATEGORY_BUFFER);
  EXPECT_EQ(pool.GetChunkCount(), 1u);
  EXPECT_TRUE(pool.HasEmptyChunk());
  EXPECT_EQ(pool.GetChunkCapacity(), 2u);  // the array never shrinks
  EXPECT_EQ(a.GetCurMemorySize(), 255 * block + 2 * kChunkRecord);
  EXPECT_EQ(a.GetMaxMemorySize(), peak);  // the peak never decreases

  // The spare chunk serves the next request without touching the heap.
  void* again = Alloc(a, payload);
  EXPECT_EQ(a.GetCurMemorySize(), 255 * block + 2 * kChunkRecord);
  a.Deallocate(again, -MEMCATEGORY_BUFFER);
}

TEST(GCAllocator, ReallocateTable) {
  GCAllocator a;
  const size_t largest = GCAllocator::kLargestPooledBlock;

  // Shrinking or keeping the size returns the same block and header.
  void* p = Alloc(a, 100);
  std::memset(p, 0x5A, 100);
  EXPECT_EQ(a.Reallocate(p, 100, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0, nullptr, -1, nullptr), p);
  EXPECT_EQ(a.Reallocate(p, 10, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0, nullptr, -1, nullptr), p);
  EXPECT_EQ(GCAllocator::GetBlockTotal(p), 100 + kHeader);

  // Pool to heap: moved, content copied.
  const size_t big = largest + 100;
  void* q = a.Reallocate(p, big, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0, nullptr, -1, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(Aligned16(q));
  EXPECT_EQ(GCAllocator::GetBlockTotal(q), big + kHeader);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(static_cast<unsigned char*>(q)[i], 0x5A);

  // Heap to heap: resized in place or moved, header updated, counter follows.
  const size_t before = a.GetCurMemorySize();
  void* r = a.Reallocate(q, big + 100, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0, nullptr, -1, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(Aligned16(r));
  EXPECT_EQ(GCAllocator::GetBlockTotal(r), big + 100 + kHeader);
  EXPECT_EQ(a.GetCurMemorySize(), before + 100);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(static_cast<unsigned char*>(r)[i], 0x5A);

  // Heap back into a pool size: the block is kept (new total is smaller).
  EXPECT_EQ(a.Reallocate(r, 8, Allocator::kDefaultAlignment, MEMCATEGORY_BUFFER, 0, nullptr, -1, nullptr), r);
  a.Deallocate(r, -MEMCATEGORY_BUFFER);
}

TEST(MemoryManager, ReallocFollowsItsTable) {
  void* p = MemoryManager::Realloc(nullptr, 0);  // a 1-byte block
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GCAllocator::GetBlockTotal(p), kHeader + 1);
  void* q = MemoryManager::Realloc(p, 40);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(MemoryManager::Realloc(q, 0), nullptr);  // frees
  void* r = MemoryManager::Realloc(nullptr, 12);
  EXPECT_EQ(GCAllocator::GetBlockTotal(r), kHeader + 12);
  MemoryManager::Free(r);
}

TEST(MemoryManager, CountersReturnToTheirBaselineAfterHeapBlocks) {
  MemoryManager* mm = MemoryManager::Instance();
  const size_t base = mm->GetCurMemorySize();
  void* p = MemoryManager::Malloc(1 << 20);
  EXPECT_EQ(mm->GetCurMemorySize(), base + (1 << 20) + kHeader);
  EXPECT_GE(mm->GetMaxMemorySize(), mm->GetCurMemorySize());
  MemoryManager::Free(p);
  EXPECT_EQ(mm->GetCurMemorySize(), base);
}

namespace {

struct Counted : RefObject {
  static inline std::atomic<int> live{0};
  int payload[6] = {};
  Counted() { ++live; }
  ~Counted() override { --live; }
};

// Counted on one thread: RefPointer's counts are plain, the object's own
// calls stay atomic, and both move the one count.
struct CountedOnOneThread : RefObject {
  static constexpr bool kCountedOnOneThread = true;
  static inline int live = 0;
  CountedOnOneThread() { ++live; }
  ~CountedOnOneThread() override { --live; }
};

struct CustomDelete : RefObject {
  static inline int deletes = 0;
  void DeleteSelf() override {
    ++deletes;
    delete this;
  }
};

}  // namespace

TEST(RefObject, CountsFromZeroAndDeletesAtZero) {
  Counted* c = new Counted;
  EXPECT_EQ(c->GetRefCount(), 0);
  EXPECT_EQ(c->IncRefCount(), 1);
  EXPECT_EQ(c->IncRefCount(), 2);
  EXPECT_EQ(c->DecRefCount(), 1);
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(c->DecRefCount(), 0);
  EXPECT_EQ(Counted::live, 0);

  const int deletesBefore = CustomDelete::deletes;
  CustomDelete* d = new CustomDelete;
  { RefPointer<CustomDelete> hold(d); }
  EXPECT_EQ(CustomDelete::deletes, deletesBefore + 1);
}

template <typename T>
void CopyAssignAndRelease() {
  RefPointer<T> a(new T);
  EXPECT_EQ(a->GetRefCount(), 1);
  {
    RefPointer<T> b = a;
    EXPECT_EQ(a->GetRefCount(), 2);
    RefPointer<T> c = std::move(b);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(a->GetRefCount(), 2);
  }
  EXPECT_EQ(a->GetRefCount(), 1);
  a = a;  // self-assignment keeps the object
  EXPECT_EQ(T::live, 1);
  a = a.Get();  // reassigning the last holder to its own object
  EXPECT_EQ(T::live, 1);
  // A count taken by the object's own call is given back by a pointer.
  T* held = a.Get();
  held->IncRefCount();
  a = nullptr;
  EXPECT_EQ(T::live, 1);
  a = RefPointer<T>(held);
  EXPECT_EQ(held->DecRefCount(), 1);
  a = new T;  // releases the old one
  EXPECT_EQ(T::live, 1);
  a = nullptr;
  EXPECT_EQ(T::live, 0);
}

TEST(RefPointer, CopiesAssignsAndReleases) {
  CopyAssignAndRelease<Counted>();
  CopyAssignAndRelease<CountedOnOneThread>();
}

TEST(RefPointer, TakeOutOfKeepsTheOrderAndEveryCount) {
  // First, middle and last: the taken one is handed back still held, the
  // others keep their places and their counts, and nothing is freed.
  for (size_t at : {size_t(0), size_t(2), size_t(4)}) {
    std::vector<RefPointer<Counted>> list;
    for (int i = 0; i < 5; ++i) list.emplace_back(new Counted);
    std::vector<Counted*> expected;
    for (const auto& entry : list) expected.push_back(entry.Get());
    Counted* const wanted = expected[at];
    expected.erase(expected.begin() + std::ptrdiff_t(at));

    RefPointer<Counted> taken = TakeOutOf(list, at);
    EXPECT_EQ(taken.Get(), wanted);
    EXPECT_EQ(taken->GetRefCount(), 1);
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(list[i].Get(), expected[i]) << "at " << at << ", entry " << i;
      EXPECT_EQ(list[i]->GetRefCount(), 1);
    }
    EXPECT_EQ(Counted::live, 5);
    taken = nullptr;
    EXPECT_EQ(Counted::live, 4);
    list.clear();
    EXPECT_EQ(Counted::live, 0);
  }
}

TEST(AutoPointer, OwnsAndDeletes) {
  {
    AutoPointer<Counted> owner(new Counted);
    EXPECT_EQ(Counted::live, 1);
    owner = new Counted;  // reassignment deletes the first
    EXPECT_EQ(Counted::live, 1);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(MemoryObject, ObjectsComeFromThePoolsAligned) {
  struct Small : MemoryObject {
    char bytes[40];
  };
  Small* s = new Small;
  EXPECT_TRUE(Aligned16(s));
  EXPECT_EQ(GCAllocator::GetBlockTotal(s), sizeof(Small) + kHeader);
  delete s;
  // Arrays carry the ABI's element-count cookie in front of the elements.
  Small* many = new Small[3];
  EXPECT_EQ(reinterpret_cast<uintptr_t>(many) % alignof(Small), 0u);
  delete[] many;
}

TEST(MemoryObject, ExhaustedMemorySaysBadAllocation) {
  struct Huge : MemoryObject {
    static void* Make() { return Huge::operator new(size_t(1) << 62); }
  };
  try {
    Huge::Make();
    FAIL() << "allocation of 2^62 bytes succeeded";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  EXPECT_EQ(MemoryManager::Malloc(size_t(1) << 62), nullptr);
}

// A watch outlives its object for whoever still holds it, and tells an
// owner whether a reference (not a mere holder) still reaches the object.
TEST(MemoryObject, AWatchTellsLifeAndReferencesAndGoesWithItsLastHolder) {
  auto* object = new Counted;
  EXPECT_FALSE(object->IsWatched());
  EXPECT_FALSE(object->IsReferenced());
  Corvane::LifetimeWatch* holder = object->WatchLifetime();
  EXPECT_FALSE(object->IsReferenced());
  Corvane::LifetimeWatch* first = object->ReferenceLifetime();
  Corvane::LifetimeWatch* second = object->ReferenceLifetime();
  ASSERT_TRUE(first == holder && second == holder);
  EXPECT_TRUE(object->IsReferenced());
  first->ReleaseReference();
  EXPECT_TRUE(object->IsReferenced());
  second->ReleaseReference();
  EXPECT_FALSE(object->IsReferenced());
  // Referenced again, then the object goes: the watch stays for its
  // holders, dead, and goes with the last of them (ASan sees it freed once).
  Corvane::LifetimeWatch* kept = object->ReferenceLifetime();
  delete object;
  EXPECT_FALSE(holder->IsAlive());
  EXPECT_TRUE(kept->IsReferenced());
  holder->ReleaseHolder();
  EXPECT_FALSE(kept->IsAlive());
  kept->ReleaseReference();
}

#if defined(CORVANE_ADDRESS_SANITIZER)
// Under AddressSanitizer the engine's allocator gives every block a heap
// block of its own: a destroyed object's memory is not handed to the next
// object of its size, and any later use of it, however soon, is reported
// with the stacks of its allocation and release.
TEST(MemoryObjectDeathTest, AUseOfADestroyedObjectIsReportedBySanitizer) {
  // The suite has threads of its own by now: each child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(static_cast<GCAllocator*>(MemoryManager::Instance()->GetAllocator())->IsHeapBlocksEnabled());

  Counted* first = new Counted;
  delete first;
  Counted* second = new Counted;
  EXPECT_NE(second, first);  // a pool gives the same block back
  delete second;

  // A member access on a destroyed object is seen by UBSan's vptr check
  // first, where it is built in (it reads the freed block unchecked and
  // finds the base's type there); the children run without it, to show
  // what AddressSanitizer sees alone.
  EngineTest::TempDir dir;
  dir.Write("ubsan.supp", "vptr_check:*\n");
  const char* old = std::getenv("UBSAN_OPTIONS");
  const std::string kept = old ? old : "";
  setenv("UBSAN_OPTIONS", (kept + (kept.empty() ? "" : ":") + "suppressions=" + dir.File("ubsan.supp")).c_str(), 1);

  struct Case {
    const char* what;
    void (*use)();
  };
  const Case cases[] = {
      {"a deleted object read, after another object of its size was made",
       [] {
         Counted* object = new Counted;
         object->payload[2] = 7;
         delete object;
         Counted* next = new Counted;
         std::fprintf(stderr, "read %d\n", *static_cast<volatile int*>(&object->payload[2]));
         delete next;
       }},
      {"a counted object released by its last pointer, then counted",
       [] {
         Counted* object = new Counted;
         { RefPointer<Counted> last(object); }
         object->IncRefCount();
       }},
      {"a raw buffer freed, then written",
       [] {
         auto* buffer = static_cast<volatile char*>(MemoryManager::Malloc(24));
         MemoryManager::Free(const_cast<char*>(buffer));
         buffer[3] = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.use(), "heap-use-after-free");
  }
  if (old) setenv("UBSAN_OPTIONS", kept.c_str(), 1);
  else unsetenv("UBSAN_OPTIONS");
}
#endif

// Four threads allocating, freeing and sharing counted objects; run under
// ASan and TSan by scripts/test.sh.
TEST(MemoryThreaded, AllocateFreeAndShareFromFourThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 20000;
  RefPointer<Counted> shared(new Counted);
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(t);
      std::vector<std::pair<unsigned char*, size_t>> held;
      for (int i = 0; i < kRounds; ++i) {
        const size_t size = rng() % 1200;
        auto* p = static_cast<unsigned char*>(MemoryManager::Malloc(size));
        if (!p) {
          failed = true;
          return;
        }
        std::memset(p, t + 1, size);
        held.emplace_back(p, size);
        if (held.size() > 64 || (rng() & 1)) {
          const size_t k = rng() % held.size();
          auto [q, n] = held[k];
          for (size_t j = 0; j < n; ++j)
            if (q[j] != t + 1) failed = true;
          MemoryManager::Free(q);
          held[k] = held.back();
          held.pop_back();
        }
        RefPointer<Counted> copy = shared;
        RefPointer<Counted> own(new Counted);
        copy = own;
      }
      for (auto [q, n] : held) MemoryManager::Free(q);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(shared->GetRefCount(), 1);
  shared = nullptr;
  EXPECT_EQ(Counted::live, 0);
}
