/*
 * Serves files from a set of loaded packages, then from the disk, then from the zip at the app
 * path, and edits the package set in place. Lookups walk the tree of the current version under one
 * lock, while disk and zip work runs without it. An opened package entry is registered under its
 * handle until CloseFile, and that registration makes Save, Unload and the adding of data refuse.
 * A single writer is marked by a flag and its handle, and shuts out other opens. An edit picks a
 * package, links a node, then places the bytes, and undoes the node if placing fails.
 */
#include "CorvaneFileSystemImp.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>

#include "CorvaneException.h"
#include "CorvaneFileDataStream.h"
#include "CorvaneGloss.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"
#include "CorvaneZipFile.h"

namespace Corvane {

namespace {

// Lines that error reports of the file system have always named.
constexpr int kLineUnloadWhileWriting = 240;
constexpr int kLineAddDirectoryWhileWriting = 653;
constexpr int kLineNotWritable = 760;
constexpr int kLineNotReadable = 769;
constexpr int kLineUnknownOpenMode = 776;
constexpr int kLineOpenFailed = 787;
constexpr int kLineRemoveWhileWriting = 1026;
constexpr int kLinePasswordWhileWriting = 1062;

// The one line a call that refuses a package writes: what it answers, why,
// and for Load that the packages loaded before stay loaded.
constexpr char kLoadRefused[] = "FileSystem:Load answers false: ";
constexpr char kLoadKeeps[] = "; the packages loaded before stay loaded";
constexpr char kVersionRefused[] = "FileSystem:GetMaxFileVersion answers \"\": ";
constexpr char kEntryOpen[] =
    "a file of the loaded packages is open (a sound played as a stream holds its file until the sound is released; "
    "a script closes what it opened with FileSystem:CloseFile)";
constexpr char kNotAPackageName[] = "' is no package name: the name holds no folder, the folder is the first argument";
constexpr char kNoPackageFile[] = "there is no package file ";
constexpr char kBeingMerged[] = " is being merged";
constexpr char kHoldsNoVersion[] = " holds no version";
constexpr char kTwiceInTheSet[] = " is in the set twice";
constexpr char kDoesNotRead[] = " does not read (";

// Works on a copy, so the caller's path stays as given for messages. Callers count on '/' as the
// only separator afterwards.
std::string Standardised(const std::string& path) {
  std::string text = path;
  OperationSystem::StandardizePath(text);
  return text;
}

// An empty path is refused before the system is asked. Load and Merge use the resolved form as the
// key of a package, so two spellings of one file meet as one key.
bool ResolveFile(const std::string& path, std::string& resolved) {
  return !path.empty() && OperationSystem::ResolvePath(path, resolved);
}

// "<path> does not read (<what failed, in English>)"
std::string UnreadableText(const std::string& path, const std::string& failure) {
  return path + kDoesNotRead + EnglishOf(failure) + ")";
}

}  // namespace

FileSystemImp::FileSystemImp() = default;

FileSystemImp::~FileSystemImp() {
  // Shut-down unloads without saving, whatever is still open: the streams
  // callers hold own their handles and buffers.
  ScopedLock lock(m_Lock);
  m_OpenFiles.clear();
  ReleasePackages();
}

// All flags share one atomic word. Setting or clearing a bit in one step keeps a change that
// another thread makes to a different bit at the same moment.
void FileSystemImp::SetFlag(uint32_t flag, bool value) {
  if (value)
    m_Flags.fetch_or(flag);
  else
    m_Flags.fetch_and(~flag);
}

// Splits a path for the calls that make nodes. The parts are lower case, the same case Find turns
// its path to, so a node added as "Data/A.png" is found again under any spelling of its case.
std::vector<std::string> FileSystemImp::PackagePathComponents(const std::string& path) {
  std::string text = Standardised(path);
  StringUtil::ToLower(text);
  return StringUtil::Split(text, "/");
}

// The caller holds the lock. An empty path, or one of separators only, gives the root itself, so
// callers that must not touch the root check for it. Without a loaded tree the answer is null.
PathTreeNode* FileSystemImp::Find(const std::string& path) const {
  if (!m_CurRoot) return nullptr;
  // Standardising and splitting in one pass: either separator, runs of them
  // and leading or trailing ones all just divide components.
  std::string text = path;
  StringUtil::ToLower(text);
  const std::string_view view(text);
  PathTreeNode* node = m_CurRoot;
  // For "data\img//a.png" the pieces are 0-4 "data" and 5-8 "img"; at 9 the second slash gives an
  // empty piece, which is skipped; then 10-15 is "a.png". The next start is 16, past the size of
  // 15, which ends the loop.
  for (size_t at = 0; at < view.size();) {
    size_t end = view.find_first_of("/\\", at);
    if (end == std::string_view::npos) end = view.size();
    if (end > at) {
      node = node->FindChild(view.substr(at, end - at));
      if (!node) return nullptr;
    }
    at = end + 1;
  }
  return node;
}

// The root must already end in '/': "data/", "ui" and 2 give "data/ui2.pkg". The first package of
// a set has no number and is not named here.
std::string FileSystemImp::NumberedPackagePath(const std::string& root, const std::string& name, size_t number) {
  return root + name + std::to_string(number) + ".pkg";
}

// True while a Merge holds the path. The caller holds the lock, otherwise the answer could be out
// of date before it is used.
bool FileSystemImp::IsBusyPath(const std::string& path) const { return m_Merging.count(path) != 0; }

// The root and the current package are bare pointers into what the map owns, so they are cleared
// before the map. Flags and open files are left to the caller.
void FileSystemImp::ReleasePackages() {
  m_CurRoot = nullptr;
  m_CurPackage = nullptr;
  m_Packages.clear();
}

// Hands out counted references, so the packages in the list stay alive even if the set is replaced
// right after the lock is let go.
std::vector<RefPointer<PackageFile>> FileSystemImp::GetPackages() const {
  ScopedLock lock(m_Lock);
  std::vector<RefPointer<PackageFile>> packages;
  for (const auto& entry : m_Packages) packages.push_back(entry.second);
  return packages;
}

// Unlike GetPackages, this returns a bare pointer, which does not keep the package alive once the
// lock is released.
PackageFile* FileSystemImp::GetCurPackage() const {
  ScopedLock lock(m_Lock);
  return m_CurPackage;
}

// ---------------------------------------------------------------------------
// Package sets

bool FileSystemImp::Create(const std::string& root, const std::string& name, const FileVersion& version) {
  ScopedLock lock(m_Lock);
  // The set loaded now goes only once the new package exists.
  if ((m_Flags.load() & kPackageOpen) && !CanReplaceSet()) return false;
  if (root.empty() || name.empty()) return false;
  std::string rootPath = Standardised(root);
  if (rootPath.back() != '/') rootPath += '/';
  const std::string packageName = Standardised(name);
  // The first package of a set carries no number in its name: root "data" and name "ui" give
  // "data/ui.pkg", and its set number is 0.
  const std::string path = rootPath + packageName + ".pkg";
  if (IsBusyPath(path)) return false;
  RefPointer<PackageFile> package(new PackageFile(path));
  if (!package->CreateForVersion(version)) return false;
  package->SetSizeLimit(kCreateSizeLimit);
  package->SetSetNumber(0);
  ReplaceSet({{path, package}}, package.Get(), rootPath, packageName);
  return true;
}

// Has two ways to say no: it throws while an entry is being written, and answers false while
// entries are merely open for reading. The caller holds the lock.
bool FileSystemImp::CanReplaceSet() {
  if (IsWriting()) CORVANE_THROW_AT(kLineUnloadWhileWriting, "the package is being written: it cannot be unloaded");
  return m_OpenFiles.empty();
}

// The caller holds the lock, has made sure no entry is open, and passes a current package that is
// one of the new set. Flags set before the first set is opened survive this call; flags set while
// a set is open do not.
void FileSystemImp::ReplaceSet(std::map<std::string, RefPointer<PackageFile>> packages, PackageFile* current,
                               const std::string& rootPath, const std::string& packageName) {
  // What unloading the set before would have done: every flag goes.
  if (m_Flags.load() & kPackageOpen) m_Flags = 0;
  ReleasePackages();
  m_Packages = std::move(packages);
  m_CurPackage = current;
  // The root is taken from the package just made current, so both always belong to the same set; a
  // root left from the old set would point into released packages.
  m_CurRoot = current->GetCurRoot();
  m_RootPath = rootPath;
  m_PackageName = packageName;
  m_Flags.fetch_or(kPackageOpen);
}

// Builds the complete new set in local variables: the unnumbered package first, then the numbered
// ones, then the links between them. Only ReplaceSet at the end touches the members, so each
// refusal before it leaves the loaded set as it was.
bool FileSystemImp::Load(const std::string& root, const std::string& name, const FileVersion& version) {
  std::unique_lock<Mutex> lock(m_Lock);
  const bool loaded = (m_Flags.load() & kPackageOpen) != 0;
  // One line says why Load answers false, and that nothing loaded went;
  // every refusal writes its own (a download tried again is another event,
  // not one mistake made again), with the lock let go, as no log line waits
  // on the file system.
  const auto refuse = [loaded, &lock](const std::string& why) {
    lock.unlock();
    Warnings::Write(kLoadRefused + why + (loaded ? kLoadKeeps : ""));
    return false;
  };
  // With a writer open this throws instead of refusing, so only open readers lead to the logged
  // line.
  if (loaded && !CanReplaceSet()) return refuse(kEntryOpen);
  const std::string standardName = Standardised(name);
  if (standardName.empty() || standardName.find('/') != std::string::npos)
    return refuse("'" + name + kNotAPackageName);
  // The main file is named by what stands before the first dot, so both "ui" and "ui.pkg" open
  // "ui.pkg".
  const std::string baseName = standardName.substr(0, standardName.find('.'));
  std::string rootPath = Standardised(root);
  // An empty root is allowed here and stays empty, which leaves a relative path; adding a slash
  // would turn it into an absolute one.
  if (!rootPath.empty() && rootPath.back() != '/') rootPath += '/';

  // The new set is read whole before anything of the loaded one goes.
  std::string first;
  if (!ResolveFile(rootPath + baseName + ".pkg", first)) return refuse(kNoPackageFile + rootPath + baseName + ".pkg");
  if (IsBusyPath(first)) return refuse(first + kBeingMerged);
  std::map<std::string, RefPointer<PackageFile>> packages;
  std::vector<PackageFile*> bySetNumber;
  PackageFile::ReadFailure failure;
  RefPointer<PackageFile> package(new PackageFile(first));
  if (!package->TryLoad(failure)) return refuse(UnreadableText(first, failure.m_Text));
  // The invalid version names no version in particular, so the report then leaves the version out
  // instead of printing a meaningless one.
  if (!package->SelectVersion(version))
    return refuse(first + kHoldsNoVersion +
                  (version == FileVersion::ms_InvalidFileVersion ? std::string() : " " + version.ToString()));
  package->SetSetNumber(0);
  packages[first] = package;
  bySetNumber.push_back(package.Get());
  // The numbers must run without a gap. With ui1.pkg and ui2.pkg present and ui3.pkg missing, the
  // loop ends at 3 and a ui4.pkg is not looked for. This also keeps each package's place in
  // bySetNumber equal to its set number.
  for (int i = 1; i <= kMaxNumberedPackages; ++i) {
    std::string path;
    if (!ResolveFile(NumberedPackagePath(rootPath, standardName, size_t(i)), path)) break;
    // The keys are resolved paths, so two names that lead to one file are caught here. Otherwise
    // two objects would manage the free space of the same file.
    if (packages.count(path)) return refuse(path + kTwiceInTheSet);
    if (IsBusyPath(path)) return refuse(path + kBeingMerged);
    RefPointer<PackageFile> numbered(new PackageFile(path));
    if (!numbered->TryLoad(failure)) return refuse(UnreadableText(path, failure.m_Text));
    numbered->SetSetNumber(uint32_t(i));
    packages[path] = numbered;
    bySetNumber.push_back(numbered.Get());
  }

  // Entries moved to a numbered package of the set are bound to it; then
  // every file keeps clear of the bytes any tree uses.
  std::map<PackageFile*, std::vector<FreeBlock>> used;
  // All versions of all packages are walked, not just the current tree, because an entry listed in
  // one package may keep its bytes in another, and an older version may use bytes the current one
  // no longer does.
  for (PackageFile* member : bySetNumber) {
    for (const auto& entry : member->GetVersions()) {
      PathTreeNode::ForEachDescendant(entry.second, [&](PathTreeNode* node) {
        // Index 0 leaves the entry with the package it was read from. In a set of three packages,
        // index 2 binds it to the one numbered 2, while index 5 gives null, and opening such an
        // entry then yields nothing.
        const uint32_t index = node->m_FileHeadInfo.m_PackageIndex;
        if (index != 0) node->SetPackageFile(index < bySetNumber.size() ? bySetNumber[index] : nullptr);
        if (node->GetPackageFile() && node->m_FileHeadInfo.m_Size != 0)
          used[node->GetPackageFile()].push_back({node->m_FileHeadInfo.m_Offset, node->m_FileHeadInfo.m_Size});
      });
    }
  }
  // Done only after the whole walk, when the list of each file is complete; a range missing from
  // it could be handed out to new data and overwritten.
  for (auto& entry : used) entry.first->ProtectRanges(std::move(entry.second));
  ReplaceSet(std::move(packages), package.Get(), rootPath, standardName);
  return true;
}

// Throws while an entry is written and answers false while one is read. With nothing loaded it
// succeeds. On success all flags are cleared, not just the one that marks an open set.
bool FileSystemImp::Unload() {
  ScopedLock lock(m_Lock);
  if (IsWriting()) CORVANE_THROW_AT(kLineUnloadWhileWriting, "the package is being written: it cannot be unloaded");
  if (!m_OpenFiles.empty()) return false;
  ReleasePackages();
  m_Flags = 0;
  return true;
}

// Refuses while any entry is open, for reading too. The packages are saved in the order of their
// paths and the first failure ends the loop, so those before it are already saved when false comes
// back.
bool FileSystemImp::Save() {
  ScopedLock lock(m_Lock);
  if (!m_OpenFiles.empty()) return false;
  for (auto& entry : m_Packages)
    if (!entry.second->Save()) return false;
  return true;
}

// Reads only the lead of the file on disk, not its tree, and needs no lock because it uses no
// member. A missing file gives an empty string without a log line.
std::string FileSystemImp::GetMaxFileVersion(const std::string& packagePath) {
  const std::string path = Standardised(packagePath);
  std::string resolved;
  if (!ResolveFile(path, resolved)) return std::string();
  // A package that does not read (a download cut short) answers as a
  // missing one does, with a line that says why.
  FILE* file = OperationSystem::OpenFile(resolved, "rb");
  if (!file) {
    Warnings::Write(kVersionRefused + UnreadableText(path, "cannot open " + path + " to read it"));
    return std::string();
  }
  PackageFile::Lead lead;
  const PackageFile::LeadStep step = PackageFile::ReadLead(file, lead);
  // Closed before the result is judged, so the failing and the succeeding way out both leave no
  // handle behind.
  std::fclose(file);
  if (step != PackageFile::LeadStep::None) {
    Warnings::Write(kVersionRefused + UnreadableText(path, PackageFile::LeadFailureText(step, path)));
    return std::string();
  }
  return lead.m_Header.m_Version.ToString();
}

std::string FileSystemImp::GetMaxFileVersion(const void* header, int size) {
  // The header size is cast to int to keep the comparison signed: a size of -1 is refused here,
  // where an unsigned comparison would take it for a huge one. The version read below starts at
  // byte 32 of the header.
  if (!header || size <= int(PackageHeader::kByteSize) - 1) return std::string();
  return FileVersion::Read(static_cast<const uint8_t*>(header) + 32).ToString();
}

std::string FileSystemImp::GetAppPath() const {
  ScopedLock lock(m_Lock);
  return m_AppPath;
}

void FileSystemImp::SetAppPath(const std::string& path) {
  ScopedLock lock(m_Lock);
  m_AppPath = path;
}

bool FileSystemImp::SetPassward(const void* password, int length) {
  // An empty password is refused, so this call cannot be used to take a password away. With no
  // package loaded a valid password answers true and changes nothing.
  if (!password || length <= 0) return false;
  ScopedLock lock(m_Lock);
  // All or none: a password one package cannot hold changes no package.
  for (const auto& entry : m_Packages)
    if (uint32_t(length) > entry.second->GetMaxPasswordLength()) return false;
  for (auto& entry : m_Packages) entry.second->SetPassword(password, size_t(length));
  return true;
}

// ---------------------------------------------------------------------------
// Versions (locked: pool loaders walk the current tree)

bool FileSystemImp::CreateFileVersion(const FileVersion& newVersion, const FileVersion& from) {
  // Leaves the current root alone: lookups go on in the version selected before until
  // SetCurFileVersion picks the new one.
  ScopedLock lock(m_Lock);
  return m_CurPackage && m_CurPackage->CreateFileVersion(newVersion, from);
}

void FileSystemImp::DiscardOldFileVersion() {
  ScopedLock lock(m_Lock);
  if (!m_CurPackage) return;
  m_CurPackage->DiscardOldFileVersion();
  // Discarding can remove the very tree that lookups use. The root is compared only as a pointer
  // with the versions that remain, never followed, and is taken anew from the package if it is
  // gone.
  bool alive = false;
  for (const auto& entry : m_CurPackage->GetVersions()) alive = alive || entry.second == m_CurRoot;
  if (!alive) m_CurRoot = m_CurPackage->GetCurRoot();
}

int FileSystemImp::GetFileVersionCount() {
  ScopedLock lock(m_Lock);
  return m_CurPackage ? m_CurPackage->GetFileVersionCount() : 0;
}

bool FileSystemImp::GetFileVersion(int index, FileVersion& version) {
  ScopedLock lock(m_Lock);
  return m_CurPackage && m_CurPackage->GetFileVersion(index, version);
}

bool FileSystemImp::GetCurFileVersion(FileVersion& version) {
  ScopedLock lock(m_Lock);
  return m_CurPackage && m_CurPackage->GetCurFileVersion(version);
}

bool FileSystemImp::SetCurFileVersion(const FileVersion& version) {
  ScopedLock lock(m_Lock);
  if (!m_CurPackage || !m_CurPackage->SetCurFileVersion(version)) return false;
  // The root kept here must follow the package's choice, or lookups would go on walking the
  // version selected before.
  m_CurRoot = m_CurPackage->GetCurRoot();
  return true;
}

bool FileSystemImp::IsFileVersionExist(const FileVersion& version) {
  ScopedLock lock(m_Lock);
  return m_CurPackage && m_CurPackage->IsFileVersionExist(version);
}

// ---------------------------------------------------------------------------
// Lookup and opening

PathTreeNode* FileSystemImp::GetPathTreeNode(const std::string& path) {
  // The node is returned bare and the lock ends with the call. DeleteFile frees nodes, so a caller
  // must not use one across a delete of it or of a folder above it.
  ScopedLock lock(m_Lock);
  return Find(path);
}

PathTreeNode* FileSystemImp::GetRootNode() {
  ScopedLock lock(m_Lock);
  return m_CurRoot;
}

bool FileSystemImp::IsFileExist(const std::string& path) {
  std::string appPath;
  {
    ScopedLock lock(m_Lock);
    // A folder in the package counts as existing too, since Find returns either kind of node.
    if (Find(path)) return true;
    appPath = m_AppPath;
  }
  const std::string standard = Standardised(path);
  std::string resolved;
  if (ResolveFile(standard, resolved)) return true;
  if (appPath.empty()) return false;
  ZipFile zip(appPath);
  const std::vector<std::string> names = zip.GetEntryNames();
  // The binary search relies on GetEntryNames giving sorted names. The path is compared with its
  // case as given, whereas the package lookup above ignores case.
  return std::binary_search(names.begin(), names.end(), standard);
}

FILEOPENINFO FileSystemImp::OpenFile(PathTreeNode* node, int mode) {
  // The lock is movable because it is handed on: OpenPackageEntry lets it go before it reads the
  // bytes.
  std::unique_lock<Mutex> lock(m_Lock);
  if (!node) return FILEOPENINFO();
  return OpenPackageEntry(node, mode, false, lock);
}

FILEOPENINFO FileSystemImp::OpenFile(const std::string& path, int mode) { return Open(path, mode, false); }

FILEOPENINFO FileSystemImp::OpenStreamed(const std::string& path) { return Open(path, READONLY, true); }

// A match in the package tree decides the matter even when opening it fails: a folder or a busy
// entry there hides a disk file of the same path. The app path is copied under the lock so that
// the slow disk and zip work can run without it.
FILEOPENINFO FileSystemImp::Open(const std::string& path, int mode, bool streamed) {
  std::string appPath;
  {
    std::unique_lock<Mutex> lock(m_Lock);
    if (PathTreeNode* node = Find(path)) return OpenPackageEntry(node, mode, streamed, lock);
    appPath = m_AppPath;
  }
  return OpenDiskOrZip(path, mode, streamed, appPath);
}

// Expects the lock to be held. A read gives it up once the entry is registered and returns without
// it; a write keeps it to the end.
FILEOPENINFO FileSystemImp::OpenPackageEntry(PathTreeNode* node, int mode, bool streamed,
                                             std::unique_lock<Mutex>& lock) {
  FILEOPENINFO result;
  // A directory has no bytes to hand out.
  if (node->m_Type != PathTreeNode::File) return result;
  // Either many readers or one writer: nothing opens while an entry is being written, and a write
  // does not open while anything else is open.
  if (IsWriting() || (mode == WRITEONLY && !m_OpenFiles.empty())) return result;
  RefPointer<PackageFile> package(node->GetPackageFile());
  if (!package) return result;
  if (mode == READONLY) {
    // The entry is registered before the lock is let go: while any entry is
    // open nothing is added, so no space this read may still use is handed
    // out, and Save and Unload wait. Inflating then runs without the lock.
    const FILEHEADINFO info = node->m_FileHeadInfo;
    const std::string path = package->GetLocalPath();
    // Keeps handles positive: after INT_MAX the next one is 1, so 0 and -1 keep their own
    // meanings.
    if (m_HandleCounter == INT_MAX) m_HandleCounter = 0;
    const int handle = ++m_HandleCounter;
    m_OpenFiles[handle] = {node, package};
    lock.unlock();
    // A streamed entry reads its bytes while it stays registered, so the
    // same rule keeps them in place as long as the stream lives.
    try {
      if (streamed) {
        result.m_DataStream = PackageFile::OpenEntryStream(path, info);
      } else {
        MallocBuffer plain = PackageFile::ReadEntryData(path, info);
        // The size is taken before Release gives the buffer away to the stream.
        const int64_t size = int64_t(plain.Size());
        result.m_DataStream = RefPointer<IDataStream>(new InputMemoryDataStream(plain.Release(), size, true));
      }
    } catch (...) {
      // The caller never receives this handle and so could not close it. Left registered, it would
      // block Save, Unload and every add for good.
      lock.lock();
      m_OpenFiles.erase(handle);
      throw;
    }
    result.m_FileHandle = handle;
    return result;
  }
  if (mode != WRITEONLY) return result;
  // Writing in place would change bytes the last saved tree, or another
  // version, still reads: give the entry its own copy first.
  const FILEHEADINFO before = node->m_FileHeadInfo;
  // An entry without bytes needs no copy, as there is nothing another tree could be reading.
  if (before.m_Size != 0 && (!package->IsFresh(before.m_Offset) || IsReferenced(package.Get(), before))) {
    FreeBlock old;
    if (!package->RelocateEntry(node, old)) return result;
    // Comes after the move, when this node no longer counts as a user of the old bytes, so they
    // are given back only if no other node uses them.
    if (IsAutoRecyclingSpace()) ReleaseBytes(package.Get(), before);
  }
  RefPointer<IDataStream> stream = package->OpenEntry(node, WRITEONLY);
  if (!stream) return result;
  if (m_HandleCounter == INT_MAX) m_HandleCounter = 0;
  result.m_FileHandle = ++m_HandleCounter;
  result.m_DataStream = stream;
  m_OpenFiles[result.m_FileHandle] = {node, package};
  // CloseFile compares handles with this one to know when the writing flag may be cleared.
  m_WriterHandle = result.m_FileHandle;
  m_Flags.fetch_or(kWriting);
  return result;
}

// Runs without the lock, hence the app path as an argument. A file found on disk ends the search:
// failing to open it throws and does not fall back to the zip.
FILEOPENINFO FileSystemImp::OpenDiskOrZip(const std::string& path, int mode, bool streamed,
                                          const std::string& appPath) {
  FILEOPENINFO result;
  const std::string standard = Standardised(path);
  std::string resolved;
  if (ResolveFile(standard, resolved)) {
    FileAttribute attribute;
    if (!OperationSystem::GetFileAttribute(resolved, attribute)) return result;
    FILE* file = nullptr;
    if (mode == WRITEONLY) {
      if (!attribute.m_CanWrite) CORVANE_THROW_AT(kLineNotWritable, path + " cannot be written");
      // "r+b" keeps the present contents and needs an existing file, so nothing is created or cut
      // to zero length here. A path that is missing on disk goes on to the zip instead.
      if (attribute.m_Type == FileAttribute::File) file = OperationSystem::OpenFile(resolved, "r+b");
    } else if (mode == READONLY) {
      if (!attribute.m_CanRead) CORVANE_THROW_AT(kLineNotReadable, path + " cannot be read");
      if (attribute.m_Type == FileAttribute::File) file = OperationSystem::OpenFile(resolved, "rb");
    } else {
      CORVANE_THROW_AT(kLineUnknownOpenMode, "an unknown way of opening a file");
    }
    // A folder arrives here as well, since only the File type is opened above.
    if (!file) CORVANE_THROW_AT(kLineOpenFailed, "cannot open " + path);
    result.m_FileHandle = -1;
    result.m_DataStream = RefPointer<IDataStream>(new CFileDataStream(0, file, attribute.m_Size, true));
    return result;
  }
  if (appPath.empty()) return result;
  ZipFile zip(appPath);
  if (streamed && mode == READONLY) {
    result.m_DataStream = zip.OpenEntryStream(standard);
  } else {
    size_t size = 0;
    if (uint8_t* data = zip.ReadEntry(standard, size))
      result.m_DataStream = RefPointer<IDataStream>(new InputMemoryDataStream(data, int64_t(size), true));
  }
  // The handle is set only if the entry was found; otherwise the result stays at 0 with no stream,
  // which means failure.
  if (result.m_DataStream) result.m_FileHandle = -1;
  return result;
}

void FileSystemImp::CloseFile(FILEOPENINFO& info) {
  // A writer's bytes reach the file before anyone may open the entry again.
  if (info.m_DataStream) info.m_DataStream->Close();
  // Disk and zip files carry -1 and were never registered, so closing their stream is all they
  // need. A handle that is no longer registered is passed over.
  if (info.m_FileHandle > 0) {
    ScopedLock lock(m_Lock);
    const auto it = m_OpenFiles.find(info.m_FileHandle);
    if (it != m_OpenFiles.end()) {
      if (info.m_FileHandle == m_WriterHandle) {
        m_WriterHandle = 0;
        m_Flags.fetch_and(~kWriting);
      }
      m_OpenFiles.erase(it);
    }
  }
  // Emptying the info makes a second close of the same one do nothing.
  info.m_FileHandle = 0;
  info.m_DataStream.Reset();
}

// ---------------------------------------------------------------------------
// Editing

bool FileSystemImp::IsReferenced(const PackageFile* package, const FILEHEADINFO& info) const {
  // Bytes are identified by package and starting offset. Empty entries own no bytes and never
  // match. All packages are searched, because a tree in one may list entries stored in another.
  // The caller holds the lock.
  if (!package || info.m_Size == 0) return false;
  bool found = false;
  for (const auto& entry : m_Packages) {
    for (const auto& version : entry.second->GetVersions()) {
      PathTreeNode::ForEachDescendant(version.second, [&](PathTreeNode* node) {
        found = found || (node->GetPackageFile() == package && node->m_FileHeadInfo.m_Size != 0 &&
                          node->m_FileHeadInfo.m_Offset == info.m_Offset);
      });
      if (found) return true;
    }
  }
  return false;
}

// Call this only after the node that used the bytes has been moved or detached; a node still
// linked with the old offset would be found as a user and nothing would be freed.
void FileSystemImp::ReleaseBytes(PackageFile* package, const FILEHEADINFO& info) {
  if (!package || IsReferenced(package, info)) return;
  package->FreeEntry(info);
}

// Prefers the current package, then the others in the order of their paths, and makes a new
// numbered one last. Null means that no package can take the bytes. The caller holds the lock.
PackageFile* FileSystemImp::ChoosePackage(uint64_t storedSize) {
  const auto fits = [storedSize](PackageFile* package) {
    // The limit itself is not reached: with data ending at 60 and a limit of 100, 39 bytes fit and
    // 40 do not. The 64-bit size keeps the sum from wrapping at 4 GiB.
    return package->GetDataEnd() + storedSize < package->GetHeader().m_SizeLimit;
  };
  if (m_CurPackage && fits(m_CurPackage)) return m_CurPackage;
  for (auto& entry : m_Packages)
    if (fits(entry.second.Get())) return entry.second.Get();

  // A new numbered package. An existing file of that name (one this set
  // did not load) is never replaced.
  const size_t number = m_Packages.size();
  const std::string path = NumberedPackagePath(m_RootPath, m_PackageName, number);
  std::string existing;
  if (m_PackageName.empty() || m_Packages.count(path) || IsBusyPath(path) || ResolveFile(path, existing)) return nullptr;
  RefPointer<PackageFile> package(new PackageFile(path));
  try {
    if (!package->Create(true)) return nullptr;
  } catch (const Exception&) {
    return nullptr;
  }
  package->SetSetNumber(uint32_t(number));
  // Saved empty at once, so that the set still loads if the process dies
  // before the next save.
  if (!package->Save()) {
    package = nullptr;
    // Left behind, the file would make the check above refuse this number from then on, because an
    // existing file is not replaced.
    OperationSystem::DeleteFile(path);
    return nullptr;
  }
  m_Packages[path] = package;
  return package.Get();
}

// Links a file node into the current tree, making missing folders on the way. It records what was
// there before, so that the caller can undo the change or free the old bytes; the header of the
// node is for the caller to fill.
bool FileSystemImp::AddFileNode(const std::string& path, PackageFile* package, AddedNode& added) {
  added = AddedNode();
  const std::vector<std::string> parts = PackagePathComponents(path);
  if (parts.empty() || !m_CurRoot) return false;
  // A refusal leaves the tree unchanged: a folder made here is empty, so neither a file in the way
  // nor an existing entry can be met below it.
  PathTreeNode* parent = m_CurRoot;
  // For "a/b/c.txt" the loop handles "a" and "b" and leaves "c.txt" for the code after it.
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    PathTreeNode* child = parent->FindChild(parts[i]);
    if (!child) {
      child = new PathTreeNode(parts[i], PathTreeNode::Directory, parent, package);
      parent->m_Children.insert(child);
    } else if (child->m_Type == PathTreeNode::File) {
      // A file cannot hold other files.
      return false;
    }
    parent = child;
  }
  if (PathTreeNode* existing = parent->FindChild(parts.back())) {
    // Only a file is replaced: a directory keeps its children.
    if (!IsAutoReplace() || existing->m_Type != PathTreeNode::File) return false;
    // The old header and package are saved before the package is changed, as UndoAddFileNode and
    // ReleaseBytes both need the earlier pair.
    added.m_Node = existing;
    added.m_OldInfo = existing->m_FileHeadInfo;
    added.m_OldPackage = existing->GetPackageFile();
    existing->SetPackageFile(package);
    return true;
  }
  PathTreeNode* node = new PathTreeNode(parts.back(), PathTreeNode::File, parent, package);
  parent->m_Children.insert(node);
  added.m_Node = node;
  added.m_Created = true;
  return true;
}

