// The payload cipher's block function against libmcrypt's XTEA, and the key
// derived from the server's seed.
#include <gtest/gtest.h>
#include <mcrypt.h>

#include <cstring>
#include <set>
#include <string>

#include "CorvaneNetworkCipher.h"

using namespace Corvane;

namespace {

// libmcrypt reads key words and block halves big-endian; the engine reads
// them little-endian. Reversing each 4-byte group maps one onto the other.
void SwapWords(uint8_t* bytes, size_t length) {
  for (size_t at = 0; at + 4 <= length; at += 4) {
    std::swap(bytes[at], bytes[at + 3]);
    std::swap(bytes[at + 1], bytes[at + 2]);
  }
}

TEST(NetworkCipher, TheBlockFunctionIsXtea) {
  uint8_t key[16];
  for (int i = 0; i < 16; ++i) key[i] = uint8_t(i * 37 + 5);
  const TeaKey teaKey = TeaKey::FromText(std::string(reinterpret_cast<char*>(key), 16));
  uint8_t swappedKey[16];
  std::memcpy(swappedKey, key, 16);
  SwapWords(swappedKey, 16);

  MCRYPT reference = mcrypt_module_open(const_cast<char*>("xtea"), nullptr, const_cast<char*>("ecb"), nullptr);
  ASSERT_TRUE(reference != MCRYPT_FAILED);
  ASSERT_EQ(mcrypt_generic_init(reference, swappedKey, 16, nullptr), 0);
  for (int n = 0; n < 64; ++n) {
    uint8_t block[8], expected[8];
    for (int i = 0; i < 8; ++i) block[i] = uint8_t(n * 131 + i * 17);
    std::memcpy(expected, block, 8);
    SwapWords(expected, 8);
    mcrypt_generic(reference, expected, 8);
    SwapWords(expected, 8);
    TeaEncipherBlock(block, teaKey);
    EXPECT_EQ(std::memcmp(block, expected, 8), 0) << "block " << n;
  }
  mcrypt_generic_deinit(reference);
  mcrypt_module_close(reference);
}

TEST(NetworkCipher, EncipheredLengthsAndRefusals) {
  const TeaKey key = TeaKey::FromText("0123456789abcdef");
  uint8_t out[kMaxEncipheredLength + 64];
  const std::string plain(kMaxEncipheredLength, 'p');
  struct Case {
    size_t n;
    size_t expected;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 16}, Case{7, 16}, Case{8, 16}, Case{9, 24}, Case{8184, 8192},
                        Case{8185, 0}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(EncipherPayload(plain.data(), c.n, out, sizeof out, key), c.expected);
  }
  // A destination too small for the result is left alone.
  EXPECT_EQ(EncipherPayload(plain.data(), 9, out, 23, key), 0u);
}

TEST(NetworkCipher, TheKeyComesFromTheSeedAndTheSchedule) {
  const std::string table = KeyGenerator::GetSchedule().table;
  ASSERT_EQ(table.size(), KeyGenerator::kTableLength);
  std::set<std::string> keys;
  for (int32_t seed : {0, 1, 2, -1, 12345, 2147483647}) {
    const std::string key = KeyGenerator::MakeKey(seed);
    ASSERT_EQ(key.size(), 16u);
    for (char c : key) EXPECT_NE(table.find(c), std::string::npos);
    EXPECT_EQ(KeyGenerator::MakeKey(seed), key);
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 6u);

  // A game whose server uses other constants or another table sets them.
  const std::string before = KeyGenerator::MakeKey(12345);
  KeyGenerator::Schedule other = KeyGenerator::GetSchedule();
  other.constants[1] ^= 0x1000u;
  ASSERT_TRUE(KeyGenerator::SetSchedule(other));
  const std::string changed = KeyGenerator::MakeKey(12345);
  EXPECT_NE(changed, before);
  other.table = "short";
  EXPECT_FALSE(KeyGenerator::SetSchedule(other));
  EXPECT_EQ(KeyGenerator::MakeKey(12345), changed);
  KeyGenerator::ResetSchedule();
  EXPECT_EQ(KeyGenerator::MakeKey(12345), before);
}

}  // namespace
