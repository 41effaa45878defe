/*
 * Turns Base64 text into bytes in one pass, using a lookup table built at compile time. Each
 * alphabet character shifts six bits into an accumulator, and every fourth one flushes three
 * bytes; "=" flushes the partial group and stops. The buffer is sized from the text length
 * beforehand, so the loop writes without bounds checks.
 */
#include "CorvaneBase64.h"

#include "CorvaneMemoryManager.h"

namespace Corvane {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

struct DecodeTable {
  int8_t value[256];
};

constexpr DecodeTable MakeDecodeTable() {
  DecodeTable table = {};
  for (int i = 0; i < 256; ++i) table.value[i] = kNotInAlphabet;
  // Stops at 64 to leave out the string's terminating zero.
  for (int i = 0; i < 64; ++i) table.value[uint8_t(kAlphabet[i])] = int8_t(i);
  return table;
}

constexpr DecodeTable kDecode = MakeDecodeTable();

}  // namespace

size_t Base64Decode(size_t length, const char* text, uint8_t*& result) {
  result = nullptr;
  if (!text) length = 0;
  // Every 4 alphabet characters give 3 bytes; a tail of 3 gives 2 more.
  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(length / 4 * 3 + (length % 4) * 3 / 4 + 1));
  if (!out) return 0;
  size_t written = 0;
  uint32_t bits = 0;
  int pending = 0;
  for (size_t i = 0; i < length; ++i) {
    const uint8_t c = uint8_t(text[i]);
    if (c == '=') {
      if (pending == 1) {
        MemoryManager::Free(out);
        return 0;
      }
      if (pending == 2) {
        // Two characters carry 12 bits, the low 4 of them padding: "QQ==" gives 16 << 6 | 16 =
        // 1040, and 1040 >> 4 is the byte 65.
        out[written++] = uint8_t(bits >> 4);
      } else if (pending == 3) {
        out[written++] = uint8_t(bits >> 10);
        out[written++] = uint8_t(bits >> 2);
      }
      pending = 0;
      break;
    }
    const int8_t value = kDecode.value[c];
    if (value == kNotInAlphabet) continue;
    bits = (bits << 6) | uint32_t(value);
    if (++pending == 4) {
      out[written++] = uint8_t(bits >> 16);
      out[written++] = uint8_t(bits >> 8);
      out[written++] = uint8_t(bits);
      bits = 0;
      pending = 0;
    }
  }
  // No bytes means no buffer, so that a caller testing the length for 0
  // never holds one it does not know about.
  if (written == 0) {
    MemoryManager::Free(out);
    return 0;
  }
  result = out;
  return written;
}

}  // namespace Corvane
