#include "CorvaneFileSystem.h"

#include "CorvaneFileSystemImp.h"

namespace Corvane {

FileSystem::FileSystem() : m_Imp(new FileSystemImp()) {}

FileSystem::~FileSystem() {
  delete static_cast<FileSystemImp*>(m_Imp);
  m_Imp = nullptr;
}

PFile::~PFile() {
  FileSystem* fileSystem = FileSystem::Instance();
  if (m_Info.m_FileHandle != 0 && fileSystem) fileSystem->CloseFile(m_Info);
  m_Info.m_DataStream.Reset();
}

bool PFile::Open(const std::string& path) {
  FileSystem* fileSystem = FileSystem::Instance();
  if (!fileSystem) return false;
  if (m_Info.m_FileHandle != 0) fileSystem->CloseFile(m_Info);
  m_Path = path;
  m_Info = fileSystem->OpenFile(path, READONLY);
  return m_Info.m_FileHandle != 0 && m_Info.m_DataStream;
}

}  // namespace Corvane
