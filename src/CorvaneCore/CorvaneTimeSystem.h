// The engine's clock: milliseconds and microseconds on the monotonic clock,
// counted from core start-up (or the last Reset), and the local date and time
// texts of the log.
#pragma once

#include <cstdint>
#include <string>

namespace Corvane {

class TimeSystem {
 public:
  // Makes "now" the new zero of both counts.
  static void Reset();
  static int64_t GetMilliseconds();
  static int64_t GetMicroseconds();
  // Local date "YYYY-MM-DD" and time "hh:mm:ss" of now, or of `seconds`
  // since 1970-01-01 UTC.
  static std::string GetSystemData();
  static std::string GetSystemTime();
  static std::string GetSystemData(int64_t seconds);
  static std::string GetSystemTime(int64_t seconds);
};

}  // namespace Corvane
