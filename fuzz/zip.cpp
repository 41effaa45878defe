// Zip archives, the file system's last fallback: the index, a whole read of
// every entry and a streamed one (read ahead, back and from the end). Where
// both read, they give the same bytes. Directory sizes are outside input
// too.
#include <unzip.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "CorvaneMemoryManager.h"
#include "CorvaneZipFile.h"
#include "FuzzSupport.h"

namespace {

void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                  bool deflate) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) std::abort();
  for (const auto& [name, data] : entries) {
    zip_fileinfo info = {};
    if (zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
                              deflate ? 6 : 0, 0) != ZIP_OK)
      std::abort();
    if (!data.empty()) zipWriteInFileInZip(zip, data.data(), unsigned(data.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
}

void WriteSeeds(const std::string& folder) {
  std::string text;
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + " of the entry\n";
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"data/a.txt", text}, {"empty.txt", ""}, {"data/", ""}, {"b.bin", std::string("\x01\x02\xff\x00\x7f", 5)}};
  for (const bool deflate : {true, false}) {
    const std::string path = FuzzSupport::WorkFolder() + "/seed.zip";
    WriteArchive(path, entries, deflate);
    FuzzSupport::WriteSeed(folder, deflate ? "deflated" : "stored", FuzzSupport::ReadFile(path));
  }
}

// The entry streamed, at its start, middle, start again and end; each
// piece that reads is the whole read's bytes there, when that read.
void ReadStreamed(Corvane::ZipFile& zip, const std::string& name, const uint8_t* whole, size_t length) {
  using namespace Corvane;
  RefPointer<IDataStream> stream = zip.OpenEntryStream(name);
  if (!stream) return;
  const int64_t size = stream->GetSize();
  if (size < 0) std::abort();
  std::string piece(size_t(std::min<int64_t>(size, 4096)), '\0');
  for (const int64_t at : {int64_t(0), size / 2, int64_t(0), size - int64_t(piece.size())}) {
    if (stream->GetSeekCost(at) < 0 || !stream->Seek(at, IDataStream::kFromStart)) std::abort();
    if (piece.empty() || stream->Read(piece.data(), int64_t(piece.size())) != int64_t(piece.size())) continue;
    if (whole && uint64_t(at) + piece.size() <= length && std::memcmp(piece.data(), whole + at, piece.size()) != 0) {
      std::fprintf(stderr, "a streamed read gave other bytes than the whole read\n");
      std::abort();
    }
  }
}

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  Corvane::ZipFile zip(FuzzSupport::WriteInput("input.zip", data, size));
  for (const std::string& name : zip.GetEntryNames()) {
    size_t length = 1;
    uint8_t* bytes = zip.ReadEntry(name, length);
    if (!bytes && length != 0) std::abort();
    ReadStreamed(zip, name, bytes, length);
    if (bytes && length) bytes[length - 1] ^= 1;  // the whole entry is there
    MemoryManager::Free(bytes);
  }
  return 0;
}
