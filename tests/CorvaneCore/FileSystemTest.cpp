// The file system over real package files, disk files and a zip archive:
// lookup order, package sets, the writing rules, editing, versions, merge,
// crash safety and concurrent readers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "CorvaneCore.h"
#include "CorvaneLog.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneThreadPool.h"
#include "CorvaneWarning.h"
#include "PackageFixture.h"
#include "ZipFixture.h"

using namespace Corvane;
using EngineTest::FileSystemFixture;
using EngineTest::SampleData;
using EngineTest::ThrowsAt;

namespace {

const FileVersion kV1(1, 0, 0, 0);
const FileVersion kV2(2, 0, 0, 0);

class FileSystemTest : public FileSystemFixture {};

}  // namespace

TEST(FileSystemLifetime, CoreStartupCreatesOneFileSystemAndShutdownDeletesIt) {
  // Needs a process in which no earlier test left the core running.
  ASSERT_EQ(FileSystem::Instance(), nullptr);
  CoreStartup();
  FileSystem* fileSystem = FileSystem::Instance();
  ASSERT_NE(fileSystem, nullptr);
  CoreStartup();
  EXPECT_EQ(FileSystem::Instance(), fileSystem);
  // One shutdown undoes both startups: they are not counted.
  CoreShutdown();
  EXPECT_EQ(FileSystem::Instance(), nullptr);
}

namespace {
// Written on a pool thread and read on the test's thread, hence atomic.
std::atomic<bool> g_LateJobSawFileSystem{false};
// The sleep keeps the job unfinished while CoreShutdown begins. The null check comes first, so a
// missing file system leaves the flag false instead of crashing, and the lookup then touches the
// object itself. "none" does not exist, so the job stores true.
void LateFileSystemJob() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  g_LateJobSawFileSystem = FileSystem::Instance() != nullptr && !FileSystem::Instance()->IsFileExist("none");
}
}  // namespace

// A job still queued at shut-down reads through a file system that is
// still there (under ASan a deleted one would be reported).
TEST(FileSystemLifetime, ThreadedShutdownLetsQueuedJobsFinishFirst) {
  CoreStartup();
  // Reset so that a true value after shutdown can only come from the job queued below, which also
  // proves that it ran.
  g_LateJobSawFileSystem = false;
  ThreadPool::Instance()->AddTask(ThreadFunc(&LateFileSystemJob));
  CoreShutdown();
  EXPECT_TRUE(g_LateJobSawFileSystem);
}

TEST_F(FileSystemTest, SettingsAndVersionTexts) {
  EXPECT_EQ(Imp().GetFlags(), 12u);
  EXPECT_EQ(m_FileSystem->GetCompressLevel(), 8);
  // Levels are clamped to 1 through 9 and not refused: 0 becomes 1, and 12 becomes 9.
  m_FileSystem->SetCompressLevel(0);
  EXPECT_EQ(m_FileSystem->GetCompressLevel(), 1);
  m_FileSystem->SetCompressLevel(12);
  EXPECT_EQ(m_FileSystem->GetCompressLevel(), 9);

  CreatePack();
  ASSERT_TRUE(m_FileSystem->Save());
  // Unloading also puts the replace and recycle settings back to off, which the next two checks
  // rely on.
  EXPECT_TRUE(m_FileSystem->Unload());
  EXPECT_FALSE(m_FileSystem->IsAutoReplace());
  EXPECT_FALSE(m_FileSystem->IsAutoRecyclingSpace());

  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(m_Root + "pack.pkg"), "1.0.0.0");
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(m_Root + "missing.pkg"), "");
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(""), "");
  m_Dir.Write("short.pkg", std::string("\x10\x00\x00\x00", 4));
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(m_Root + "short.pkg"), "");
  // The version lies at byte 32 of a 104-byte header. With 103 bytes the version itself is
  // complete, but the header is not, so the answer is empty. An unreadable or absent package gives
  // the same empty text.
  uint8_t header[104] = {};
  FileVersion(3, 2, 1, 7).Write(header + 32);
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(header, 104), "3.2.1.7");
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(header, 103), "");
}

TEST_F(FileSystemTest, LookupOrderIsPackageThenDiskThenZip) {
  CreatePack();
  ASSERT_TRUE(Add("ui/a.png", "from package"));
  // Stored under its full disk path, so one lookup name matches both a package entry and a disk
  // file and the order decides.
  ASSERT_TRUE(Add(m_Root + "both.txt", "package wins"));
  m_Dir.Write("both.txt", "disk copy");
  m_Dir.Write("Disk/B.png", "from disk");
  EngineTest::WriteZip(m_Root + "app.zip", {{"zipped/c.txt", "from zip", true}});
  m_FileSystem->SetAppPath(m_Root + "app.zip");

  // The handle tells where the entry was found: positive for a package, -1 for disk or zip, 0 for
  // nowhere.
  int handle = 0;
  // Package names ignore case and take a backslash for a slash.
  EXPECT_EQ(Read("UI\\A.PNG", &handle), "from package");
  EXPECT_GT(handle, 0);
  EXPECT_EQ(Read(m_Root + "both.txt"), "package wins");
  EXPECT_EQ(Read(m_Root + "Disk/B.png", &handle), "from disk");
  EXPECT_EQ(handle, -1);
  // A disk miss is retried ignoring case.
  EXPECT_EQ(Read(m_Root + "disk/b.PNG"), "from disk");
  EXPECT_EQ(Read("zipped/c.txt", &handle), "from zip");
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(Read("Zipped/c.txt"), "<none>");  // zip names are exact
  EXPECT_EQ(Read("ui/b.png", &handle), "<none>");
  EXPECT_EQ(handle, 0);

  EXPECT_TRUE(m_FileSystem->IsFileExist("Ui/A.png"));
  EXPECT_TRUE(m_FileSystem->IsFileExist(m_Root + "DISK/b.png"));
  EXPECT_TRUE(m_FileSystem->IsFileExist("zipped/c.txt"));
  EXPECT_FALSE(m_FileSystem->IsFileExist("ui/b.png"));
  // A package directory is found but has no bytes to open.
  EXPECT_NE(m_FileSystem->GetPathTreeNode("ui"), nullptr);
  EXPECT_EQ(Read("ui"), "<none>");
  // An empty path means the root, not a failed lookup.
  EXPECT_EQ(m_FileSystem->GetPathTreeNode(""), m_FileSystem->GetRootNode());
  EXPECT_TRUE(ThrowsAt([&] { m_FileSystem->OpenFile(m_Root + "disk/b.png", 5); }, 776, "an unknown way of opening a file"));
}

