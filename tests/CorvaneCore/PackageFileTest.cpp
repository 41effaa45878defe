// The ".pkg" format and PackageFile: layout, trees, versions, placement,
// every way a damaged file is refused, and entries streamed as they are
// read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "CorvaneMemoryManager.h"
#include "CorvanePackageEntryStream.h"
#include "CorvaneRijndael.h"
#include "PackageFixture.h"

using namespace Corvane;
using EngineTest::SampleData;
using EngineTest::TempDir;
using EngineTest::ThrowsAt;

namespace {

uint32_t U32At(const std::string& bytes, size_t at) {
  return Corvane::LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

std::string Decrypt(const std::string& key, const std::string& block) {
  uint8_t* plain = nullptr;
  size_t length = 0;
  if (!DecryptBuffer(key.data(), key.size(), block.data(), block.size(), nullptr, plain, length)) return "<fail>";
  std::string text(reinterpret_cast<char*>(plain), length);
  MemoryManager::Free(plain);
  return text;
}

std::string Encrypt(const std::string& key, const std::string& plain) {
  uint8_t* sealed = nullptr;
  size_t length = 0;
  if (!EncryptBuffer(key.data(), key.size(), plain.data(), plain.size(), nullptr, sealed, length)) return "<fail>";
  std::string block(reinterpret_cast<char*>(sealed), length);
  MemoryManager::Free(sealed);
  return block;
}

PathTreeNode* AddNode(PathTreeNode* parent, const std::string& name, PathTreeNode::FILETYPE type, PackageFile* package) {
  PathTreeNode* node = new PathTreeNode(name, type, parent, package);
  parent->m_Children.insert(node);
  return node;
}

// Reserves `size` bytes for a new node and reports where they went.
uint32_t Reserve(PackageFile& package, PathTreeNode* node, uint32_t size) {
  node->m_FileHeadInfo.m_Size = size;
  RefPointer<IDataStream> stream = package.AllocateEntry(node);
  EXPECT_TRUE(stream);
  return node->m_FileHeadInfo.m_Offset;
}

}  // namespace

TEST(PackageFile, EmptyOneVersionPackageHasTheFormatsSizeAndOffsets) {
  TempDir dir;
  const std::string path = dir.File("empty.pkg");
  {
    RefPointer<PackageFile> package(new PackageFile(path));
    ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 2, 3, 4)));
    ASSERT_TRUE(package->Save());
  }
  const std::string bytes = EngineTest::ReadFile(path);
  ASSERT_EQ(bytes.size(), 4096u + 36u);
  EXPECT_EQ(U32At(bytes, 0), 16u);   // random key
  EXPECT_EQ(U32At(bytes, 20), 68u);  // enciphered 36-byte password
  EXPECT_EQ(U32At(bytes, 92), 132u);  // enciphered 104-byte header
  const std::string key = bytes.substr(4, 16);
  const std::string password = Decrypt(key, bytes.substr(24, 68));
  ASSERT_EQ(password.size(), 36u);
  const std::string plainHeader = Decrypt(password, bytes.substr(96, 132));
  ASSERT_EQ(plainHeader.size(), 104u);
  const PackageHeader header = PackageHeader::Read(reinterpret_cast<const uint8_t*>(plainHeader.data()));
  EXPECT_EQ(header.m_EntryCount, 0u);
  EXPECT_EQ(header.m_DataStart, 4096u);
  EXPECT_EQ(header.m_DataSize, 0u);
  EXPECT_EQ(header.m_TreeOffset, 4096u);
  EXPECT_EQ(header.m_TreeSize, 36u);
  EXPECT_EQ(header.m_FreeListOffset, 4132u);
  EXPECT_EQ(header.m_FreeListCount, 0u);
  EXPECT_EQ(header.m_Version, FileVersion(1, 2, 3, 4));
  EXPECT_EQ(plainHeader.substr(40), std::string(64, '\0'));
  // Tree: one version, its eight bytes, no children.
  const std::string tree = Decrypt(password, bytes.substr(4096, 36));
  ASSERT_EQ(tree.size(), 16u);  // count, version, child count: one block
  EXPECT_EQ(U32At(tree, 0), 1u);
  EXPECT_EQ(tree.substr(4, 8), std::string("\x04\x00\x03\x00\x02\x00\x01\x00", 8));
  EXPECT_EQ(U32At(tree, 12), 0u);
  // Two packages never share a random key.
  RefPointer<PackageFile> other(new PackageFile(dir.File("other.pkg")));
  ASSERT_TRUE(other->CreateForVersion(FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(other->Save());
  EXPECT_NE(EngineTest::ReadFile(dir.File("other.pkg")).substr(4, 16), key);
}

TEST(PackageFile, TreesEntriesAndVersionsReadBackAfterLoad) {
  TempDir dir;
  const std::string path = dir.File("tree.pkg");
  const std::string a = SampleData(3000, 1), b = SampleData(10, 2);
  {
    RefPointer<PackageFile> package(new PackageFile(path));
    ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
    PathTreeNode* root = package->GetCurRoot();
    PathTreeNode* folder = AddNode(root, "folder", PathTreeNode::Directory, package.Get());
    PathTreeNode* fileA = AddNode(folder, "a.txt", PathTreeNode::File, package.Get());
    fileA->m_FileHeadInfo.m_OriginalSize = uint32_t(a.size());
    fileA->m_FileHeadInfo.m_Flags = FILEHEADINFO::kEnciphered;
    fileA->m_FileHeadInfo.m_PasswordLength = 5;
    std::memcpy(fileA->m_FileHeadInfo.m_Password, "secret", 5);
    ASSERT_TRUE(package->StoreEntry(fileA, a.data()));
    PathTreeNode* fileB = AddNode(root, "b", PathTreeNode::File, package.Get());
    fileB->m_FileHeadInfo.m_OriginalSize = uint32_t(b.size());
    ASSERT_TRUE(package->StoreEntry(fileB, b.data()));
    AddNode(root, "empty", PathTreeNode::File, package.Get());
    ASSERT_TRUE(package->StoreEntry(root->FindChild("empty"), nullptr));
    // The first stored entry starts the data area.
    EXPECT_EQ(fileA->m_FileHeadInfo.m_Offset, 4096u);
    ASSERT_TRUE(package->CreateFileVersion(FileVersion(2, 0, 0, 0), FileVersion(1, 0, 0, 0)));
    EXPECT_FALSE(package->CreateFileVersion(FileVersion(2, 0, 0, 0), FileVersion(1, 0, 0, 0)));
    EXPECT_FALSE(package->CreateFileVersion(FileVersion(3, 0, 0, 0), FileVersion(9, 0, 0, 0)));
    package->SetCurFileVersion(FileVersion(2, 0, 0, 0));
    EXPECT_NE(package->GetCurRoot()->FindChild("b"), root->FindChild("b"));  // a deep copy
    ASSERT_TRUE(package->Save());
    EXPECT_EQ(package->GetHeader().m_TreeOffset, package->GetDataEnd());
  }
  RefPointer<PackageFile> loaded(new PackageFile(path));
  ASSERT_TRUE(loaded->LoadVersion(FileVersion::ms_InvalidFileVersion));
  FileVersion version;
  ASSERT_TRUE(loaded->GetCurFileVersion(version));
  EXPECT_EQ(version, FileVersion(2, 0, 0, 0));
  ASSERT_TRUE(loaded->GetFileVersion(0, version));
  EXPECT_EQ(version, FileVersion(1, 0, 0, 0));
  EXPECT_FALSE(loaded->GetFileVersion(2, version));
  EXPECT_EQ(loaded->GetHeader().m_Version, FileVersion(2, 0, 0, 0));

  PathTreeNode* root = loaded->GetCurRoot();
  std::vector<std::string> names;
  for (PathTreeNode* child : root->GetChildrenList()) names.push_back(child->m_Name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "empty", "folder"}));
  PathTreeNode* fileA = root->FindChild("folder")->FindChild("a.txt");
  ASSERT_NE(fileA, nullptr);
  EXPECT_EQ(fileA->m_pParent->m_pParent, root);
  EXPECT_EQ(fileA->GetPackageFile(), loaded.Get());
  EXPECT_EQ(EngineTest::ReadAll(loaded->OpenEntry(fileA, READONLY).Get()), a);
  EXPECT_EQ(EngineTest::ReadAll(loaded->OpenEntry(root->FindChild("b"), READONLY).Get()), b);
  RefPointer<IDataStream> empty = loaded->OpenEntry(root->FindChild("empty"), READONLY);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->GetSize(), 0);

  EXPECT_TRUE(loaded->LoadVersion(FileVersion(1, 0, 0, 0)));
  EXPECT_FALSE(loaded->LoadVersion(FileVersion(7, 0, 0, 0)));
  EXPECT_EQ(loaded->GetCurRoot(), nullptr);
}

