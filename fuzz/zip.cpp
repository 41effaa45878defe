// Zip archives, the file system's last fallback: the index and a whole read
// of every entry. Directory sizes are outside input too.
#include <unzip.h>
#include <zip.h>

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

}  // namespace

FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Corvane;
  Corvane::ZipFile zip(FuzzSupport::WriteInput("input.zip", data, size));
  for (const std::string& name : zip.GetEntryNames()) {
    size_t length = 1;
    uint8_t* bytes = zip.ReadEntry(name, length);
    if (!bytes && length != 0) std::abort();
    if (bytes && length) bytes[length - 1] ^= 1;  // the whole entry is there
    MemoryManager::Free(bytes);
  }
  return 0;
}
