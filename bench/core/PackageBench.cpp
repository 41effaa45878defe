// Opening and reading a package entry against reading the same bytes from a
// plain file, and path lookup in a package tree against a hash map.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchData.h"
#include "CorvaneCompress.h"
#include "CorvaneFileSystem.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneOperationSystem.h"
#include "CorvanePackageFile.h"
#include "CorvaneRijndael.h"

using namespace Corvane;

namespace {

// Every benchmark here works on one Fixture, built by the first call to Shared(): it creates the
// file system, fills and saves a package, and writes the comparison files beside it. Shared() must
// therefore run before FileSystem::Instance() is used. Three benchmarks time the same ReadEntry,
// each paired with a baseline that does a different share of the work: inflate only, plain read
// only, or decipher and inflate. The last pair looks up the tree's paths one after another in the
// package and in a hash map.
constexpr size_t kEntryBytes = 64 * 1024;
constexpr int kTreeDirectories = 100;
constexpr int kTreeFiles = 99;  // with the directories: 10,000 nodes

// The fixed seed makes the content the same in every run, so the compressed size and the times
// stay comparable.
std::vector<uint8_t> EntryData() { return EngineBench::MixedContent(kEntryBytes, 11); }

std::string TreePath(int directory, int file) {
  return "dir" + std::to_string(directory) + "/file" + std::to_string(file) + ".png";
}

// One file system for the whole run, over a package holding the 64 KiB
// entry (deflated and enciphered), the 10,000-node tree, and beside it the
// plain and the deflated bytes as ordinary files.
struct Fixture {
  std::string folder;
  std::string plainPath;
  std::string deflatedPath;
  std::string storedPath;
  std::vector<std::string> treePaths;

  Fixture() {
    // A writable array, not a pointer to a literal, because mkdtemp writes the chosen name over
    // the X characters.
    char pattern[] = "/tmp/engine-bench-XXXXXX";
    folder = mkdtemp(pattern);
    folder += "/";
    // The pointer is not kept: the object is reached through Instance() from here on, and the
    // destructor deletes it the same way.
    new FileSystem();
    FileSystem* fileSystem = FileSystem::Instance();
    fileSystem->Create(folder, "bench", FileVersion(1, 0, 0, 0));
    const std::vector<uint8_t> data = EntryData();
    FILEHEADINFO info;
    info.m_OriginalSize = uint32_t(data.size());
    info.m_Flags = FILEHEADINFO::kEnciphered;
    // Counts the key's characters without the terminator. BM_PackageEntryReadVsDecipher_Baseline
    // passes the same key and length to DecryptBuffer, so change them together.
    info.m_PasswordLength = 8;
    std::memcpy(info.m_Password, "entrykey", 8);
    PathTreeNode* node = nullptr;
    // Set-up failures abort the process, since times taken over a half-built package would mean
    // nothing. Unlike assert, this also holds in builds with NDEBUG.
    if (!fileSystem->AddFile("ui/entry.bin", info, data.data(), node)) std::abort();
    // 100 directories of 99 files give 9,900 paths in treePaths; the directories themselves are
    // nodes but are not looked up.
    for (int d = 0; d < kTreeDirectories; ++d) {
      for (int f = 0; f < kTreeFiles; ++f) {
        treePaths.push_back(TreePath(d, f));
        // These entries carry a default header and no data, as only their names matter to the
        // lookup.
        FILEHEADINFO empty;
        if (!fileSystem->AddFile(treePaths.back(), empty, nullptr, node)) std::abort();
      }
    }
    if (!fileSystem->Save()) std::abort();

    plainPath = folder + "plain.bin";
    Write(plainPath, data.data(), data.size());
    uint8_t* packed = nullptr;
    // Uses the file system's own level, so the baseline inflates data packed at the level the
    // package is set to. The buffer comes back through packed and is released with
    // MemoryManager::Free, not std::free.
    const size_t packedLength = CompressBuffer(data.data(), data.size(), fileSystem->GetCompressLevel(), packed);
    deflatedPath = folder + "deflated.bin";
    Write(deflatedPath, packed, packedLength);
    MemoryManager::Free(packed);
    MallocBuffer stored;
    // Built from the same info, data and level as the entry, so its baseline has both the cipher
    // and the inflate step to undo.
    if (!PackageFile::MakeStoredForm(info, data.data(), data.size(), fileSystem->GetCompressLevel(), stored))
      std::abort();
    storedPath = folder + "stored.bin";
    Write(storedPath, stored.Data(), stored.Size());
  }

  ~Fixture() {
    // The file system goes first, while the folder that holds its package still exists.
    delete FileSystem::Instance();
    OperationSystem::RemovePath(folder);
  }

