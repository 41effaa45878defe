// Pooled allocation, counted references and the string hash, each against
// the standard-library way of doing the same thing.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "CorvaneMemoryManager.h"
#include "CorvaneMemoryObject.h"
#include "CorvaneStringUtil.h"

using namespace Corvane;

namespace {

// Engine and standard-library versions of three small operations run through matching loops. The
// allocation pair shares MallocFreeBatch and differs only in the two callables passed in, the
// reference pair copies one long-lived pointer per iteration, and the hash pair walks the same 256
// strings.
constexpr int kBatch = 64;

template <typename Alloc, typename Free>
void MallocFreeBatch(benchmark::State& state, Alloc alloc, Free release) {
  const size_t size = size_t(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    // The low three bits of i vary the request by 0 to 7 bytes, so Arg(64) asks for 64 to 71. The
    // 64 blocks are all live together before the first is released, and they go back in allocation
    // order.
    for (int i = 0; i < kBatch; ++i) blocks[i] = alloc(size + (i & 7));
    benchmark::DoNotOptimize(blocks);
    for (int i = 0; i < kBatch; ++i) release(blocks[i]);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_PoolMallocFree(benchmark::State& state) {
  MallocFreeBatch(state, [](size_t n) { return MemoryManager::Malloc(n); },
                  [](void* p) { MemoryManager::Free(p); });
}
void BM_PoolMallocFree_Baseline(benchmark::State& state) {
  MallocFreeBatch(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}
// With four threads each one runs the function with its own blocks array, so only the allocator is
// shared. UseRealTime bases the rates on wall-clock time.
BENCHMARK(BM_PoolMallocFree)->Arg(8)->Arg(64)->Arg(240)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_PoolMallocFree_Baseline)->Arg(8)->Arg(64)->Arg(240)->Threads(1)->Threads(4)->UseRealTime();

struct Payload : RefObject {
  int value = 1;
};
struct PlainPayload {
  int value = 1;
};

// The C++ library skips atomic counts while a process has only ever had one
// thread; the engine always has workers, so measure both in that state.
void MakeProcessMultiThreaded() { std::thread([] {}).join(); }

void BM_RefPointerCopy(benchmark::State& state) {
  MakeProcessMultiThreaded();
  RefPointer<Payload> source(new Payload);
  for (auto _ : state) {
    // The copy ends with the loop body, so an iteration covers both taking and dropping a
    // reference. source outlives the loop, so the payload is not freed inside it.
    RefPointer<Payload> copy = source;
    benchmark::DoNotOptimize(copy.Get());
  }
}
void BM_RefPointerCopy_Baseline(benchmark::State& state) {
  MakeProcessMultiThreaded();
  auto source = std::make_shared<PlainPayload>();
  for (auto _ : state) {
    std::shared_ptr<PlainPayload> copy = source;
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_RefPointerCopy);
BENCHMARK(BM_RefPointerCopy_Baseline);

std::vector<std::string> HashTexts() {
  std::vector<std::string> texts;
  // The texts share a 19-character prefix and differ in number and ending: i = 3 gives
  // UIControl::Property23757Text, i = 4 gives UIControl::Property31676Brush. The largest product,
  // 255 * 7919 = 2019345, fits an int.
  for (int i = 0; i < 256; ++i)
    texts.push_back("UIControl::Property" + std::to_string(i * 7919) + (i % 3 ? "Brush" : "Text"));
  return texts;
}

void BM_GetHashCode(benchmark::State& state) {
  const auto texts = HashTexts();
  // One iteration hashes all 256 texts, so the reported time is for the whole set, not for one
  // string.
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(StringUtil::GetHashCode(t));
}
void BM_GetHashCode_Baseline(benchmark::State& state) {
  const auto texts = HashTexts();
  std::hash<std::string> hash;
  for (auto _ : state)
    for (const auto& t : texts) benchmark::DoNotOptimize(hash(t));
}
BENCHMARK(BM_GetHashCode);
BENCHMARK(BM_GetHashCode_Baseline);

}  // namespace