void FileSystemImp::UndoAddFileNode(const AddedNode& added) {
  if (!added.m_Node) return;
  if (added.m_Created) {
    // Unlinked before it is deleted, so that the parent never holds a pointer to a freed node.
    if (added.m_Node->m_pParent) added.m_Node->m_pParent->m_Children.erase(added.m_Node);
    PathTreeNode::DeleteTree(added.m_Node);
    return;
  }
  // A replaced entry keeps what it had: its bytes were never freed.
  added.m_Node->m_FileHeadInfo = added.m_OldInfo;
  added.m_Node->SetPackageFile(added.m_OldPackage);
}

// Folders that exist are simply walked through, so adding one again succeeds and returns it, and
// an empty path returns the root. Open readers do not matter, because a folder takes no space in
// the package. The output node is set only on success.
bool FileSystemImp::AddDirection(const std::string& path, PathTreeNode*& node) {
  ScopedLock lock(m_Lock);
  if (!m_CurRoot) return false;
  if (IsWriting()) CORVANE_THROW_AT(kLineAddDirectoryWhileWriting, "the package is being written: no folder can be added");
  PathTreeNode* current = m_CurRoot;
  for (const std::string& part : PackagePathComponents(path)) {
    PathTreeNode* child = current->FindChild(part);
    if (!child) {
      child = new PathTreeNode(part, PathTreeNode::Directory, current, m_CurPackage);
      current->m_Children.insert(child);
    } else if (child->m_Type == PathTreeNode::File) {
      return false;
    }
    current = child;
  }
  node = current;
  return true;
}

