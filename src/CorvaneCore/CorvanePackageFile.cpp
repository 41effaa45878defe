#include "CorvanePackageFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "CorvaneCompress.h"
#include "CorvaneException.h"
#include "CorvaneFileDataStream.h"
#include "CorvaneFileSystem.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneMutex.h"
#include "CorvaneNeverDestroyed.h"
#include "CorvaneOperationSystem.h"
#include "CorvanePackageEntryStream.h"
#include "CorvaneRijndael.h"

namespace Corvane {


namespace {

// Lines that error reports of packages have always named.
constexpr int kLineCreate = 64;
constexpr int kLineCreateForVersion = 80;
constexpr int kLineNoLocalFile = 121;
constexpr int kLineOpenToLoad = 132;
constexpr int kLineHeader = 208;
constexpr int kLineTree = 228;
constexpr int kLineFreeList = 236;
constexpr int kLineOpenToWrite = 399;
constexpr int kLineOpenEntry = 431;
constexpr int kLineReadEntry = 440;
constexpr int kLineDecipherEntry = 448;
constexpr int kLineInflateEntry = 456;
constexpr int kLineSealTree = 825;
constexpr int kLineSealPassword = 862;
constexpr int kLineSealHeader = 873;

constexpr uint64_t kMaxOffset = UINT32_MAX;
// Smallest serialised node: name length, type, entry header, child count.
constexpr size_t kMinNodeBytes = 4 + 4 + FILEHEADINFO::kByteSize + 4;
constexpr size_t kCopyChunk = 64 * 1024;

// The built-in package password, written out byte by byte so that it does
// not sit in the binary as one readable string.
std::vector<uint8_t> BuiltInPassword() {
  std::vector<uint8_t> password(PackageFile::kDefaultPasswordLength);
  uint8_t value = 0x5A;
  for (size_t i = 0; i < password.size(); ++i) {
    value = uint8_t(value * 33u + 0x1Fu + uint8_t(i * 7u));
    password[i] = value;
  }
  return password;
}

Mutex& DefaultPasswordLock() {
  static Mutex lock;
  return lock;
}

// R, the key, P, the enciphered password (4 + whole blocks), H and the
// enciphered 104-byte header must end by the data start.
uint32_t MaxPasswordLengthFor(size_t keyLength) {
  const uint64_t fixed = 4 + uint64_t(keyLength) + 4 + 4 + 4 + (4 + 128);
  if (fixed >= PackageFile::kDataStart) return 0;
  return uint32_t(((PackageFile::kDataStart - fixed) / 32) * 32);
}

// Never destroyed: a merge on the pool (MergeFileSystem) opens packages
// until the process ends, through std::exit's destructors too.
std::vector<uint8_t>& DefaultPassword() {
  static NeverDestroyed<std::vector<uint8_t>> password(BuiltInPassword());
  return password.Get();
}

class FileCloser {
 public:
  explicit FileCloser(FILE* file) : m_File(file) {}
  ~FileCloser() {
    if (m_File) std::fclose(m_File);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  // The file goes to a new owner.
  void Release() { m_File = nullptr; }

 private:
  FILE* m_File;
};

// Bounded reads from an open file: a length or offset that the file cannot
// hold fails before anything is allocated or read.
class FileReader {
 public:
  FileReader(FILE* file, int64_t size) : m_Stream(0, file, size < 0 ? 0 : size, false), m_Size(size < 0 ? 0 : uint64_t(size)) {}

  uint64_t Size() const { return m_Size; }
  uint64_t Left() const { return m_Position < m_Size ? m_Size - m_Position : 0; }
  bool Fits(uint64_t offset, uint64_t length) const { return offset <= m_Size && length <= m_Size - offset; }

  bool ReadAt(uint64_t offset, void* buffer, size_t length) {
    if (!Fits(offset, length)) return false;
    if (length == 0) return true;
    return m_Stream.Seek(int64_t(offset), IDataStream::kFromStart) && m_Stream.Read(buffer, int64_t(length)) == int64_t(length);
  }
  bool NextU32(uint32_t& value) {
    uint8_t bytes[4];
    if (!ReadAt(m_Position, bytes, 4)) return false;
    m_Position += 4;
    value = LoadLE32(bytes);
    return true;
  }
  bool NextBytes(uint64_t length, std::vector<uint8_t>& bytes) {
    if (!Fits(m_Position, length)) return false;
    bytes.resize(size_t(length));
    if (!ReadAt(m_Position, bytes.data(), size_t(length))) return false;
    m_Position += length;
    return true;
  }
  uint64_t Position() const { return m_Position; }

 private:
  CFileDataStream m_Stream;
  uint64_t m_Size;
  uint64_t m_Position = 0;
};

// Reads a plain tree buffer. Lengths and counts are checked against the
// bytes left before use; the walk keeps its own stack, so a deep tree cannot
// exhaust the thread's.
class TreeParser {
 public:
  TreeParser(const uint8_t* data, size_t size, PackageFile* package) : m_Next(data), m_Left(size), m_Package(package) {}
  ~TreeParser() {
    for (auto& entry : m_Versions) PathTreeNode::DeleteTree(entry.second);
    for (PathTreeNode* orphan : m_Orphans) PathTreeNode::DeleteTree(orphan);
  }

  bool Parse() {
    uint32_t versions = 0;
    ReadU32OrZero(versions);
    for (uint32_t v = 0; v < versions; ++v) {
      const bool exhausted = m_Left < FileVersion::kByteSize;
      FileVersion version;
      if (!exhausted) {
        version = FileVersion::Read(m_Next);
        Skip(FileVersion::kByteSize);
      }
      uint32_t children = 0;
      if (!exhausted) ReadU32OrZero(children);
      PathTreeNode* root = new PathTreeNode(std::string(), PathTreeNode::Root, nullptr, m_Package);
      if (!m_Versions.emplace(version, root).second) {
        // A version twice: keep the first, read past the second.
        m_Orphans.push_back(root);
      }
      if (!ParseChildren(root, children)) return false;
      // Versions that no longer fit all read as the same empty zero version.
      if (exhausted) break;
    }
    return true;
  }

