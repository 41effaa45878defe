// Shared helpers for the engine's test suites.
#pragma once

#include <functional>
#include <string>

namespace EngineTest {

// A fresh folder under the system temp folder, removed with its contents when
// the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& Path() const { return m_Path; }
  // Path() + "/" + relative
  std::string File(const std::string& relative) const;
  // Writes bytes to Path()/relative, creating folders on the way.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string m_Path;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

// The description of the engine exception `action` throws; "" when it
// throws none.
std::string ThrownDescription(const std::function<void()>& action);

}  // namespace EngineTest
