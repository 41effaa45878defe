/*
 * Turns log lines into HTML list items and brings them to the file through one queue. Write
 * formats a line, adds it to m_Pending and submits a pool task unless one is already waiting; the
 * task's WritePending takes the whole queue as a batch. Open, the destructor and a Write without a
 * pool drain that queue on their own thread. Where both locks are held, m_FileMutex is taken
 * before m_QueueMutex, and it must be recursive because Open and Write call WritePending while
 * holding it.
 */
#include "CorvaneHtmlLogSystem.h"

#include <cstdio>
#include <ctime>
#include <utility>

#include "CorvaneThreadPool.h"
#include "CorvaneTimeSystem.h"

namespace Corvane {

namespace {

void AppendEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c; break;
    }
  }
}

}  // namespace

void HtmlLogSystem::outputLogImp::Run() {
  // Copied out first: the task frees itself before the writing starts, and m_Log goes with it.
  HtmlLogSystem* log = m_Log;
  delete this;
  log->WritePending();
  // Notify under the lock: the destructor may go as soon as it sees zero.
  std::lock_guard<std::mutex> lock(log->m_QueueMutex);
  --log->m_TasksInFlight;
  log->m_Drained.notify_all();
}

HtmlLogSystem::HtmlLogSystem() = default;

HtmlLogSystem::~HtmlLogSystem() {
  {
    std::unique_lock<std::mutex> lock(m_QueueMutex);
    m_Drained.wait(lock, [this] { return m_TasksInFlight == 0; });
  }
  WritePending();
  ScopedLock lock(m_FileMutex);
  m_File.close();
}

bool HtmlLogSystem::Open(const std::string& path) {
  ScopedLock lock(m_FileMutex);
  // Lines written before this call belong to the previous file (or nowhere).
  WritePending();
  if (m_File.is_open()) m_File.close();
  m_File.clear();
  m_File.open(path, std::ios::out | std::ios::trunc);
  return m_File.is_open() && m_File.good();
}

bool HtmlLogSystem::OpenInDirectory(const std::string& documentDirectory) {
  return Open(documentDirectory + kFileName);
}

std::string HtmlLogSystem::FormatEntry(const std::string& text, uint32_t colour, const std::string& date,
                                       const std::string& time) {
  // The lowest byte is printed first: colour 0x336699 gives "#996633". Bits above the low 24 are
  // ignored.
  char font[96];
  std::snprintf(font, sizeof font, "<font face=\"%s\" size=\"%d\" color=\"#%02x%02x%02x\">", "Arial", 2,
                unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF), unsigned((colour >> 16) & 0xFF));
  std::string entry;
  entry.reserve(text.size() + 96);
  entry += "<li>";
  entry += font;
  entry += date;
  entry += ' ';
  entry += time;
  entry += '\t';
  AppendEscaped(entry, text);
  entry += "</font></li>\n";
  return entry;
}

void HtmlLogSystem::Write(const std::string& text, uint32_t colour) {
  const int64_t now = int64_t(std::time(nullptr));
  std::string entry = FormatEntry(text, colour, TimeSystem::GetSystemData(now), TimeSystem::GetSystemTime(now));

  ThreadPool* pool = ThreadPool::Instance();
  if (!pool) {
    ScopedLock lock(m_FileMutex);
    // Lines still queued go out under the same file lock, so this newer one lands after them.
    WritePending();
    m_File << entry << '\n';
    m_File.flush();
    return;
  }
  bool submit = false;
  {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_Pending.push_back(std::move(entry));
    // Three lines written before the worker starts share one task; WritePending clears the flag
    // when it takes them.
    if (!m_TaskQueued) {
      m_TaskQueued = true;
      ++m_TasksInFlight;
      submit = true;
    }
  }
  if (!submit) return;
  outputLogImp* task = new outputLogImp(this);
  try {
    pool->AddTask(ThreadFunc(task, &outputLogImp::Run));
  } catch (...) {
    delete task;
    // The line itself stays in m_Pending, for a later task or the destructor to write.
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    m_TaskQueued = false;
    --m_TasksInFlight;
    throw;
  }
}

void HtmlLogSystem::WritePending() {
  // Locked before the swap: otherwise two threads could take batches in one order and write them
  // in the other.
  ScopedLock fileLock(m_FileMutex);
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(m_QueueMutex);
    lines.swap(m_Pending);
    m_TaskQueued = false;
  }
  if (lines.empty()) return;
  // Each entry is followed by a blank line. A stream that is closed or has
  // failed drops the lines without a report.
  for (const std::string& line : lines) m_File << line << '\n';
  m_File.flush();
}

}  // namespace Corvane
