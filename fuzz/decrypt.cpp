// DecryptBuffer: the first byte gives the key length, the key follows, the
// rest is the enciphered buffer.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "CorvaneMemoryManager.h"
#include "CorvaneRijndael.h"
#include "FuzzSupport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  const std::string key = "fuzz key";
  for (const size_t length : {0, 1, 32, 33, 100}) {
    const std::string plain(length, 'p');
    uint8_t* sealed = nullptr;
    size_t sealedLength = 0;
    if (!Corvane::EncryptBuffer(key.data(), key.size(), plain.data(), plain.size(), nullptr, sealed, sealedLength))
      std::abort();
    FuzzSupport::Bytes seed{uint8_t(key.size())};
    seed.insert(seed.end(), key.begin(), key.end());
    seed.insert(seed.end(), sealed, sealed + sealedLength);
    Corvane::MemoryManager::Free(sealed);
    FuzzSupport::WriteSeed(folder, "sealed" + std::to_string(length), seed);
  }
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  if (size == 0) return 0;
  const size_t keyLength = std::min<size_t>(data[0], size - 1);
  const uint8_t* rest = data + 1 + keyLength;
  const size_t restLength = size - 1 - keyLength;
  uint8_t* out = nullptr;
  size_t length = 0;
  if (DecryptBuffer(data + 1, keyLength, rest, restLength, nullptr, out, length)) {
    // The plain length fits the deciphered blocks (a partial last block
    // deciphers as a whole one).
    if (restLength < 4 || length > (restLength - 4 + 31) / 32 * 32) std::abort();
    if (length) out[length - 1] ^= 1;
  } else if (out) {
    std::abort();
  }
  MemoryManager::Free(out);
  return 0;
}
