// Base64Decode of tile-map layer text.
#include <cstdlib>

#include "CorvaneBase64.h"
#include "CorvaneMemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  uint8_t* out = nullptr;
  const size_t length = Base64Decode(size, reinterpret_cast<const char*>(data), out);
  // Zero length and a null buffer must coincide; five characters may give at most 6 bytes.
  if ((length == 0) != (out == nullptr) || length > size / 4 * 3 + 3) std::abort();
  // Writing the last byte exposes a short allocation.
  if (length) out[length - 1] ^= 1;
  MemoryManager::Free(out);
  return 0;
}
