// One ".pkg" package file: a random key, the package password enciphered
// with it, the header enciphered with the password, the stored entries from
// offset 4096, one directory tree per content version and a free-block list.
//
// Crash safety: the header is the only thing that says where the trees and
// the free list are, and it is written last. Until a Save completes, nothing
// is written over the bytes the last saved header points at: not its trees,
// not its free list, not an entry any saved tree uses. Space that edits free
// is therefore held back ("pending") and becomes reusable only once a Save
// has made the trees that no longer use it durable. A process that dies
// between edits and Save leaves the last saved package intact.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CorvaneDataStream.h"
#include "CorvaneMemoryObject.h"
#include "CorvanePackageFormat.h"
#include "CorvanePathTreeNode.h"

namespace Corvane {

class PackageFile : public RefObject {
 public:
  static constexpr uint32_t kDataStart = 4096;
  static constexpr uint32_t kRandomKeyLength = 16;
  static constexpr uint32_t kDefaultPasswordLength = 36;
  // Size limit of packages made by Create (overflow packages).
  static constexpr uint32_t kCreateSizeLimit = 0xFF000000u;

  using VersionMap = std::map<FileVersion, PathTreeNode*>;

  explicit PackageFile(const std::string& localPath);
  ~PackageFile() override;
  PackageFile(const PackageFile&) = delete;
  PackageFile& operator=(const PackageFile&) = delete;

  // A fresh, empty package file. With `keepExisting` an existing file of the
  // name is never replaced (the call then throws like any failed create).
  // Refuses (false) an object that already holds trees: truncating the file
  // would leave them pointing at nothing.
  bool Create(bool keepExisting = false);
  bool CreateForVersion(const FileVersion& version);
  // Reads the whole file (key, password, header, trees, free list) and
  // takes it over, or throws, printing what failed. Nothing of this object
  // changes when it does not read.
  bool Load();
  bool LoadVersion(const FileVersion& version);
  // Why a file did not read: the line and the text Load throws with.
  struct ReadFailure {
    int m_Line = 0;
    std::string m_Text;
  };
  // Load that neither throws nor prints: false with what failed, for a
  // caller that says so in its own words.
  bool TryLoad(ReadFailure& failure);
  // After a load: makes the version's tree current (the newest for
  // ms_InvalidFileVersion); false, with no current tree, when it has none.
  bool SelectVersion(const FileVersion& version);
  bool Save();

  // READONLY: a memory stream owning the plain data. WRITEONLY: a window
  // over the entry's stored bytes. Other modes: none.
  RefPointer<IDataStream> OpenEntry(PathTreeNode* node, int mode);
  // Deflates (and enciphers when the node's header says so) the node's
  // plain data, m_OriginalSize bytes at `plain`, and places it.
  bool StoreEntry(PathTreeNode* node, const void* plain);
  // Reserves the node's stored size (at least one byte) and gives a stream
  // over that window with a file handle of its own.
  RefPointer<IDataStream> AllocateEntry(PathTreeNode* node);
  // Gives the node's stored bytes back. They become reusable after the next
  // Save unless nothing saved can refer to them.
  void FreeEntry(PathTreeNode* node);
  void FreeEntry(const FILEHEADINFO& info);

  bool CreateFileVersion(const FileVersion& newVersion, const FileVersion& from);
  // Keeps only the newest version; the newest becomes current when the
  // current one went.
  void DiscardOldFileVersion();
  bool GetFileVersion(int index, FileVersion& version) const;
  bool GetCurFileVersion(FileVersion& version) const;
  bool SetCurFileVersion(const FileVersion& version);
  int GetFileVersionCount() const { return int(m_Versions.size()); }
  bool IsFileVersionExist(const FileVersion& version) const { return m_Versions.count(version) != 0; }

  // --- Pieces the file system builds its editing from. -------------------

  // The leading blocks: random key, password and header. Readers report the
  // step that failed with their own line numbers.
  enum class LeadStep { None, KeyLength, Key, PasswordLength, Password, PasswordDecipher, HeaderLength, Header, HeaderDecipher };
  struct Lead {
    std::vector<uint8_t> m_Key;
    std::vector<uint8_t> m_Password;
    PackageHeader m_Header;
    uint64_t m_End = 0;  // where the leading blocks end
  };
  static LeadStep ReadLead(FILE* file, Lead& lead);
  static std::string LeadFailureText(LeadStep step, const std::string& path);

