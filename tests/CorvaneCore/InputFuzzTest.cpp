// Bounded random mutation over the routines that parse outside bytes. A
// crash or an out-of-bounds access (the sanitizer run watches) fails the
// test; answers are only checked for consistency.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CorvaneBase64.h"
#include "CorvaneCompress.h"
#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvanePackageFile.h"
#include "CorvaneRijndael.h"
#include "CorvaneZipFile.h"
#include "Mutator.h"
#include "PackageFixture.h"
#include "TestSupport.h"
#include "ZipFixture.h"

using namespace Corvane;

namespace {

using Bytes = std::vector<uint8_t>;
using EngineTest::Mutator;

Bytes Sample(size_t n) {
  Bytes bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i % 7 == 0 ? i * 31 : 'a' + i % 5);
  return bytes;
}

}  // namespace

TEST(InputFuzz, UncompressDecryptAndBase64SurviveMutatedInput) {
  Mutator mutate(20240611);
  const Bytes plain = Sample(3000);
  uint8_t* packedData = nullptr;
  const size_t packedLength = CompressBuffer(plain.data(), plain.size(), 8, packedData);
  ASSERT_GT(packedLength, 0u);
  const Bytes packed(packedData, packedData + packedLength);
  MemoryManager::Free(packedData);

  const char key[] = "fuzz key";
  uint8_t* sealedData = nullptr;
  size_t sealedLength = 0;
  ASSERT_TRUE(EncryptBuffer(key, sizeof(key), plain.data(), 100, nullptr, sealedData, sealedLength));
  const Bytes sealed(sealedData, sealedData + sealedLength);
  MemoryManager::Free(sealedData);

  const std::string text = "TWFu IGlz\nIGRpc3Rp bmd1aXNo ZWQ=";
  const Bytes encoded(text.begin(), text.end());

  for (int i = 0; i < 1500; ++i) {
    const Bytes a = mutate.Mutate(packed);
    uint8_t* out = nullptr;
    size_t n = 0, capacity = 0;
    const size_t limit = i % 3 == 0 ? 4096 : kUncompressDefaultLimit;
    const bool inflated = UncompressBuffer(a.data(), a.size(), out, n, capacity, limit);
    ASSERT_EQ(inflated, out != nullptr);
    ASSERT_LE(n, capacity);
    ASSERT_LE(capacity, limit);
    if (n) out[n - 1] ^= 1;  // the whole length is writable
    MemoryManager::Free(out);

    const Bytes b = mutate.Mutate(sealed);
    size_t opened = 0;
    if (DecryptBuffer(key, sizeof(key), b.data(), b.size(), nullptr, out, opened)) {
      ASSERT_LE(opened, b.size());
      if (opened) out[opened - 1] ^= 1;
    }
    MemoryManager::Free(out);

    const Bytes c = mutate.Mutate(encoded);
    const size_t decoded = Base64Decode(c.size(), reinterpret_cast<const char*>(c.data()), out);
    ASSERT_LE(decoded, c.size());
    if (decoded) out[decoded - 1] ^= 1;
    MemoryManager::Free(out);
  }
}

TEST(InputFuzz, ZipIndexSurvivesMutatedArchives) {
  EngineTest::TempDir dir;
  EngineTest::WriteZip(dir.File("seed.zip"), EngineTest::SampleZipEntries());
  const std::string seedText = dir.Read("seed.zip");
  const Bytes seed(seedText.begin(), seedText.end());
  Mutator mutate(77);
  int opened = 0;
  for (int i = 0; i < 300; ++i) {
    Bytes archive = mutate.Mutate(seed);
    // Most of the damage where it matters: the central directory at the end.
    if (i % 2 && archive.size() > 200) archive[archive.size() - 1 - mutate.Below(200)] ^= uint8_t(1 + mutate.Below(255));
    dir.Write("m.zip", std::string(archive.begin(), archive.end()));
    ZipFile zip(dir.File("m.zip"));
    opened += zip.IsOpen();
    for (const std::string& name : zip.GetEntryNames()) {
      size_t size = 0;
      uint8_t* data = zip.ReadEntry(name, size);
      if (!data) {
        ASSERT_EQ(size, 0u);
      } else if (size) {
        data[size - 1] ^= 1;
      }
      MemoryManager::Free(data);
    }
  }
  EXPECT_GT(opened, 30);  // the mutations left many archives readable
}

