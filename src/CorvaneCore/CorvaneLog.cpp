#include "CorvaneLog.h"

#include <atomic>
#include <cstdio>

namespace Corvane {

namespace {

std::atomic<LogFront::Sink> g_Sink{nullptr};

}  // namespace

void LogFront::Write(const std::string& line) {
  if (Sink sink = g_Sink.load(std::memory_order_acquire)) {
    sink(line);
    return;
  }
  WriteToStandardOutput(line);
}

void LogFront::WriteToStandardOutput(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void LogFront::SetSink(Sink sink) { g_Sink.store(sink, std::memory_order_release); }

LogFront::Sink LogFront::GetSink() { return g_Sink.load(std::memory_order_acquire); }

}  // namespace Corvane
