// The cipher against libmcrypt, the deflate wrappers against zlib's one-call
// functions, and the growing memory stream against std::vector.
#include <benchmark/benchmark.h>
#include <mcrypt.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "BenchData.h"
#include "CorvaneCompress.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneRijndael.h"

using namespace Corvane;

namespace {

// Three groups of engine code run against library counterparts: a block cipher, compression in
// both directions, and byte-by-byte writes to a growing buffer. Key schedules, cipher handles and
// the packed input for decompression are prepared before the timed loops, while output buffers are
// allocated and freed inside them, on both sides. Rates for the cipher and compression pairs count
// plain bytes, and the stream pair counts bytes written as items.
constexpr size_t kCipherBytes = 64 * 1024;
constexpr size_t kMixedBytes = 1 << 20;
constexpr int kLevel = 8;

// The 32 bytes must match the key length given to mcrypt_generic_init. Both ciphers use this one
// key.
const uint8_t kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

const std::vector<uint8_t>& Mixed() {
  // Built on first use and then shared by reference, so the four compression benchmarks work on
  // the same 1 MiB.
  static const std::vector<uint8_t> data = EngineBench::MixedContent(kMixedBytes, 5);
  return data;
}

std::vector<uint8_t> CipherInput() {
  std::vector<uint8_t> data(kCipherBytes);
  // Multiples of 7 cut to a byte: index 37 gives 259, stored as 3. The 64 KiB make exactly 2048
  // blocks of 32 bytes, so no partial block is left over.
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  return data;
}

// The direction is a template argument, so the test inside the loop is settled at compile time and
// costs nothing per pass.
template <bool kDecrypt>
void RunRijndael(benchmark::State& state) {
  std::vector<uint8_t> data = CipherInput();
  Algorithm::Rijndael cipher;
  cipher.MakeKey(kKey);
  for (auto _ : state) {
    if (kDecrypt)
      cipher.Decrypt(data.data(), data.data(), data.size());
    else
      cipher.Encrypt(data.data(), data.data(), data.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kCipherBytes));
}

template <bool kDecrypt>
void RunMcrypt(benchmark::State& state) {
  std::vector<uint8_t> data = CipherInput();
  // libmcrypt's prototypes take non-const char pointers, hence the casts. The null directories
  // select its default search paths.
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("ecb"), nullptr);
  // ECB chains nothing between blocks and takes no initialisation vector, so the last argument is
  // null.
  mcrypt_generic_init(td, const_cast<uint8_t*>(kKey), 32, nullptr);
  for (auto _ : state) {
    if (kDecrypt)
      mdecrypt_generic(td, data.data(), int(data.size()));
    else
      mcrypt_generic(td, data.data(), int(data.size()));
    benchmark::ClobberMemory();
  }
  // The cipher state has to be released before the module that owns it is closed.
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  state.SetBytesProcessed(int64_t(state.iterations() * kCipherBytes));
}

void BM_Rijndael256Encrypt(benchmark::State& state) { RunRijndael<false>(state); }
void BM_Rijndael256Encrypt_Baseline(benchmark::State& state) { RunMcrypt<false>(state); }
void BM_Rijndael256Decrypt(benchmark::State& state) { RunRijndael<true>(state); }
void BM_Rijndael256Decrypt_Baseline(benchmark::State& state) { RunMcrypt<true>(state); }
BENCHMARK(BM_Rijndael256Encrypt);
BENCHMARK(BM_Rijndael256Encrypt_Baseline);
BENCHMARK(BM_Rijndael256Decrypt);
BENCHMARK(BM_Rijndael256Decrypt_Baseline);

void BM_CompressBuffer(benchmark::State& state) {
  const std::vector<uint8_t>& input = Mixed();
  for (auto _ : state) {
    // Starts null because CompressBuffer supplies the buffer, which must go back through
    // MemoryManager::Free. Its allocation is thus part of the time, as malloc is in the baseline.
    uint8_t* out = nullptr;
    benchmark::DoNotOptimize(CompressBuffer(input.data(), input.size(), kLevel, out));
    MemoryManager::Free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kMixedBytes));
}
void BM_CompressBuffer_Baseline(benchmark::State& state) {
  const std::vector<uint8_t>& input = Mixed();
  for (auto _ : state) {
    // compressBound gives the worst-case size, so the output always fits. compress2 overwrites
    // length with the real size, which is why it is set again on each pass.
    uLongf length = compressBound(uLong(input.size()));
    Bytef* out = static_cast<Bytef*>(std::malloc(length));
    // compress2 also writes a zlib header and an Adler-32 checksum, so the baseline's time
    // includes computing that checksum.
    benchmark::DoNotOptimize(compress2(out, &length, input.data(), uLong(input.size()), kLevel));
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kMixedBytes));
}
BENCHMARK(BM_CompressBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressBuffer_Baseline)->Unit(benchmark::kMillisecond);

void BM_UncompressBuffer(benchmark::State& state) {
  const std::vector<uint8_t>& input = Mixed();
  uint8_t* packed = nullptr;
  const size_t packedLength = CompressBuffer(input.data(), input.size(), kLevel, packed);
  for (auto _ : state) {
    uint8_t* out = nullptr;
    size_t length = 0, capacity = 0;
    benchmark::DoNotOptimize(UncompressBuffer(packed, packedLength, out, length, capacity));
    MemoryManager::Free(out);
  }
  MemoryManager::Free(packed);
  // Counts the unpacked size, not the packed one, so this rate can be set beside the compression
  // rate.
  state.SetBytesProcessed(int64_t(state.iterations() * kMixedBytes));
}
void BM_UncompressBuffer_Baseline(benchmark::State& state) {
  const std::vector<uint8_t>& input = Mixed();
  uLongf packedLength = compressBound(uLong(input.size()));
  std::vector<Bytef> packed(packedLength);
  // packedLength goes in as the capacity and comes out as the bytes written. The vector keeps its
  // larger size, so later calls must use packedLength and not packed.size().
  compress2(packed.data(), &packedLength, input.data(), uLong(input.size()), kLevel);
  for (auto _ : state) {
    // Holds the room available on entry and the unpacked size on return, so it has to be reset for
    // each call.
    uLongf length = uLong(input.size());
    Bytef* out = static_cast<Bytef*>(std::malloc(length));
    benchmark::DoNotOptimize(uncompress(out, &length, packed.data(), packedLength));
    std::free(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kMixedBytes));
}
BENCHMARK(BM_UncompressBuffer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UncompressBuffer_Baseline)->Unit(benchmark::kMillisecond);

void BM_OutputMemoryStreamWriteByte(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    // Constructed inside the loop, so set-up and release are timed too. The baseline reserves the
    // same 4096.
    OutputMemoryDataStream stream(4096);
    for (int64_t i = 0; i < count; ++i) stream.WriteByte(uint8_t(i));
    benchmark::DoNotOptimize(stream.GetSize());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
void BM_OutputMemoryStreamWriteByte_Baseline(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    std::vector<uint8_t> bytes;
    bytes.reserve(4096);
    for (int64_t i = 0; i < count; ++i) bytes.push_back(uint8_t(i));
    benchmark::DoNotOptimize(bytes.size());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
// In the baseline 1000 bytes fit the 4096 reserved, so nothing is moved, while 100000 force the
// vector to reallocate several times.
BENCHMARK(BM_OutputMemoryStreamWriteByte)->Arg(1000)->Arg(100000);
BENCHMARK(BM_OutputMemoryStreamWriteByte_Baseline)->Arg(1000)->Arg(100000);

}  // namespace
