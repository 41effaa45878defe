/*
 * Forwards calls to the FileSystemImp it owns and adds helpers for reading files. ReadWholeFile
 * opens, checks the size, reads and closes in one call. PFile holds one open file at a time and
 * gives it back through the FileSystem instance when reopened or destroyed.
 */
#include "CorvaneFileSystem.h"

#include <algorithm>
#include <climits>

#include "CorvaneException.h"
#include "CorvaneFileSystemImp.h"

namespace Corvane {

FileSystem::FileSystem() : m_Imp(new FileSystemImp()) {}

FileSystem::~FileSystem() {
  delete static_cast<FileSystemImp*>(m_Imp);
  m_Imp = nullptr;
}

namespace {

// Keeps a caller's length from running past the string: 16 for a 10-byte string becomes 10. Zero
// and negative lengths pass through unchanged.
int Bounded(const std::string& bytes, int length) {
  if (length > 0 && size_t(length) > bytes.size()) return int(std::min<size_t>(bytes.size(), INT_MAX));
  return length;
}

}  // namespace

std::string FileSystem::GetMaxFileVersion(const std::string& header, int size) {
  return m_Imp->GetMaxFileVersion(header.data(), Bounded(header, size));
}

bool FileSystem::SetPassward(const std::string& password, int length) {
  return m_Imp->SetPassward(password.data(), Bounded(password, length));
}

bool FileSystem::ChangeFilePassward(const std::string& path, const std::string& password, int length) {
  return m_Imp->ChangeFilePassward(path, password.data(), Bounded(password, length));
}

bool FileSystem::ReadWholeFile(const std::string& path, std::string& out, int64_t maxSize, int64_t* fileSize) {
  if (fileSize) *fileSize = -1;
  FILEOPENINFO info;
  try {
    info = OpenFile(path, READONLY);
  } catch (const Exception&) {
    return false;  // there, but not something that opens as a file
  }
  bool ok = false;
  if (info.m_FileHandle != 0 && info.m_DataStream) {
    IDataStream* stream = info.m_DataStream.Get();
    const int64_t size = stream->GetSize();
    if (fileSize) *fileSize = size;
    // The limit is inclusive. With maxSize 10, an 11-byte file returns false, leaves out untouched
    // and still reports 11 through fileSize.
    if (size >= 0 && size <= maxSize) {
      out.assign(size_t(size), '\0');
      ok = size == 0 || stream->Read(out.data(), size) == size;
    }
  }
  CloseFile(info);
  return ok;
}

PFile::~PFile() {
  FileSystem* fileSystem = FileSystem::Instance();
  // The file system may already be gone when this runs; then just the stream reference is dropped.
  if (m_Info.m_FileHandle != 0 && fileSystem) fileSystem->CloseFile(m_Info);
  m_Info.m_DataStream.Reset();
}

bool PFile::Open(const std::string& path) {
  FileSystem* fileSystem = FileSystem::Instance();
  if (!fileSystem) return false;
  // Reopening gives back the previous file first, as the assignment below overwrites its handle.
  if (m_Info.m_FileHandle != 0) fileSystem->CloseFile(m_Info);
  m_Path = path;
  m_Info = fileSystem->OpenStreamed(path);
  return m_Info.m_FileHandle != 0 && m_Info.m_DataStream;
}

}  // namespace Corvane