// The data must hold as many bytes as the original size in the header says, since that is the
// length passed on for storing. The output node is set only on success.
bool FileSystemImp::AddFile(const std::string& path, const FILEHEADINFO& info, const void* data, PathTreeNode*& node) {
  if (info.IsEnciphered() && (info.m_PasswordLength < 1 || info.m_PasswordLength > FILEHEADINFO::kMaxPasswordLength))
    return false;
  // Deflating needs no lock; choosing the package needs the real size.
  MallocBuffer stored;
  if (!PackageFile::MakeStoredForm(info, data, info.m_OriginalSize, GetCompressLevel(), stored)) return false;

  ScopedLock lock(m_Lock);
  // Checked only now, because the lock was not held while deflating and the set may have changed
  // meanwhile. Open readers refuse the add too.
  if (!m_CurRoot || IsWriting() || !m_OpenFiles.empty()) return false;
  PackageFile* package = ChoosePackage(stored.Size());
  if (!package) return false;
  AddedNode added;
  if (!AddFileNode(path, package, added)) return false;
  added.m_Node->m_FileHeadInfo = info;
  // Overrides what the caller's header held: this number is how Load finds the package that keeps
  // the bytes.
  added.m_Node->m_FileHeadInfo.m_PackageIndex = package->GetSetNumber();
  if (!package->PlaceStoredForm(added.m_Node, stored.Data(), stored.Size())) {
    UndoAddFileNode(added);
    return false;
  }
  // A node just created had no earlier bytes. For a replaced one the release waits until the new
  // bytes are placed, so that a failure can still return to the old ones.
  if (!added.m_Created && IsAutoRecyclingSpace()) ReleaseBytes(added.m_OldPackage, added.m_OldInfo);
  node = added.m_Node;
  return true;
}

