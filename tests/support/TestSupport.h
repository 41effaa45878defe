// Shared helpers for the engine's test suites.
#pragma once

#include <functional>
#include <string>
#include <vector>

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

// Runs `use` over and over on a worker of the thread pool while this thread
// calls std::exit(0), as AppFramework:Terminate does: the task goes on while
// the exit runs the destructors of statics. The exit waits, after the
// destructors of every static that `prepare` and `use` made, until `use` has
// run twice more. For the statement of a death test in the "threadsafe"
// style, whose child starts afresh, so that those statics are made here.
// Never returns: the status is 0, unless a sanitizer's report or a crash
// ended the process first; 3 when `use` stopped coming back.
[[noreturn]] void ExitWhileAPoolTaskRuns(void (*prepare)(), void (*use)());

// An X server of the test's own (Xvfb), for tests that need a display no
// other test draws on, or that take the display away under a client.
class VirtualDisplay {
 public:
  // Starts the server and waits until it takes clients; Name() is empty
  // when it could not start.
  VirtualDisplay();
  // Ends the server when it still runs.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":<number>", the value of DISPLAY for it.
  const std::string& Name() const { return m_Name; }
  // Kills the server (as when a session ends under its clients) and waits
  // for it.
  void Kill();

 private:
  int m_Pid = -1;
  std::string m_Name;
};

// A fenced code block of a Markdown document: the word after its opening
// fence ("lua", "sh", ...) and the rest of that line, its text with a final
// line end, and the line of the document where its text begins.
struct DocSnippet {
  std::string language;
  std::string info;  // what follows the language on the fence line ("```text tables/items.txt")
  std::string text;
  int line = 0;
};
// Every fenced block of the document, in order; none when it cannot be read.
std::vector<DocSnippet> ReadDocSnippets(const std::string& markdownPath);

}  // namespace EngineTest
