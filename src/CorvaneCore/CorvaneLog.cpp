#include "CorvaneLog.h"

#include <cstdio>

#include "CorvaneGloss.h"
#include "CorvaneMutex.h"

namespace Corvane {

namespace {

// Held through every write, the sink's call included: a sink that was
// replaced is never called once SetSink has returned (its owner may go),
// and lines from several threads come out whole, one after the other.
// Recursive: a sink may report a line of its own while it writes.
Mutex& FrontLock() {
  static Mutex lock;
  return lock;
}

LogFront::Sink g_Sink = nullptr;  // under FrontLock

}  // namespace

void LogFront::Write(const std::string& line) {
  // A design text a line still carries (the engine's own are English)
  // reaches the log with its English.
  const std::string shown = WithEnglish(line);
  ScopedLock lock(FrontLock());
  if (g_Sink) {
    g_Sink(shown);
    return;
  }
  WriteToStandardError(shown);
}

namespace {

// One write per line: callers outside the front (a sink's own fallback)
// may write at the same time, and stdio keeps each call whole.
void WriteLine(const std::string& line, FILE* stream) {
  std::string text;
  text.reserve(line.size() + 1);
  text += line;
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

void LogFront::WriteToStandardError(const std::string& line) { WriteLine(line, stderr); }

void LogFront::WriteToStandardOutput(const std::string& line) { WriteLine(line, stdout); }

void LogFront::SetSink(Sink sink) {
  ScopedLock lock(FrontLock());
  g_Sink = sink;
}

LogFront::Sink LogFront::GetSink() {
  ScopedLock lock(FrontLock());
  return g_Sink;
}

}  // namespace Corvane