namespace {

Bytes Seal(const std::string& key, const Bytes& plain) {
  uint8_t* out = nullptr;
  size_t length = 0;
  EXPECT_TRUE(EncryptBuffer(key.data(), key.size(), plain.data(), plain.size(), nullptr, out, length));
  Bytes sealed(out, out + length);
  MemoryManager::Free(out);
  return sealed;
}

Bytes Open(const std::string& key, const uint8_t* data, size_t size) {
  uint8_t* out = nullptr;
  size_t length = 0;
  EXPECT_TRUE(DecryptBuffer(key.data(), key.size(), data, size, nullptr, out, length));
  Bytes plain(out, out + length);
  MemoryManager::Free(out);
  return plain;
}

// Loads a package and reads every entry it lists; only the engine's own
// error may come out.
int LoadAndReadAll(const std::string& path) {
  int entries = 0;
  try {
    RefPointer<PackageFile> package(new PackageFile(path));
    if (!package->LoadVersion(FileVersion::ms_InvalidFileVersion)) return 0;
    for (const auto& version : package->GetVersions()) {
      PathTreeNode::ForEachDescendant(version.second, [&](PathTreeNode* node) {
        if (node->GetPackageFile() != package.Get()) return;
        try {
          RefPointer<IDataStream> stream = package->OpenEntry(node, READONLY);
          entries += stream ? 1 : 0;
        } catch (const Exception&) {
        }
      });
    }
  } catch (const Exception&) {
  }
  return entries;
}

}  // namespace

// Damage anywhere: in the plain leading bytes, and (re-enciphered with the
// package password, so that the parsers see it) in the header and the tree.
TEST(InputFuzz, PackageLoadingSurvivesMutatedFiles) {
  EngineTest::TempDir dir;
  const std::string seedPath = dir.File("seed.pkg");
  const std::string password = "fuzz-password";
  {
    RefPointer<PackageFile> package(new PackageFile(seedPath));
    ASSERT_TRUE(package->SetPassword(password.data(), password.size()));
    ASSERT_TRUE(package->CreateForVersion(FileVersion(1, 0, 0, 0)));
    PathTreeNode* root = package->GetCurRoot();
    PathTreeNode* folder = new PathTreeNode("dir", PathTreeNode::Directory, root, package.Get());
    root->m_Children.insert(folder);
    int n = 0;
    for (PathTreeNode* parent : {root, folder, folder}) {
      const std::string data = EngineTest::SampleData(300 + size_t(n) * 100, unsigned(n));
      PathTreeNode* file = new PathTreeNode("f" + std::to_string(n), PathTreeNode::File, parent, package.Get());
      parent->m_Children.insert(file);
      file->m_FileHeadInfo.m_OriginalSize = uint32_t(data.size());
      if (n == 1) {
        file->m_FileHeadInfo.m_Flags = FILEHEADINFO::kEnciphered;
        file->m_FileHeadInfo.m_PasswordLength = 3;
        std::memcpy(file->m_FileHeadInfo.m_Password, "abc", 3);
      }
      ASSERT_TRUE(package->StoreEntry(file, data.data()));
      ++n;
    }
    package->FreeEntry(root->FindChild("f0"));
    ASSERT_TRUE(package->CreateFileVersion(FileVersion(2, 0, 0, 0), FileVersion(1, 0, 0, 0)));
    ASSERT_TRUE(package->Save());
  }
  ASSERT_EQ(LoadAndReadAll(seedPath), 8);  // two versions of four nodes
  const std::string seedText = dir.Read("seed.pkg");
  const Bytes seed(seedText.begin(), seedText.end());
  // The plain header sits after the key (16) and password blocks; the tree
  // where the header says.
  const size_t headerAt = 4 + 16 + 4 + 4 + ((password.size() + 31) / 32) * 32 + 4;
  const Bytes plainHeader = Open(password, seed.data() + headerAt, 4 + 128);
  ASSERT_EQ(plainHeader.size(), 104u);
  const PackageHeader header = PackageHeader::Read(plainHeader.data());
  const Bytes plainTree = Open(password, seed.data() + header.m_TreeOffset, header.m_TreeSize);

  Mutator mutate(4242);
  const std::string path = dir.File("m.pkg");
  int readable = 0;
  for (int i = 0; i < 240; ++i) {
    Bytes file = seed;
    switch (i % 3) {
      case 0: file = mutate.Mutate(seed); break;
      case 1: {
        const Bytes sealed = Seal(password, mutate.Mutate(plainHeader));
        std::memcpy(file.data() + headerAt, sealed.data(), std::min<size_t>(sealed.size(), 4 + 128));
        break;
      }
      default: {
        // A new tree goes at the end; the header is re-sealed to point at it.
        const Bytes sealed = Seal(password, mutate.Mutate(plainTree));
        PackageHeader moved = header;
        moved.m_TreeOffset = uint32_t(file.size());
        moved.m_TreeSize = uint32_t(sealed.size());
        file.insert(file.end(), sealed.begin(), sealed.end());
        Bytes raw(104);
        moved.Write(raw.data());
        const Bytes sealedHeader = Seal(password, raw);
        std::memcpy(file.data() + headerAt, sealedHeader.data(), sealedHeader.size());
      }
    }
    dir.Write("m.pkg", std::string(file.begin(), file.end()));
    readable += LoadAndReadAll(path) > 0;
  }
  EXPECT_GT(readable, 20);
}

