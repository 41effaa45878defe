#include "CorvaneZipFile.h"

#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "CorvaneFileDataStream.h"
#include "CorvaneMemoryDataStream.h"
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

  explicit ZipFilePrivate(const std::string& path)
      : m_Path(path), m_Archive(unzOpen64(path.c_str())), m_Length(FileLength(path)) {
    BuildIndex();
  }
  ~ZipFilePrivate() override {
    if (m_Archive) unzClose(m_Archive);
  }

  void BuildIndex();
  // Whether the archive can hold what the directory declares for the entry.
  bool Plausible(const Entry& entry) const;
  uint8_t* Read(const Entry& entry);
  // A stored entry's bytes as they lie in the archive; null when it cannot
  // hold them.
  RefPointer<IDataStream> OpenStored(const Entry& entry);

  std::string m_Path;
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

RefPointer<IDataStream> ZipFilePrivate::OpenStored(const Entry& entry) {
  unz64_file_pos position = entry.position;
  if (unzGoToFilePos64(m_Archive, &position) != UNZ_OK || unzOpenCurrentFile(m_Archive) != UNZ_OK) return nullptr;
  const uint64_t at = unzGetCurrentFileZStreamPos64(m_Archive);
  unzCloseCurrentFile(m_Archive);
  if (at == 0 || m_Length < 0 || at > uint64_t(m_Length) || entry.size > uint64_t(m_Length) - at) return nullptr;
  FILE* file = std::fopen(m_Path.c_str(), "rb");
  if (!file) return nullptr;
  return RefPointer<IDataStream>(new CFileDataStream(int64_t(at), file, int64_t(at + entry.size), true));
}

namespace {

// A zip entry inflated as it is read, through a handle of its own on the
// archive. Reading back starts the entry again; reading ahead inflates up
// to the target.
class ZipEntryStream : public IDataStream {
 public:
  ZipEntryStream(unzFile archive, const unz64_file_pos& position, uint64_t size)
      : m_Archive(archive), m_Entry(position), m_Size(int64_t(size)) {
    m_Open = Restart();
  }
  ~ZipEntryStream() override { Close(); }
  ZipEntryStream(const ZipEntryStream&) = delete;
  ZipEntryStream& operator=(const ZipEntryStream&) = delete;

  bool IsOpen() const { return m_Open; }

  void Close() override {
    if (m_Archive) {
      if (m_Open) unzCloseCurrentFile(m_Archive);
      unzClose(m_Archive);
    }
    m_Archive = nullptr;
    m_Open = false;
    m_Size = m_Position = m_ReadAt = 0;
  }
  void Flush() override {}
  bool IsEOF() const override { return m_Position >= m_Size; }
  int64_t GetSize() const override { return m_Size; }
  int64_t Tell() const override { return m_Position; }
  int64_t Write(const void*, int64_t) override { return 0; }
  int WriteByte(uint8_t) override { return 0; }
  bool ReadByte(uint8_t& byte) override { return Read(&byte, 1) == 1; }
  int64_t GetSeekCost(int64_t position) const override {
    return position >= m_ReadAt ? position - m_ReadAt : position;
  }

  int64_t Read(void* buffer, int64_t count) override {
    if (count <= 0 || !buffer || !m_Archive || count > m_Size - m_Position) return 0;
    if (m_ReadAt > m_Position && !Restart()) return 0;
    uint8_t skipped[16 * 1024];
    while (m_ReadAt < m_Position)
      if (!Inflate(skipped, std::min<int64_t>(int64_t(sizeof(skipped)), m_Position - m_ReadAt))) return 0;
    if (!Inflate(static_cast<uint8_t*>(buffer), count)) return 0;
    m_Position += count;
    return count;
  }

  bool Seek(int64_t offset, int origin) override {
    int64_t target = 0;
    if (!MemorySeekTarget(m_Position, m_Size, offset, origin, target) || target < 0 || target > m_Size) return false;
    m_Position = target;
    return true;
  }

 private:
  bool Restart() {
    if (!m_Archive) return false;
    if (m_Open) unzCloseCurrentFile(m_Archive);
    m_ReadAt = 0;
    unz64_file_pos position = m_Entry;
    m_Open = unzGoToFilePos64(m_Archive, &position) == UNZ_OK && unzOpenCurrentFile(m_Archive) == UNZ_OK;
    return m_Open;
  }

  // Exactly `count` more bytes of the entry, else false.
  bool Inflate(uint8_t* out, int64_t count) {
    if (!m_Open) return false;
    for (int64_t done = 0; done < count;) {
      const int got = unzReadCurrentFile(m_Archive, out + done, unsigned(std::min<int64_t>(count - done, kMaxChunk)));
      if (got <= 0) return false;
      done += got;
      m_ReadAt += got;
    }
    return true;
  }

  unzFile m_Archive;
  unz64_file_pos m_Entry;
  bool m_Open = false;
  int64_t m_Size;
  int64_t m_Position = 0;
  // Where the entry's inflation stands.
  int64_t m_ReadAt = 0;
};

}  // namespace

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

RefPointer<IDataStream> ZipFile::OpenEntryStream(const std::string& name) {
  if (!m_Private->m_Archive || name.empty()) return nullptr;
  const auto found = m_Private->m_Index.find(name);
  if (found == m_Private->m_Index.end()) return nullptr;
  const ZipFilePrivate::Entry& entry = found->second;
  if (entry.size > uint64_t(INT64_MAX) || !m_Private->Plausible(entry)) return nullptr;
  // Stored bytes are the entry: read where they lie, seeking anywhere at no
  // cost, instead of through the archive's sequential reader.
  if (entry.method == 0) return m_Private->OpenStored(entry);
  unzFile archive = unzOpen64(m_Private->m_Path.c_str());
  if (!archive) return nullptr;
  RefPointer<ZipEntryStream> stream(new ZipEntryStream(archive, entry.position, entry.size));
  if (!stream->IsOpen()) return nullptr;
  return RefPointer<IDataStream>(stream.Get());
}

}  // namespace Corvane