// Reserves room for bytes the caller writes afterwards through the returned stream. Until
// CloseFile the entry counts as being written, so other opens and adds give nothing, and Save
// refuses.
FILEOPENINFO FileSystemImp::AddFile(const std::string& path, uint32_t storedSize, PathTreeNode*& node) {
  FILEOPENINFO result;
  ScopedLock lock(m_Lock);
  if (!m_CurRoot || IsWriting() || !m_OpenFiles.empty()) return result;
  PackageFile* package = ChoosePackage(storedSize ? storedSize : 1);
  if (!package) return result;
  AddedNode added;
  if (!AddFileNode(path, package, added)) return result;
  FILEHEADINFO& info = added.m_Node->m_FileHeadInfo;
  // Starts from an empty header, so a replaced entry does not pass its old password or flags on to
  // the new contents.
  info = FILEHEADINFO();
  info.m_Size = storedSize;
  info.m_CreateTime = int64_t(std::time(nullptr));
  info.m_PackageIndex = package->GetSetNumber();
  RefPointer<IDataStream> stream = package->AllocateEntry(added.m_Node);
  if (!stream) {
    UndoAddFileNode(added);
    return result;
  }
  if (!added.m_Created && IsAutoRecyclingSpace()) ReleaseBytes(added.m_OldPackage, added.m_OldInfo);
  if (m_HandleCounter == INT_MAX) m_HandleCounter = 0;
  result.m_FileHandle = ++m_HandleCounter;
  result.m_DataStream = stream;
  m_OpenFiles[result.m_FileHandle] = {added.m_Node, RefPointer<PackageFile>(package)};
  m_WriterHandle = result.m_FileHandle;
  m_Flags.fetch_or(kWriting);
  node = added.m_Node;
  return result;
}

