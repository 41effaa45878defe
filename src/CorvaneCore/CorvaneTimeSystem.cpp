#include "CorvaneTimeSystem.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace Corvane {

namespace {

// The counter ticks in nanoseconds: its frequency is fixed.
constexpr int64_t kFrequency = 1000000000;

int64_t ReadCounter() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * kFrequency + now.tv_nsec;
}

// Written on the main thread, read by pool threads (the log stamps lines
// there): an atomic keeps both sides well defined. Until core start-up the
// clock counts from program load.
std::atomic<int64_t> g_Base{ReadCounter()};

// delta * scale / kFrequency without overflowing 64 bits for any delta.
int64_t Scale(int64_t delta, int64_t scale) {
  return delta / kFrequency * scale + delta % kFrequency * scale / kFrequency;
}

bool LocalTime(int64_t seconds, std::tm& out) {
  const time_t t = time_t(seconds);
  return localtime_r(&t, &out) != nullptr;
}

}  // namespace

void TimeSystem::Reset() { g_Base.store(ReadCounter(), std::memory_order_relaxed); }

int64_t TimeSystem::GetMilliseconds() {
  return Scale(ReadCounter() - g_Base.load(std::memory_order_relaxed), 1000);
}

int64_t TimeSystem::GetMicroseconds() {
  return Scale(ReadCounter() - g_Base.load(std::memory_order_relaxed), 1000000);
}

std::string TimeSystem::GetSystemData() { return GetSystemData(int64_t(std::time(nullptr))); }

std::string TimeSystem::GetSystemTime() { return GetSystemTime(int64_t(std::time(nullptr))); }

std::string TimeSystem::GetSystemData(int64_t seconds) {
  std::tm local{};
  if (!LocalTime(seconds, local)) return std::string();
  char text[56];
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}

std::string TimeSystem::GetSystemTime(int64_t seconds) {
  std::tm local{};
  if (!LocalTime(seconds, local)) return std::string();
  char text[56];
  std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace Corvane
