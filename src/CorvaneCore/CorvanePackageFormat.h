// The fixed-size records of a ".pkg" package file, each read and written
// field by field in little-endian order: the content version, the entry
// header stored in every directory-tree node, the package header and a free
// block. Shared by the package file, its tree nodes and the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "CorvaneByteOrder.h"

namespace Corvane {

// Open modes of package entries and disk files.
enum FILEOPENMODE { READONLY = 0, WRITEONLY = 1 };


// A content version. The eight bytes, read as one little-endian number,
// order versions by major, minor, compatible and build.
struct FileVersion {
  static constexpr size_t kByteSize = 8;

  uint16_t m_BuildNumber = 0;
  uint16_t m_CompatibleVersion = 0;
  uint16_t m_MinorVersion = 0;
  uint16_t m_MajorVersion = 0;

  // No version; given to a loader it asks for the newest.
  static const FileVersion ms_InvalidFileVersion;

  FileVersion() = default;
  FileVersion(uint16_t major, uint16_t minor, uint16_t compatible, uint16_t build)
      : m_BuildNumber(build), m_CompatibleVersion(compatible), m_MinorVersion(minor), m_MajorVersion(major) {}

  uint64_t ToNumber() const {
    return uint64_t(m_BuildNumber) | (uint64_t(m_CompatibleVersion) << 16) | (uint64_t(m_MinorVersion) << 32) |
           (uint64_t(m_MajorVersion) << 48);
  }
  static FileVersion FromNumber(uint64_t n) {
    return FileVersion(uint16_t(n >> 48), uint16_t(n >> 32), uint16_t(n >> 16), uint16_t(n));
  }
  // "major.minor.compatible.build"
  std::string ToString() const;

  void Write(uint8_t* out) const { StoreLE64(out, ToNumber()); }
  static FileVersion Read(const uint8_t* in) { return FromNumber(LoadLE64(in)); }

  friend bool operator<(const FileVersion& a, const FileVersion& b) { return a.ToNumber() < b.ToNumber(); }
  friend bool operator>(const FileVersion& a, const FileVersion& b) { return b < a; }
  friend bool operator<=(const FileVersion& a, const FileVersion& b) { return !(b < a); }
  friend bool operator>=(const FileVersion& a, const FileVersion& b) { return !(a < b); }
  friend bool operator==(const FileVersion& a, const FileVersion& b) { return a.ToNumber() == b.ToNumber(); }
  friend bool operator!=(const FileVersion& a, const FileVersion& b) { return !(a == b); }
};

// Where a tree node's stored bytes are and how to turn them back into the
// plain data.
struct FILEHEADINFO {
  static constexpr size_t kByteSize = 56;
  static constexpr uint32_t kEnciphered = 1;
  static constexpr uint32_t kMaxPasswordLength = 16;

  uint32_t m_Offset = 0;        // 0 for an empty entry
  uint32_t m_Size = 0;          // stored bytes (deflated, maybe enciphered)
  uint32_t m_OriginalSize = 0;  // plain bytes
  // Which file of a package set holds the bytes: 0 for the package whose tree
  // holds the node, n for the set's n-th numbered package. Entries that never
  // left their package keep the zero the format has here.
  uint32_t m_PackageIndex = 0;
  uint32_t m_Reserved = 0;
  uint32_t m_CRC32 = 0;
  uint32_t m_Flags = 0;
  int64_t m_CreateTime = 0;
  uint8_t m_Password[kMaxPasswordLength] = {};
  uint32_t m_PasswordLength = 0;

  bool IsEnciphered() const { return (m_Flags & kEnciphered) != 0; }
  // The key length the cipher may read from m_Password, whatever a damaged
  // file says.
  uint32_t KeyLength() const { return m_PasswordLength < kMaxPasswordLength ? m_PasswordLength : kMaxPasswordLength; }

  void Write(uint8_t* out) const;
  static FILEHEADINFO Read(const uint8_t* in);
};

// The 104-byte package header (enciphered with the package password).
struct PackageHeader {
  static constexpr size_t kByteSize = 104;

  uint32_t m_EntryCount = 0;
  uint32_t m_SizeLimit = 0;
  uint32_t m_DataStart = 0;
  uint32_t m_DataSize = 0;
  uint32_t m_FreeListOffset = 0;
  uint32_t m_FreeListCount = 0;
  uint32_t m_TreeOffset = 0;
  uint32_t m_TreeSize = 0;
  FileVersion m_Version;

  uint64_t DataEnd() const { return uint64_t(m_DataStart) + m_DataSize; }

  void Write(uint8_t* out) const;
  static PackageHeader Read(const uint8_t* in);
};

struct FreeBlock {
  static constexpr size_t kByteSize = 8;

  uint32_t m_Offset = 0;
  uint32_t m_Size = 0;

  uint64_t End() const { return uint64_t(m_Offset) + m_Size; }
  friend bool operator==(const FreeBlock& a, const FreeBlock& b) {
    return a.m_Offset == b.m_Offset && a.m_Size == b.m_Size;
  }
};

// A buffer from MemoryManager::Malloc that goes back with Free unless
// released.
class MallocBuffer {
 public:
  MallocBuffer() = default;
  MallocBuffer(uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
  ~MallocBuffer();
  MallocBuffer(const MallocBuffer&) = delete;
  MallocBuffer& operator=(const MallocBuffer&) = delete;
  MallocBuffer(MallocBuffer&& other) noexcept : m_Data(other.m_Data), m_Size(other.m_Size) {
    other.m_Data = nullptr;
    other.m_Size = 0;
  }
  MallocBuffer& operator=(MallocBuffer&& other) noexcept;

  // Frees what it held and takes `data`.
  void Reset(uint8_t* data = nullptr, size_t size = 0);
  uint8_t* Release() {
    uint8_t* data = m_Data;
    m_Data = nullptr;
    m_Size = 0;
    return data;
  }
  uint8_t* Data() const { return m_Data; }
  size_t Size() const { return m_Size; }

 private:
  uint8_t* m_Data = nullptr;
  size_t m_Size = 0;
};

}  // namespace Corvane