bool FileSystemImp::DeleteFile(const std::string& path) {
  ScopedLock lock(m_Lock);
  if (!m_CurRoot) return false;
  if (IsWriting()) CORVANE_THROW_AT(kLineRemoveWhileWriting, "the package is being written: no file can be removed");
  // An empty path would make Find return the root, and the root must stay.
  if (PackagePathComponents(path).empty()) return false;
  // Only the tree of the current version is searched and changed; other versions keep their own
  // entry for the path. A folder goes with everything in it.
  PathTreeNode* node = Find(path);
  if (!node || !node->m_pParent) return false;
  node->m_pParent->m_Children.erase(node);
  node->m_pParent = nullptr;
  if (IsAutoRecyclingSpace()) {
    // Detached first, so only the trees that remain count as users.
    std::vector<PathTreeNode*> files;
    if (node->m_Type == PathTreeNode::File) files.push_back(node);
    PathTreeNode::ForEachDescendant(node, [&](PathTreeNode* child) {
      if (child->m_Type == PathTreeNode::File) files.push_back(child);
    });
    for (PathTreeNode* file : files) ReleaseBytes(file->GetPackageFile(), file->m_FileHeadInfo);
  }
  // Last, because the loop above still reads package and header from these nodes.
  PathTreeNode::DeleteTree(node);
  return true;
}