  static void Write(const std::string& path, const void* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
  }
};

Fixture& Shared() {
  // A function-local static is built on the first call and destroyed at exit. Benchmarks call this
  // ahead of their timed loop, so the set-up is not measured.
  static Fixture fixture;
  return fixture;
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  // Room for 128 KiB, twice the entry, because packed or enciphered bytes can be slightly longer
  // than the plain ones. A longer file would be cut off here, so raise this if the fixture writes
  // bigger ones.
  std::vector<uint8_t> bytes(kEntryBytes * 2);
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  bytes.resize(n);
  return bytes;
}

void ReadEntry(benchmark::State& state) {
  // Called for its effect: it makes sure the file system exists before Instance() is asked for it.
  Fixture& fixture = Shared();
  FileSystem* fileSystem = FileSystem::Instance();
  std::vector<uint8_t> out(kEntryBytes);
  for (auto _ : state) {
    // The entry was added as ui/entry.bin. Opening it with capitals and a backslash makes the
    // lookup fold case and separators as part of the measured work.
    FILEOPENINFO info = fileSystem->OpenFile("UI\\Entry.bin", READONLY);
    if (info.m_DataStream->Read(out.data(), int64_t(out.size())) != int64_t(out.size())) std::abort();
    fileSystem->CloseFile(info);
    benchmark::DoNotOptimize(out.data());
  }
  (void)fixture;
}

// The package path: lookup, open, read, decipher, inflate.
void BM_PackageEntryRead(benchmark::State& state) { ReadEntry(state); }

// The same deflated bytes from a plain file, read with fread and inflated
// by zlib directly.
void BM_PackageEntryRead_Baseline(benchmark::State& state) {
  Fixture& fixture = Shared();
  std::vector<uint8_t> out(kEntryBytes);
  for (auto _ : state) {
    const std::vector<uint8_t> packed = ReadWhole(fixture.deflatedPath);
    // Zeroing leaves the allocator hooks null, which tells zlib to use its defaults.
    z_stream z = {};
    // Negative window bits select raw deflate, with no zlib header or checksum, which is the form
    // CompressBuffer wrote to the file.
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = const_cast<uint8_t*>(packed.data());
    z.avail_in = uInt(packed.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    inflateEnd(&z);
    // Stands in for checking inflate's result: damaged or short input yields fewer than 64 KiB and
    // stops the run. The total is still readable after inflateEnd.
    if (z.total_out != out.size()) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
}

// The package path against reading the plain bytes with fread alone.
void BM_PackageEntryReadVsPlain(benchmark::State& state) { ReadEntry(state); }

void BM_PackageEntryReadVsPlain_Baseline(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    const std::vector<uint8_t> plain = ReadWhole(fixture.plainPath);
    benchmark::DoNotOptimize(plain.data());
  }
}

// The package path against the same work done by hand: fread of the stored
// bytes, the cipher, inflate.
void BM_PackageEntryReadVsDecipher(benchmark::State& state) { ReadEntry(state); }

void BM_PackageEntryReadVsDecipher_Baseline(benchmark::State& state) {
  Fixture& fixture = Shared();
  for (auto _ : state) {
    const std::vector<uint8_t> stored = ReadWhole(fixture.storedPath);
    uint8_t* packed = nullptr;
    size_t packedLength = 0;
    if (!DecryptBuffer("entrykey", 8, stored.data(), stored.size(), nullptr, packed, packedLength)) std::abort();
    uint8_t* plain = nullptr;
    size_t plainLength = 0, capacity = 0;
    // The length is tested as well as the result, so a stream that unpacks to another size also
    // stops the run.
    if (!UncompressBuffer(packed, packedLength, plain, plainLength, capacity) || plainLength != kEntryBytes)
      std::abort();
    benchmark::DoNotOptimize(plain);
    MemoryManager::Free(plain);
    MemoryManager::Free(packed);
  }
}

void BM_PathLookup(benchmark::State& state) {
  Fixture& fixture = Shared();
  FileSystem* fileSystem = FileSystem::Instance();
  size_t i = 0;
  for (auto _ : state) {
    PathTreeNode* node = fileSystem->GetPathTreeNode(fixture.treePaths[i]);
    benchmark::DoNotOptimize(node);
    // Wraps by comparison, which keeps a division out of the timed loop. The index carries over
    // between iterations, so each one looks up the next path.
    if (++i == fixture.treePaths.size()) i = 0;
  }
}

void BM_PathLookup_Baseline(benchmark::State& state) {
  Fixture& fixture = Shared();
  std::unordered_map<std::string, int> map;
  // Filled before timing starts, so only find is measured. The map matches keys byte for byte.
  for (size_t n = 0; n < fixture.treePaths.size(); ++n) map.emplace(fixture.treePaths[n], int(n));
  size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(fixture.treePaths[i]);
    benchmark::DoNotOptimize(it);
    if (++i == fixture.treePaths.size()) i = 0;
  }
}

}  // namespace

BENCHMARK(BM_PackageEntryRead);
BENCHMARK(BM_PackageEntryRead_Baseline);
BENCHMARK(BM_PackageEntryReadVsPlain);
BENCHMARK(BM_PackageEntryReadVsPlain_Baseline);
BENCHMARK(BM_PackageEntryReadVsDecipher);
BENCHMARK(BM_PackageEntryReadVsDecipher_Baseline);
BENCHMARK(BM_PathLookup);
BENCHMARK(BM_PathLookup_Baseline);
