/*
 * Builds repeatable package contents and turns engine calls into plain values a test can compare.
 * The fixture puts one file system over a temporary directory for each test; CreatePack comes
 * first, then Add stores entries and Read gets them back through ReadAll. ThrowsAt judges the
 * report that ThrownReport catches.
 */
#include "PackageFixture.h"

#include <cstring>
#include <random>

#include "CorvaneException.h"

using namespace Corvane;

namespace EngineTest {

std::string SampleData(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  // Each fifth byte comes from the generator and the rest from the 13-character phrase: with seed
  // 0, index 0 is random and index 1 is 'a'. The same size and seed give the same data.
  for (size_t i = 0; i < size; ++i)
    data[i] = (i % 5 == 0) ? char(random()) : char("package data "[(i + seed) % 13]);
  return data;
}

std::string ThrownReport(const std::function<void()>& action) {
  try {
    action();
  } catch (const Exception& e) {
    return e.what();
  }
  return std::string();
}

::testing::AssertionResult ThrowsAt(const std::function<void()>& action, int line, const std::string& text) {
  const std::string report = ThrownReport(action);
  if (report.find("Line: " + std::to_string(line) + "\n") != std::string::npos &&
      report.find("Description: " + text) != std::string::npos)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "expected line " << line << " and \"" << text << "\", got:\n" << report;
}

std::string ReadAll(IDataStream* stream) {
  if (!stream) return std::string();
  std::string data(size_t(stream->GetSize() - stream->Tell()), '\0');
  if (!data.empty()) {
    EXPECT_EQ(stream->Read(data.data(), int64_t(data.size())), int64_t(data.size()));
  }
  return data;
}

void FileSystemFixture::SetUp() {
  // Runs before the constructor so that an instance left over from an earlier test stops this one.
  ASSERT_EQ(FileSystem::Instance(), nullptr);
  m_FileSystem = new FileSystem();
  m_Root = m_Dir.Path() + "/";
}

void FileSystemFixture::TearDown() { delete m_FileSystem; }

std::string FileSystemFixture::Read(const std::string& path, int* handle) {
  FILEOPENINFO info = m_FileSystem->OpenFile(path, READONLY);
  if (handle) *handle = info.m_FileHandle;
  // Handle 0 marks a failed open; it has already been passed to the caller by then.
  if (info.m_FileHandle == 0) return "<none>";
  std::string data = ReadAll(info.m_DataStream.Get());
  m_FileSystem->CloseFile(info);
  return data;
}

bool FileSystemFixture::Add(const std::string& path, const std::string& data, const std::string& password) {
  FILEHEADINFO info;
  info.m_OriginalSize = uint32_t(data.size());
  if (!password.empty()) {
    info.m_Flags = FILEHEADINFO::kEnciphered;
    info.m_PasswordLength = uint32_t(password.size());
    std::memcpy(info.m_Password, password.data(), std::min<size_t>(password.size(), 16));
  }
  PathTreeNode* node = nullptr;
  return m_FileSystem->AddFile(path, info, data.data(), node) && node != nullptr;
}

void FileSystemFixture::CreatePack(const std::string& name) {
  ASSERT_TRUE(m_FileSystem->Create(m_Root, name, FileVersion(1, 0, 0, 0)));
  m_FileSystem->SetAutoReplace(true);
  m_FileSystem->SetAutoRecyclingSpace(true);
}

}  // namespace EngineTest
