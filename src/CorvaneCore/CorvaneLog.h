// The engine's one log front: every line the engine reports (refused files,
// thrown errors, the framework's and the managers' notes) goes through
// LogFront::Write. It writes to standard output until a sink is set; while
// a framework lives the sink is the framework's Log (its HTML log while
// logging to HTML is on, else standard output).
#pragma once

#include <string>

namespace Corvane {

class LogFront {
 public:
  // Takes one line without its line end. Called from any thread, one line
  // at a time: a sink must be safe on any thread, and must not wait for
  // another thread that may be writing a line meanwhile.
  using Sink = void (*)(const std::string& line);

  // Any thread; writes are serialised, each line whole.
  static void Write(const std::string& line);
  // Null: standard output again. Returns once no thread is writing through
  // the old sink any more, so its owner may go right after.
  static void SetSink(Sink sink);
  static Sink GetSink();
  // The default sink, for a sink that falls back to it.
  static void WriteToStandardOutput(const std::string& line);
};

}  // namespace Corvane
