// The file system's implementation: the mounted package set, the lookup
// order (package tree, disk, zip archive), the open-file table and the
// package editing operations.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CorvaneFileSystem.h"
#include "CorvaneMutex.h"
#include "CorvanePackageFile.h"

namespace Corvane {

class FileSystemImp : public IFileSystemImp, public MemoryObject {
 public:
  static constexpr uint32_t kPackageOpen = 1;
  static constexpr uint32_t kWriting = 2;
  static constexpr uint32_t kAutoReplace = 4;
  static constexpr uint32_t kAutoRecyclingSpace = 8;
  // Size limit of the first package of a set made by Create.
  static constexpr uint32_t kCreateSizeLimit = 0xC0000000u;
  // Numbered packages of a set: name1.pkg to name254.pkg.
  static constexpr int kMaxNumberedPackages = 254;

  FileSystemImp();
  ~FileSystemImp() override;

  bool IsAutoReplace() const override { return (m_Flags.load() & kAutoReplace) != 0; }
  void SetAutoReplace(bool value) override { SetFlag(kAutoReplace, value); }
  bool IsAutoRecyclingSpace() const override { return (m_Flags.load() & kAutoRecyclingSpace) != 0; }
  void SetAutoRecyclingSpace(bool value) override { SetFlag(kAutoRecyclingSpace, value); }
  int GetCompressLevel() const override { return m_CompressLevel.load(); }
  void SetCompressLevel(int level) override { m_CompressLevel = level < 1 ? 1 : (level > 9 ? 9 : level); }
  bool Create(const std::string& root, const std::string& name, const FileVersion& version) override;
  bool Load(const std::string& root, const std::string& name, const FileVersion& version) override;
  bool Unload() override;
  bool Save() override;
  bool Merge(const std::string& source, const std::string& destination) override;
  std::string GetMaxFileVersion(const std::string& packagePath) override;
  std::string GetMaxFileVersion(const void* header, int size) override;
  std::string GetAppPath() const override;
  void SetAppPath(const std::string& path) override;
  bool SetPassward(const void* password, int length) override;
  bool CreateFileVersion(const FileVersion& newVersion, const FileVersion& from) override;
  void DiscardOldFileVersion() override;
  int GetFileVersionCount() override;
  bool GetFileVersion(int index, FileVersion& version) override;
  bool GetCurFileVersion(FileVersion& version) override;
  bool SetCurFileVersion(const FileVersion& version) override;
  bool IsFileVersionExist(const FileVersion& version) override;
  PathTreeNode* GetPathTreeNode(const std::string& path) override;
  bool AddDirection(const std::string& path, PathTreeNode*& node) override;
  bool IsFileExist(const std::string& path) override;
  FILEOPENINFO OpenFile(PathTreeNode* node, int mode) override;
  FILEOPENINFO OpenFile(const std::string& path, int mode) override;
  FILEOPENINFO OpenStreamed(const std::string& path) override;
  void CloseFile(FILEOPENINFO& info) override;
  bool AddFile(const std::string& path, const FILEHEADINFO& info, const void* data, PathTreeNode*& node) override;
  FILEOPENINFO AddFile(const std::string& path, uint32_t storedSize, PathTreeNode*& node) override;
  bool DeleteFile(const std::string& path) override;
  bool ChangeFilePassward(const std::string& path, const void* password, int length) override;
  PathTreeNode* GetRootNode() override;

  uint32_t GetFlags() const { return m_Flags.load(); }
  // The loaded package files in path order (tests and tools).
  std::vector<RefPointer<PackageFile>> GetPackages() const;
  PackageFile* GetCurPackage() const;

 private:
  struct OpenEntry {
    PathTreeNode* m_Node;
    RefPointer<PackageFile> m_Package;
  };
  // What adding a file node replaced, to put back when the store fails.
  struct AddedNode {
    PathTreeNode* m_Node = nullptr;
    bool m_Created = false;
    FILEHEADINFO m_OldInfo;
    PackageFile* m_OldPackage = nullptr;
  };

  void SetFlag(uint32_t flag, bool value);
  bool IsWriting() const { return (m_Flags.load() & kWriting) != 0; }
  // Path components as stored in packages: standardised, lower-cased.
  static std::vector<std::string> PackagePathComponents(const std::string& path);
  PathTreeNode* Find(const std::string& path) const;
  PackageFile* ChoosePackage(uint64_t storedSize);
  bool AddFileNode(const std::string& path, PackageFile* package, AddedNode& added);
  void UndoAddFileNode(const AddedNode& added);
  // Whether any tree of the set still refers to these bytes of `package`.
  bool IsReferenced(const PackageFile* package, const FILEHEADINFO& info) const;
  // Frees the bytes unless a tree still refers to them.
  void ReleaseBytes(PackageFile* package, const FILEHEADINFO& info);
  FILEOPENINFO Open(const std::string& path, int mode, bool streamed);
  FILEOPENINFO OpenPackageEntry(PathTreeNode* node, int mode, bool streamed, std::unique_lock<Mutex>& lock);
  FILEOPENINFO OpenDiskOrZip(const std::string& path, int mode, bool streamed, const std::string& appPath);
  void ReleasePackages();
  // Whether the loaded set may be replaced: not while an entry is open, and
  // a writer's open entry throws as unloading would.
  bool CanReplaceSet();
  // Lets the loaded set go (with every flag, as an unload) and takes the
  // new one.
  void ReplaceSet(std::map<std::string, RefPointer<PackageFile>> packages, PackageFile* current,
                  const std::string& rootPath, const std::string& packageName);
  // The set's n-th numbered package: root + name + n + ".pkg".
  static std::string NumberedPackagePath(const std::string& root, const std::string& name, size_t number);
  bool IsBusyPath(const std::string& path) const;

  std::string m_RootPath;
  std::string m_PackageName;
  std::atomic<int> m_CompressLevel{8};
  std::string m_AppPath;
  int m_HandleCounter = 0;
  std::map<int, OpenEntry> m_OpenFiles;
  std::map<std::string, RefPointer<PackageFile>> m_Packages;
  mutable Mutex m_Lock;
  PathTreeNode* m_CurRoot = nullptr;
  PackageFile* m_CurPackage = nullptr;
  std::atomic<uint32_t> m_Flags{kAutoReplace | kAutoRecyclingSpace};
  // The handle whose stream may write; only its close ends the writing.
  int m_WriterHandle = 0;
  // Package files a merge is working on: kept out of the loaded set.
  std::set<std::string> m_Merging;
};

}  // namespace Corvane