TEST_F(FileSystemTest, FolderTreeStoredAndReadBackByteIdentical) {
  CreatePack();
  struct File {
    std::string path;
    std::string data;
    std::string password;
  };
  // The sizes cover nothing, a single byte and data far larger than one small buffer. "Art" and
  // "art" are the same folder. The 16-character password is the longest accepted; 17 are refused
  // in another test.
  const std::vector<File> files = {
      {"root.txt", SampleData(100, 1), ""},
      {"Art/Big.bin", SampleData(300000, 2), "pw"},
      {"art/sub/one.bin", SampleData(1, 3), ""},
      {"art/sub/empty.txt", "", ""},
      {"art/sub/sixteen.dat", SampleData(7000, 4), "0123456789abcdef"},
  };
  for (const File& file : files) ASSERT_TRUE(Add(file.path, file.data, file.password)) << file.path;
  // Version 2 starts with the entries of version 1, so the files above are readable in both, while
  // v2only.txt goes into version 2 alone.
  ASSERT_TRUE(m_FileSystem->CreateFileVersion(kV2, kV1));
  ASSERT_TRUE(m_FileSystem->SetCurFileVersion(kV2));
  ASSERT_TRUE(Add("v2only.txt", "second version"));
  ASSERT_TRUE(m_FileSystem->Save());
  ASSERT_TRUE(m_FileSystem->Unload());

  // The invalid version asks for no particular one, and the newest becomes current.
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack", FileVersion::ms_InvalidFileVersion));
  FileVersion current;
  ASSERT_TRUE(m_FileSystem->GetCurFileVersion(current));
  EXPECT_EQ(current, kV2);
  EXPECT_EQ(m_FileSystem->GetFileVersionCount(), 2);
  for (const File& file : files) EXPECT_EQ(Read(file.path), file.data) << file.path;
  EXPECT_EQ(Read("v2only.txt"), "second version");
  // Switching versions changes which tree lookups use: the entry added to version 2 disappears,
  // and the common ones remain.
  ASSERT_TRUE(m_FileSystem->SetCurFileVersion(kV1));
  EXPECT_EQ(Read("v2only.txt"), "<none>");
  EXPECT_EQ(Read("art/big.bin"), files[1].data);
  const PathTreeNode* sixteen = m_FileSystem->GetPathTreeNode("art/sub/sixteen.dat");
  ASSERT_NE(sixteen, nullptr);
  EXPECT_TRUE(sixteen->m_FileHeadInfo.IsEnciphered());
  EXPECT_EQ(sixteen->m_pParent->m_Type, PathTreeNode::Directory);
}

TEST_F(FileSystemTest, LoadReadsNumberedPackagesUpToTheFirstGap) {
  // Number 3 is absent, so loading stops after pack, pack1 and pack2, and pack4 is never reached.
  for (const char* name : {"pack", "pack1", "pack2", "pack4"}) {
    RefPointer<PackageFile> package(new PackageFile(m_Root + name + ".pkg"));
    ASSERT_TRUE(package->CreateForVersion(kV1));
    ASSERT_TRUE(package->Save());
  }
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack", FileVersion::ms_InvalidFileVersion));
  EXPECT_EQ(Imp().GetPackages().size(), 3u);
  // A name that already ends in .pkg is used as it is for the first file. Numbers are still
  // appended to the whole name, so its second part is pack.pkg1.pkg and not pack1.pkg.
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack.pkg", FileVersion::ms_InvalidFileVersion));
  EXPECT_EQ(Imp().GetPackages().size(), 1u);
  RefPointer<PackageFile> odd(new PackageFile(m_Root + "pack.pkg1.pkg"));
  ASSERT_TRUE(odd->CreateForVersion(kV1));
  ASSERT_TRUE(odd->Save());
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack.pkg", FileVersion::ms_InvalidFileVersion));
  EXPECT_EQ(Imp().GetPackages().size(), 2u);
  // A set that lacks the requested version is refused, as are a missing package and a name that
  // contains a folder.
  EXPECT_FALSE(m_FileSystem->Load(m_Root, "pack", FileVersion(9, 0, 0, 0)));
  EXPECT_FALSE(m_FileSystem->Load(m_Root, "nothing", FileVersion::ms_InvalidFileVersion));
  EXPECT_FALSE(m_FileSystem->Load(m_Root, "a/pack", FileVersion::ms_InvalidFileVersion));
}

