/*
 * Checks the static helpers of OperationSystem, and at the end the clock and date texts of
 * TimeSystem, against the real file system, threads, zlib and the C library. Most path tests run a
 * table of cases through one helper and compare both the returned flag and the output string,
 * which starts with a marker so that a failed call can be seen to leave it alone. The file tests
 * build small trees in a TempDir, act on them, and read the result back with plain stat calls or
 * TempDir itself. Some tests change the working folder or reset the clock, which belong to the
 * whole process, so the folder is put back before the results are checked.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

#include "CorvaneOperationSystem.h"
#include "CorvaneTimeSystem.h"
#include "TestSupport.h"

using namespace Corvane;
using EngineTest::TempDir;

namespace {

// Uses stat, which follows links, so a link to a folder counts as a folder; a missing path gives
// false.
bool IsDir(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Uses lstat, which looks at the name itself: a link whose target is gone still counts, and so
// does an ordinary file or folder. That makes a false answer proof that nothing is left under the
// name.
bool LinkExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

// Backslashes become slashes and doubled separators shrink to one, except at the very start, where
// two are kept so that a share such as //host/share survives. The string is edited in place and
// the result tells whether it changed, so a path already in form gives false.
TEST(OperationSystem, StandardizePath) {
  struct Case {
    const char* in;
    const char* out;
    bool changed;
  } cases[] = {
      {"C:\\a\\\\b\\", "C:/a/b/", true}, {"a//b", "a/b", true},   {"\\\\host\\share", "//host/share", true},
      {"///a", "//a", true},             {"a/b", "a/b", false},   {"", "", false},
      {"/usr//lib/", "/usr/lib/", true}, {"/usr/lib", "/usr/lib", false},
  };
  for (const Case& c : cases) {
    std::string path = c.in;
    EXPECT_EQ(OperationSystem::StandardizePath(path), c.changed) << c.in;
    EXPECT_EQ(path, c.out) << c.in;
  }
  // The first two slashes become one and the scan goes on behind them, so the third has no partner
  // left and stays.
  std::string twice = "a///b";
  OperationSystem::FormatFileName(twice);
  EXPECT_EQ(twice, "a//b");  // one non-overlapping pass
}

// A path is absolute when it starts with a slash, a backslash, or a letter and a colon. The digit
// in "1:/x" is no drive letter, so that path is relative, as is the empty one.
TEST(OperationSystem, IsRelativePath) {
  struct Case {
    const char* path;
    bool relative;
  } cases[] = {{"", true},    {"a", true},       {"C:", false},       {"c:/x", false}, {"1:/x", true},
               {"\\x", false}, {"/", false},     {"/home/a", false},  {"game/a", true}, {"./a", true}};
  for (const Case& c : cases) EXPECT_EQ(OperationSystem::IsRelativePath(c.path), c.relative) << c.path;
}

// The base is taken as a folder: each of its parts beyond the shared ones becomes "..", followed
// by what is left of the path. From C:/game/bin to C:/game/res/a.png, C:/game is shared and "bin"
// is left over, giving "../res/a.png". Sharing goes by whole parts: /game/x and /gxme/y agree on
// the letter g, yet both parts of the base are climbed. An absolute base with a relative path, or
// an empty base, fails.
TEST(OperationSystem, ConvertToRelative) {
  struct Case {
    const char* path;
    const char* base;
    bool ok;
    const char* out;
  } cases[] = {
      {"C:/game/res/a.png", "C:/game/bin", true, "../res/a.png"},
      {"C:/a/x", "C:/a/b/c", true, "../../x"},
      {"C:/a/b", "C:/a/b", true, ""},
      {"c:/a", "C:/a", true, "c:/a"},  // first bytes differ: the path itself
      {"C:\\game\\res", "C:/game", true, "res"},
      {"/home/u/game/res/a.png", "/home/u/game/bin", true, "../res/a.png"},
      {"/a", "/b", true, "../a"},
      {"/game/x", "/gxme/y", true, "../../game/x"},
      {"/a/b", "/a/b/", true, ""},
      {"a/b", "/a", false, "unchanged"},
      {"/a", "", false, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string out = "unchanged";
    EXPECT_EQ(OperationSystem::ConvertToRelative(c.path, c.base, out), c.ok) << c.path << " from " << c.base;
    EXPECT_EQ(out, c.out) << c.path << " from " << c.base;
  }
}

// The three helpers differ in what they need. The name needs a slash, so a bare "c.txt" fails
// while "dir/" succeeds with an empty name. The stem and extension need a dot, and the extension
// starts after the last dot of the whole path, even one in a folder name: "a.b/c" gives "b/c".
TEST(OperationSystem, FileNameParts) {
  struct Case {
    const char* path;
    const char* name;  // null: fails
    const char* stem;
    const char* extension;
  } cases[] = {
      {"a/b/c.tar.gz", "c.tar.gz", "c.tar", "gz"},
      {"c.txt", nullptr, "c", "txt"},
      {"a.b/c", "c", "c", "b/c"},
      {"/usr/lib/libz.so", "libz.so", "libz", "so"},
      {"dir/noext", "noext", nullptr, nullptr},
      {"dir/", "", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The marker tells a failure, which must leave it in place, from a success that yields an
    // empty string.
    std::string name = "-", stem = "-", extension = "-";
    EXPECT_EQ(OperationSystem::GetFileName(c.path, name), c.name != nullptr) << c.path;
    EXPECT_EQ(name, c.name ? c.name : "-") << c.path;
    EXPECT_EQ(OperationSystem::GetFileWithoutExtensionName(c.path, stem), c.stem != nullptr) << c.path;
    EXPECT_EQ(stem, c.stem ? c.stem : "-") << c.path;
    EXPECT_EQ(OperationSystem::GetFileExtensionName(c.path, extension), c.extension != nullptr) << c.path;
    EXPECT_EQ(extension, c.extension ? c.extension : "-") << c.path;
  }
}

TEST(OperationSystem, Folders) {
  std::string path;
  ASSERT_TRUE(OperationSystem::GetSystemPath(path));
  EXPECT_EQ(path, "/usr/share/fonts/");

  ASSERT_TRUE(OperationSystem::GetExecutableDirectory(path));
  EXPECT_EQ(path.back(), '/');
  // Relies on the test program being built under this name, and on the returned folder ending in a
  // slash so that a name can be appended directly.
  EXPECT_TRUE(OperationSystem::IsPathExist(path + "test_CorvaneCore"));

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_TRUE(OperationSystem::GetWorkingPath(path));
  EXPECT_EQ(path, std::string(cwd) + "/");
  // At the root the working path is "/", not "//".
  ASSERT_EQ(::chdir("/"), 0);
  // The answer is kept and the old folder restored before anything is checked, so a wrong answer
  // here cannot leave later tests running from the root.
  const bool ok = OperationSystem::GetWorkingPath(path);
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(path, "/");
}

TEST(OperationSystem, CreatePathMakesEveryLevel) {
  TempDir dir;
  // Absolute, with a dot-folder, repeated separators and backslashes.
  EXPECT_TRUE(OperationSystem::CreatePath(dir.Path() + "/x//y/.hidden\\z/"));
  // The backslash before z must have acted as a separator; otherwise a single folder named
  // ".hidden\z" would stand here.
  EXPECT_TRUE(IsDir(dir.File("x/y/.hidden/z")));
  EXPECT_TRUE(OperationSystem::CreatePath(dir.Path() + "/x/y", 0));  // already there

  // Relative paths start at the working folder.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
  const bool relative = OperationSystem::CreatePath("rel/a/b");
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_TRUE(relative);
  EXPECT_TRUE(IsDir(dir.File("rel/a/b")));

  // A file in the way: the path cannot exist, and the answer says so.
  dir.Write("file", "x");
  EXPECT_FALSE(OperationSystem::CreatePath(dir.File("file/sub")));
  // An empty path names nothing to create and counts as failure, not as the working folder.
  EXPECT_FALSE(OperationSystem::CreatePath(""));
}

// The tree holds dot-folders and links as well as plain files, since a walk that skips hidden
// names could not empty the folders, and one that follows links would delete files outside the
// tree.
TEST(OperationSystem, RemovePathRemovesTreeButNotWhatLinksPointAt) {
  TempDir dir;
  dir.Write("tree/a.txt", "a");
  dir.Write("tree/sub/.git/config", "c");
  dir.Write("tree/sub/deep/b.bin", "b");
  dir.Write("tree/.hidden/c", "c");
  dir.Write("outside/keep.txt", "keep");
  // Links out of the tree, to a folder and to a file.
  ASSERT_EQ(::symlink(dir.File("outside").c_str(), dir.File("tree/sub/to-outside").c_str()), 0);
  ASSERT_EQ(::symlink(dir.File("outside/keep.txt").c_str(), dir.File("tree/keep-link").c_str()), 0);

  EXPECT_TRUE(OperationSystem::RemovePath(dir.File("tree")));
  EXPECT_FALSE(LinkExists(dir.File("tree")));
  EXPECT_EQ(dir.Read("outside/keep.txt"), "keep");

  // The path itself a link to a folder: the link goes, the folder stays.
  ASSERT_EQ(::symlink(dir.File("outside").c_str(), dir.File("link").c_str()), 0);
  // With a trailing slash the system takes the path to mean the folder behind the link, so the
  // slash has to be dropped before the link itself can be removed.
  EXPECT_TRUE(OperationSystem::RemovePath(dir.File("link/")));
  EXPECT_FALSE(LinkExists(dir.File("link")));
  EXPECT_EQ(dir.Read("outside/keep.txt"), "keep");

  // A path that is already missing counts as removed, so callers need not check for it first.
  EXPECT_TRUE(OperationSystem::RemovePath(dir.File("never-was")));
  EXPECT_FALSE(OperationSystem::RemovePath(dir.File("outside/keep.txt")));  // not a folder
  EXPECT_EQ(dir.Read("outside/keep.txt"), "keep");
}

// These calls name the machine's real root in several spellings, including "/..", which leads back
// to it. The refusal must come before any deleting: if a change loses it, running this test starts
// removing real files.
TEST(OperationSystem, RemovePathRefusesTheRoot) {
  for (const char* path : {"", "/", "//", "\\", "/.."}) EXPECT_FALSE(OperationSystem::RemovePath(path)) << path;
  EXPECT_TRUE(IsDir("/usr"));
}

TEST(OperationSystem, FilesAndCaseInsensitiveLookup) {
  TempDir dir;
  dir.Write("Data/Hero.PNG", "12345");

  EXPECT_EQ(OperationSystem::FileLength(dir.File("Data/Hero.PNG")), 5);
  EXPECT_EQ(OperationSystem::FileLength(dir.File("data/hero.png")), 5);
  // A missing file gives -1, which keeps it apart from an empty file of length 0.
  EXPECT_EQ(OperationSystem::FileLength(dir.File("data/missing.png")), -1);
  EXPECT_TRUE(OperationSystem::IsPathExist(dir.File("DATA/hero.png")));
  std::string resolved;
  // The result carries the spelling found on disk, for the folder as well as the file name, so it
  // can be handed to calls that do heed case.
  ASSERT_TRUE(OperationSystem::ResolvePath(dir.File("data/HERO.png"), resolved));
  EXPECT_EQ(resolved, dir.File("Data/Hero.PNG"));
  EXPECT_FALSE(OperationSystem::ResolvePath(dir.File("data/other"), resolved));

  FileAttribute attribute;
  ASSERT_TRUE(OperationSystem::GetFileAttribute(dir.File("data/hero.png"), attribute));
  EXPECT_EQ(attribute.m_Type, FileAttribute::File);
  EXPECT_EQ(attribute.m_Size, 5);
  EXPECT_TRUE(attribute.m_CanRead);
  EXPECT_TRUE(attribute.m_CanWrite);
  // The time is in seconds since the epoch, like std::time; a minute of slack absorbs slow runs
  // and coarse file times.
  EXPECT_LE(std::abs(attribute.m_ModifyTime - int64_t(std::time(nullptr))), 60);
  ASSERT_TRUE(OperationSystem::GetFileAttribute(dir.File("Data"), attribute));
  EXPECT_EQ(attribute.m_Type, FileAttribute::Path);
  // A device node is neither a regular file nor a folder and is reported as the third type.
  ASSERT_TRUE(OperationSystem::GetFileAttribute("/dev/null", attribute));
  EXPECT_EQ(attribute.m_Type, FileAttribute::Drive);
  attribute.m_Size = 77;
  EXPECT_FALSE(OperationSystem::GetFileAttribute(dir.File("nothing"), attribute));
  EXPECT_EQ(attribute.m_Size, 77);  // untouched on failure

  // Copy: fails when the target exists, and then leaves it alone.
  EXPECT_TRUE(OperationSystem::CopyFile(dir.File("data/hero.png"), dir.File("copy.png")));
  EXPECT_EQ(dir.Read("copy.png"), "12345");
  dir.Write("other", "other");
  EXPECT_FALSE(OperationSystem::CopyFile(dir.File("other"), dir.File("copy.png")));
  EXPECT_EQ(dir.Read("copy.png"), "12345");
  // The source has to be opened before the target is made, or a failed copy would leave an empty
  // file behind, which the next check looks for.
  EXPECT_FALSE(OperationSystem::CopyFile(dir.File("missing"), dir.File("new")));
  EXPECT_FALSE(OperationSystem::IsPathExist(dir.File("new")));

  EXPECT_TRUE(OperationSystem::DeleteFile(dir.File("copy.png")));
  EXPECT_FALSE(OperationSystem::DeleteFile(dir.File("copy.png")));
}

// A file replaced is written whole beside it first: one that cannot be
// written or renamed leaves what was there, and nothing beside it.
TEST(OperationSystem, ReplaceFileWritesWholeOrLeavesTheOldFile) {
  TempDir dir;
  dir.Write("saved.bin", "old");
  const std::string head = "new ", tail = "file";
  // The pieces are written one after another, four bytes and four bytes, and a null piece of
  // length 0 adds nothing, which gives the eight bytes of "new file".
  ASSERT_TRUE(
      OperationSystem::ReplaceFile(dir.File("saved.bin"), {{head.data(), head.size()}, {tail.data(), 4}, {nullptr, 0}}));
  EXPECT_EQ(dir.Read("saved.bin"), "new file");
  // A folder stands where the file would go: the rename fails.
  ASSERT_TRUE(OperationSystem::CreatePath(dir.File("folder.bin")));
  dir.Write("folder.bin/inside", "kept");
  EXPECT_FALSE(OperationSystem::ReplaceFile(dir.File("folder.bin"), {{head.data(), head.size()}}));
  EXPECT_EQ(dir.Read("folder.bin/inside"), "kept");
  // The new content is first written under the target's name with ".part" added; after a failed
  // rename that file must be gone too.
  EXPECT_FALSE(OperationSystem::IsPathExist(dir.File("folder.bin.part")));
  // Unlike CreatePath, a replace does not make missing folders: it fails and leaves none behind.
  EXPECT_FALSE(OperationSystem::ReplaceFile(dir.File("missing/saved.bin"), {{head.data(), head.size()}}));
  EXPECT_FALSE(OperationSystem::IsPathExist(dir.File("missing")));
}

TEST(OperationSystem, ListDirectoryIsSortedIgnoringCase) {
  TempDir dir;
  // "Sub/z" puts a file inside a folder; the listing shows only "Sub", as it does not go down into
  // folders.
  for (const char* name : {"b.lua", "A.lua", "c", "_x", "Sub/z"}) dir.Write(name, "");
  std::vector<OperationSystem::DirectoryEntry> entries;
  ASSERT_TRUE(OperationSystem::ListDirectory(dir.Path(), entries));
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.m_Name + (entry.m_IsDirectory ? "/" : ""));
  // Names compare as lower case: the underscore sorts before "a" but after "A", so folding to
  // upper case would move "_x" to the end. Folders are not grouped; "Sub" is last because of its
  // letter.
  EXPECT_EQ(names, (std::vector<std::string>{"_x", "A.lua", "b.lua", "c", "Sub/"}));
  EXPECT_FALSE(OperationSystem::ListDirectory(dir.File("none"), entries));
}

TEST(OperationSystem, BoundedCopies) {
  char destination[8];
  const char source[] = "abcdefghij";
  EXPECT_EQ(OperationSystem::MemoryCPY(destination, sizeof destination, source, 4), 0);
  EXPECT_EQ(std::memcmp(destination, "abcd", 4), 0);
  // Nine bytes do not fit in eight, so nothing is copied in part: the call returns ERANGE.
  EXPECT_EQ(OperationSystem::MemoryCPY(destination, sizeof destination, source, 9), ERANGE);
  EXPECT_EQ(destination[0], 0);  // cleared, as the checked copy does
  EXPECT_EQ(OperationSystem::MemoryCPY(destination, sizeof destination, nullptr, 2), EINVAL);
  EXPECT_EQ(OperationSystem::MemoryCPY(nullptr, source, 2), EINVAL);
  EXPECT_EQ(OperationSystem::MemoryCPY(destination, source, 3), 0);

  char overlap[] = "0123456789";
  // Source and target share bytes 2 to 5. Moving "012345" two places on must give "01", "012345",
  // "89"; a plain forward byte copy would read digits it had already overwritten.
  EXPECT_EQ(OperationSystem::MemoryMove(overlap + 2, 8, overlap, 6), 0);
  EXPECT_STREQ(overlap, "0101234589");
  EXPECT_EQ(OperationSystem::MemoryMove(overlap, 4, overlap + 1, 5), ERANGE);
  OperationSystem::MemorySet(overlap, 'z', 3);
  // The fourth character is still the "1" from the first move, so the refused move above left its
  // target alone, where a refused MemoryCPY clears it.
  EXPECT_EQ(std::string(overlap, 4), "zzz1");
}

TEST(OperationSystem, ThreadedAtomicCounters) {
  int32_t plain = 0;
  std::atomic<int32_t> atomic{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        // Takes a plain integer by pointer, so the call itself must be atomic, or increments from
        // the four threads would be lost.
        OperationSystem::AtomicIncrement(&plain);
        OperationSystem::AtomicIncrement(&atomic);
      }
      OperationSystem::AtomicDecrement(&plain);
    });
  // Joining comes before the counters are read, and before the locals the threads hold by
  // reference go away.
  for (auto& thread : threads) thread.join();
  // Each thread adds 1000 and takes 1 away, so four of them leave 4 * 999 = 3996.
  EXPECT_EQ(__atomic_load_n(&plain, __ATOMIC_SEQ_CST), 3996);
  EXPECT_EQ(atomic.load(), 4000);
  // The value returned is the one after the change: 4000 - 1.
  EXPECT_EQ(OperationSystem::AtomicDecrement(&atomic), 3999);
}

TEST(OperationSystem, Crc32MatchesZlib) {
  EXPECT_EQ(OperationSystem::GetCRC32(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(OperationSystem::GetCRC32(0, uint8_t(0)), 0xD202EF8Du);
  // Null data gives 0 and drops the running value, whereas the negative length further down hands
  // the running value back.
  EXPECT_EQ(OperationSystem::GetCRC32(0x1234u, nullptr, 5), 0u);
  EXPECT_EQ(OperationSystem::GetCRC32(0, "", 0), 0u);
  // A string with a length from outside: bounded by the string, none when negative.
  const std::string text("123456789\0tail", 14);
  EXPECT_EQ(OperationSystem::GetCRC32(0, text, 9), 0xCBF43926u);
  // The length is cut to the 14 bytes the string holds, and the zero byte inside it does not end
  // the count.
  EXPECT_EQ(OperationSystem::GetCRC32(0, text, 1000), OperationSystem::GetCRC32(0, text.data(), text.size()));
  EXPECT_EQ(OperationSystem::GetCRC32(7, text, -5), 7u);

  // 100003 is 6250 blocks of 16 bytes and 3 more, so the code for the leftover bytes runs as well.
  // The fixed seed below keeps the data the same in every run.
  std::vector<unsigned char> data(100003);
  std::mt19937 random(7);
  for (auto& byte : data) byte = (unsigned char)random();
  const uint32_t whole = OperationSystem::GetCRC32(0, data.data(), data.size());
  EXPECT_EQ(whole, uint32_t(crc32(0, data.data(), uInt(data.size()))));
  // Fed in two pieces, at cuts inside and outside the 16-byte blocks.
  for (size_t cut : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(4099), data.size()}) {
    const uint32_t first = OperationSystem::GetCRC32(0, data.data(), cut);
    // The first result goes in as the starting value for the rest. The cuts at 0 and at the full
    // size make one piece empty, which must leave the running value as it is.
    EXPECT_EQ(OperationSystem::GetCRC32(first, data.data() + cut, data.size() - cut), whole) << cut;
  }
  // Every length around the block sizes, from odd offsets.
  for (size_t length = 0; length < 300; ++length)
    ASSERT_EQ(OperationSystem::GetCRC32(0x5A5A5A5Au, data.data() + 3, length),
              uint32_t(crc32(0x5A5A5A5Au, data.data() + 3, uInt(length))))
        << length;
  // Values go in from their least significant byte.
  const unsigned char le[4] = {0x78, 0x56, 0x34, 0x12};
  EXPECT_EQ(OperationSystem::GetCRC32(5, uint32_t(0x12345678)), OperationSystem::GetCRC32(5, le, 4));
  EXPECT_EQ(OperationSystem::GetCRC32(5, uint16_t(0x5678)), OperationSystem::GetCRC32(5, le, 2));
}

TEST(TimeSystem, ClockAndDateTexts) {
  TimeSystem::Reset();
  // The count starts at the Reset above, so a reading taken right after it is small.
  EXPECT_LT(TimeSystem::GetMilliseconds(), 1000);
  OperationSystem::Sleep(15);
  // One base for both counts: each reading brackets the other.
  const int64_t ms1 = TimeSystem::GetMilliseconds();
  const int64_t us = TimeSystem::GetMicroseconds();
  const int64_t ms2 = TimeSystem::GetMilliseconds();
  EXPECT_GE(ms1, 15);
  EXPECT_LE(ms1, us / 1000);
  EXPECT_GE(ms2, us / 1000);

  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 8;
  local.tm_sec = 9;
  // Lets mktime work out whether daylight saving applies. Going through local time both ways keeps
  // the expected texts valid in any time zone.
  local.tm_isdst = -1;
  const int64_t seconds = int64_t(std::mktime(&local));
  EXPECT_EQ(TimeSystem::GetSystemData(seconds), "2024-01-05");
  EXPECT_EQ(TimeSystem::GetSystemTime(seconds), "07:08:09");
  // Without an argument the present moment is used, so only the lengths can be checked: ten
  // characters for a date, eight for a time.
  EXPECT_EQ(TimeSystem::GetSystemData().size(), 10u);
  EXPECT_EQ(TimeSystem::GetSystemTime().size(), 8u);
}
