// The engine's one access point to files: a mounted set of package files
// searched first, then the disk, then a zip archive. It also creates, loads,
// saves and edits package sets and their content versions. Loaders on pool
// threads open, read and close files while the main thread does the same.
#pragma once

#include <cstdint>
#include <string>

#include "CorvaneDataStream.h"
#include "CorvaneMemoryObject.h"
#include "CorvanePackageFormat.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class PathTreeNode;

// What opening a file gives: a positive handle for a package entry, -1 for a
// disk file or a zip entry, 0 (and no stream) for a failure.
struct FILEOPENINFO {
  int m_FileHandle = 0;
  RefPointer<IDataStream> m_DataStream;
};

class IFileSystemImp {
 public:
  virtual ~IFileSystemImp() = default;

  virtual bool IsAutoReplace() const = 0;
  virtual void SetAutoReplace(bool value) = 0;
  virtual bool IsAutoRecyclingSpace() const = 0;
  virtual void SetAutoRecyclingSpace(bool value) = 0;
  virtual int GetCompressLevel() const = 0;
  virtual void SetCompressLevel(int level) = 0;
  virtual bool Create(const std::string& root, const std::string& name, const FileVersion& version) = 0;
  virtual bool Load(const std::string& root, const std::string& name, const FileVersion& version) = 0;
  virtual bool Unload() = 0;
  virtual bool Save() = 0;
  virtual bool Merge(const std::string& source, const std::string& destination) = 0;
  virtual std::string GetMaxFileVersion(const std::string& packagePath) = 0;
  virtual std::string GetMaxFileVersion(const void* header, int size) = 0;
  virtual std::string GetAppPath() const = 0;
  virtual void SetAppPath(const std::string& path) = 0;
  virtual bool SetPassward(const void* password, int length) = 0;
  virtual bool CreateFileVersion(const FileVersion& newVersion, const FileVersion& from) = 0;
  virtual void DiscardOldFileVersion() = 0;
  virtual int GetFileVersionCount() = 0;
  virtual bool GetFileVersion(int index, FileVersion& version) = 0;
  virtual bool GetCurFileVersion(FileVersion& version) = 0;
  virtual bool SetCurFileVersion(const FileVersion& version) = 0;
  virtual bool IsFileVersionExist(const FileVersion& version) = 0;
  virtual PathTreeNode* GetPathTreeNode(const std::string& path) = 0;
  virtual bool AddDirection(const std::string& path, PathTreeNode*& node) = 0;
  virtual bool IsFileExist(const std::string& path) = 0;
  virtual FILEOPENINFO OpenFile(PathTreeNode* node, int mode) = 0;
  virtual FILEOPENINFO OpenFile(const std::string& path, int mode) = 0;
  virtual void CloseFile(FILEOPENINFO& info) = 0;
  virtual bool AddFile(const std::string& path, const FILEHEADINFO& info, const void* data, PathTreeNode*& node) = 0;
  virtual FILEOPENINFO AddFile(const std::string& path, uint32_t storedSize, PathTreeNode*& node) = 0;
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool ChangeFilePassward(const std::string& path, const void* password, int length) = 0;
  virtual PathTreeNode* GetRootNode() = 0;
  virtual FILEOPENINFO OpenStreamed(const std::string& path) = 0;
};

class FileSystem : public MemoryObject, public Singleton<FileSystem> {
 public:
  FileSystem();
  // Unloads without saving.
  ~FileSystem() override;