// Only the writer's close ends the writing; until then every other package
// open, every edit and the unload are refused.
TEST_F(FileSystemTest, WritingFlagRules) {
  CreatePack();
  ASSERT_TRUE(Add("old.txt", "old"));
  m_Dir.Write("disk.txt", "disk");
  PathTreeNode* node = nullptr;
  // Opens a writer for an entry of exactly 8 bytes and holds the writing flag until that writer is
  // closed.
  FILEOPENINFO writer = m_FileSystem->AddFile("new.bin", 8, node);
  ASSERT_GT(writer.m_FileHandle, 0);
  EXPECT_TRUE(Imp().GetFlags() & FileSystemImp::kWriting);

  // Everything that must be refused while the writer is open. Reading, Add and Save fail by their
  // result; unloading, deleting, adding a folder and changing a password throw. It runs twice, so
  // the second call shows that the closes in between did not lift the flag.
  const auto blocked = [&] {
    EXPECT_EQ(Read("old.txt"), "<none>");
    EXPECT_TRUE(ThrowsAt([&] { m_FileSystem->Unload(); }, 240, "the package is being written: it cannot be unloaded"));
    EXPECT_TRUE(ThrowsAt([&] { m_FileSystem->DeleteFile("old.txt"); }, 1026, "the package is being written: no file can be removed"));
    PathTreeNode* dir = nullptr;
    EXPECT_TRUE(ThrowsAt([&] { m_FileSystem->AddDirection("d", dir); }, 653, "the package is being written: no folder can be added"));
    EXPECT_TRUE(ThrowsAt([&] { m_FileSystem->ChangeFilePassward("old.txt", "k", 1); }, 1062,
                         "the package is being written: its password cannot change"));
    EXPECT_FALSE(Add("other.txt", "x"));
    EXPECT_FALSE(m_FileSystem->Save());
  };
  blocked();
  // Closing a disk file, a failed open or a copy of a closed info leaves the
  // writer alone.
  EXPECT_EQ(Read(m_Root + "disk.txt"), "disk");
  // An info that was never opened holds no handle, so closing it must not end someone else's
  // writing.
  FILEOPENINFO nothing;
  m_FileSystem->CloseFile(nothing);
  blocked();

  const std::string stored = "8 bytes!";
  EXPECT_EQ(writer.m_DataStream->Write(stored.data(), 8), 8);
  // The copy keeps the old handle after the original is closed, because CloseFile clears only the
  // info it is given. Closing the copy then finds nothing open and must do no harm.
  FILEOPENINFO copy = writer;
  m_FileSystem->CloseFile(writer);
  EXPECT_EQ(writer.m_FileHandle, 0);
  EXPECT_FALSE(Imp().GetFlags() & FileSystemImp::kWriting);
  m_FileSystem->CloseFile(copy);
  EXPECT_EQ(Read("old.txt"), "old");

  // WRITEONLY is refused while another entry is open.
  FILEOPENINFO reader = m_FileSystem->OpenFile("old.txt", READONLY);
  ASSERT_GT(reader.m_FileHandle, 0);
  EXPECT_EQ(m_FileSystem->OpenFile("new.bin", WRITEONLY).m_FileHandle, 0);
  // With only a reader open, Unload answers false and does not throw as it does during writing.
  EXPECT_FALSE(m_FileSystem->Unload());
  m_FileSystem->CloseFile(reader);
  FILEOPENINFO again = m_FileSystem->OpenFile("new.bin", WRITEONLY);
  ASSERT_GT(again.m_FileHandle, reader.m_FileHandle);
  m_FileSystem->CloseFile(again);
  EXPECT_TRUE(m_FileSystem->Unload());
}

TEST_F(FileSystemTest, AddReplaceDeleteAndChangePassword) {
  CreatePack();
  ASSERT_TRUE(Add("Data/X.txt", "first"));
  ASSERT_NE(m_FileSystem->GetPathTreeNode("data"), nullptr);
  // Names are kept in lower case in the tree, whatever case they were added with.
  EXPECT_EQ(m_FileSystem->GetPathTreeNode("data/x.txt")->m_Name, "x.txt");
  EXPECT_EQ(Read("data/x.txt"), "first");

  m_FileSystem->SetAutoReplace(false);
  EXPECT_FALSE(Add("data/x.txt", "second"));
  EXPECT_EQ(Read("data/x.txt"), "first");
  m_FileSystem->SetAutoReplace(true);
  PackageFile* package = Imp().GetCurPackage();
  // Saved first, so that the header copied next describes bytes that the saved package refers to.
  // It has to be a copy, since replacing the entry changes the node.
  ASSERT_TRUE(m_FileSystem->Save());
  const FILEHEADINFO before = m_FileSystem->GetPathTreeNode("data/x.txt")->m_FileHeadInfo;
  ASSERT_TRUE(Add("data/x.txt", "second"));
  EXPECT_EQ(Read("data/x.txt"), "second");
  const std::vector<FreeBlock> freeList = package->GetFreeList();
  // The replaced entry's block must be on the free list with exactly its old offset and size.
  EXPECT_NE(std::find(freeList.begin(), freeList.end(), FreeBlock{before.m_Offset, before.m_Size}), freeList.end());
  // A directory is never turned into a file, nor a file into a directory.
  EXPECT_FALSE(Add("data", "not a directory any more"));
  EXPECT_EQ(m_FileSystem->GetPathTreeNode("data")->m_Type, PathTreeNode::Directory);
  EXPECT_FALSE(Add("data/x.txt/inner", "x"));
  PathTreeNode* dir = nullptr;
  EXPECT_FALSE(m_FileSystem->AddDirection("data/x.txt/sub", dir));
  // Missing parent folders are created too, and the node returned is the last one on the path.
  ASSERT_TRUE(m_FileSystem->AddDirection("Data/New/Deeper", dir));
  EXPECT_EQ(dir->m_Name, "deeper");

  // Passwords.
  EXPECT_FALSE(m_FileSystem->ChangeFilePassward("data/x.txt", "0123456789abcdefg", 17));
  ASSERT_TRUE(m_FileSystem->ChangeFilePassward("data/x.txt", "key", 3));
  // The same node is read again after the next password change, so the change must update it in
  // place and not swap in a new one.
  PathTreeNode* node = m_FileSystem->GetPathTreeNode("data/x.txt");
  EXPECT_TRUE(node->m_FileHeadInfo.IsEnciphered());
  EXPECT_EQ(Read("data/x.txt"), "second");
  // An empty password with length 0 removes the encryption.
  ASSERT_TRUE(m_FileSystem->ChangeFilePassward("data/x.txt", "", 0));
  EXPECT_FALSE(node->m_FileHeadInfo.IsEnciphered());
  // Without a password, the stored checksum is that of the six plain bytes of "second".
  EXPECT_EQ(node->m_FileHeadInfo.m_CRC32, OperationSystem::GetCRC32(0, "second", 6));
  EXPECT_EQ(Read("data/x.txt"), "second");

  // Deleting.
  EXPECT_FALSE(m_FileSystem->DeleteFile(""));
  EXPECT_FALSE(m_FileSystem->DeleteFile("nothing"));
  // Deleting a folder removes everything below it; the root stays.
  ASSERT_TRUE(m_FileSystem->DeleteFile("DATA"));
  EXPECT_EQ(m_FileSystem->GetPathTreeNode("data/x.txt"), nullptr);
  EXPECT_NE(m_FileSystem->GetRootNode(), nullptr);
}

