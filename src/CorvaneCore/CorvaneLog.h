// The engine's one log front: every line the engine reports (refused files,
// thrown errors, warnings, the framework's and the managers' notes) goes
// through LogFront::Write. It writes to standard error until a sink is set;
// while a framework lives the sink writes to standard error and, while
// logging to HTML is on, to the HTML log too. Standard output is the game's:
// what its scripts print.
#pragma once

#include <string>

namespace Corvane {

class LogFront {
 public:
  // Takes one line without its line end. Called from any thread, one line
  // at a time: a sink must be safe on any thread, and must not wait for
  // another thread that may be writing a line meanwhile.
  using Sink = void (*)(const std::string& line);

  // Any thread; writes are serialised, each line whole. A design text (in
  // Chinese) gets its English beside it (CorvaneGloss.h).
  static void Write(const std::string& line);
  // Null: standard error again. Returns once no thread is writing through
  // the old sink any more, so its owner may go right after.
  static void SetSink(Sink sink);
  static Sink GetSink();
  // The default sink, for a sink that falls back to it.
  static void WriteToStandardError(const std::string& line);
  // The game's own lines (what a script prints), never the engine's.
  static void WriteToStandardOutput(const std::string& line);
};

}  // namespace Corvane
