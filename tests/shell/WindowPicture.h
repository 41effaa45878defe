// What a window shows on an X display, read from the screen: the client
// tests look at the player's picture through it. Xlib stays in its source,
// away from the tests' names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace EngineTest {

struct WindowPicture {
  int width = 0;
  int height = 0;
  // 0xRRGGBB, row after row from the window's top left.
  std::vector<uint32_t> pixels;

  bool Empty() const { return pixels.empty(); }
  // 0 outside the picture.
  uint32_t At(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[size_t(y) * size_t(width) + size_t(x)] : 0;
  }
};

// The first viewable window among `windowIds` (decimal ids, as xdotool
// lists them) on `display`, as the screen shows it; empty when there is
// none.
WindowPicture ViewableWindowPicture(const std::string& display, const std::string& windowIds);

}  // namespace EngineTest
