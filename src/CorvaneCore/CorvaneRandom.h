// The engine's one random generator. It reproduces the C runtime generator
// the game data was made with (x = x * 214013 + 2531011, result bits 16..30),
// so a recorded seed replays the same numbers on every machine. Every random
// number of the engine and of scripts (math.random included) comes from here.
#pragma once

#include <cstdint>

namespace Corvane {

class RandomGenerator {
 public:
  static constexpr int kRandMax = 32767;

  static void Seed(uint32_t seed);
  // 0 .. kRandMax.
  static int Next();
  // The same formula on a state of the caller's own: a generator that other
  // threads' draws do not advance (the C runtime's were per thread).
  static int Next(uint32_t& state);
  static uint32_t GetState();
};

}  // namespace Corvane
