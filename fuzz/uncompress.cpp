// UncompressBuffer under a limit: the first byte picks the limit (a power of
// two), the rest is the compressed form.
#include <cstdlib>

#include "CorvaneCompress.h"
#include "CorvaneMemoryManager.h"
#include "FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "row " + std::to_string(i * 7 % 31) + ";";
  const std::string samples[] = {"a", text, std::string(70000, 'z')};
  int n = 0;
  for (const std::string& sample : samples) {
    uint8_t* packed = nullptr;
    const size_t length = Corvane::CompressBuffer(sample.data(), sample.size(), 8, packed);
    FuzzSupport::Bytes seed{uint8_t(18)};
    seed.insert(seed.end(), packed, packed + length);
    Corvane::MemoryManager::Free(packed);
    FuzzSupport::WriteSeed(folder, "sample" + std::to_string(n++), seed);
  }
  // How a peer compresses an empty text: the sync flush alone.
  FuzzSupport::WriteSeed(folder, "empty", FuzzSupport::Bytes{uint8_t(18), 0, 0, 0, 0xFF, 0xFF});
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  if (size == 0) return 0;
  const size_t limit = size_t(1) << (data[0] % 31);
  uint8_t* out = nullptr;
  size_t length = 0, capacity = 0;
  const bool inflated = UncompressBuffer(data + 1, size - 1, out, length, capacity, limit);
  // A success always hands out a buffer (an empty output too), a refusal none.
  if (inflated != (out != nullptr) || (!inflated && (length || capacity)) || length > capacity || capacity > limit)
    std::abort();
  if (length) out[length - 1] ^= 1;
  MemoryManager::Free(out);
  return 0;
}
