#include "CorvaneRandom.h"

#include <atomic>

namespace Corvane {

namespace {
// Process-wide and shared by every thread; the compare-exchange keeps two
// threads from drawing the same number.
std::atomic<uint32_t> g_State{1};
}  // namespace

void RandomGenerator::Seed(uint32_t seed) { g_State.store(seed, std::memory_order_relaxed); }

int RandomGenerator::Next() {
  uint32_t x = g_State.load(std::memory_order_relaxed);
  uint32_t next;
  do {
    next = x * 214013u + 2531011u;
  } while (!g_State.compare_exchange_weak(x, next, std::memory_order_relaxed));
  return int((next >> 16) & 0x7FFFu);
}

int RandomGenerator::Next(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return int((state >> 16) & 0x7FFFu);
}

uint32_t RandomGenerator::GetState() { return g_State.load(std::memory_order_relaxed); }

}  // namespace Corvane