TEST_F(FileSystemTest, StringFormsBoundTheGivenLengthByTheString) {
  CreatePack();
  ASSERT_TRUE(Add("x.txt", "text"));
  // A length beyond the string takes the string: key "key", not 3 + garbage.
  ASSERT_TRUE(m_FileSystem->ChangeFilePassward("x.txt", std::string("key"), 1000));
  const FILEHEADINFO& info = m_FileSystem->GetPathTreeNode("x.txt")->m_FileHeadInfo;
  // The length 1000 was cut to the string's 3 characters, and the byte after the key is zero.
  EXPECT_EQ(info.m_PasswordLength, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.m_Password), 4), std::string("key\0", 4));
  EXPECT_EQ(Read("x.txt"), "text");
  // A negative length is refused, not cut.
  EXPECT_FALSE(m_FileSystem->ChangeFilePassward("x.txt", std::string("key"), -1));
  // 64 is cut to the 6 characters of "secret". An empty string leaves nothing to set, so the next
  // call is refused whatever length it gives.
  EXPECT_TRUE(m_FileSystem->SetPassward(std::string("secret"), 64));
  EXPECT_FALSE(m_FileSystem->SetPassward(std::string(), 8));

  std::string header(104, '\0');
  FileVersion(3, 2, 1, 7).Write(reinterpret_cast<uint8_t*>(header.data()) + 32);
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(header, 104), "3.2.1.7");
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(header, 103), "");
  // A short header with a large size is too short, not a read past its end.
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(header.substr(0, 40), 1 << 20), "");
}

TEST_F(FileSystemTest, FailedStoreKeepsTheReplacedEntry) {
  CreatePack();
  ASSERT_TRUE(Add("keep.txt", "kept"));
  ASSERT_TRUE(m_FileSystem->Save());
  // A copy, so that it still shows the old place if the store changes the node.
  const FILEHEADINFO before = m_FileSystem->GetPathTreeNode("keep.txt")->m_FileHeadInfo;
  // The package file vanishes: the store cannot open it.
  const std::string moved = m_Root + "moved.pkg";
  ASSERT_EQ(std::rename((m_Root + "pack.pkg").c_str(), moved.c_str()), 0);
  // The old block may be released only after the new data is stored. Were it released first, this
  // failure would leave the entry pointing at space on the free list.
  EXPECT_FALSE(Add("keep.txt", "replacement"));
  ASSERT_EQ(std::rename(moved.c_str(), (m_Root + "pack.pkg").c_str()), 0);
  const PathTreeNode* node = m_FileSystem->GetPathTreeNode("keep.txt");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_FileHeadInfo.m_Offset, before.m_Offset);
  // An empty list shows that neither the old block nor a half-made new one was released.
  EXPECT_TRUE(Imp().GetCurPackage()->GetFreeList().empty());
  EXPECT_EQ(Read("keep.txt"), "kept");
}

// Versions share stored bytes: freeing them for one version, or writing
// them in place, must not change what another version reads.
TEST_F(FileSystemTest, VersionsSharingBytesKeepThem) {
  CreatePack();
  ASSERT_TRUE(Add("shared.txt", "v1 data"));
  ASSERT_TRUE(Add("both.txt", SampleData(3000, 8)));
  ASSERT_TRUE(m_FileSystem->Save());
  // Remembers where the bytes lie that both versions will refer to.
  const FILEHEADINFO shared = m_FileSystem->GetPathTreeNode("shared.txt")->m_FileHeadInfo;
  ASSERT_TRUE(m_FileSystem->CreateFileVersion(kV2, kV1));
  ASSERT_TRUE(m_FileSystem->SetCurFileVersion(kV2));
  // Only version 2 loses the entry. Its bytes must stay allocated, because version 1 still reads
  // them.
  ASSERT_TRUE(m_FileSystem->DeleteFile("shared.txt"));
  // No free block may overlap the shared range. Two ranges overlap when each starts before the
  // other ends: a block starting at 150 does not touch an entry that covers 100 to 149.
  for (const FreeBlock& block : Imp().GetCurPackage()->GetFreeList())
    EXPECT_FALSE(block.m_Offset < shared.m_Offset + shared.m_Size && block.End() > shared.m_Offset);

  // Writing in place must not touch bytes that version 1 also refers to, so version 2 has to get a
  // place of its own for this entry.
  FILEOPENINFO writer = m_FileSystem->OpenFile("both.txt", WRITEONLY);
  ASSERT_GT(writer.m_FileHandle, 0);
  // The writer's size is that of the stored, compressed bytes, so this junk replaces all of them.
  const std::string junk(size_t(writer.m_DataStream->GetSize()), '\xff');  // an invalid block type
  EXPECT_EQ(writer.m_DataStream->Write(junk.data(), int64_t(junk.size())), int64_t(junk.size()));
  m_FileSystem->CloseFile(writer);
  ASSERT_TRUE(m_FileSystem->Save());
  ASSERT_TRUE(m_FileSystem->Save());
  // New entries take whatever space is free. If shared bytes had been released by mistake, these
  // could overwrite them and the checks on version 1 would fail.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Add("more" + std::to_string(i), SampleData(300, 30u + unsigned(i))));

  // Version 2 now fails to inflate, which proves the junk was written; version 1 must still read
  // its original data.
  EXPECT_TRUE(ThrowsAt([&] { Read("both.txt"); }, 456, "cannot inflate " + m_Root + "pack.pkg"));
  ASSERT_TRUE(m_FileSystem->SetCurFileVersion(kV1));
  EXPECT_EQ(Read("shared.txt"), "v1 data");
  EXPECT_EQ(Read("both.txt"), SampleData(3000, 8));

  // Dropping the version that is current leaves the newest current.
  m_FileSystem->DiscardOldFileVersion();
  FileVersion current;
  ASSERT_TRUE(m_FileSystem->GetCurFileVersion(current));
  EXPECT_EQ(current, kV2);
  // The file system's root must follow the package's current version; the tree of the dropped
  // version is gone.
  EXPECT_EQ(m_FileSystem->GetRootNode(), Imp().GetCurPackage()->GetCurRoot());
  EXPECT_EQ(Read("shared.txt"), "<none>");
  EXPECT_EQ(Read("more3"), SampleData(300, 33));
}

