#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CorvaneMemoryManager.h"
#include "CorvaneZipFile.h"
#include "TestSupport.h"
#include "ZipFixture.h"

using namespace Corvane;

namespace {

std::string Read(ZipFile& zip, const std::string& name, bool& found) {
  size_t size = 99;
  uint8_t* data = zip.ReadEntry(name, size);
  found = data != nullptr;
  if (!data) {
    EXPECT_EQ(size, 0u) << name;
    return {};
  }
  std::string bytes(reinterpret_cast<char*>(data), size);
  MemoryManager::Free(data);
  return bytes;
}

}  // namespace

TEST(ZipFile, EntriesReadBackByteIdentical) {
  EngineTest::TempDir dir;
  const auto entries = EngineTest::SampleZipEntries();
  EngineTest::WriteZip(dir.File("a.zip"), entries);
  ZipFile zip(dir.File("a.zip"));
  ASSERT_TRUE(zip.IsOpen());
  std::vector<std::string> names;
  for (const auto& entry : entries) {
    bool found = false;
    EXPECT_EQ(Read(zip, entry.name, found), entry.data) << entry.name;
    EXPECT_TRUE(found) << entry.name;
    names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(zip.GetEntryNames(), names);

  // Names match exactly: case and slashes as stored.
  for (const char* missing : {"Data/a.txt", "data\\a.txt", "data/a.txt ", "/data/a.txt", "", "data", "nothing"}) {
    bool found = true;
    Read(zip, missing, found);
    EXPECT_FALSE(found) << missing;
  }
}

TEST(ZipFile, MissingOrBrokenArchivesGiveNothing) {
  EngineTest::TempDir dir;
  ZipFile missing(dir.File("none.zip"));
  EXPECT_FALSE(missing.IsOpen());
  bool found = true;
  Read(missing, "data/a.txt", found);
  EXPECT_FALSE(found);

  dir.Write("text.zip", "this is not an archive at all, just text long enough to look for a directory");
  ZipFile notZip(dir.File("text.zip"));
  EXPECT_FALSE(notZip.IsOpen());
  EXPECT_TRUE(notZip.GetEntryNames().empty());
}

TEST(ZipFile, CorruptEntriesAreRefusedAndOthersStillRead) {
  EngineTest::TempDir dir;
  const auto entries = EngineTest::SampleZipEntries();
  EngineTest::WriteZip(dir.File("a.zip"), entries);
  std::string bytes = dir.Read("a.zip");
  // One byte of the stored entry's data and one inside the deflated entry.
  const size_t stored = bytes.find(EngineTest::kStoredMarker);
  ASSERT_NE(stored, std::string::npos);
  bytes[stored + 3] ^= 0x20;
  dir.Write("stored.zip", bytes);
  ZipFile zip(dir.File("stored.zip"));
  bool found = true;
  Read(zip, "data/stored.bin", found);
  EXPECT_FALSE(found);
  EXPECT_EQ(Read(zip, "data/a.txt", found), entries[0].data);
  EXPECT_TRUE(found);

  bytes = dir.Read("a.zip");
  const size_t header = bytes.find("data/a.txt");  // the local header's name
  ASSERT_NE(header, std::string::npos);
  bytes[header + 10 + 40] ^= 0x55;
  dir.Write("deflated.zip", bytes);
  ZipFile broken(dir.File("deflated.zip"));
  Read(broken, "data/a.txt", found);
  EXPECT_FALSE(found);
}
