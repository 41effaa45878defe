#include "CorvaneZipFile.h"

#include <unzip.h>

#include <map>

#include "CorvaneMemoryManager.h"

namespace Corvane {

class ZipFilePrivate : public MemoryObject {
 public:
  struct Entry {
    unz64_file_pos position;
    uint64_t size;
  };

  explicit ZipFilePrivate(const std::string& path) : m_Archive(unzOpen64(path.c_str())) { BuildIndex(); }
  ~ZipFilePrivate() override {
    if (m_Archive) unzClose(m_Archive);
  }

  void BuildIndex();
  uint8_t* Read(const Entry& entry);

  unzFile m_Archive;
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
    m_Index[name] = entry;
  }
}

uint8_t* ZipFilePrivate::Read(const Entry& entry) {
  if (entry.size > SIZE_MAX - 1) return nullptr;
  unz64_file_pos position = entry.position;
  if (unzGoToFilePos64(m_Archive, &position) != UNZ_OK || unzOpenCurrentFile(m_Archive) != UNZ_OK) return nullptr;
  uint8_t* buffer = static_cast<uint8_t*>(MemoryManager::Malloc(size_t(entry.size)));
  bool whole = buffer != nullptr;
  uint64_t done = 0;
  while (whole && done < entry.size) {
    const uint64_t left = entry.size - done;
    const unsigned chunk = left > (1u << 30) ? (1u << 30) : unsigned(left);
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
