// Window messages through the user interface's translator: every input is a
// run of (message, wParam, lParam) triples, so two-byte characters split
// over messages, extended keys, mouse words and wheel deltas all arrive in
// any order. Every character that reaches the desktop is one UTF-16 unit.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GlimmetImageManager.h"
#include "GlimmetUISystem.h"

namespace {

class CheckingUI : public Glimmet::UISystem {
 public:
  bool HandleKeyChar(char16_t unit) override {
    // A pair that is no GBK character arrives as U+FFFD, never as a byte.
    if (unit >= 0x80 && unit < 0xA0) __builtin_trap();
    return true;
  }
  bool HandleMouseWheelChanged(float delta) override {
    if (!(delta >= -273.1f && delta <= 273.1f)) __builtin_trap();
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Glimmet::ImageManager* images = new Glimmet::ImageManager();
  static CheckingUI* ui = new CheckingUI();
  (void)images;
  constexpr size_t kTriple = 3 * sizeof(uint32_t);
  for (size_t at = 0; at + kTriple <= size; at += kTriple) {
    uint32_t words[3];
    std::memcpy(words, data + at, kTriple);
    // Most draws land on the messages the translator knows.
    const uint32_t message = words[0] & 0x80000000u ? words[0] : 0x0100 + (words[0] & 0x10F);
    ui->HandleMessage(message, words[1], words[2]);
  }
  return 0;
}
