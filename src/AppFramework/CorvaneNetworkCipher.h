// The cipher of payloads sent to the game server, and the key that both
// sides derive from a seed the server hands out.
//
// An enciphered payload of n plain bytes is the plain stream
//   lead byte (bits 0-2: pad count p = (8 - n % 8) % 8, bits 3-7 random),
//   p random bytes, the n payload bytes, 7 zero bytes
// (n + p + 8 bytes, a multiple of 8) enciphered in 8-byte blocks with XTEA
// in a chained mode: C0 = E(P0), Ci = E(Pi ^ Ci-1) ^ Pi-1, where Pi-1 is the
// previous plain block before any XOR. Blocks and key words are read as
// little-endian 32-bit halves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Corvane {

// The 128-bit XTEA key: the first 16 bytes of a key text as four
// little-endian words (missing bytes count as zero).
struct TeaKey {
  uint32_t words[4] = {0, 0, 0, 0};
  static TeaKey FromText(const std::string& text);
};

constexpr size_t kTeaBlockSize = 8;
// The largest enciphered payload: the send buffer's 8,192 bytes.
constexpr size_t kMaxEncipheredLength = 8192;

// One XTEA encipherment of the 8 bytes at `block`, in place (32 cycles).
void TeaEncipherBlock(uint8_t* block, const TeaKey& key);

// n + p + 8 for n >= 1, 0 for n = 0.
size_t EncipheredLength(size_t plainLength);

// Enciphers `length` plain bytes into `destination` and returns the
// enciphered length. 0 when there is nothing to encipher, or when the result
// would be longer than kMaxEncipheredLength or than `capacity` (nothing is
// written then). The random bytes come from the engine's generator.
size_t EncipherPayload(const void* plain, size_t length, void* destination, size_t capacity, const TeaKey& key);

// Builds the 16-character key text from the server's seed: three 32-bit
// state words seeded from it, a combined Tausworthe generator drawn 16 times,
// each draw picking a character of a 65-character table.
class KeyGenerator {
 public:
  static constexpr int kKeyLength = 16;
  static constexpr size_t kTableLength = 65;

  // What both sides must agree on: one constant per state word and the
  // character table. A setting, so that a game can match its server; the
  // built-in value is the engine's default.
  struct Schedule {
    uint32_t constants[3];
    std::string table;  // exactly kTableLength characters
  };
  static Schedule GetSchedule();
  // False (and nothing changes) for a table that is not kTableLength long.
  static bool SetSchedule(const Schedule& schedule);
  static void ResetSchedule();

  // Seeds the three words from `seed` and discards the first draw.
  void Seed(int32_t seed);
  uint32_t Next();
  std::string MakeKeyText();

  // Seed then MakeKeyText under the current schedule.
  static std::string MakeKey(int32_t seed);

 private:
  uint32_t m_State[3] = {0, 0, 0};
  Schedule m_Schedule;
};

}  // namespace Corvane
