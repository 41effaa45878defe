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

// The entry through a stream that inflates as it is read: read whole, then
// its start again; "<refused>" when it does not open, "<short>" when a read
// fails.
std::string Streamed(ZipFile& zip, const std::string& name) {
  RefPointer<IDataStream> stream = zip.OpenEntryStream(name);
  if (!stream) return "<refused>";
  std::string bytes(size_t(stream->GetSize()), '\0');
  if (!bytes.empty() && stream->Read(bytes.data(), int64_t(bytes.size())) != int64_t(bytes.size())) return "<short>";
  std::string start(std::min<size_t>(bytes.size(), 10), '\0');
  if (!stream->Seek(0, IDataStream::kFromStart) || (!start.empty() && stream->Read(start.data(), int64_t(start.size())) != int64_t(start.size())) ||
      bytes.compare(0, start.size(), start) != 0)
    return "<no restart>";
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
    EXPECT_EQ(Streamed(zip, entry.name), entry.data) << entry.name;
    names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(zip.GetEntryNames(), names);

  // Names match exactly: case and slashes as stored.
  for (const char* missing : {"Data/a.txt", "data\\a.txt", "data/a.txt ", "/data/a.txt", "", "data", "nothing"}) {
    bool found = true;
    Read(zip, missing, found);
    EXPECT_FALSE(found) << missing;
    EXPECT_EQ(Streamed(zip, missing), "<refused>") << missing;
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

// The central directory's sizes are outside input: an entry the archive
// could not hold is refused before anything is allocated for it, and one
// whose data stops short of its declared size is refused after reading only
// what there was.
TEST(ZipFile, DeclaredSizesAreBoundedByWhatTheArchiveHolds) {
  MemoryManager* memory = MemoryManager::Instance();
  const std::string crafted = std::string(ENGINE_FUZZ_REGRESSIONS_DIR) + "/zip/zip-huge-declared-size.zip";
  const size_t craftedLength = EngineTest::ReadFile(crafted).size();
  ASSERT_GT(craftedLength, 0u);
  const size_t base = memory->GetCurMemorySize();
  const size_t peak = memory->GetMaxMemorySize();
  {
    ZipFile zip(crafted);
    ASSERT_TRUE(zip.IsOpen());
    for (const std::string& name : zip.GetEntryNames()) {
      bool found = true;
      Read(zip, name, found);
      EXPECT_FALSE(found) << name;
    }
  }
  EXPECT_LE(memory->GetMaxMemorySize(), std::max(peak, base + craftedLength * 1032));

  // A large entry still reads whole as its buffer grows.
  EngineTest::TempDir dir;
  std::string large;
  for (int i = 0; large.size() < 3000000; ++i) large += "row " + std::to_string(i % 977) + ";";
  EngineTest::WriteZip(dir.File("large.zip"), {{"large.txt", large, true}, {"data/a.txt", "short text", true}});
  ZipFile zip(dir.File("large.zip"));
  bool found = false;
  EXPECT_EQ(Read(zip, "large.txt", found), large);
  EXPECT_TRUE(found);
  EXPECT_TRUE(Streamed(zip, "large.txt") == large);

  // The directory record of data/a.txt with its declared size changed.
  const std::string bytes = dir.Read("large.zip");
  const size_t record = bytes.rfind("PK\x01\x02");
  ASSERT_NE(record, std::string::npos);
  ASSERT_EQ(bytes.compare(record + 46, 10, "data/a.txt"), 0);
  for (const uint32_t declared : {20u, 4096u, 0xFFFFFFF0u}) {
    std::string patched = bytes;
    for (int b = 0; b < 4; ++b) patched[record + 24 + size_t(b)] = char(declared >> (8 * b));
    dir.Write("patched.zip", patched);
    ZipFile damaged(dir.File("patched.zip"));
    Read(damaged, "data/a.txt", found);
    EXPECT_FALSE(found) << declared;
    // A stream of it is refused, or its reads stop where the data does.
    const std::string streamed = Streamed(damaged, "data/a.txt");
    EXPECT_TRUE(streamed == "<refused>" || streamed == "<short>") << declared << ": " << streamed;
  }
}