TEST(PackageFile, DiscardingTheCurrentVersionSelectsTheNewest) {
  TempDir dir;
  RefPointer<PackageFile> package(new PackageFile(dir.File("v.pkg")));
  ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(package->CreateFileVersion(FileVersion(2, 0, 0, 0), FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(package->CreateFileVersion(FileVersion(3, 0, 0, 0), FileVersion(1, 0, 0, 0)));
  package->DiscardOldFileVersion();
  EXPECT_EQ(package->GetFileVersionCount(), 1);
  FileVersion version;
  ASSERT_TRUE(package->GetCurFileVersion(version));
  EXPECT_EQ(version, FileVersion(3, 0, 0, 0));
  EXPECT_EQ(package->GetCurRoot(), package->GetVersions().begin()->second);
}

// First fit, and freed space held back until a save has made the trees that
// no longer use it durable.
TEST(PackageFile, FirstFitPlacementAndReuseAfterSave) {
  TempDir dir;
  RefPointer<PackageFile> package(new PackageFile(dir.File("fit.pkg")));
  ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  PathTreeNode* root = package->GetCurRoot();
  auto node = [&](const char* name) { return AddNode(root, name, PathTreeNode::File, package.Get()); };
  PathTreeNode* a = node("a");
  PathTreeNode* b = node("b");
  EXPECT_EQ(Reserve(*package, a, 100), 4096u);
  EXPECT_EQ(Reserve(*package, b, 50), 4196u);
  // Nothing is saved yet: freed space is reusable at once.
  package->FreeEntry(a);
  EXPECT_EQ(package->GetFreeList(), (std::vector<FreeBlock>{{4096, 100}}));
  EXPECT_EQ(Reserve(*package, node("c"), 60), 4096u);
  EXPECT_EQ(package->GetFreeList(), (std::vector<FreeBlock>{{4156, 40}}));
  EXPECT_EQ(Reserve(*package, node("d"), 40), 4156u);
  EXPECT_TRUE(package->GetFreeList().empty());
  EXPECT_EQ(Reserve(*package, node("e"), 10), 4246u);
  root->m_Children.erase(a);
  delete a;
  ASSERT_TRUE(package->Save());
  const uint32_t treeOffset = package->GetHeader().m_TreeOffset;
  EXPECT_EQ(treeOffset, 4256u);

  // b is saved: freeing it must not let new data over it before the next
  // save; the saved tree is stepped over too.
  package->FreeEntry(b);
  PathTreeNode* f = node("f");
  const uint32_t placed = Reserve(*package, f, 20);
  EXPECT_GE(placed, treeOffset + package->GetHeader().m_TreeSize);
  root->m_Children.erase(b);
  delete b;
  ASSERT_TRUE(package->Save());
  EXPECT_EQ(Reserve(*package, node("g"), 50), 4196u);
}

TEST(PackageFile, SavingRepeatedlyDoesNotGrowTheFile) {
  TempDir dir;
  const std::string path = dir.File("grow.pkg");
  RefPointer<PackageFile> package(new PackageFile(path));
  ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  PathTreeNode* file = AddNode(package->GetCurRoot(), "x", PathTreeNode::File, package.Get());
  const std::string data = SampleData(500, 3);
  file->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
  ASSERT_TRUE(package->StoreEntry(file, data.data()));
  ASSERT_TRUE(package->Save());
  ASSERT_TRUE(package->Save());
  const size_t settled = EngineTest::ReadFile(path).size();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(package->Save());
  EXPECT_EQ(EngineTest::ReadFile(path).size(), settled);
  RefPointer<PackageFile> loaded(new PackageFile(path));
  ASSERT_TRUE(loaded->LoadVersion(FileVersion::ms_InvalidFileVersion));
  EXPECT_EQ(EngineTest::ReadAll(loaded->OpenEntry(loaded->GetCurRoot()->FindChild("x"), READONLY).Get()), data);
}

// Cutting a package at any point gives the text of the part that is missing.
TEST(PackageFile, EveryTruncationPointThrowsItsOwnText) {
  TempDir dir;
  const std::string path = dir.File("whole.pkg");
  {
    RefPointer<PackageFile> package(new PackageFile(path));
    ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
    PathTreeNode* root = package->GetCurRoot();
    for (const char* name : {"a", "b"}) {
      PathTreeNode* node = AddNode(root, name, PathTreeNode::File, package.Get());
      const std::string data = SampleData(2000, 4);
      node->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
      ASSERT_TRUE(package->StoreEntry(node, data.data()));
    }
    package->FreeEntry(root->FindChild("a"));  // a free list with one block
    ASSERT_TRUE(package->Save());
  }
  const std::string whole = EngineTest::ReadFile(path);
  RefPointer<PackageFile> probe(new PackageFile(path));
  ASSERT_TRUE(probe->Load());
  const PackageHeader header = probe->GetHeader();
  ASSERT_EQ(header.m_FreeListCount, 1u);
  const std::string cut = dir.File("cut.pkg");
  const std::string name = cut;
  struct Case {
    size_t length;
    int line;
    std::string text;
  };
  const std::vector<Case> cases = {
      {0, 146, "cannot read the length of the random data of " + name},
      {3, 146, "cannot read the length of the random data of " + name},
      {10, 154, "cannot read the random data of " + name},
      {22, 162, "cannot read the password length of " + name},
      {91, 170, "cannot read the password of " + name},
      {94, 189, "cannot read the header length of " + name},
      {227, 197, "cannot read the header of " + name},
      {1000, 228, "cannot decipher the directory tree of " + name},
      {header.m_TreeOffset + 5, 228, "cannot decipher the directory tree of " + name},
      {header.m_FreeListOffset + 7, 236, "cannot read the free-block list of " + name},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::fopen(cut.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(whole.data(), 1, c.length, out);
    std::fclose(out);
    RefPointer<PackageFile> package(new PackageFile(cut));
    EXPECT_TRUE(ThrowsAt([&] { package->Load(); }, c.line, c.text)) << "cut at " << c.length;
  }
  RefPointer<PackageFile> nameless(new PackageFile(""));
  EXPECT_TRUE(ThrowsAt([&] { nameless->Load(); }, 121, "the package has no file on disk"));
  RefPointer<PackageFile> missing(new PackageFile(dir.File("none.pkg")));
  EXPECT_TRUE(ThrowsAt([&] { missing->Load(); }, 132, "cannot open " + dir.File("none.pkg") + " to read it"));
}

TEST(PackageFile, DamagedEntryIsReportedAndOneThatInflatesToNothingReadsEmpty) {
  TempDir dir;
  const std::string path = dir.File("bad.pkg");
  RefPointer<PackageFile> package(new PackageFile(path));
  ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  PathTreeNode* node = AddNode(package->GetCurRoot(), "x", PathTreeNode::File, package.Get());
  const std::string data = SampleData(4000, 5);
  node->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
  ASSERT_TRUE(package->StoreEntry(node, data.data()));
  ASSERT_TRUE(package->Save());
  // Garbage over the stored bytes.
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  std::fseek(file, long(node->m_FileHeadInfo.m_Offset), SEEK_SET);
  const std::string junk(node->m_FileHeadInfo.m_Size, '\x07');
  std::fwrite(junk.data(), 1, junk.size(), file);
  std::fclose(file);
  EXPECT_TRUE(ThrowsAt([&] { package->OpenEntry(node, READONLY); }, 456, "cannot inflate " + path));
  // An entry pointing past the end of the file.
  node->m_FileHeadInfo.m_Offset = 1u << 30;
  EXPECT_TRUE(ThrowsAt([&] { package->OpenEntry(node, READONLY); }, 440, "cannot read the data of " + path));
  // Bytes that inflate to nothing are no damage: another writer may store
  // an empty file as the sync flush alone, and it reads as the empty file.
  PathTreeNode* empty = AddNode(package->GetCurRoot(), "empty", PathTreeNode::File, package.Get());
  const uint8_t flushOnly[] = {0, 0, 0, 0xFF, 0xFF};
  ASSERT_TRUE(package->PlaceStoredForm(empty, flushOnly, sizeof flushOnly));
  RefPointer<IDataStream> stream = package->OpenEntry(empty, READONLY);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->GetSize(), 0);
}

// A damaged size field in the tree or the header names bytes past the end
// of the file: reading them fails, and saving with no edits does not stretch
// the file over them.
TEST(PackageFile, RangesPastTheFileEndAreDamageNotSpace) {
  TempDir dir;
  const std::string path = dir.File("stretch.pkg");
  const std::string password = "stretch";
  const std::string data = SampleData(3000, 6);
  {
    RefPointer<PackageFile> package(new PackageFile(path));
    ASSERT_TRUE(package->SetPassword(password.data(), password.size()));
    ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
    for (const char* name : {"kept", "stretched"}) {
      PathTreeNode* node = AddNode(package->GetCurRoot(), name, PathTreeNode::File, package.Get());
      node->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
      ASSERT_TRUE(package->StoreEntry(node, data.data()));
    }
    package->GetCurRoot()->FindChild("stretched")->m_FileHeadInfo.m_Size = 0x80000000u;
    ASSERT_TRUE(package->Save());
  }
  const auto loadReadAndSave = [&](const char* what) {
    SCOPED_TRACE(what);
    const size_t before = EngineTest::ReadFile(path).size();
    RefPointer<PackageFile> package(new PackageFile(path));
    ASSERT_TRUE(package->LoadVersion(FileVersion::ms_InvalidFileVersion));
    PathTreeNode* root = package->GetCurRoot();
    EXPECT_TRUE(ThrowsAt([&] { package->OpenEntry(root->FindChild("stretched"), READONLY); }, 440,
                         "cannot read the data of " + path));
    EXPECT_EQ(EngineTest::ReadAll(package->OpenEntry(root->FindChild("kept"), READONLY).Get()), data);
    EXPECT_LE(package->GetDataEnd(), before);
    ASSERT_TRUE(package->Save());
    EXPECT_LE(EngineTest::ReadFile(path).size(), before + package->GetHeader().m_TreeSize);
  };
  loadReadAndSave("entry size past the end");

  // The header's data size too, re-sealed with the package password.
  std::string bytes = EngineTest::ReadFile(path);
  const size_t keyLength = U32At(bytes, 0);
  const size_t headerAt = 4 + keyLength + 4 + U32At(bytes, 4 + keyLength);
  const size_t headerLength = U32At(bytes, headerAt);
  std::string plain = Decrypt(password, bytes.substr(headerAt + 4, headerLength));
  ASSERT_EQ(plain.size(), PackageHeader::kByteSize);
  PackageHeader header = PackageHeader::Read(reinterpret_cast<const uint8_t*>(plain.data()));
  header.m_DataSize = 0x70000000u;
  header.Write(reinterpret_cast<uint8_t*>(plain.data()));
  const std::string sealed = Encrypt(password, plain);
  ASSERT_EQ(sealed.size(), headerLength);
  bytes.replace(headerAt + 4, headerLength, sealed);
  dir.Write("stretch.pkg", bytes);
  loadReadAndSave("data size past the end");
}

TEST(PackageFile, PasswordsAreBoundedByTheFormat) {
  TempDir dir;
  RefPointer<PackageFile> package(new PackageFile(dir.File("p.pkg")));
  EXPECT_EQ(package->GetMaxPasswordLength(), 3904u);
  const std::string longest(3904, 'k');
  EXPECT_TRUE(package->SetPassword(longest.data(), longest.size()));
  EXPECT_FALSE(package->SetPassword(longest.data(), longest.size() + 1));
  EXPECT_FALSE(package->SetPassword("x", 0));
  ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(package->Save());
  RefPointer<PackageFile> loaded(new PackageFile(dir.File("p.pkg")));
  EXPECT_TRUE(loaded->LoadVersion(FileVersion::ms_InvalidFileVersion));
  // A package made later starts with a game-chosen default.
  ASSERT_TRUE(PackageFile::SetDefaultPassword("game-key", 8));
  RefPointer<PackageFile> custom(new PackageFile(dir.File("c.pkg")));
  ASSERT_TRUE(custom->CreateForVersion(FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(custom->Save());
  const std::string bytes = EngineTest::ReadFile(dir.File("c.pkg"));
  EXPECT_EQ(Decrypt(bytes.substr(4, 16), bytes.substr(24, U32At(bytes, 20))), "game-key");
  EXPECT_FALSE(PackageFile::SetDefaultPassword(longest.data(), 3905));
  PackageFile::ResetDefaultPassword();
  RefPointer<PackageFile> fresh(new PackageFile(dir.File("d.pkg")));
  ASSERT_TRUE(fresh->CreateForVersion(FileVersion(1, 0, 0, 0)));
  ASSERT_TRUE(fresh->Save());
  const std::string again = EngineTest::ReadFile(dir.File("d.pkg"));
  EXPECT_EQ(Decrypt(again.substr(4, 16), again.substr(24, U32At(again, 20))).size(), 36u);
}

namespace {

// A package of one entry stored from `data`, enciphered with `password`
// when it is not empty; the node comes back through `node`.
RefPointer<PackageFile> OneEntryPackage(const std::string& path, const std::string& data, const std::string& password,
                                        PathTreeNode*& node) {
  RefPointer<PackageFile> package(new PackageFile(path));
  EXPECT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
  node = AddNode(package->GetCurRoot(), "entry", PathTreeNode::File, package.Get());
  FILEHEADINFO& info = node->m_FileHeadInfo;
  info.m_OriginalSize = uint32_t(data.size());
  if (!password.empty()) {
    info.m_Flags = FILEHEADINFO::kEnciphered;
    info.m_PasswordLength = uint32_t(password.size());
    std::memcpy(info.m_Password, password.data(), password.size());
  }
  EXPECT_TRUE(package->StoreEntry(node, data.data()));
  EXPECT_TRUE(package->Save());
  return package;
}

// Bytes no deflate shrinks, so that a megabyte of them fills many stored
// pieces.
std::string Noise(size_t size, unsigned seed) {
  std::string data(size, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = char(x >> 24);
  }
  return data;
}

// Reads [at, at + n) of the stream after a seek there; "<fail>" when the
// seek or the read is refused.
std::string ReadAt(IDataStream* stream, int64_t at, int64_t n) {
  std::string out(size_t(n), '\0');
  if (!stream->Seek(at, IDataStream::kFromStart) || stream->Read(out.data(), n) != n) return "<fail>";
  return out;
}

}  // namespace

// An entry streamed as it is read gives what a whole read gives, plain or
// enciphered, across the pieces it is stored and inflated in, whatever
// order the reader goes in; a seek outside it is refused as a memory
// stream refuses it.
TEST(PackageEntryStream, GivesTheBytesOfAWholeReadInAnyOrder) {
  TempDir dir;
  struct Case {
    size_t size;
    std::string password;
    bool noise;
  };
  const Case cases[] = {
      {1, "", false},         {31, "pw", false},          {32, "0123456789abcdef", false},
      {33, "pw", true},       {65536, "", true},          {65537, "pw", true},
      {300000, "", false},    {1 << 20, "longer key", true}, {200000, "pw", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes, password '" + c.password + "'");
    const std::string data = c.noise ? Noise(c.size, unsigned(c.size)) : SampleData(c.size, unsigned(c.size));
    PathTreeNode* node = nullptr;
    RefPointer<PackageFile> package = OneEntryPackage(dir.File("s.pkg"), data, c.password, node);
    RefPointer<IDataStream> stream = PackageFile::OpenEntryStream(dir.File("s.pkg"), node->m_FileHeadInfo);
    ASSERT_TRUE(stream);
    ASSERT_EQ(stream->GetSize(), int64_t(c.size));
    // In small and large steps, from the start.
    std::string read;
    for (int64_t step = 1; read.size() < c.size; step = step * 7 + 3) {
      std::string piece(size_t(std::min<int64_t>(step, int64_t(c.size - read.size()))), '\0');
      ASSERT_EQ(stream->Read(piece.data(), int64_t(piece.size())), int64_t(piece.size())) << "at " << read.size();
      read += piece;
    }
    EXPECT_TRUE(read == data);
    EXPECT_TRUE(stream->IsEOF());
    uint8_t byte = 0;
    EXPECT_FALSE(stream->ReadByte(byte));
    // Back, ahead, back again, and to the last byte.
    const int64_t size = int64_t(c.size);
    for (int64_t at : {size / 2, int64_t(0), size - 1, size / 3, size / 2 + 1}) {
      const int64_t n = std::min<int64_t>(size - at, 70000);
      EXPECT_EQ(ReadAt(stream.Get(), at, n), data.substr(size_t(at), size_t(n))) << "at " << at;
    }
    EXPECT_TRUE(stream->Seek(1, IDataStream::kFromEnd));
    EXPECT_EQ(stream->Tell(), size - 1);
    EXPECT_FALSE(stream->Seek(-1, IDataStream::kFromStart));
    EXPECT_FALSE(stream->Seek(size + 1, IDataStream::kFromStart));
    EXPECT_EQ(stream->Tell(), size - 1);
    EXPECT_EQ(stream->Write("x", 1), 0);
    stream->Close();
    EXPECT_EQ(stream->GetSize(), 0);
    EXPECT_EQ(stream->Read(&byte, 1), 0);
  }
}

// The stored bytes are outside input. What a whole read refuses at the
// open (the file does not hold them, an enciphered entry states a length
// its blocks cannot hold) a streamed open refuses with the same text;
// damage further in shows only where the reader gets to it, and what came
// before reads. A recorded plain size is the stream's end, whatever the
// bytes inflate to.
TEST(PackageEntryStream, DamageShowsWhereTheReaderGetsToIt) {
  TempDir dir;
  const std::string path = dir.File("d.pkg");
  const std::string data = Noise(1 << 20, 3);
  PathTreeNode* node = nullptr;
  RefPointer<PackageFile> package = OneEntryPackage(path, data, "", node);
  FILEHEADINFO info = node->m_FileHeadInfo;

  // Ones over the last half of the stored bytes (deflate keeps noise in
  // stored blocks: the next block header reads as a type there is none
  // of). A whole read fails at the open, a streamed one at the reads that
  // reach the damage.
  std::string bytes = EngineTest::ReadFile(path);
  const size_t junkAt = info.m_Offset + info.m_Size / 2;
  std::fill(bytes.begin() + long(junkAt), bytes.begin() + long(info.m_Offset + info.m_Size), '\xFF');
  dir.Write("d.pkg", bytes);
  EXPECT_TRUE(ThrowsAt([&] { PackageFile::ReadEntryData(path, info); }, 456, "cannot inflate " + path));
  RefPointer<IDataStream> stream = PackageFile::OpenEntryStream(path, info);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ReadAt(stream.Get(), 0, 100000), data.substr(0, 100000));
  EXPECT_EQ(ReadAt(stream.Get(), int64_t(data.size()) - 10, 10), "<fail>");
  EXPECT_TRUE(static_cast<PackageEntryStream*>(stream.Get())->IsDamaged());
  EXPECT_EQ(ReadAt(stream.Get(), 5, 100), data.substr(5, 100));

  // The checks at the open, on an enciphered entry.
  package = OneEntryPackage(path, data, "pw", node);
  info = node->m_FileHeadInfo;

  // What the open refuses, with the texts of a whole read.
  struct Refused {
    const char* what;
    std::function<void(std::string&, FILEHEADINFO&)> damage;
    int line;
    std::string text;
  };
  const std::vector<Refused> refused = {
      {"the file cut inside the entry", [&](std::string& b, FILEHEADINFO&) { b.resize(info.m_Offset + 100); }, 440,
       "cannot read the data of " + path},
      {"an entry past the end", [](std::string&, FILEHEADINFO& i) { i.m_Offset = 1u << 30; }, 440,
       "cannot read the data of " + path},
      {"a stated length its blocks cannot hold",
       [&](std::string& b, FILEHEADINFO&) { StoreLE32(reinterpret_cast<uint8_t*>(&b[info.m_Offset]), 0x7FFFFFF0u); },
       448, "cannot decipher " + path},
      {"an enciphered entry of three bytes", [](std::string&, FILEHEADINFO& i) { i.m_Size = 3; }, 448,
       "cannot decipher " + path},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    std::string file = EngineTest::ReadFile(path);
    FILEHEADINFO damaged = info;
    r.damage(file, damaged);
    dir.Write("d2.pkg", file);
    const std::string copy = dir.File("d2.pkg");
    const std::string text = r.text.substr(0, r.text.find(path)) + copy + r.text.substr(r.text.find(path) + path.size());
    EXPECT_TRUE(ThrowsAt([&] { PackageFile::OpenEntryStream(copy, damaged); }, r.line, text));
  }

  // The recorded size ends the stream: beyond what the bytes give, reads
  // fail; short of it, the rest is not part of the entry.
  const std::string small = SampleData(5000, 9);
  RefPointer<PackageFile> plain = OneEntryPackage(dir.File("p.pkg"), small, "", node);
  FILEHEADINFO sized = node->m_FileHeadInfo;
  sized.m_OriginalSize = 6000;
  stream = PackageFile::OpenEntryStream(dir.File("p.pkg"), sized);
  EXPECT_EQ(ReadAt(stream.Get(), 4000, 1000), small.substr(4000));
  EXPECT_EQ(ReadAt(stream.Get(), 4000, 1001), "<fail>");
  sized.m_OriginalSize = 3000;
  stream = PackageFile::OpenEntryStream(dir.File("p.pkg"), sized);
  EXPECT_EQ(stream->GetSize(), 3000);
  EXPECT_EQ(EngineTest::ReadAll(stream.Get()), small.substr(0, 3000));
  // A size the tree does not record (an entry reserved by size) is read
  // whole, as an open for reading reads it.
  sized.m_OriginalSize = 0;
  stream = PackageFile::OpenEntryStream(dir.File("p.pkg"), sized);
  EXPECT_EQ(EngineTest::ReadAll(stream.Get()), small);
}