  PackageFile::VersionMap Take() { return std::move(m_Versions); }

 private:
  void Skip(size_t n) {
    m_Next += n;
    m_Left -= n;
  }
  void ReadU32OrZero(uint32_t& value) {
    value = 0;
    if (m_Left < 4) return;
    value = LoadLE32(m_Next);
    Skip(4);
  }
  bool ReadU32(uint32_t& value) {
    if (m_Left < 4) return false;
    value = LoadLE32(m_Next);
    Skip(4);
    return true;
  }
  bool CountFits(uint32_t count) const { return uint64_t(count) * kMinNodeBytes <= m_Left; }

  bool ParseChildren(PathTreeNode* root, uint32_t count) {
    if (!CountFits(count)) return false;
    struct Frame {
      PathTreeNode* m_Parent;
      uint32_t m_Left;
    };
    std::vector<Frame> stack{{root, count}};
    while (!stack.empty()) {
      if (stack.back().m_Left == 0) {
        stack.pop_back();
        continue;
      }
      --stack.back().m_Left;
      PathTreeNode* parent = stack.back().m_Parent;
      uint32_t nameLength = 0, type = 0, childCount = 0;
      if (!ReadU32(nameLength) || nameLength > m_Left) return false;
      std::string name(reinterpret_cast<const char*>(m_Next), nameLength);
      Skip(nameLength);
      if (!ReadU32(type) || type > PathTreeNode::File || m_Left < FILEHEADINFO::kByteSize) return false;
      const FILEHEADINFO info = FILEHEADINFO::Read(m_Next);
      Skip(FILEHEADINFO::kByteSize);
      if (!ReadU32(childCount) || !CountFits(childCount)) return false;
      // Entries whose bytes live in another file of the set are bound by the
      // file system once it has loaded that file.
      PathTreeNode* node = new PathTreeNode(std::move(name), PathTreeNode::FILETYPE(type), parent,
                                            info.m_PackageIndex == 0 ? m_Package : nullptr);
      node->m_FileHeadInfo = info;
      if (!parent->m_Children.insert(node).second) {
        node->m_pParent = nullptr;
        m_Orphans.push_back(node);
      }
      stack.push_back({node, childCount});
    }
    return true;
  }

