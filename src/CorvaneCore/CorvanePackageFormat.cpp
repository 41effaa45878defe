#include "CorvanePackageFormat.h"

#include <cstring>

#include "CorvaneMemoryManager.h"

namespace Corvane {

using namespace PackageBytes;

const FileVersion FileVersion::ms_InvalidFileVersion(0, 0, 65535, 65535);

std::string FileVersion::ToString() const {
  return std::to_string(m_MajorVersion) + "." + std::to_string(m_MinorVersion) + "." +
         std::to_string(m_CompatibleVersion) + "." + std::to_string(m_BuildNumber);
}

void FILEHEADINFO::Write(uint8_t* out) const {
  PutU32(out + 0, m_Offset);
  PutU32(out + 4, m_Size);
  PutU32(out + 8, m_OriginalSize);
  PutU32(out + 12, m_PackageIndex);
  PutU32(out + 16, m_Reserved);
  PutU32(out + 20, m_CRC32);
  PutU32(out + 24, m_Flags);
  PutU64(out + 28, uint64_t(m_CreateTime));
  std::memcpy(out + 36, m_Password, kMaxPasswordLength);
  PutU32(out + 52, m_PasswordLength);
}

FILEHEADINFO FILEHEADINFO::Read(const uint8_t* in) {
  FILEHEADINFO info;
  info.m_Offset = GetU32(in + 0);
  info.m_Size = GetU32(in + 4);
  info.m_OriginalSize = GetU32(in + 8);
  info.m_PackageIndex = GetU32(in + 12);
  info.m_Reserved = GetU32(in + 16);
  info.m_CRC32 = GetU32(in + 20);
  info.m_Flags = GetU32(in + 24);
  info.m_CreateTime = int64_t(GetU64(in + 28));
  std::memcpy(info.m_Password, in + 36, kMaxPasswordLength);
  info.m_PasswordLength = GetU32(in + 52);
  return info;
}

void PackageHeader::Write(uint8_t* out) const {
  std::memset(out, 0, kByteSize);
  PutU32(out + 0, m_EntryCount);
  PutU32(out + 4, m_SizeLimit);
  PutU32(out + 8, m_DataStart);
  PutU32(out + 12, m_DataSize);
  PutU32(out + 16, m_FreeListOffset);
  PutU32(out + 20, m_FreeListCount);
  PutU32(out + 24, m_TreeOffset);
  PutU32(out + 28, m_TreeSize);
  m_Version.Write(out + 32);
}

PackageHeader PackageHeader::Read(const uint8_t* in) {
  PackageHeader header;
  header.m_EntryCount = GetU32(in + 0);
  header.m_SizeLimit = GetU32(in + 4);
  header.m_DataStart = GetU32(in + 8);
  header.m_DataSize = GetU32(in + 12);
  header.m_FreeListOffset = GetU32(in + 16);
  header.m_FreeListCount = GetU32(in + 20);
  header.m_TreeOffset = GetU32(in + 24);
  header.m_TreeSize = GetU32(in + 28);
  header.m_Version = FileVersion::Read(in + 32);
  return header;
}

MallocBuffer::~MallocBuffer() { MemoryManager::Free(m_Data); }

MallocBuffer& MallocBuffer::operator=(MallocBuffer&& other) noexcept {
  if (this != &other) {
    const size_t size = other.m_Size;
    Reset(other.Release(), size);
  }
  return *this;
}

void MallocBuffer::Reset(uint8_t* data, size_t size) {
  if (m_Data != data) MemoryManager::Free(m_Data);
  m_Data = data;
  m_Size = size;
}

}  // namespace Corvane