// An entry streamed as it is read over mutated stored bytes, plain and
// enciphered, with now and then a recorded plain size that is not the
// bytes' own: reads in any order stay inside what the stream holds, an
// open the stream refuses a whole read refuses too, and where a whole read
// of the same bytes succeeds the stream gives those bytes, up to the
// recorded size.
TEST(InputFuzz, StreamedPackageEntriesSurviveMutatedStoredBytes) {
  EngineTest::TempDir dir;
  const std::string path = dir.File("entry.bin");
  const std::string text = EngineTest::SampleData(150000, 3);
  const Bytes plain(text.begin(), text.end());
  Mutator mutate(9001);
  int agreed = 0;
  for (const std::string password : {"", "key"}) {
    FILEHEADINFO info;
    info.m_OriginalSize = uint32_t(plain.size());
    if (!password.empty()) {
      info.m_Flags = FILEHEADINFO::kEnciphered;
      info.m_PasswordLength = uint32_t(password.size());
      std::memcpy(info.m_Password, password.data(), password.size());
    }
    MallocBuffer storedForm;
    ASSERT_TRUE(PackageFile::MakeStoredForm(info, plain.data(), plain.size(), 8, storedForm));
    const Bytes stored(storedForm.Data(), storedForm.Data() + storedForm.Size());
    for (int i = 0; i < 200; ++i) {
      const Bytes bytes = mutate.Mutate(stored);
      dir.Write("entry.bin", std::string(16, 'x') + std::string(bytes.begin(), bytes.end()));
      FILEHEADINFO at = info;
      at.m_Offset = 16;
      at.m_Size = uint32_t(bytes.size());
      if (i % 5 == 0) at.m_OriginalSize = uint32_t(mutate.Below(plain.size() * 2));
      std::string whole;
      bool wholeRead = true;
      try {
        MallocBuffer data = PackageFile::ReadEntryData(path, at);
        whole.assign(reinterpret_cast<const char*>(data.Data()), data.Size());
      } catch (const Exception&) {
        wholeRead = false;
      }
      RefPointer<IDataStream> stream;
      try {
        stream = PackageFile::OpenEntryStream(path, at);
      } catch (const Exception&) {
        ASSERT_FALSE(wholeRead) << "a streamed open refused bytes a whole read takes, round " << i;
        continue;
      }
      ASSERT_TRUE(stream);
      const int64_t size = stream->GetSize();
      ASSERT_GE(size, 0);
      // Forward in uneven steps, with a step back now and then.
      std::string streamed;
      std::string piece;
      while (int64_t(streamed.size()) < size) {
        if (mutate.Below(8) == 0 && !streamed.empty()) {
          const size_t back = mutate.Below(streamed.size());
          piece.assign(streamed.size() - back, '\0');
          ASSERT_TRUE(stream->Seek(int64_t(back), IDataStream::kFromStart));
          if (stream->Read(piece.data(), int64_t(piece.size())) != int64_t(piece.size())) break;
          ASSERT_TRUE(piece == streamed.substr(back)) << "round " << i;
        }
        piece.assign(size_t(std::min<int64_t>(size - int64_t(streamed.size()), 1 + int64_t(mutate.Below(90000)))), '\0');
        if (stream->Read(piece.data(), int64_t(piece.size())) != int64_t(piece.size())) break;
        streamed += piece;
      }
      if (!wholeRead) continue;
      // A read that reaches past what the bytes give fails whole, so the
      // stream may stop short of them by less than that read.
      ASSERT_LE(streamed.size(), whole.size()) << "round " << i;
      ASSERT_TRUE(streamed.compare(0, streamed.size(), whole, 0, streamed.size()) == 0) << "round " << i;
      if (whole.size() >= size_t(size)) {
        ASSERT_EQ(streamed.size(), size_t(size)) << "round " << i;
      }
      ++agreed;
    }
  }
  EXPECT_GT(agreed, 20);  // the mutations left many entries readable
}