  const uint8_t* m_Next;
  size_t m_Left;
  PackageFile* m_Package;
  PackageFile::VersionMap m_Versions;
  std::vector<PathTreeNode*> m_Orphans;
};

void PutNode(std::vector<uint8_t>& out, const PathTreeNode* node) {
  const size_t at = out.size();
  out.resize(at + 4 + node->m_Name.size() + 4 + FILEHEADINFO::kByteSize + 4);
  uint8_t* p = out.data() + at;
  StoreLE32(p, uint32_t(node->m_Name.size()));
  p += 4;
  std::memcpy(p, node->m_Name.data(), node->m_Name.size());
  p += node->m_Name.size();
  StoreLE32(p, uint32_t(node->m_Type));
  p += 4;
  node->m_FileHeadInfo.Write(p);
  p += FILEHEADINFO::kByteSize;
  StoreLE32(p, uint32_t(node->m_Children.size()));
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  uint8_t bytes[4];
  StoreLE32(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

bool Overlaps(const FreeBlock& block, uint64_t begin, uint64_t end) { return block.m_Offset < end && block.End() > begin; }

// Whether `block` touches any of `sorted` (ordered by offset, not
// overlapping each other).
bool TouchesAny(const FreeBlock& block, const std::vector<FreeBlock>& sorted) {
  auto it = std::upper_bound(sorted.begin(), sorted.end(), uint64_t(block.m_Offset),
                             [](uint64_t offset, const FreeBlock& r) { return offset < r.End(); });
  // `it` is the first range ending after the block starts; ranges may
  // overlap each other, so look on while they start inside the block.
  for (; it != sorted.end() && it->m_Offset < block.End(); ++it)
    if (Overlaps(*it, block.m_Offset, block.End())) return true;
  return false;
}

// The enciphered-buffer wrappers with the result owned by a MallocBuffer.
bool Seal(const void* key, size_t keyLength, const void* data, size_t length, MallocBuffer& out) {
  uint8_t* result = nullptr;
  size_t resultLength = 0;
  const bool ok = EncryptBuffer(key, keyLength, data, length, nullptr, result, resultLength);
  out.Reset(result, resultLength);
  return ok;
}

bool Unseal(const void* key, size_t keyLength, const void* data, size_t length, MallocBuffer& out) {
  uint8_t* result = nullptr;
  size_t resultLength = 0;
  const bool ok = DecryptBuffer(key, keyLength, data, length, nullptr, result, resultLength);
  out.Reset(result, resultLength);
  return ok;
}

int CompressLevel() {
  FileSystem* fileSystem = FileSystem::Instance();
  return fileSystem ? fileSystem->GetCompressLevel() : 8;
}

}  // namespace

// ---------------------------------------------------------------------------

PackageFile::PackageFile(const std::string& localPath) : m_LocalPath(localPath) {
  m_Header.m_Version = FileVersion::ms_InvalidFileVersion;
  m_RandomKey.resize(kRandomKeyLength);
  if (!OperationSystem::GetRandomBytes(m_RandomKey.data(), m_RandomKey.size()))
    CORVANE_THROW("cannot read the system's random data");
  ScopedLock lock(DefaultPasswordLock());
  m_Password = DefaultPassword();
}

PackageFile::~PackageFile() {
  ClearTrees();
  m_FreeBlocks.clear();
  m_PendingBlocks.clear();
  CloseFile();
}

bool PackageFile::SetDefaultPassword(const void* password, size_t length) {
  if (!password || length == 0) return false;
  // Every new package starts with a 16-byte key.
  if (length > MaxPasswordLengthFor(kRandomKeyLength)) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(password);
  ScopedLock lock(DefaultPasswordLock());
  DefaultPassword().assign(bytes, bytes + length);
  return true;
}

void PackageFile::ResetDefaultPassword() {
  ScopedLock lock(DefaultPasswordLock());
  DefaultPassword() = BuiltInPassword();
}

uint32_t PackageFile::GetMaxPasswordLength() const { return MaxPasswordLengthFor(m_RandomKey.size()); }

bool PackageFile::SetPassword(const void* password, size_t length) {
  if (!password || length == 0 || length > GetMaxPasswordLength()) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(password);
  m_Password.assign(bytes, bytes + length);
  return true;
}

void PackageFile::ClearTrees() {
  for (auto& entry : m_Versions) PathTreeNode::DeleteTree(entry.second);
  m_Versions.clear();
  m_CurRoot = nullptr;
}

void PackageFile::CloseFile() {
  if (m_File) std::fclose(m_File);
  m_File = nullptr;
}

bool PackageFile::OpenForUpdate() {
  if (!m_File) m_File = OperationSystem::OpenFile(m_LocalPath, "r+b");
  return m_File != nullptr;
}

void PackageFile::ResetForCreate(uint32_t sizeLimit) {
  const FileVersion version = m_Header.m_Version;
  m_Header = PackageHeader();
  m_Header.m_SizeLimit = sizeLimit;
  m_Header.m_DataStart = kDataStart;
  m_Header.m_Version = version;
  m_FreeBlocks.clear();
  m_PendingBlocks.clear();
  m_Saved = Region();
  m_HasSaved = false;
  m_SavedReclaimable = false;
  m_FreshStart = kDataStart;
}

bool PackageFile::Create(bool keepExisting) {
  if (!m_Versions.empty()) return false;
  CloseFile();
  m_File = OperationSystem::OpenFile(m_LocalPath, keepExisting ? "w+bx" : "w+b");
  if (!m_File) CORVANE_THROW_AT(kLineCreate, "cannot create the package file " + m_LocalPath);
  m_Header.m_Version = FileVersion::ms_InvalidFileVersion;
  ResetForCreate(kCreateSizeLimit);
  return true;
}

bool PackageFile::CreateForVersion(const FileVersion& version) {
  // The file is replaced: refuse while trees that point into it exist
  // (including one for this version).
  if (!m_Versions.empty()) return false;
  CloseFile();
  m_File = OperationSystem::OpenFile(m_LocalPath, "w+b");
  if (!m_File) CORVANE_THROW_AT(kLineCreateForVersion, "cannot create the package file " + m_LocalPath);
  const uint32_t limit = m_Header.m_SizeLimit;
  ResetForCreate(limit);
  if (m_Header.m_Version == FileVersion::ms_InvalidFileVersion || m_Header.m_Version < version)
    m_Header.m_Version = version;
  PathTreeNode* root = new PathTreeNode(std::string(), PathTreeNode::Root, nullptr, this);
  m_Versions.emplace(version, root);
  m_CurRoot = root;
  return true;
}

// ---------------------------------------------------------------------------

PackageFile::LeadStep PackageFile::ReadLead(FILE* file, Lead& lead) {
  FileReader in(file, OperationSystem::GetFileSize(file));
  uint32_t keyLength = 0, passwordBlockLength = 0, headerBlockLength = 0;
  std::vector<uint8_t> passwordBlock, headerBlock;
  if (!in.NextU32(keyLength)) return LeadStep::KeyLength;
  if (!in.NextBytes(keyLength, lead.m_Key)) return LeadStep::Key;
  if (!in.NextU32(passwordBlockLength)) return LeadStep::PasswordLength;
  if (!in.NextBytes(passwordBlockLength, passwordBlock)) return LeadStep::Password;
  MallocBuffer plain;
  if (!Unseal(lead.m_Key.data(), lead.m_Key.size(), passwordBlock.data(), passwordBlock.size(), plain))
    return LeadStep::PasswordDecipher;
  lead.m_Password.assign(plain.Data(), plain.Data() + plain.Size());
  if (!in.NextU32(headerBlockLength)) return LeadStep::HeaderLength;
  if (!in.NextBytes(headerBlockLength, headerBlock)) return LeadStep::Header;
  // A header block must hold the whole header; no more than that is used.
  if (!Unseal(lead.m_Password.data(), lead.m_Password.size(), headerBlock.data(), headerBlock.size(), plain) ||
      plain.Size() < PackageHeader::kByteSize)
    return LeadStep::HeaderDecipher;
  lead.m_Header = PackageHeader::Read(plain.Data());
  lead.m_End = in.Position();
  return LeadStep::None;
}

std::string PackageFile::LeadFailureText(LeadStep step, const std::string& path) {
  switch (step) {
    case LeadStep::KeyLength: return "cannot read the length of the random data of " + path;
    case LeadStep::Key: return "cannot read the random data of " + path;
    case LeadStep::PasswordLength: return "cannot read the password length of " + path;
    case LeadStep::Password: return "cannot read the password of " + path;
    case LeadStep::PasswordDecipher: return "cannot decipher the password of " + path;
    case LeadStep::HeaderLength: return "cannot read the header length of " + path;
    case LeadStep::Header: return "cannot read the header of " + path;
    case LeadStep::HeaderDecipher: return "cannot decipher the header of " + path;
    case LeadStep::None: break;
  }
  return std::string();
}

bool PackageFile::Load() {
  ReadFailure failure;
  if (!TryLoad(failure)) CORVANE_THROW_AT(failure.m_Line, failure.m_Text);
  return true;
}

bool PackageFile::TryLoad(ReadFailure& failure) {
  const auto fail = [&failure](int line, std::string text) {
    failure.m_Line = line;
    failure.m_Text = std::move(text);
    return false;
  };
  const std::string& path = m_LocalPath;
  if (path.empty()) return fail(kLineNoLocalFile, "the package has no file on disk");
  FILE* file = OperationSystem::OpenFile(path, "rb");
  if (!file) return fail(kLineOpenToLoad, "cannot open " + path + " to read it");
  FileCloser closer(file);
  FileReader in(file, OperationSystem::GetFileSize(file));
  static const int kLines[] = {0, 146, 154, 162, 170, 179, 189, 197, 208};
  Lead lead;
  const LeadStep step = ReadLead(file, lead);
  if (step != LeadStep::None) return fail(kLines[int(step)], LeadFailureText(step, path));
  std::vector<uint8_t>& key = lead.m_Key;
  std::vector<uint8_t>& password = lead.m_Password;
  PackageHeader header = lead.m_Header;
  // A data area that starts inside the leading blocks, or ends beyond what
  // 32-bit offsets reach, would have later writes land on the header.
  if (header.m_DataStart < lead.m_End || header.DataEnd() > kMaxOffset)
    return fail(kLineHeader, "cannot decipher the header of " + path);

  // The trees.
  PackageFile::VersionMap versions;
  {
    std::vector<uint8_t> treeBlock(0);
    if (!in.Fits(header.m_TreeOffset, header.m_TreeSize)) return fail(kLineTree, "cannot decipher the directory tree of " + path);
    treeBlock.resize(header.m_TreeSize);
    if (!in.ReadAt(header.m_TreeOffset, treeBlock.data(), treeBlock.size())) return fail(kLineTree, "cannot decipher the directory tree of " + path);
    MallocBuffer plainTree;
    if (!Unseal(password.data(), password.size(), treeBlock.data(), treeBlock.size(), plainTree))
      return fail(kLineTree, "cannot decipher the directory tree of " + path);
    TreeParser parser(plainTree.Data(), plainTree.Size(), this);
    if (!parser.Parse()) return fail(kLineTree, "cannot decipher the directory tree of " + path);
    versions = parser.Take();
  }
  struct TreesGuard {
    PackageFile::VersionMap* m_Versions;
    ~TreesGuard() {
      if (m_Versions)
        for (auto& entry : *m_Versions) PathTreeNode::DeleteTree(entry.second);
    }
  } guard{&versions};

  // The free list.
  std::vector<FreeBlock> blocks;
  if (header.m_FreeListCount != 0) {
    const uint64_t bytes = uint64_t(header.m_FreeListCount) * FreeBlock::kByteSize;
    if (!in.Fits(header.m_FreeListOffset, bytes)) return fail(kLineFreeList, "cannot read the free-block list of " + path);
    std::vector<uint8_t> raw(size_t(bytes), 0);
    if (!in.ReadAt(header.m_FreeListOffset, raw.data(), raw.size()))
      return fail(kLineFreeList, "cannot read the free-block list of " + path);
    blocks.resize(header.m_FreeListCount);
    for (size_t i = 0; i < blocks.size(); ++i) {
      blocks[i].m_Offset = LoadLE32(raw.data() + i * 8);
      blocks[i].m_Size = LoadLE32(raw.data() + i * 8 + 4);
    }
  }

  // Bytes past the end of the file are damage, never space: a save puts its
  // tree at the end of the data area, so a damaged size would grow the file
  // by it. A data area starting there was never written by a save.
  if (header.m_DataStart > in.Size()) return fail(kLineHeader, "cannot decipher the header of " + path);
  if (header.DataEnd() > in.Size()) header.m_DataSize = uint32_t(in.Size() - header.m_DataStart);

  // Everything read: replace the state.
  CloseFile();
  ClearTrees();
  m_Versions = std::move(versions);
  guard.m_Versions = nullptr;
  m_RandomKey = std::move(key);
  m_Password = std::move(password);
  m_Header = header;
  m_CurRoot = nullptr;
  m_FileLength = in.Size();

  const uint64_t dataEnd = header.DataEnd();
  const uint64_t treeEnd = uint64_t(header.m_TreeOffset) + header.m_TreeSize;
  const uint64_t listEnd = uint64_t(header.m_FreeListOffset) + uint64_t(header.m_FreeListCount) * 8;
  m_Saved.m_Begin = header.m_TreeOffset;
  m_Saved.m_End = treeEnd;
  if (header.m_FreeListCount != 0) {
    m_Saved.m_Begin = std::min<uint64_t>(m_Saved.m_Begin, header.m_FreeListOffset);
    m_Saved.m_End = std::max(m_Saved.m_End, listEnd);
  }
  m_HasSaved = true;
  // Only the layout this writer produces (tree at the end of the data, the
  // free list right after it) is given back once no longer saved; anything
  // else is only stepped over.
  m_SavedReclaimable = header.m_TreeOffset == dataEnd && (header.m_FreeListCount == 0 || header.m_FreeListOffset == treeEnd);

  // Keep only free blocks that are plainly free: inside the data area, clear
  // of the saved tree and list, of each other and of every entry a tree
  // refers to. Anything else stays unused rather than risk handing out
  // bytes something still reads.
  std::vector<FreeBlock> referenced = ReferencedRanges();
  std::vector<FreeBlock> kept;
  std::vector<FreeBlock> keptSorted;
  for (const FreeBlock& block : blocks) {
    if (block.m_Size == 0 || block.m_Offset < header.m_DataStart || block.End() > dataEnd) continue;
    if (m_Saved.Overlaps(block.m_Offset, block.End())) continue;
    if (TouchesAny(block, keptSorted) || TouchesAny(block, referenced)) continue;
    kept.push_back(block);
    keptSorted.insert(std::upper_bound(keptSorted.begin(), keptSorted.end(), block,
                                       [](const FreeBlock& a, const FreeBlock& b) { return a.m_Offset < b.m_Offset; }),
                      block);
  }
  m_FreeBlocks = std::move(kept);
  m_PendingBlocks.clear();
  m_FreshStart = uint32_t(std::min<uint64_t>(std::max(dataEnd, m_Saved.m_End), kMaxOffset));
  ProtectRanges(std::move(referenced));
  return true;
}

bool PackageFile::LoadVersion(const FileVersion& version) {
  Load();
  return SelectVersion(version);
}

bool PackageFile::SelectVersion(const FileVersion& version) {
  if (m_Versions.empty()) return false;
  if (version == FileVersion::ms_InvalidFileVersion) {
    m_CurRoot = m_Versions.rbegin()->second;
    return true;
  }
  const auto it = m_Versions.find(version);
  if (it == m_Versions.end()) {
    m_CurRoot = nullptr;
    return false;
  }
  m_CurRoot = it->second;
  return true;
}

std::vector<FreeBlock> PackageFile::ReferencedRanges() const {
  std::vector<FreeBlock> ranges;
  for (const auto& entry : m_Versions) {
    PathTreeNode::ForEachDescendant(entry.second, [&](PathTreeNode* node) {
      if (node->GetPackageFile() == this && node->m_FileHeadInfo.m_Size != 0)
        ranges.push_back({node->m_FileHeadInfo.m_Offset, node->m_FileHeadInfo.m_Size});
    });
  }
  std::sort(ranges.begin(), ranges.end(), [](const FreeBlock& a, const FreeBlock& b) { return a.m_Offset < b.m_Offset; });
  return ranges;
}

void PackageFile::ProtectRanges(std::vector<FreeBlock> ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const FreeBlock& a, const FreeBlock& b) { return a.m_Offset < b.m_Offset; });
  // The part of a range past the end of the file is damage (a reader of it
  // fails), not bytes to keep clear.
  uint64_t end = m_Header.DataEnd();
  for (const FreeBlock& range : ranges)
    if (range.m_Offset >= m_Header.m_DataStart) end = std::max(end, std::min<uint64_t>(range.End(), m_FileLength));
  m_Header.m_DataSize = uint32_t(end - m_Header.m_DataStart);
  auto touched = [&ranges](const FreeBlock& block) { return TouchesAny(block, ranges); };
  m_FreeBlocks.erase(std::remove_if(m_FreeBlocks.begin(), m_FreeBlocks.end(), touched), m_FreeBlocks.end());
  m_PendingBlocks.erase(std::remove_if(m_PendingBlocks.begin(), m_PendingBlocks.end(), touched), m_PendingBlocks.end());
  if (end > m_FreshStart) m_FreshStart = uint32_t(end);
}

// ---------------------------------------------------------------------------

std::vector<uint8_t> PackageFile::SerialiseTrees() const {
  std::vector<uint8_t> out;
  out.reserve(4096);
  AppendU32(out, uint32_t(m_Versions.size()));
  for (const auto& entry : m_Versions) {
    uint8_t version[FileVersion::kByteSize];
    entry.first.Write(version);
    out.insert(out.end(), version, version + sizeof(version));
    const PathTreeNode* root = entry.second;
    AppendU32(out, uint32_t(root->m_Children.size()));
    using Iterator = PathTreeNode::ChildSet::const_iterator;
    std::vector<std::pair<Iterator, Iterator>> stack{{root->m_Children.begin(), root->m_Children.end()}};
    while (!stack.empty()) {
      auto& top = stack.back();
      if (top.first == top.second) {
        stack.pop_back();
        continue;
      }
      const PathTreeNode* node = *top.first++;
      PutNode(out, node);
      stack.emplace_back(node->m_Children.begin(), node->m_Children.end());
    }
  }
  return out;
}

bool PackageFile::WriteAt(uint64_t offset, const void* data, size_t length) {
  if (!m_File) return false;
  if (length == 0) return true;
  CFileDataStream out(0, m_File, INT64_MAX, false);
  return out.Seek(int64_t(offset), IDataStream::kFromStart) && out.Write(data, int64_t(length)) == int64_t(length) &&
         std::fflush(m_File) == 0;
}

bool PackageFile::Save() {
  if (!OpenForUpdate()) return false;

  // Trees first, into memory.
  const std::vector<uint8_t> plainTree = SerialiseTrees();
  MallocBuffer tree;
  if (!Seal(m_Password.data(), m_Password.size(), plainTree.data(), plainTree.size(), tree))
    CORVANE_THROW_AT(kLineSealTree, "cannot encipher the directory tree of " + m_LocalPath);

  // Where the tree goes: at the end of the data area, never over the tree
  // and list the current header points at. Reusable blocks at the very end
  // are folded back first, so saving again and again alternates between two
  // places instead of growing the file.
  const uint64_t dataEnd = m_Header.DataEnd();
  std::vector<FreeBlock> reusable = m_FreeBlocks;
  std::vector<FreeBlock> pending = m_PendingBlocks;
  uint64_t treeOffset = dataEnd;
  {
    std::vector<FreeBlock> trimmed = reusable;
    uint64_t candidate = dataEnd;
    for (bool found = true; found;) {
      found = false;
      for (auto it = trimmed.begin(); it != trimmed.end(); ++it) {
        if (it->End() == candidate && it->m_Offset >= m_Header.m_DataStart) {
          candidate = it->m_Offset;
          trimmed.erase(it);
          found = true;
          break;
        }
      }
    }
    const uint64_t need = tree.Size() + (trimmed.size() + pending.size()) * FreeBlock::kByteSize;
    if (candidate < dataEnd && !(m_HasSaved && m_Saved.Overlaps(candidate, candidate + need))) {
      treeOffset = candidate;
      reusable = std::move(trimmed);
    } else {
      const uint64_t needHere = tree.Size() + (reusable.size() + pending.size() + 2) * FreeBlock::kByteSize;
      if (m_HasSaved && m_Saved.Overlaps(dataEnd, dataEnd + needHere)) {
        if (dataEnd < m_Saved.m_Begin) reusable.push_back({uint32_t(dataEnd), uint32_t(m_Saved.m_Begin - dataEnd)});
        if (m_SavedReclaimable) pending.push_back({uint32_t(m_Saved.m_Begin), uint32_t(m_Saved.m_End - m_Saved.m_Begin)});
        treeOffset = m_Saved.m_End;
      }
    }
  }
  std::vector<FreeBlock> list = reusable;
  list.insert(list.end(), pending.begin(), pending.end());
  const uint64_t listOffset = treeOffset + tree.Size();
  const uint64_t listEnd = listOffset + list.size() * FreeBlock::kByteSize;
  if (listEnd > kMaxOffset || treeOffset < m_Header.m_DataStart) return false;

  PackageHeader header = m_Header;
  header.m_DataSize = uint32_t(treeOffset - header.m_DataStart);
  header.m_TreeOffset = uint32_t(treeOffset);
  header.m_TreeSize = uint32_t(tree.Size());
  header.m_FreeListOffset = uint32_t(listOffset);
  header.m_FreeListCount = uint32_t(list.size());

  // The leading blocks, built before anything is written.
  std::vector<uint8_t> lead;
  AppendU32(lead, uint32_t(m_RandomKey.size()));
  lead.insert(lead.end(), m_RandomKey.begin(), m_RandomKey.end());
  MallocBuffer block;
  if (!Seal(m_RandomKey.data(), m_RandomKey.size(), m_Password.data(), m_Password.size(), block))
    CORVANE_THROW_AT(kLineSealPassword, "cannot encipher the password of " + m_LocalPath);
  AppendU32(lead, uint32_t(block.Size()));
  lead.insert(lead.end(), block.Data(), block.Data() + block.Size());
  uint8_t plainHeader[PackageHeader::kByteSize];
  header.Write(plainHeader);
  if (!Seal(m_Password.data(), m_Password.size(), plainHeader, sizeof(plainHeader), block))
    CORVANE_THROW_AT(kLineSealHeader, "cannot encipher the header of " + m_LocalPath);
  AppendU32(lead, uint32_t(block.Size()));
  lead.insert(lead.end(), block.Data(), block.Data() + block.Size());
  if (lead.size() > header.m_DataStart) return false;

  // Tree and list, then make them and every entry durable, then the header.
  std::vector<uint8_t> rawList(list.size() * FreeBlock::kByteSize);
  for (size_t i = 0; i < list.size(); ++i) {
    StoreLE32(rawList.data() + i * 8, list[i].m_Offset);
    StoreLE32(rawList.data() + i * 8 + 4, list[i].m_Size);
  }
  if (!WriteAt(treeOffset, tree.Data(), tree.Size()) || !WriteAt(listOffset, rawList.data(), rawList.size()) ||
      !OperationSystem::SyncFile(m_File))
    return false;
  if (!WriteAt(0, lead.data(), lead.size()) || !OperationSystem::SyncFile(m_File)) return false;

  m_Header = header;
  m_FreeBlocks = std::move(list);
  m_PendingBlocks.clear();
  m_Saved.m_Begin = treeOffset;
  m_Saved.m_End = listEnd;
  m_HasSaved = true;
  m_SavedReclaimable = true;
  m_FreshStart = uint32_t(listEnd);
  m_FileLength = std::max(m_FileLength, listEnd);
  CloseFile();
  return true;
}

// ---------------------------------------------------------------------------

void PackageFile::StepOverSaved(uint64_t size) {
  const uint64_t end = m_Header.DataEnd();
  if (!m_HasSaved || !m_Saved.Overlaps(end, end + size) || m_Saved.m_End - m_Header.m_DataStart > kMaxOffset) return;
  if (end < m_Saved.m_Begin) m_FreeBlocks.push_back({uint32_t(end), uint32_t(m_Saved.m_Begin - end)});
  if (m_SavedReclaimable) m_PendingBlocks.push_back({uint32_t(m_Saved.m_Begin), uint32_t(m_Saved.m_End - m_Saved.m_Begin)});
  m_SavedReclaimable = false;
  m_Header.m_DataSize = uint32_t(m_Saved.m_End - m_Header.m_DataStart);
}

bool PackageFile::Allocate(uint64_t size, uint32_t& offset) {
  if (size == 0 || size > kMaxOffset) return false;
  for (auto it = m_FreeBlocks.begin(); it != m_FreeBlocks.end(); ++it) {
    if (it->m_Size < size) continue;
    offset = it->m_Offset;
    it->m_Offset += uint32_t(size);
    it->m_Size -= uint32_t(size);
    if (it->m_Size == 0) m_FreeBlocks.erase(it);
    return true;
  }
  StepOverSaved(size);
  const uint64_t end = m_Header.DataEnd();
  if (end + size > kMaxOffset) return false;
  offset = uint32_t(end);
  m_Header.m_DataSize += uint32_t(size);
  return true;
}

bool PackageFile::MakeStoredForm(const FILEHEADINFO& info, const void* plain, size_t length, int level,
                                 MallocBuffer& stored) {
  stored.Reset();
  if (length == 0) return true;
  if (!plain) return false;
  uint8_t* packed = nullptr;
  const size_t packedLength = CompressBuffer(plain, length, level < 1 ? 1 : (level > 9 ? 9 : level), packed);
  if (packedLength == 0) return false;
  MallocBuffer deflated(packed, packedLength);
  if (!info.IsEnciphered()) {
    stored = std::move(deflated);
    return true;
  }
  return Seal(info.m_Password, info.KeyLength(), deflated.Data(), deflated.Size(), stored);
}

bool PackageFile::PlaceStoredForm(PathTreeNode* node, const uint8_t* stored, size_t length) {
  if (!node) return false;
  if (length == 0) {
    node->m_FileHeadInfo.m_Offset = 0;
    node->m_FileHeadInfo.m_Size = 0;
    ++m_Header.m_EntryCount;
    return true;
  }
  if (!OpenForUpdate()) return false;
  uint32_t offset = 0;
  if (!Allocate(length, offset)) return false;
  if (!WriteAt(offset, stored, length)) {
    // Nothing refers to the space yet.
    m_FreeBlocks.push_back({offset, uint32_t(length)});
    return false;
  }
  node->m_FileHeadInfo.m_Offset = offset;
  node->m_FileHeadInfo.m_Size = uint32_t(length);
  ++m_Header.m_EntryCount;
  return true;
}

bool PackageFile::StoreEntry(PathTreeNode* node, const void* plain) {
  if (!node) return false;
  MallocBuffer stored;
  if (!MakeStoredForm(node->m_FileHeadInfo, plain, node->m_FileHeadInfo.m_OriginalSize, CompressLevel(), stored))
    return false;
  return PlaceStoredForm(node, stored.Data(), stored.Size());
}

RefPointer<IDataStream> PackageFile::AllocateEntry(PathTreeNode* node) {
  if (!node || !OpenForUpdate()) return nullptr;
  const uint64_t size = node->m_FileHeadInfo.m_Size ? node->m_FileHeadInfo.m_Size : 1;
  uint32_t offset = 0;
  if (!Allocate(size, offset)) return nullptr;
  // The writer gets a handle of its own: nothing else moves its position.
  // The package's handle has flushed everything it wrote.
  FILE* file = OperationSystem::OpenFile(m_LocalPath, "r+b");
  if (!file) {
    m_FreeBlocks.push_back({offset, uint32_t(size)});
    return nullptr;
  }
  node->m_FileHeadInfo.m_Offset = offset;
  ++m_Header.m_EntryCount;
  return RefPointer<IDataStream>(new CFileDataStream(offset, file, int64_t(offset + size), true));
}

void PackageFile::FreeEntry(PathTreeNode* node) {
  if (node) FreeEntry(node->m_FileHeadInfo);
}

void PackageFile::FreeEntry(const FILEHEADINFO& info) {
  if (m_Header.m_EntryCount) --m_Header.m_EntryCount;
  if (info.m_Size == 0) return;
  const FreeBlock block{info.m_Offset, info.m_Size};
  // Never list space outside the data area, or the same bytes twice.
  if (block.m_Offset < m_Header.m_DataStart || block.End() > m_Header.DataEnd()) return;
  for (const FreeBlock& other : m_FreeBlocks)
    if (Overlaps(other, block.m_Offset, block.End())) return;
  for (const FreeBlock& other : m_PendingBlocks)
    if (Overlaps(other, block.m_Offset, block.End())) return;
  (IsFresh(block.m_Offset) ? m_FreeBlocks : m_PendingBlocks).push_back(block);
}

std::vector<FreeBlock> PackageFile::GetFreeList() const {
  std::vector<FreeBlock> list = m_FreeBlocks;
  list.insert(list.end(), m_PendingBlocks.begin(), m_PendingBlocks.end());
  return list;
}

bool PackageFile::RelocateEntry(PathTreeNode* node, FreeBlock& old) {
  old = FreeBlock();
  if (!node) return false;
  FILEHEADINFO& info = node->m_FileHeadInfo;
  if (info.m_Size == 0) return true;
  if (!OpenForUpdate() || std::fflush(m_File) != 0) return false;
  MallocBuffer bytes(static_cast<uint8_t*>(MemoryManager::Malloc(info.m_Size)), info.m_Size);
  if (!bytes.Data()) return false;
  {
    FileReader in(m_File, OperationSystem::GetFileSize(m_File));
    if (!in.ReadAt(info.m_Offset, bytes.Data(), bytes.Size())) return false;
  }
  uint32_t offset = 0;
  if (!Allocate(info.m_Size, offset)) return false;
  if (!WriteAt(offset, bytes.Data(), bytes.Size())) {
    m_FreeBlocks.push_back({offset, info.m_Size});
    return false;
  }
  old = {info.m_Offset, info.m_Size};
  info.m_Offset = offset;
  ++m_Header.m_EntryCount;
  return true;
}

bool PackageFile::CopyEntryFrom(PathTreeNode* node, const std::string& sourcePath, const FILEHEADINFO& info) {
  if (!node) return false;
  FILEHEADINFO copied = info;
  copied.m_PackageIndex = 0;
  if (info.m_Size == 0) {
    copied.m_Offset = 0;
    node->m_FileHeadInfo = copied;
    ++m_Header.m_EntryCount;
    return true;
  }
  if (!OpenForUpdate()) return false;
  FILE* source = OperationSystem::OpenFile(sourcePath, "rb");
  if (!source) return false;
  FileCloser closer(source);
  FileReader in(source, OperationSystem::GetFileSize(source));
  if (!in.Fits(info.m_Offset, info.m_Size)) return false;
  uint32_t offset = 0;
  if (!Allocate(info.m_Size, offset)) return false;
  std::vector<uint8_t> chunk(std::min<size_t>(kCopyChunk, info.m_Size));
  for (uint64_t done = 0; done < info.m_Size;) {
    const size_t n = size_t(std::min<uint64_t>(chunk.size(), info.m_Size - done));
    if (!in.ReadAt(info.m_Offset + done, chunk.data(), n) || !WriteAt(offset + done, chunk.data(), n)) {
      m_FreeBlocks.push_back({offset, info.m_Size});
      return false;
    }
    done += n;
  }
  copied.m_Offset = offset;
  node->m_FileHeadInfo = copied;
  ++m_Header.m_EntryCount;
  return true;
}

// ---------------------------------------------------------------------------

MallocBuffer PackageFile::ReadEntryData(const std::string& path, const FILEHEADINFO& info) {
  FILE* file = OperationSystem::OpenFile(path, "rb");
  if (!file) CORVANE_THROW_AT(kLineOpenEntry, "cannot open " + path + " to read it");
  FileCloser closer(file);
  if (info.m_Size == 0) return MallocBuffer();
  FileReader in(file, OperationSystem::GetFileSize(file));
  if (!in.Fits(info.m_Offset, info.m_Size)) CORVANE_THROW_AT(kLineReadEntry, "cannot read the data of " + path);
  MallocBuffer stored(static_cast<uint8_t*>(MemoryManager::Malloc(info.m_Size)), info.m_Size);
  if (!stored.Data() || !in.ReadAt(info.m_Offset, stored.Data(), stored.Size()))
    CORVANE_THROW_AT(kLineReadEntry, "cannot read the data of " + path);
  if (info.IsEnciphered()) {
    MallocBuffer packed;
    if (!Unseal(info.m_Password, info.KeyLength(), stored.Data(), stored.Size(), packed))
      CORVANE_THROW_AT(kLineDecipherEntry, "cannot decipher " + path);
    stored = std::move(packed);
  }
  uint8_t* plain = nullptr;
  size_t plainLength = 0, capacity = 0;
  // Stored bytes that do not inflate are damage; ones that inflate to
  // nothing are an empty file.
  if (!UncompressBuffer(stored.Data(), stored.Size(), plain, plainLength, capacity))
    CORVANE_THROW_AT(kLineInflateEntry, "cannot inflate " + path);
  return MallocBuffer(plain, plainLength);
}

RefPointer<IDataStream> PackageFile::OpenEntryStream(const std::string& path, const FILEHEADINFO& info) {
  if (info.m_Size == 0 || info.m_OriginalSize == 0) {
    MallocBuffer plain = ReadEntryData(path, info);
    const int64_t size = int64_t(plain.Size());
    return RefPointer<IDataStream>(new InputMemoryDataStream(plain.Release(), size, true));
  }
  FILE* file = OperationSystem::OpenFile(path, "rb");
  if (!file) CORVANE_THROW_AT(kLineOpenEntry, "cannot open " + path + " to read it");
  FileCloser closer(file);
  FileReader in(file, OperationSystem::GetFileSize(file));
  if (!in.Fits(info.m_Offset, info.m_Size)) CORVANE_THROW_AT(kLineReadEntry, "cannot read the data of " + path);
  if (info.IsEnciphered()) {
    // The stated length a whole read would refuse is refused here too.
    uint8_t head[4] = {};
    size_t length = 0;
    if (info.m_Size < sizeof(head) || !in.ReadAt(info.m_Offset, head, sizeof(head)) ||
        !EncipheredBufferLength(head, info.m_Size, length))
      CORVANE_THROW_AT(kLineDecipherEntry, "cannot decipher " + path);
  }
  closer.Release();
  return RefPointer<IDataStream>(new PackageEntryStream(file, info));
}

RefPointer<IDataStream> PackageFile::OpenEntry(PathTreeNode* node, int mode) {
  if (!node) return nullptr;
  const FILEHEADINFO& info = node->m_FileHeadInfo;
  if (mode == READONLY) {
    MallocBuffer plain = ReadEntryData(m_LocalPath, info);
    const int64_t size = int64_t(plain.Size());
    return RefPointer<IDataStream>(new InputMemoryDataStream(plain.Release(), size, true));
  }
  if (mode == WRITEONLY) {
    if (m_File) std::fflush(m_File);
    FILE* file = OperationSystem::OpenFile(m_LocalPath, "r+b");
    if (!file) CORVANE_THROW_AT(kLineOpenToWrite, "cannot open " + m_LocalPath + " to write it");
    return RefPointer<IDataStream>(
        new OutputFileDataStream(info.m_Offset, file, int64_t(info.m_Offset) + info.m_Size, true));
  }
  return nullptr;
}

// ---------------------------------------------------------------------------

bool PackageFile::CreateFileVersion(const FileVersion& newVersion, const FileVersion& from) {
  if (m_Versions.count(newVersion)) return false;
  const auto source = m_Versions.find(from);
  if (source == m_Versions.end()) return false;
  if (m_Header.m_Version == FileVersion::ms_InvalidFileVersion || m_Header.m_Version < newVersion)
    m_Header.m_Version = newVersion;
  m_Versions.emplace(newVersion, PathTreeNode::CopyTree(source->second, nullptr));
  return true;
}

void PackageFile::DiscardOldFileVersion() {
  bool lostCurrent = false;
  while (m_Versions.size() >= 2) {
    const auto oldest = m_Versions.begin();
    if (oldest->second == m_CurRoot) lostCurrent = true;
    PathTreeNode::DeleteTree(oldest->second);
    m_Versions.erase(oldest);
  }
  if (lostCurrent) m_CurRoot = m_Versions.empty() ? nullptr : m_Versions.rbegin()->second;
}

bool PackageFile::GetFileVersion(int index, FileVersion& version) const {
  if (index < 0 || size_t(index) >= m_Versions.size()) return false;
  auto it = m_Versions.begin();
  std::advance(it, index);
  version = it->first;
  return true;
}

bool PackageFile::GetCurFileVersion(FileVersion& version) const {
  for (const auto& entry : m_Versions) {
    if (entry.second == m_CurRoot) {
      version = entry.first;
      return true;
    }
  }
  return false;
}

bool PackageFile::SetCurFileVersion(const FileVersion& version) {
  const auto it = m_Versions.find(version);
  if (it == m_Versions.end()) return false;
  m_CurRoot = it->second;
  return true;
}

}  // namespace Corvane
