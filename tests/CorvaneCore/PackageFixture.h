// Helpers shared by the package-file and file-system tests: sample data, a
// fixture that owns the engine's file system, and reading an entry back.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CorvaneFileSystem.h"
#include "CorvaneFileSystemImp.h"
#include "CorvanePackageFile.h"
#include "TestSupport.h"

namespace EngineTest {

// Text that compresses a little, with bytes of every value mixed in.
std::string SampleData(size_t size, unsigned seed);

// The report of the Corvane::Exception `action` throws ("" when none).
std::string ThrownReport(const std::function<void()>& action);
// "Line: <line>" and `text` both appear in the report.
::testing::AssertionResult ThrowsAt(const std::function<void()>& action, int line, const std::string& text);

// Reads a whole stream from where it stands.
std::string ReadAll(Corvane::IDataStream* stream);

class FileSystemFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  Corvane::FileSystemImp& Imp() { return *static_cast<Corvane::FileSystemImp*>(m_FileSystem->GetImp()); }
  // Opens READONLY and reads everything; "<none>" when the open fails.
  std::string Read(const std::string& path, int* handle = nullptr);
  // Adds plain data (enciphered with `password` when it is not empty).
  bool Add(const std::string& path, const std::string& data, const std::string& password = "");
  // Creates root/pack.pkg with one version 1.0.0.0.
  void CreatePack(const std::string& name = "pack");

  TempDir m_Dir;
  std::string m_Root;
  Corvane::FileSystem* m_FileSystem = nullptr;
};

}  // namespace EngineTest
