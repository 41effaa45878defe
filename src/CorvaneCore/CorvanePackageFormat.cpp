/*
 * Turns the package's fixed-size records into bytes and back, and implements the buffer that owns
 * allocated data. Each Write and its Read use the same literal byte offsets, so a field moved in
 * one must move in the other, or existing packages no longer read. Neither checks the caller's
 * buffer, which must span the record's kByteSize.
 */
#include "CorvanePackageFormat.h"

#include <cstring>

#include "CorvaneMemoryManager.h"

namespace Corvane {


const FileVersion FileVersion::ms_InvalidFileVersion(0, 0, 65535, 65535);

std::string FileVersion::ToString() const {
  return std::to_string(m_MajorVersion) + "." + std::to_string(m_MinorVersion) + "." +
         std::to_string(m_CompatibleVersion) + "." + std::to_string(m_BuildNumber);
}

void FILEHEADINFO::Write(uint8_t* out) const {
  StoreLE32(out + 0, m_Offset);
  StoreLE32(out + 4, m_Size);
  StoreLE32(out + 8, m_OriginalSize);
  StoreLE32(out + 12, m_PackageIndex);
  StoreLE32(out + 16, m_Reserved);
  StoreLE32(out + 20, m_CRC32);
  StoreLE32(out + 24, m_Flags);
  // The time fills bytes 28 to 35 without alignment padding, so copying the struct whole would not
  // give this layout.
  StoreLE64(out + 28, uint64_t(m_CreateTime));
  std::memcpy(out + 36, m_Password, kMaxPasswordLength);
  StoreLE32(out + 52, m_PasswordLength);
}

FILEHEADINFO FILEHEADINFO::Read(const uint8_t* in) {
  FILEHEADINFO info;
  info.m_Offset = LoadLE32(in + 0);
  info.m_Size = LoadLE32(in + 4);
  info.m_OriginalSize = LoadLE32(in + 8);
  info.m_PackageIndex = LoadLE32(in + 12);
  info.m_Reserved = LoadLE32(in + 16);
  info.m_CRC32 = LoadLE32(in + 20);
  info.m_Flags = LoadLE32(in + 24);
  info.m_CreateTime = int64_t(LoadLE64(in + 28));
  std::memcpy(info.m_Password, in + 36, kMaxPasswordLength);
  // Kept as read, even above 16; KeyLength() applies the cap.
  info.m_PasswordLength = LoadLE32(in + 52);
  return info;
}

void PackageHeader::Write(uint8_t* out) const {
  // The fields fill only 40 of the 104 bytes; without this the rest would carry whatever the
  // caller's buffer held.
  std::memset(out, 0, kByteSize);
  StoreLE32(out + 0, m_EntryCount);
  StoreLE32(out + 4, m_SizeLimit);
  StoreLE32(out + 8, m_DataStart);
  StoreLE32(out + 12, m_DataSize);
  StoreLE32(out + 16, m_FreeListOffset);
  StoreLE32(out + 20, m_FreeListCount);
  StoreLE32(out + 24, m_TreeOffset);
  StoreLE32(out + 28, m_TreeSize);
  m_Version.Write(out + 32);
}

PackageHeader PackageHeader::Read(const uint8_t* in) {
  PackageHeader header;
  header.m_EntryCount = LoadLE32(in + 0);
  header.m_SizeLimit = LoadLE32(in + 4);
  header.m_DataStart = LoadLE32(in + 8);
  header.m_DataSize = LoadLE32(in + 12);
  header.m_FreeListOffset = LoadLE32(in + 16);
  header.m_FreeListCount = LoadLE32(in + 20);
  header.m_TreeOffset = LoadLE32(in + 24);
  header.m_TreeSize = LoadLE32(in + 28);
  header.m_Version = FileVersion::Read(in + 32);
  return header;
}

MallocBuffer::~MallocBuffer() { MemoryManager::Free(m_Data); }

MallocBuffer& MallocBuffer::operator=(MallocBuffer&& other) noexcept {
  if (this != &other) {
    // Read before Release(), which sets the size to zero.
    const size_t size = other.m_Size;
    Reset(other.Release(), size);
  }
  return *this;
}

void MallocBuffer::Reset(uint8_t* data, size_t size) {
  // Passing the block already held only changes its size; freeing it would leave m_Data dangling.
  if (m_Data != data) MemoryManager::Free(m_Data);
  m_Data = data;
  m_Size = size;
}

}  // namespace Corvane
