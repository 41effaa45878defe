// Random damage to a seed input for the bounded mutation tests: bit flips,
// byte changes, cuts, insertions, deletions and boundary values written into
// little-endian 32-bit fields (lengths, counts, offsets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace EngineTest {

// Damages a copy of a seed input with one to four random edits, each applied to the result of the
// one before. Every choice draws from the one generator, so a run is repeated by the same
// constructor seed and the same sequence of calls. Edits that need bytes do nothing on data too
// short for them, so the result may equal the input.
class Mutator {
 public:
  using Bytes = std::vector<uint8_t>;

  explicit Mutator(uint32_t seed) : m_Random(seed) {}

  size_t Below(size_t n) { return n ? m_Random() % n : 0; }

  Bytes Mutate(const Bytes& seed) {
    Bytes data = seed;
    const int steps = 1 + int(Below(4));
    for (int i = 0; i < steps; ++i) {
      switch (Below(6)) {
        case 0:
          if (!data.empty()) data[Below(data.size())] ^= uint8_t(1u << Below(8));
          break;
        case 1:
          if (!data.empty()) data[Below(data.size())] = uint8_t(m_Random());
          break;
        case 2:
          // The new size is 0 to the current one, so this step never grows the data.
          data.resize(Below(data.size() + 1));
          break;
        case 3:
          data.insert(data.begin() + long(Below(data.size() + 1)), uint8_t(m_Random()));
          break;
        case 4:
          if (!data.empty()) {
            const size_t at = Below(data.size());
            // With 10 bytes and at = 7, n is 1 to 3, which keeps the erased range inside the data.
            const size_t n = Below(data.size() - at) + 1;
            data.erase(data.begin() + long(at), data.begin() + long(at + n));
          }
          break;
        default:
          if (data.size() >= 4) {
            const size_t at = Below(data.size() - 3);
            const uint32_t values[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, uint32_t(data.size())};
            const uint32_t v = values[Below(6)];
            for (int b = 0; b < 4; ++b) data[at + size_t(b)] = uint8_t(v >> (8 * b));
          }
      }
    }
    return data;
  }

 private:
  std::mt19937 m_Random;
};

}  // namespace EngineTest