// There are three cases: an entry without bytes changes only its header, taking a password from a
// plain entry does nothing, and otherwise the contents are read, stored again under the new
// setting and the node is switched over. A length of 0 removes the password.
bool FileSystemImp::ChangeFilePassward(const std::string& path, const void* password, int length) {
  ScopedLock lock(m_Lock);
  if (!m_CurRoot) return false;
  if (IsWriting()) CORVANE_THROW_AT(kLinePasswordWhileWriting, "the package is being written: its password cannot change");
  PathTreeNode* node = Find(path);
  if (!node || length < 0 || uint32_t(length) > FILEHEADINFO::kMaxPasswordLength || (length > 0 && !password))
    return false;
  FILEHEADINFO& info = node->m_FileHeadInfo;
  if (info.m_Size == 0) {
    // Clears the whole field first: when a password of 8 bytes gives way to one of 3, the last 5
    // would otherwise stay behind.
    std::memset(info.m_Password, 0, sizeof(info.m_Password));
    if (length > 0) std::memcpy(info.m_Password, password, size_t(length));
    info.m_PasswordLength = uint32_t(length);
    if (length > 0)
      info.m_Flags |= FILEHEADINFO::kEnciphered;
    else
      info.m_Flags &= ~FILEHEADINFO::kEnciphered;
    return true;
  }
  if (length == 0 && !info.IsEnciphered()) return true;
  // Storing again adds data: not while a reader may still use the old bytes.
  if (!m_OpenFiles.empty()) return false;
  PackageFile* oldPackage = node->GetPackageFile();
  if (!oldPackage) return false;
  // A real copy is needed, as info refers to the node's own header, which is overwritten below and
  // must be restored if placing fails.
  const FILEHEADINFO oldInfo = info;
  // Read with the old header, which carries the password the stored bytes were made with.
  const MallocBuffer plain = PackageFile::ReadEntryData(oldPackage->GetLocalPath(), oldInfo);

  FILEHEADINFO changed = oldInfo;
  std::memset(changed.m_Password, 0, sizeof(changed.m_Password));
  changed.m_OriginalSize = uint32_t(plain.Size());
  if (length > 0) {
    changed.m_Flags |= FILEHEADINFO::kEnciphered;
    std::memcpy(changed.m_Password, password, size_t(length));
    changed.m_PasswordLength = uint32_t(length);
  } else {
    changed.m_Flags &= ~FILEHEADINFO::kEnciphered;
    changed.m_CRC32 = OperationSystem::GetCRC32(0, plain.Data(), plain.Size());
    changed.m_PasswordLength = 0;
  }
  MallocBuffer stored;
  // The new form is complete before the node is touched, so a failure here or in choosing a
  // package needs no undoing.
  if (!PackageFile::MakeStoredForm(changed, plain.Data(), plain.Size(), GetCompressLevel(), stored)) return false;
  PackageFile* target = ChoosePackage(stored.Size());
  if (!target) return false;
  changed.m_PackageIndex = target->GetSetNumber();
  info = changed;
  node->SetPackageFile(target);
  if (!target->PlaceStoredForm(node, stored.Data(), stored.Size())) {
    info = oldInfo;
    node->SetPackageFile(oldPackage);
    return false;
  }
  // The node now describes the new bytes, so the old ones are freed unless another version still
  // uses them.
  if (IsAutoRecyclingSpace()) ReleaseBytes(oldPackage, oldInfo);
  return true;
}