  // The stored form of `length` plain bytes under `info` (deflate at
  // `level`, then the entry cipher when the header asks for it).
  static bool MakeStoredForm(const FILEHEADINFO& info, const void* plain, size_t length, int level,
                             MallocBuffer& stored);
  // Places a ready stored form (first fit) and points the node at it.
  bool PlaceStoredForm(PathTreeNode* node, const uint8_t* stored, size_t length);
  // The plain data of an entry of the package file at `path`: reads with a
  // handle of its own, so any thread may call it. Throws for an entry whose
  // bytes are missing or damaged.
  static MallocBuffer ReadEntryData(const std::string& path, const FILEHEADINFO& info);
  // The same entry as a stream that reads, deciphers and inflates its bytes
  // as they are read (PackageEntryStream), with a file handle of its own:
  // a long file starts at once. An entry whose plain size the tree does not
  // record (one reserved by size and written by its writer) is read whole
  // instead. Throws what ReadEntryData throws for a file that does not open
  // or does not hold the stored bytes; damage behind that shows as reads
  // that fail.
  static RefPointer<IDataStream> OpenEntryStream(const std::string& path, const FILEHEADINFO& info);
  // Moves the node's stored bytes to newly placed space (a copy), so that
  // writing them in place cannot touch bytes a saved or another tree uses.
  // `old` receives the previous block.
  bool RelocateEntry(PathTreeNode* node, FreeBlock& old);
  // Places the node's stored size here and copies the stored bytes of
  // `info` from the package file at `sourcePath` verbatim.
  bool CopyEntryFrom(PathTreeNode* node, const std::string& sourcePath, const FILEHEADINFO& info);
  // True when bytes at `offset` were placed since the last load or save, so
  // nothing saved refers to them.
  bool IsFresh(uint32_t offset) const { return offset >= m_FreshStart; }
  // After a package set is loaded: byte ranges of this file that some tree
  // refers to. The data area is extended over them, up to the end of the
  // file, and no free block that touches them is handed out (repairs a set
  // whose files were saved at different times).
  void ProtectRanges(std::vector<FreeBlock> ranges);

  // Longest package password the 4096-byte preamble can hold.
  uint32_t GetMaxPasswordLength() const;
  bool SetPassword(const void* password, size_t length);
  // The password new packages start with. A setting, so that a game can
  // use its own; the built-in value is the format's.
  static bool SetDefaultPassword(const void* password, size_t length);
  static void ResetDefaultPassword();

  const std::string& GetLocalPath() const { return m_LocalPath; }
  const PackageHeader& GetHeader() const { return m_Header; }
  void SetSizeLimit(uint32_t limit) { m_Header.m_SizeLimit = limit; }
  uint64_t GetDataEnd() const { return m_Header.DataEnd(); }
  PathTreeNode* GetCurRoot() const { return m_CurRoot; }
  const VersionMap& GetVersions() const { return m_Versions; }
  // The free list as the next Save writes it: reusable blocks, then the ones
  // held back until that save.
  std::vector<FreeBlock> GetFreeList() const;
  // The number of this package in its set: 0 for the first, n for the n-th
  // numbered one.
  uint32_t GetSetNumber() const { return m_SetNumber; }
  void SetSetNumber(uint32_t number) { m_SetNumber = number; }

 private:
  struct Region {
    uint64_t m_Begin = 0;
    uint64_t m_End = 0;
    bool Overlaps(uint64_t begin, uint64_t end) const { return begin < m_End && end > m_Begin; }
  };

  void ClearTrees();
  void ResetForCreate(uint32_t sizeLimit);
  bool OpenForUpdate();
  void CloseFile();
  // First fit, else the end of the data area. False when the 32-bit offsets
  // cannot reach.
  bool Allocate(uint64_t size, uint32_t& offset);
  // Moves the end of the data area past the last saved tree and free list
  // when `size` more bytes at the end would run into them.
  void StepOverSaved(uint64_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t length);
  std::vector<uint8_t> SerialiseTrees() const;
  // The ranges of this file that the trees refer to (nodes bound here).
  std::vector<FreeBlock> ReferencedRanges() const;

  std::string m_LocalPath;
  FILE* m_File = nullptr;
  std::vector<uint8_t> m_RandomKey;
  std::vector<uint8_t> m_Password;
  PackageHeader m_Header;
  // Reusable now, in the order they were freed.
  std::vector<FreeBlock> m_FreeBlocks;
  // Freed since the last save; reusable after the next.
  std::vector<FreeBlock> m_PendingBlocks;
  // The last saved tree and free list.
  Region m_Saved;
  bool m_HasSaved = false;
  // Whether the saved region may be given back after the next save (it is
  // the tree-then-free-list layout this writer produces).
  bool m_SavedReclaimable = false;
  uint32_t m_FreshStart = kDataStart;
  // Length of the file as last loaded or saved.
  uint64_t m_FileLength = 0;
  uint32_t m_SetNumber = 0;
  PathTreeNode* m_CurRoot = nullptr;
  VersionMap m_Versions;
};

}  // namespace Corvane