TEST_F(FileSystemTest, FullPackagesOverflowIntoNumberedFilesThatReloadAndNeverReplaceAFile) {
  CreatePack();
  ASSERT_TRUE(Add("first.txt", "in pack"));
  // Only 10 more bytes fit after the present data, so the next entry has to go into a new package.
  Imp().GetCurPackage()->SetSizeLimit(uint32_t(Imp().GetCurPackage()->GetDataEnd() + 10));
  ASSERT_TRUE(Add("second.txt", SampleData(2000, 11)));
  ASSERT_EQ(Imp().GetPackages().size(), 2u);
  EXPECT_TRUE(OperationSystem::IsPathExist(m_Root + "pack1.pkg"));
  // The tree is common to the whole set, and each node knows which package holds its bytes.
  EXPECT_EQ(m_FileSystem->GetPathTreeNode("second.txt")->GetPackageFile()->GetLocalPath(), m_Root + "pack1.pkg");

  // Both full: the next number is taken by a file this set never loaded.
  for (const auto& package : Imp().GetPackages()) package->SetSizeLimit(uint32_t(package->GetDataEnd() + 10));
  m_Dir.Write("pack2.pkg", "someone else's file");
  // The store fails instead of overwriting pack2.pkg or skipping to the next number, since a gap
  // would end the next Load early.
  EXPECT_FALSE(Add("third.txt", SampleData(2000, 12)));
  EXPECT_EQ(m_Dir.Read("pack2.pkg"), "someone else's file");

  ASSERT_TRUE(m_FileSystem->Save());
  ASSERT_TRUE(m_FileSystem->Unload());
  // Load would take pack2.pkg for the next part and refuse the whole set, because it is no
  // package.
  ASSERT_EQ(std::remove((m_Root + "pack2.pkg").c_str()), 0);
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack", FileVersion::ms_InvalidFileVersion));
  EXPECT_EQ(Read("first.txt"), "in pack");
  EXPECT_EQ(Read("second.txt"), SampleData(2000, 11));
}

TEST_F(FileSystemTest, MergeAddsTheNewVersionAndKeepsTheRest) {
  const std::string destination = m_Root + "game.pkg";
  const std::string source = m_Root + "patch.pkg";
  ASSERT_TRUE(m_FileSystem->Create(m_Root, "game", kV1));
  ASSERT_TRUE(Add("a.txt", "old a"));
  ASSERT_TRUE(Add("dir/b.txt", SampleData(9000, 20)));
  ASSERT_TRUE(m_FileSystem->Save());
  // Creating the patch replaces the loaded set, so "game" had to be saved before this.
  ASSERT_TRUE(m_FileSystem->Create(m_Root, "patch", kV2));
  // The same name as in the old package, now with other data and a password, so the merge has to
  // replace an entry.
  ASSERT_TRUE(Add("a.txt", SampleData(6000, 21), "pw"));
  ASSERT_TRUE(Add("dir/c.txt", "new c"));
  ASSERT_TRUE(m_FileSystem->Save());
  // Packages of the loaded set are not merged under their readers.
  EXPECT_FALSE(m_FileSystem->Merge(destination, source));
  ASSERT_TRUE(m_FileSystem->Unload());

  // Refused merges must leave the destination byte for byte as it was.
  const std::string untouched = EngineTest::ReadFile(destination);
  EXPECT_FALSE(m_FileSystem->Merge(destination, destination));
  EXPECT_FALSE(m_FileSystem->Merge(destination, source));  // older into newer
  EXPECT_EQ(EngineTest::ReadFile(destination), untouched);
  // The newer package comes first, and the second is the one that is changed.
  ASSERT_TRUE(m_FileSystem->Merge(source, destination));
  EXPECT_FALSE(m_FileSystem->Merge(source, destination));  // equal versions now
  const std::string merged = EngineTest::ReadFile(destination);

  ASSERT_TRUE(m_FileSystem->Load(m_Root, "game", FileVersion::ms_InvalidFileVersion));
  // The merged package holds only version 2: a.txt is the patch's, dir/b.txt is carried over from
  // the old version, and dir/c.txt is new.
  EXPECT_EQ(m_FileSystem->GetFileVersionCount(), 1);
  FileVersion current;
  ASSERT_TRUE(m_FileSystem->GetCurFileVersion(current));
  EXPECT_EQ(current, kV2);
  EXPECT_EQ(Read("a.txt"), SampleData(6000, 21));
  EXPECT_EQ(Read("dir/b.txt"), SampleData(9000, 20));
  EXPECT_EQ(Read("dir/c.txt"), "new c");
  ASSERT_TRUE(m_FileSystem->Unload());
  // Loading, reading and unloading write nothing to the package.
  EXPECT_EQ(EngineTest::ReadFile(destination), merged);
}

