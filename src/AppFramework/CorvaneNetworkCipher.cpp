#include "CorvaneNetworkCipher.h"

#include <cstring>

#include "CorvaneByteOrder.h"
#include "CorvaneMath.h"

namespace Corvane {

namespace {

constexpr uint32_t kTeaDelta = 0x9E3779B9u;
constexpr int kTeaCycles = 32;

// The key schedule's built-in value. The game server derives the same key
// from the same seed, so a game whose server uses other values sets its own
// through KeyGenerator::SetSchedule.
constexpr uint32_t kDefaultSeedConstants[3] = {0x5A17C3E9u, 0x93D4E2B1u, 0x2C6B8F47u};
constexpr char kDefaultKeyTable[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/=";
static_assert(sizeof(kDefaultKeyTable) - 1 == KeyGenerator::kTableLength, "the key table has 65 characters");

KeyGenerator::Schedule DefaultSchedule() {
  KeyGenerator::Schedule schedule;
  for (int i = 0; i < 3; ++i) schedule.constants[i] = kDefaultSeedConstants[i];
  schedule.table = kDefaultKeyTable;
  return schedule;
}

// Main thread only, like every caller of the network manager.
KeyGenerator::Schedule& CurrentSchedule() {
  static KeyGenerator::Schedule schedule = DefaultSchedule();
  return schedule;
}

inline void TeaEncipherWords(uint32_t& v0, uint32_t& v1, const TeaKey& key) {
  uint32_t sum = 0;
  for (int cycle = 0; cycle < kTeaCycles; ++cycle) {
    v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key.words[sum & 3]);
    sum += kTeaDelta;
    v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key.words[(sum >> 11) & 3]);
  }
}

}  // namespace

TeaKey TeaKey::FromText(const std::string& text) {
  uint8_t bytes[16] = {};
  std::memcpy(bytes, text.data(), text.size() < sizeof bytes ? text.size() : sizeof bytes);
  TeaKey key;
  for (int i = 0; i < 4; ++i) key.words[i] = LoadLE32(bytes + 4 * i);
  return key;
}

void TeaEncipherBlock(uint8_t* block, const TeaKey& key) {
  uint32_t v0 = LoadLE32(block);
  uint32_t v1 = LoadLE32(block + 4);
  TeaEncipherWords(v0, v1, key);
  StoreLE32(block, v0);
  StoreLE32(block + 4, v1);
}

size_t EncipheredLength(size_t plainLength) {
  if (plainLength == 0) return 0;
  const size_t pad = (kTeaBlockSize - plainLength % kTeaBlockSize) % kTeaBlockSize;
  return plainLength + pad + kTeaBlockSize;
}

size_t EncipherPayload(const void* plain, size_t length, void* destination, size_t capacity, const TeaKey& key) {
  if (!plain || !destination || length == 0) return 0;
  const size_t total = EncipheredLength(length);
  if (total > kMaxEncipheredLength || total > capacity) return 0;
  const size_t pad = total - length - kTeaBlockSize;

  // The plain stream is laid out in place, then enciphered block by block.
  uint8_t* out = static_cast<uint8_t*>(destination);
  out[0] = uint8_t((Math::Rand() & 0xF8) | int(pad));
  for (size_t i = 1; i <= pad; ++i) out[i] = uint8_t(Math::Rand());
  std::memmove(out + 1 + pad, plain, length);
  std::memset(out + 1 + pad + length, 0, kTeaBlockSize - 1);

  uint32_t plain0 = LoadLE32(out), plain1 = LoadLE32(out + 4);
  uint32_t cipher0 = plain0, cipher1 = plain1;
  TeaEncipherWords(cipher0, cipher1, key);
  StoreLE32(out, cipher0);
  StoreLE32(out + 4, cipher1);
  for (size_t at = kTeaBlockSize; at < total; at += kTeaBlockSize) {
    const uint32_t next0 = LoadLE32(out + at), next1 = LoadLE32(out + at + 4);
    uint32_t v0 = next0 ^ cipher0, v1 = next1 ^ cipher1;
    TeaEncipherWords(v0, v1, key);
    cipher0 = v0 ^ plain0;
    cipher1 = v1 ^ plain1;
    StoreLE32(out + at, cipher0);
    StoreLE32(out + at + 4, cipher1);
    plain0 = next0;
    plain1 = next1;
  }
  return total;
}

// --- the key ---------------------------------------------------------------

KeyGenerator::Schedule KeyGenerator::GetSchedule() { return CurrentSchedule(); }

bool KeyGenerator::SetSchedule(const Schedule& schedule) {
  if (schedule.table.size() != kTableLength) return false;
  CurrentSchedule() = schedule;
  return true;
}

void KeyGenerator::ResetSchedule() { CurrentSchedule() = DefaultSchedule(); }

void KeyGenerator::Seed(int32_t seed) {
  m_Schedule = CurrentSchedule();
  const uint32_t s = uint32_t(seed);
  // Each word sees the seed rotated by its own amount, then its constant.
  // The recurrences below are stuck in states under 2, 8 and 16
  // respectively: such a word gets a bit above that.
  m_State[0] = s ^ m_Schedule.constants[0];
  m_State[1] = ((s << 7) | (s >> 25)) ^ m_Schedule.constants[1];
  m_State[2] = ((s << 13) | (s >> 19)) ^ m_Schedule.constants[2];
  if (m_State[0] < 0x02u) m_State[0] |= 0x02u;
  if (m_State[1] < 0x08u) m_State[1] |= 0x08u;
  if (m_State[2] < 0x10u) m_State[2] |= 0x10u;
  Next();
}

uint32_t KeyGenerator::Next() {
  uint32_t b = ((m_State[0] << 13) ^ m_State[0]) >> 19;
  m_State[0] = ((m_State[0] & 0xFFFFFFFEu) << 12) ^ b;
  b = ((m_State[1] << 2) ^ m_State[1]) >> 25;
  m_State[1] = ((m_State[1] & 0xFFFFFFF8u) << 4) ^ b;
  b = ((m_State[2] << 3) ^ m_State[2]) >> 11;
  m_State[2] = ((m_State[2] & 0xFFFFFFF0u) << 17) ^ b;
  return m_State[0] ^ m_State[1] ^ m_State[2];
}

std::string KeyGenerator::MakeKeyText() {
  std::string key;
  key.reserve(kKeyLength);
  // A generator that was never seeded still has a whole table to draw from.
  if (m_Schedule.table.size() != kTableLength) m_Schedule = CurrentSchedule();
  for (int i = 0; i < kKeyLength; ++i) key += m_Schedule.table[Next() % kTableLength];
  return key;
}

std::string KeyGenerator::MakeKey(int32_t seed) {
  KeyGenerator generator;
  generator.Seed(seed);
  return generator.MakeKeyText();
}

}  // namespace Corvane
