#include "CorvaneZipFile.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "CorvaneMemoryManager.h"

namespace Corvane {

namespace {

// The most deflate can expand: 258 bytes from a match of a little over two
// bits, so 1032 bytes per byte read at most.
constexpr uint64_t kMaxDeflateRatio = 1032;
// First buffer of a read; it doubles up to the declared size as data comes.
constexpr uint64_t kFirstReadCapacity = 0x40000;
constexpr unsigned kMaxChunk = 1u << 30;

int64_t FileLength(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  int64_t length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = ftello(file);
  std::fclose(file);
  return length;
}

}  // namespace

class ZipFilePrivate : public MemoryObject {
 public:
  struct Entry {
    unz64_file_pos position;
    uint64_t size;
    uint64_t storedSize;
    unsigned long method;
  };

  explicit ZipFilePrivate(const std::string& path) : m_Archive(unzOpen64(path.c_str())), m_Length(FileLength(path)) {
    BuildIndex();
  }
  ~ZipFilePrivate() override {
    if (m_Archive) unzClose(m_Archive);
  }

  void BuildIndex();
  // Whether the archive can hold what the directory declares for the entry.
  bool Plausible(const Entry& entry) const;
  uint8_t* Read(const Entry& entry);

  unzFile m_Archive;
  int64_t m_Length;
  std::map<std::string, Entry> m_Index;
};

void ZipFilePrivate::BuildIndex() {
  m_Index.clear();
  if (!m_Archive) return;
  for (int code = unzGoToFirstFile(m_Archive); code == UNZ_OK; code = unzGoToNextFile(m_Archive)) {
    // Ask for the name length first so that every name is read whole.
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(m_Archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    std::string name(info.size_filename, '\0');
    if (unzGetCurrentFileInfo64(m_Archive, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    Entry entry;
    if (unzGetFilePos64(m_Archive, &entry.position) != UNZ_OK) break;
    entry.size = info.uncompressed_size;
    entry.storedSize = info.compressed_size;
    entry.method = info.compression_method;
    m_Index[name] = entry;
  }
}

bool ZipFilePrivate::Plausible(const Entry& entry) const {
  if (m_Length < 0 || entry.storedSize > uint64_t(m_Length)) return false;
  if (entry.method == 0) return entry.size <= entry.storedSize;
  return entry.size / kMaxDeflateRatio <= entry.storedSize;
}

// The directory's sizes are outside input: an entry is refused when the
// archive could not hold it, and the buffer grows with the data actually
// inflated, up to the declared size, instead of being allocated up front.
uint8_t* ZipFilePrivate::Read(const Entry& entry) {
  if (entry.size > SIZE_MAX - 1 || !Plausible(entry)) return nullptr;
  unz64_file_pos position = entry.position;
  if (unzGoToFilePos64(m_Archive, &position) != UNZ_OK || unzOpenCurrentFile(m_Archive) != UNZ_OK) return nullptr;
  uint64_t room = std::min(entry.size, kFirstReadCapacity);
  uint8_t* buffer = static_cast<uint8_t*>(MemoryManager::Malloc(size_t(room)));
  bool whole = buffer != nullptr;
  uint64_t done = 0;
  while (whole && done < entry.size) {
    if (done == room) {
      const uint64_t grown = std::min(entry.size, room * 2);
      uint8_t* bigger = static_cast<uint8_t*>(MemoryManager::Realloc(buffer, size_t(grown)));
      if (!bigger) {
        whole = false;
        break;
      }
      buffer = bigger;
      room = grown;
    }
    const unsigned chunk = unsigned(std::min<uint64_t>(room - done, kMaxChunk));
    const int got = unzReadCurrentFile(m_Archive, buffer + done, chunk);
    if (got <= 0) whole = false;
    else done += uint64_t(got);
  }
  // Closing after the whole entry was read checks its CRC.
  if (unzCloseCurrentFile(m_Archive) != UNZ_OK) whole = false;
  if (!whole) {
    MemoryManager::Free(buffer);
    return nullptr;
  }
  return buffer;
}

ZipFile::ZipFile(const std::string& path) : m_Private(new ZipFilePrivate(path)) {}

ZipFile::~ZipFile() { delete m_Private; }

bool ZipFile::IsOpen() const { return m_Private->m_Archive != nullptr; }

std::vector<std::string> ZipFile::GetEntryNames() const {
  std::vector<std::string> names;
  names.reserve(m_Private->m_Index.size());
  for (const auto& item : m_Private->m_Index) names.push_back(item.first);
  return names;
}

uint8_t* ZipFile::ReadEntry(const std::string& name, size_t& size) {
  size = 0;
  if (!m_Private->m_Archive || name.empty()) return nullptr;
  const auto found = m_Private->m_Index.find(name);
  if (found == m_Private->m_Index.end()) return nullptr;
  uint8_t* buffer = m_Private->Read(found->second);
  if (buffer) size = size_t(found->second.size);
  return buffer;
}

}  // namespace Corvane