  bool IsAutoReplace() const { return m_Imp->IsAutoReplace(); }
  void SetAutoReplace(bool value) { m_Imp->SetAutoReplace(value); }
  bool IsAutoRecyclingSpace() const { return m_Imp->IsAutoRecyclingSpace(); }
  void SetAutoRecyclingSpace(bool value) { m_Imp->SetAutoRecyclingSpace(value); }
  int GetCompressLevel() const { return m_Imp->GetCompressLevel(); }
  void SetCompressLevel(int level) { m_Imp->SetCompressLevel(level); }
  bool Create(const std::string& root, const std::string& name, const FileVersion& version) {
    return m_Imp->Create(root, name, version);
  }
  bool Load(const std::string& root, const std::string& name, const FileVersion& version) {
    return m_Imp->Load(root, name, version);
  }
  bool Unload() { return m_Imp->Unload(); }
  bool Save() { return m_Imp->Save(); }
  bool Merge(const std::string& source, const std::string& destination) { return m_Imp->Merge(source, destination); }
  std::string GetMaxFileVersion(const std::string& packagePath) { return m_Imp->GetMaxFileVersion(packagePath); }
  std::string GetMaxFileVersion(const void* header, int size) { return m_Imp->GetMaxFileVersion(header, size); }
  std::string GetAppPath() const { return m_Imp->GetAppPath(); }
  void SetAppPath(const std::string& path) { m_Imp->SetAppPath(path); }
  bool SetPassward(const void* password, int length) { return m_Imp->SetPassward(password, length); }
  bool CreateFileVersion(const FileVersion& newVersion, const FileVersion& from) {
    return m_Imp->CreateFileVersion(newVersion, from);
  }
  void DiscardOldFileVersion() { m_Imp->DiscardOldFileVersion(); }
  int GetFileVersionCount() { return m_Imp->GetFileVersionCount(); }
  bool GetFileVersion(int index, FileVersion& version) { return m_Imp->GetFileVersion(index, version); }
  bool GetCurFileVersion(FileVersion& version) { return m_Imp->GetCurFileVersion(version); }
  bool SetCurFileVersion(const FileVersion& version) { return m_Imp->SetCurFileVersion(version); }
  bool IsFileVersionExist(const FileVersion& version) { return m_Imp->IsFileVersionExist(version); }
  PathTreeNode* GetPathTreeNode(const std::string& path) { return m_Imp->GetPathTreeNode(path); }
  bool AddDirection(const std::string& path, PathTreeNode*& node) { return m_Imp->AddDirection(path, node); }
  bool IsFileExist(const std::string& path) { return m_Imp->IsFileExist(path); }
  FILEOPENINFO OpenFile(PathTreeNode* node, int mode) { return m_Imp->OpenFile(node, mode); }
  FILEOPENINFO OpenFile(const std::string& path, int mode) { return m_Imp->OpenFile(path, mode); }
  // OpenFile(path, READONLY) for a reader that goes through a long file a
  // piece at a time (a song): an entry of a package or of the zip archive
  // comes as a stream that reads and inflates its bytes as they are read,
  // instead of whole before the call returns. Damage in such an entry shows
  // as reads that fail rather than as an open that fails.
  FILEOPENINFO OpenStreamed(const std::string& path) { return m_Imp->OpenStreamed(path); }
  void CloseFile(FILEOPENINFO& info) { m_Imp->CloseFile(info); }
  bool AddFile(const std::string& path, const FILEHEADINFO& info, const void* data, PathTreeNode*& node) {
    return m_Imp->AddFile(path, info, data, node);
  }
  FILEOPENINFO AddFile(const std::string& path, uint32_t storedSize, PathTreeNode*& node) {
    return m_Imp->AddFile(path, storedSize, node);
  }
  bool DeleteFile(const std::string& path) { return m_Imp->DeleteFile(path); }
  bool ChangeFilePassward(const std::string& path, const void* password, int length) {
    return m_Imp->ChangeFilePassward(path, password, length);
  }
  PathTreeNode* GetRootNode() { return m_Imp->GetRootNode(); }

  // The forms whose bytes come from scripts as a string: the length given
  // with them is bounded by the string, so it never reads past its end.
  std::string GetMaxFileVersion(const std::string& header, int size);
  bool SetPassward(const std::string& password, int length);
  bool ChangeFilePassward(const std::string& path, const std::string& password, int length);

  // The whole of a file (packages, then disk, then the zip archive) as
  // bytes: false when it does not open as a file (a folder, an unreadable
  // file), is larger than `maxSize`, or does not read whole. `fileSize`,
  // when given, receives the length of a file that opened (-1 otherwise),
  // so that a caller can tell a file too large from a missing one. Any
  // thread.
  bool ReadWholeFile(const std::string& path, std::string& out, int64_t maxSize = INT64_MAX,
                     int64_t* fileSize = nullptr);

  IFileSystemImp* GetImp() const { return m_Imp; }

 private:
  IFileSystemImp* m_Imp;
};

// One file opened for reading through the file system (the sound library's
// file callbacks hold one per open sound file), streamed (OpenStreamed).
class PFile : public MemoryObject {
 public:
  PFile() = default;
  // Closes the file through the file system.
  ~PFile() override;
  PFile(const PFile&) = delete;
  PFile& operator=(const PFile&) = delete;

  // Through FileSystem::OpenStreamed; true when handle and stream are both
  // set.
  bool Open(const std::string& path);

  const std::string& GetPath() const { return m_Path; }
  int GetHandle() const { return m_Info.m_FileHandle; }
  IDataStream* GetStream() const { return m_Info.m_DataStream.Get(); }

 private:
  std::string m_Path;
  FILEOPENINFO m_Info;
};

}  // namespace Corvane