// ---------------------------------------------------------------------------
// Merge (runs on a pool thread, on package objects of its own)

bool FileSystemImp::Merge(const std::string& source, const std::string& destination) {
  std::string from, to;
  // Comparing the resolved paths also catches one file given under two spellings.
  if (!ResolveFile(Standardised(source), from) || !ResolveFile(Standardised(destination), to) || from == to) return false;
  {
    // A package of the loaded set must not change under its readers, and
    // two merges must not write one file.
    ScopedLock lock(m_Lock);
    // The check and the two claims happen under one hold of the lock, so two merges cannot both
    // find a path free.
    if (m_Packages.count(from) || m_Packages.count(to) || IsBusyPath(from) || IsBusyPath(to)) return false;
    m_Merging.insert(from);
    m_Merging.insert(to);
  }
  // Drops both claims however the merge ends, by an early return or an exception as well. A claim
  // left behind would make Load refuse that package from then on.
  struct Release {
    FileSystemImp* m_Self;
    std::string m_From, m_To;
    ~Release() {
      ScopedLock lock(m_Self->m_Lock);
      m_Self->m_Merging.erase(m_From);
      m_Self->m_Merging.erase(m_To);
    }
  } release{this, from, to};

  try {
    RefPointer<PackageFile> sourcePackage(new PackageFile(from));
    RefPointer<PackageFile> target(new PackageFile(to));
    if (!sourcePackage->LoadVersion(FileVersion::ms_InvalidFileVersion) ||
        !target->LoadVersion(FileVersion::ms_InvalidFileVersion))
      return false;
    FileVersion newest, current;
    sourcePackage->GetCurFileVersion(newest);
    target->GetCurFileVersion(current);
    // A source whose version is lower than the destination's is refused. Otherwise a new version
    // is derived from the destination's current one, and the source's files are laid over it.
    if (newest < current || !target->CreateFileVersion(newest, current)) return false;
    // Made current first, so that the root fetched next is that of the new version.
    target->SetCurFileVersion(newest);
    PathTreeNode* root = target->GetCurRoot();

    // Nodes of the new version that the source replaces; their bytes are
    // given back once the old version is gone.
    std::vector<PathTreeNode*> replaced;
    // Frees the detached nodes on every way out, since no tree owns them any more. It is declared
    // after the list, so it runs while the list still exists.
    struct ReplacedGuard {
      std::vector<PathTreeNode*>& m_Nodes;
      ~ReplacedGuard() {
        for (PathTreeNode* node : m_Nodes) PathTreeNode::DeleteTree(node);
      }
    } replacedGuard{replaced};
    // Takes a node out of the tree without freeing it, because its header is still needed later to
    // give its bytes back.
    const auto detach = [&replaced](PathTreeNode* node) {
      node->m_pParent->m_Children.erase(node);
      node->m_pParent = nullptr;
      replaced.push_back(node);
    };

    // A stack of folder pairs, each a source folder beside its counterpart in the destination.
    // Files and folders that only the destination has are never visited and so stay.
    std::vector<std::pair<const PathTreeNode*, PathTreeNode*>> work{{sourcePackage->GetCurRoot(), root}};
    while (!work.empty()) {
      // The pair is copied, not referenced, because it is popped at once and later additions may
      // move the vector's storage.
      const auto [from_dir, to_dir] = work.back();
      work.pop_back();
      for (const PathTreeNode* child : from_dir->m_Children) {
        PathTreeNode* existing = to_dir->FindChild(child->m_Name);
        if (child->m_Type != PathTreeNode::File) {
          // A source folder takes the place of a destination file of the same name, while two
          // folders of one name are merged.
          if (existing && existing->m_Type == PathTreeNode::File) {
            detach(existing);
            existing = nullptr;
          }
          if (!existing) {
            existing = new PathTreeNode(child->m_Name, PathTreeNode::Directory, to_dir, target.Get());
            to_dir->m_Children.insert(existing);
          }
          work.emplace_back(child, existing);
          continue;
        }
        // Bytes kept in another file of the source's set cannot be copied
        // from this one.
        if (child->GetPackageFile() != sourcePackage.Get()) return false;
        // What is replaced may be a folder; it is then detached with everything below it.
        if (existing) detach(existing);
        PathTreeNode* added = new PathTreeNode(child->m_Name, PathTreeNode::File, to_dir, target.Get());
        to_dir->m_Children.insert(added);
        if (!target->CopyEntryFrom(added, from, child->m_FileHeadInfo)) {
          // The node is unlinked before it is deleted, so the tree is left without a dangling
          // child.
          to_dir->m_Children.erase(added);
          delete added;
          return false;
        }
      }
    }

    target->DiscardOldFileVersion();
    // Collected after the old version is gone, so only the trees that remain count. A replaced
    // entry whose offset is in this set keeps its bytes, because a remaining entry reads them.
    std::set<uint32_t> stillUsed;
    for (const auto& version : target->GetVersions())
      PathTreeNode::ForEachDescendant(version.second, [&](PathTreeNode* node) {
        if (node->GetPackageFile() == target.Get() && node->m_FileHeadInfo.m_Size)
          stillUsed.insert(node->m_FileHeadInfo.m_Offset);
      });
    for (PathTreeNode* node : replaced) {
      // The list starts with the node itself and adds its descendants, so a replaced folder gives
      // back the bytes of all files in it.
      std::vector<PathTreeNode*> files{node};
      PathTreeNode::ForEachDescendant(node, [&](PathTreeNode* child) { files.push_back(child); });
      for (PathTreeNode* file : files) {
        if (file->m_Type != PathTreeNode::File || file->GetPackageFile() != target.Get()) continue;
        const FILEHEADINFO& info = file->m_FileHeadInfo;
        if (info.m_Size == 0 || !stillUsed.count(info.m_Offset)) target->FreeEntry(info);
      }
    }
    return target->Save();
  } catch (const Exception&) {
    // A damaged package has been reported; the merge just fails.
    return false;
  }
}

}  // namespace Corvane
