// The engine's one log front: every line the engine reports (refused files,
// thrown errors, the framework's and the managers' notes) goes through
// LogFront::Write. It writes to standard output until a sink is set; the
// framework points it at its HTML log while logging to HTML is on.
#pragma once

#include <string>

namespace Corvane {

class LogFront {
 public:
  // Takes one line without its line end. Called from any thread; a sink
  // must be safe for that.
  using Sink = void (*)(const std::string& line);

  static void Write(const std::string& line);
  // Null: standard output again.
  static void SetSink(Sink sink);
  static Sink GetSink();
  // The default sink, for a sink that falls back to it.
  static void WriteToStandardOutput(const std::string& line);
};

}  // namespace Corvane