// A process that dies between edits and Save leaves the package as it was
// last saved.
TEST_F(FileSystemTest, ProcessKilledBeforeSaveLeavesTheLastSavedPackage) {
  CreatePack();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(Add("file" + std::to_string(i), SampleData(3000 + size_t(i), unsigned(i))));
  ASSERT_TRUE(m_FileSystem->Save());
  // Deleting after one save and saving again gives a saved package with a removed entry, whose
  // return after the crash would show up below.
  ASSERT_TRUE(m_FileSystem->DeleteFile("file0"));
  ASSERT_TRUE(m_FileSystem->Save());
  ASSERT_TRUE(m_FileSystem->Unload());

  // The second round starts from the file that the first round's killed child and its unsaved
  // edits left behind.
  for (int round = 0; round < 2; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Load, edit a lot (replacements, deletions, new entries, a raw
      // writer), and die without saving.
      bool ok = m_FileSystem->Load(m_Root, "pack", FileVersion::ms_InvalidFileVersion);
      // With both settings on, stores replace entries and may reuse space, the edits most likely
      // to damage saved bytes.
      m_FileSystem->SetAutoReplace(true);
      m_FileSystem->SetAutoRecyclingSpace(true);
      for (int i = 1; i < 6 && ok; ++i) ok = Add("file" + std::to_string(i), SampleData(9000, 100u + unsigned(i)));
      ok = ok && m_FileSystem->DeleteFile("file5");
      for (int i = 0; i < 20 && ok; ++i) ok = Add("new" + std::to_string(i), SampleData(700, 200u + unsigned(i)));
      PathTreeNode* node = nullptr;
      FILEOPENINFO writer = m_FileSystem->AddFile("raw.bin", 5000, node);
      const std::string junk(5000, 'j');
      if (writer.m_DataStream) writer.m_DataStream->Write(junk.data(), 5000);
      m_FileSystem->CloseFile(writer);
      // Overwrites part of an entry in place, unsaved like the rest.
      FILEOPENINFO inPlace = m_FileSystem->OpenFile("file1", WRITEONLY);
      if (inPlace.m_DataStream) inPlace.m_DataStream->Write(junk.data(), 100);
      m_FileSystem->CloseFile(inPlace);
      // _exit skips destructors and exit handlers, so nothing can save or tidy up on the way out.
      // Code 3 tells the parent that an edit failed, since an unchanged package would otherwise
      // prove nothing.
      _exit(ok ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ASSERT_TRUE(m_FileSystem->Load(m_Root, "pack", FileVersion::ms_InvalidFileVersion));
    EXPECT_EQ(Read("file0"), "<none>");
    // The saved entries have size 3000 + i and seed i, while the child's have 9000 bytes and seed
    // 100 + i, so any leftover of the child's edits is noticed.
    for (int i = 1; i < 6; ++i) EXPECT_EQ(Read("file" + std::to_string(i)), SampleData(3000 + size_t(i), unsigned(i)));
    EXPECT_EQ(Read("new0"), "<none>");
    EXPECT_EQ(Read("raw.bin"), "<none>");
    // An unload without save is the same as the dead process.
    m_FileSystem->SetAutoReplace(true);
    ASSERT_TRUE(Add("file2", "changed"));
    ASSERT_TRUE(m_FileSystem->Unload());
  }
}

TEST_F(FileSystemTest, ThreadedReadersWhileTheMainThreadOpensAndCloses) {
  CreatePack();
  const int kFiles = 8;
  // Every second entry has a password, so the threads decipher as well as inflate.
  for (int i = 0; i < kFiles; ++i) ASSERT_TRUE(Add("f" + std::to_string(i), SampleData(4000, unsigned(i)), i % 2 ? "pw" : ""));
  // Both versions hold the same eight files, so a reader expects the same bytes whichever version
  // is current when it opens one.
  ASSERT_TRUE(m_FileSystem->CreateFileVersion(kV2, kV1));
  ASSERT_TRUE(m_FileSystem->Save());

  std::atomic<int> mismatches{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> readers;
  for (int t = 0; t < 2; ++t) {
    // The thread number is captured by value, because the loop variable changes while the thread
    // runs.
    readers.emplace_back([&, t] {
      for (int n = 0; n < 60 && !stop; ++n) {
        const int i = (n + t) % kFiles;
        FILEOPENINFO info = m_FileSystem->OpenFile("F" + std::to_string(i), READONLY);
        if (info.m_FileHandle == 0) continue;  // refused while a writer is open
        if (EngineTest::ReadAll(info.m_DataStream.Get()) != SampleData(4000, unsigned(i))) ++mismatches;
        m_FileSystem->CloseFile(info);
      }
    });
  }
  for (int n = 0; n < 40; ++n) {
    // This read cannot be refused: only this thread opens writers, and it closes each one before
    // going round again.
    EXPECT_EQ(Read("f" + std::to_string(n % kFiles)), SampleData(4000, unsigned(n % kFiles)));
    // Even rounds select version 2 and odd ones version 1, switching trees while the other threads
    // look entries up.
    m_FileSystem->SetCurFileVersion(n % 2 ? kV1 : kV2);
    m_FileSystem->IsFileExist("f1");
    FileVersion version;
    m_FileSystem->GetCurFileVersion(version);
    PathTreeNode* node = nullptr;
    FILEOPENINFO writer = m_FileSystem->AddFile("w" + std::to_string(n), 4, node);
    // AddFile may be refused while a reader holds an entry open. A writer that was granted must be
    // closed in the same round, or later reads would be refused.
    if (writer.m_FileHandle) m_FileSystem->CloseFile(writer);
  }
  // The readers use the file system and the locals above by reference, so they must be joined
  // before the count is read and before the test returns.
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(mismatches.load(), 0);
}

namespace {

// The log front's lines while it lives, with the warnings written before
// forgotten.
std::vector<std::string> g_Logged;

// The sink is a function without captures, so the lines go to a global list. Only one object may
// live at a time: a second one would empty the list, and its destructor would remove the sink from
// the first.
class LoggedLines {
 public:
  LoggedLines() {
    g_Logged.clear();
    Warnings::Forget();
    LogFront::SetSink([](const std::string& line) { g_Logged.push_back(line); });
  }
  ~LoggedLines() {
    LogFront::SetSink(nullptr);
    Warnings::Forget();
  }
  // Refers to the global list, which the next LoggedLines empties.
  const std::vector<std::string>& Lines() const { return g_Logged; }
};

}  // namespace

// A launcher checks a freshly downloaded package while it runs with the
// one loaded: a package that does not read (cut short, damaged, missing, a
// numbered part of its set cut, without the version asked for) is refused
// with one line that names it and says what is wrong, Load answers false,
// and the set loaded before serves on with its settings. A whole one then
// replaces it as an unload and load would.
TEST_F(FileSystemTest, APackageThatDoesNotReadIsRefusedAndTheLoadedSetServesOn) {
  CreatePack("game");
  ASSERT_TRUE(Add("ui/game.xml", "<game/>"));
  ASSERT_TRUE(Add("images/hero.png", SampleData(30000, 7), "pw"));
  ASSERT_TRUE(m_FileSystem->Save());
  {
    // A second part of the set, so the checks below can tell whether the whole set survived a
    // refused Load.
    RefPointer<PackageFile> numbered(new PackageFile(m_Root + "game1.pkg"));
    ASSERT_TRUE(numbered->CreateForVersion(kV1));
    ASSERT_TRUE(numbered->Save());
  }
  ASSERT_TRUE(m_FileSystem->Load(m_Root, "game", FileVersion::ms_InvalidFileVersion));
  // A successful Load switches this off, so finding it still on shows that a refused one did not
  // touch the settings.
  m_FileSystem->SetAutoReplace(true);
  const std::string whole = EngineTest::ReadFile(m_Root + "game.pkg");
  const std::string newPath = m_Root + "new.pkg";

  struct Case {
    std::string what;
    // Called just before the Load of its case.
    std::function<void()> make;  // writes the package the launcher loads
    std::string name;
    FileVersion version;
    std::string said;  // what the one line says after "answers false: "
  };
  // Returns a function that writes the first length bytes when it is called, not now. The length
  // is captured by value, because the parameter is gone by then.
  const auto cut = [&](size_t length) { return [&, length] { m_Dir.Write("new.pkg", whole.substr(0, length)); }; };
  const auto keep = [&] { m_Dir.Write("new.pkg", whole); };
  const FileVersion newest = FileVersion::ms_InvalidFileVersion;
  // The order matters, since each case finds the files the previous one left: "a numbered part
  // cut" leaves new1.pkg behind, and the next case removes it. The messages show how far reading
  // got, from the random data through the header to the directory tree.
  std::vector<Case> cases = {
      {"empty", cut(0), "new", newest,
       newPath + " does not read (cannot read the length of the random data of " + newPath + ")"},
      {"one byte", cut(1), "new", newest,
       newPath + " does not read (cannot read the length of the random data of " + newPath + ")"},
      {"inside the key", cut(16), "new", newest, newPath + " does not read (cannot read the random data of " + newPath + ")"},
      {"inside the header", cut(200), "new", newest, newPath + " does not read (cannot read the header of " + newPath + ")"},
      {"inside the data", cut(whole.size() / 2), "new", newest,
       newPath + " does not read (cannot decipher the directory tree of " + newPath + ")"},
      {"one byte short", cut(whole.size() - 1), "new", newest,
       newPath + " does not read (cannot decipher the directory tree of " + newPath + ")"},
      {"missing", [&] { std::remove(newPath.c_str()); }, "new", newest, "there is no package file " + newPath},
      {"a numbered part cut", [&] { keep(); m_Dir.Write("new1.pkg", whole.substr(0, 300)); }, "new", newest,
       m_Root + "new1.pkg does not read (cannot decipher the directory tree of " + m_Root + "new1.pkg)"},
      {"no such version", [&] { std::remove((m_Root + "new1.pkg").c_str()); keep(); }, "new", FileVersion(9, 0, 0, 0),
       newPath + " holds no version 9.0.0.0"},
      {"a folder in the name", keep, "sub/new", newest,
       "'sub/new' is no package name: the name holds no folder, the folder is the first argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    // Created after the package is written and for each case anew, so the list holds only what
    // this Load says.
    LoggedLines logged;
    EXPECT_FALSE(m_FileSystem->Load(m_Root, c.name, c.version));
    EXPECT_EQ(logged.Lines(),
              std::vector<std::string>{"warning: FileSystem:Load answers false: " + c.said +
                                       "; the packages loaded before stay loaded"});
    EXPECT_EQ(Read("UI/Game.xml"), "<game/>");
    EXPECT_EQ(Read("images/hero.png"), SampleData(30000, 7));
    // The two are game.pkg and game1.pkg; nothing of the refused set was added.
    EXPECT_EQ(Imp().GetPackages().size(), 2u);
    EXPECT_TRUE(m_FileSystem->IsAutoReplace());
  }

  // A download tried again is refused again, with its line again.
  {
    // The first pair of parentheses builds the writer and the second runs it.
    cut(100)();
    LoggedLines logged;
    EXPECT_FALSE(m_FileSystem->Load(m_Root, "new", newest));
    EXPECT_FALSE(m_FileSystem->Load(m_Root, "new", newest));
    EXPECT_EQ(logged.Lines().size(), 2u);
  }
  // From here new.pkg is whole again, so the next refusal can only come from the open entry.
  keep();

  // An open entry keeps the set as an unload's refusal kept it, and says so.
  FILEOPENINFO open = m_FileSystem->OpenFile("ui/game.xml", READONLY);
  {
    LoggedLines logged;
    EXPECT_FALSE(m_FileSystem->Load(m_Root, "new", newest));
    ASSERT_EQ(logged.Lines().size(), 1u);
    EXPECT_NE(logged.Lines()[0].find("a file of the loaded packages is open"), std::string::npos) << logged.Lines()[0];
  }
  // The entry has to be closed before the Load at the end can succeed.
  m_FileSystem->CloseFile(open);

  // A launcher that reads the version first is told the same way.
  m_Dir.Write("cut.pkg", whole.substr(0, 100));
  {
    LoggedLines logged;
    EXPECT_EQ(m_FileSystem->GetMaxFileVersion(m_Root + "cut.pkg"), "");
    EXPECT_EQ(logged.Lines(), std::vector<std::string>{"warning: FileSystem:GetMaxFileVersion answers \"\": " + m_Root +
                                                       "cut.pkg does not read (cannot read the header of " + m_Root +
                                                       "cut.pkg)"});
  }
  EXPECT_EQ(m_FileSystem->GetMaxFileVersion(newPath), "1.0.0.0");

  // Create refuses before anything goes, and a package it cannot make
  // leaves the set loaded too.
  EXPECT_FALSE(m_FileSystem->Create("", "other", kV1));
  // Here Create throws instead of answering false, because the package file cannot be made in a
  // folder that does not exist.
  EXPECT_FALSE(EngineTest::ThrownReport([&] { m_FileSystem->Create(m_Root + "no/such/folder/", "other", kV1); }).empty());
  EXPECT_EQ(Read("ui/game.xml"), "<game/>");
  EXPECT_TRUE(m_FileSystem->IsAutoReplace());

  {
    LoggedLines logged;
    ASSERT_TRUE(m_FileSystem->Load(m_Root, "new", newest));
    EXPECT_TRUE(logged.Lines().empty());
  }
  // Only new.pkg is loaded, since new1.pkg was removed by one of the cases. The replace setting is
  // off again, as after any fresh load.
  EXPECT_EQ(Imp().GetPackages().size(), 1u);
  EXPECT_FALSE(m_FileSystem->IsAutoReplace());
  EXPECT_EQ(Read("ui/game.xml"), "<game/>");
}

// A reader that goes through a long file a piece at a time opens it
// streamed: the same lookup as OpenFile, a package entry inflated as it is
// read and registered as open until it is closed (Save and Unload wait),
// a zip entry inflated as it is read, or read where it lies when stored.
// What a read far ahead will cost is known before it is made: nothing for
// bytes read where they lie, the bytes between for inflated ones.
TEST_F(FileSystemTest, StreamedOpensFindWhatOpenFileFindsAndHoldTheEntryUntilClosed) {
  CreatePack();
  const std::string song = SampleData(700000, 11);
  ASSERT_TRUE(Add("music/song.wav", song, "pw"));
  ASSERT_TRUE(Add("empty.txt", ""));
  ASSERT_TRUE(m_FileSystem->Save());
  m_Dir.Write("disk.txt", "from disk");
  // The last field chooses between deflated (true) and stored (false), so the same data is reached
  // both through a decoder and directly.
  EngineTest::WriteZip(m_Root + "app.zip", {{"zipped/long.bin", song, true}, {"zipped/stored.bin", song, false}});
  m_FileSystem->SetAppPath(m_Root + "app.zip");

  struct Case {
    std::string path;
    int handle;  // 1: a package handle
    std::string data;
    // Whether skipping ahead costs decoding; it is consulted only for data above 100000 bytes.
    bool inflated;
  };
  const Case cases[] = {
      {"MUSIC/Song.wav", 1, song, true},     {"empty.txt", 1, "", false},
      {m_Root + "disk.txt", -1, "from disk", false}, {"zipped/long.bin", -1, song, true},
      {"zipped/stored.bin", -1, song, false}, {"none.txt", 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FILEOPENINFO info = m_FileSystem->OpenStreamed(c.path);
    // Any positive handle counts as 1, because the exact number is not part of the rule.
    EXPECT_EQ(info.m_FileHandle > 0 ? 1 : info.m_FileHandle, c.handle);
    if (c.handle == 0) continue;
    ASSERT_TRUE(info.m_DataStream);
    IDataStream* stream = info.m_DataStream.Get();
    EXPECT_EQ(EngineTest::ReadAll(stream), c.data);
    if (c.data.size() > 100000) {
      // A loop starts again from the top; a decoder skips ahead.
      std::string piece(1000, '\0');
      // ReadAll left the stream at its end. Going back means an inflating stream must start
      // decoding again from the beginning.
      ASSERT_TRUE(stream->Seek(0, IDataStream::kFromStart));
      ASSERT_EQ(stream->Read(piece.data(), 1000), 1000);
      EXPECT_TRUE(piece == c.data.substr(0, 1000));
      // The position is 1000 here, so at most 599000 bytes lie between. The lower bound, 534464,
      // allows for up to 65536 bytes from the start that are already decoded.
      const int64_t cost = stream->GetSeekCost(600000);
      if (c.inflated) {
        EXPECT_GE(cost, 600000 - 65536);
        EXPECT_LE(cost, 600000 - 1000);
      } else {
        EXPECT_EQ(cost, 0);
      }
      ASSERT_TRUE(stream->Seek(600000, IDataStream::kFromStart));
      ASSERT_EQ(stream->Read(piece.data(), 1000), 1000);
      EXPECT_TRUE(piece == c.data.substr(600000, 1000));
    }
    // Only package entries are registered as open. Disk and zip streams have the handle -1 and
    // hold up neither Save nor Unload.
    if (c.handle > 0) {
      EXPECT_FALSE(m_FileSystem->Save());
      EXPECT_FALSE(m_FileSystem->Unload());
    }
    m_FileSystem->CloseFile(info);
    EXPECT_EQ(info.m_FileHandle, 0);
  }
  // Succeeds only if every streamed entry above was really taken off the list of open ones.
  EXPECT_TRUE(m_FileSystem->Unload());
}
