// The HTML log: diagnostic lines as list items in "log.html" in the document
// directory. Lines are formatted on the caller's thread and written by a
// thread-pool worker, so logging never waits for the disk.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Corvane {

class HtmlLogSystem : public Singleton<HtmlLogSystem>, public MemoryObject {
 public:
  static constexpr const char* kFileName = "log.html";

  // The pool task that writes what has been formatted so far.
  class outputLogImp : public MemoryObject {
   public:
    explicit outputLogImp(HtmlLogSystem* log) : m_Log(log) {}
    void Run();

   private:
    HtmlLogSystem* m_Log;
  };

  HtmlLogSystem();
  // Writes every line still waiting, then closes the file. Not to be called
  // from a pool task (it waits for the pool's log tasks).
  ~HtmlLogSystem() override;

  // Opens (creating or truncating) the log file; true when it is ready.
  bool Open(const std::string& path);
  // Opens `documentDirectory` + "log.html"; the directory ends with "/".
  bool OpenInDirectory(const std::string& documentDirectory);

  // `colour` keeps red in its lowest byte, then green, then blue. The text
  // is escaped: log lines carry server and HTTP texts, and opening the file
  // must never run markup from them.
  void Write(const std::string& text, uint32_t colour);

  int GetLevel() const { return m_Level; }
  void SetLevel(int level) { m_Level = level; }

  // The list item for a line, stamped with the given date and time texts.
  static std::string FormatEntry(const std::string& text, uint32_t colour, const std::string& date,
                                 const std::string& time);

 private:
  void WritePending();

  int m_Level = 5;
  std::ofstream m_File;
  // Serialises the file: one batch at a time, in the order they were taken.
  Mutex m_FileMutex;
  // Lines formatted and not yet written, and whether a task will take them.
  std::mutex m_QueueMutex;
  std::condition_variable m_Drained;
  std::vector<std::string> m_Pending;
  bool m_TaskQueued = false;
  int m_TasksInFlight = 0;
};

}  // namespace Corvane
