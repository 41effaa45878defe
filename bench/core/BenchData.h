// Sample content shared by the core benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace EngineBench {

// A package's worth of content: script text, pixel rows with runs, and noise.
inline std::vector<uint8_t> MixedContent(size_t size, unsigned seed) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size + 256);
  std::mt19937 random(seed);
  const char* script = "local node = scene:FindChild(\"panel\")\nnode:SetPosition(x + 12, y - 4)\n";
  while (bytes.size() < size) {
    const uint32_t kind = random() % 3;
    if (kind == 0) {
      bytes.insert(bytes.end(), script, script + std::strlen(script));
    } else if (kind == 1) {
      for (int px = 0; px < 256; ++px) bytes.push_back(uint8_t(px / 16 + (random() % 3)));
    } else {
      for (int i = 0; i < 128; ++i) bytes.push_back(uint8_t(random()));
    }
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace EngineBench
