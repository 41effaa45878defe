/*
 * Checks a cipher with 32-byte blocks and keys, called block by block, over runs of blocks, and
 * through EncryptBuffer and DecryptBuffer. The buffer calls put a 4-byte little-endian length
 * before the enciphered, zero-padded blocks, and that length lets deciphering drop the padding
 * again. Expected bytes come from libmcrypt or from the table path, and inputs come from seeded
 * generators, so a failure repeats with the same bytes. A Rijndael object needs MakeKey before its
 * own block and run calls, while the buffer calls take the key as an argument.
 */
#include <gtest/gtest.h>
#include <mcrypt.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneRijndael.h"

using namespace Corvane;
using Corvane::Algorithm::Rijndael;

namespace {

using Bytes = std::vector<uint8_t>;

// The same n and seed give the same bytes on each run, and n = 0 gives an empty vector. Only the
// low byte of each generated number is kept.
Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// libmcrypt's "rijndael-256" in ECB over zero-padded data with the key cut or
// zero-padded to 32 bytes: the independent reference.
Bytes ReferenceEncrypt(const Bytes& key, const Bytes& plain) {
  Bytes fullKey(32, 0);
  // The smaller of the key's size and 32 is copied: a 5-byte key leaves 27 zero bytes behind it,
  // and a 64-byte key loses its second half.
  std::copy(key.begin(), key.begin() + long(std::min<size_t>(key.size(), 32)), fullKey.begin());
  Bytes data(plain);
  // Rounds up to whole blocks: 33 bytes become (33 + 31) / 32 * 32 = 64, while 32 bytes stay 32.
  data.resize((plain.size() + 31) / 32 * 32, 0);
  if (data.empty()) return data;
  MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("ecb"), nullptr);
  EXPECT_TRUE(td != MCRYPT_FAILED);
  if (td == MCRYPT_FAILED) return {};
  EXPECT_EQ(mcrypt_enc_get_block_size(td), 32);
  // ECB uses no initialisation vector, hence the null last argument.
  EXPECT_EQ(mcrypt_generic_init(td, fullKey.data(), 32, nullptr), 0);
  // Enciphers in place, so data must already have its padded size here.
  EXPECT_EQ(mcrypt_generic(td, data.data(), int(data.size())), 0);
  mcrypt_generic_deinit(td);
  mcrypt_module_close(td);
  return data;
}

// Holds a buffer that EncryptBuffer or DecryptBuffer hands out through its reference parameters,
// and gives it back to MemoryManager at the end of the scope. Pass the contents on with ToBytes,
// which copies them: a copied Owned would free the same buffer a second time.
struct Owned {
  uint8_t* data = nullptr;
  size_t size = 0;
  ~Owned() { MemoryManager::Free(data); }
  Bytes ToBytes() const { return data ? Bytes(data, data + size) : Bytes(); }
};

// Returns the length header and the blocks together. The check is an EXPECT because a gtest ASSERT
// can't be used in a function that returns a value. A null cipher is passed on as it is.
Bytes Encrypt(const Bytes& key, const Bytes& plain, Rijndael* cipher = nullptr) {
  Owned out;
  EXPECT_TRUE(EncryptBuffer(key.data(), key.size(), plain.data(), plain.size(), cipher, out.data, out.size));
  return out.ToBytes();
}

}  // namespace

// Both the AES-instruction path (where the processor has it) and the table
// path.
TEST(Rijndael, EncryptBufferMatchesLibmcryptForEveryLengthAndKeySize) {
  for (bool accelerated : {true, false}) {
    SCOPED_TRACE(accelerated ? "accelerated" : "tables");
    Rijndael cipher;
    cipher.SetAccelerated(accelerated);
    // The lengths lie on both sides of the 32-byte key size, so padding, exact fit and cutting are
    // each reached.
    for (size_t keyLength : {0, 1, 5, 16, 31, 32, 33, 64}) {
      const Bytes key = RandomBytes(keyLength, uint32_t(keyLength) + 7);
      for (size_t length = 0; length <= 100; ++length) {
        // Key lengths stay below 131, so each pair of lengths has its own seed: length 1 with key
        // length 5 gives 136.
        const Bytes plain = RandomBytes(length, uint32_t(length * 131 + keyLength));
        // One cipher object serves all the keys in turn, so a key schedule left over from the
        // previous round would show up as a mismatch.
        const Bytes sealed = Encrypt(key, plain, &cipher);
        const size_t blocks = (length + 31) / 32;
        ASSERT_EQ(sealed.size(), 4 + 32 * blocks);
        // Rebuilds the header from its lowest byte up. It holds the unpadded length, so 33 is
        // stored although 64 bytes of blocks follow.
        EXPECT_EQ(sealed[0] | sealed[1] << 8 | sealed[2] << 16 | sealed[3] << 24, int(length));
        ASSERT_EQ(Bytes(sealed.begin() + 4, sealed.end()), ReferenceEncrypt(key, plain))
            << "key " << keyLength << " length " << length;

        Owned opened;
        ASSERT_TRUE(DecryptBuffer(key.data(), key.size(), sealed.data(), sealed.size(), &cipher, opened.data,
                                  opened.size));
        ASSERT_EQ(opened.ToBytes(), plain) << "key " << keyLength << " length " << length;
      }
    }
  }
}

// The processor's AES instructions and the tables give the same bytes, block
// by block and over runs of every length the interleaved code splits
// differently (4, 2 and 1 blocks at a time), in place or not.
TEST(Rijndael, AcceleratedAndTablePathsAgree) {
  Rijndael fast;
  if (!fast.IsAccelerated()) GTEST_SKIP() << "the processor has no AES instructions";
  Rijndael tables;
  tables.SetAccelerated(false);
  EXPECT_FALSE(tables.IsAccelerated());
  for (uint32_t seed = 0; seed < 20; ++seed) {
    const Bytes key = RandomBytes(32, seed);
    fast.MakeKey(key.data());
    tables.MakeKey(key.data());
    // Seeds 0 to 10 give runs of 1 to 11 blocks. A run of 7, at seed 6, needs the 4, 2 and 1 block
    // steps together.
    const size_t blocks = 1 + seed % 11;
    const Bytes plain = RandomBytes(32 * blocks, seed + 100);
    Bytes expected(plain.size());
    Bytes sealed(plain.size());
    tables.Encrypt(plain.data(), expected.data(), plain.size());
    fast.Encrypt(plain.data(), sealed.data(), plain.size());
    ASSERT_EQ(sealed, expected) << "seed " << seed;
    Bytes inPlace = plain;
    fast.Encrypt(inPlace.data(), inPlace.data(), inPlace.size());
    ASSERT_EQ(inPlace, expected) << "seed " << seed;

    Bytes opened(plain.size());
    // The paths are crossed here: the tables decipher what the AES instructions enciphered.
    tables.Decrypt(sealed.data(), opened.data(), sealed.size());
    ASSERT_EQ(opened, plain) << "seed " << seed;
    fast.Decrypt(inPlace.data(), inPlace.data(), inPlace.size());
    ASSERT_EQ(inPlace, plain) << "seed " << seed;
    // Random blocks deciphered by both: the inverse rounds on their own.
    Bytes fastOut(32), tableOut(32);
    fast.DecryptBlock(plain.data(), fastOut.data());
    tables.DecryptBlock(plain.data(), tableOut.data());
    ASSERT_EQ(fastOut, tableOut) << "seed " << seed;
    fast.EncryptBlock(plain.data(), fastOut.data());
    // Blocks don't depend on their neighbours, so a single enciphered block equals the first 32
    // bytes of the whole run.
    ASSERT_TRUE(std::equal(fastOut.begin(), fastOut.end(), expected.begin())) << "seed " << seed;
  }
}

TEST(Rijndael, KeysAreCutOrZeroPaddedToThirtyTwoBytes) {
  const Bytes plain = RandomBytes(70, 1);
  const Bytes longKey = RandomBytes(45, 2);
  EXPECT_EQ(Encrypt(longKey, plain), Encrypt(Bytes(longKey.begin(), longKey.begin() + 32), plain));
  Bytes shortKey = {1, 2, 3, 4, 5};
  Bytes padded = shortKey;
  padded.resize(32, 0);
  EXPECT_EQ(Encrypt(shortKey, plain), Encrypt(padded, plain));
  // Only the last key byte differs, which shows that the equalities above don't come from an
  // ignored key.
  EXPECT_NE(Encrypt(shortKey, plain), Encrypt(Bytes{1, 2, 3, 4, 6}, plain));
  // Sizes: 0 -> 4 zero bytes, 1 and 32 -> 36, 33 -> 68.
  EXPECT_EQ(Encrypt(shortKey, {}), Bytes(4, 0));
  EXPECT_EQ(Encrypt(shortKey, Bytes(1)).size(), 36u);
  EXPECT_EQ(Encrypt(shortKey, Bytes(32)).size(), 36u);
  EXPECT_EQ(Encrypt(shortKey, Bytes(33)).size(), 68u);
}

TEST(Rijndael, BlockCallsMatchTheBufferWrapperAndInvert) {
  const Bytes key = RandomBytes(32, 3);
  const Bytes plain = RandomBytes(96, 4);
  Rijndael cipher;
  cipher.MakeKey(key.data());
  Bytes sealed(96);
  cipher.Encrypt(plain.data(), sealed.data(), 96);
  // The object's own Encrypt writes no length header and adds no padding: 96 bytes in, 96 out.
  EXPECT_EQ(sealed, ReferenceEncrypt(key, plain));
  Bytes block(32);
  cipher.EncryptBlock(plain.data() + 32, block.data());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), sealed.begin() + 32));
  cipher.DecryptBlock(block.data(), block.data());  // in place
  EXPECT_TRUE(std::equal(block.begin(), block.end(), plain.begin() + 32));
  cipher.Decrypt(sealed.data(), sealed.data(), 96);
  EXPECT_EQ(sealed, plain);
}

TEST(Rijndael, MisuseThrowsWithTheFixedLines) {
  struct Case {
    const char* what;
    int line;
    const char* text;
    std::function<void(Rijndael&)> call;
  };
  uint8_t data[64] = {};
  // The line numbers are part of the expected message text, so they stay fixed when the cipher's
  // source moves. A length of 0 is refused like 33 and 16, although it is a multiple of the block
  // size.
  const Case cases[] = {
      {"MakeKey", 946, "Empty key", [](Rijndael& c) { c.MakeKey(nullptr); }},
      {"EncryptBlock", 1090, "Object not Initialized", [&](Rijndael& c) { c.EncryptBlock(data, data); }},
      {"DecryptBlock", 1149, "Object not Initialized", [&](Rijndael& c) { c.DecryptBlock(data, data); }},
      {"Encrypt", 1205, "Object not Initialized", [&](Rijndael& c) { c.Encrypt(data, data, 32); }},
      {"Decrypt", 1254, "Object not Initialized", [&](Rijndael& c) { c.Decrypt(data, data, 32); }},
      {"Encrypt 0", 1211, "Data not multiple of Block Size",
       [&](Rijndael& c) { c.MakeKey(data), c.Encrypt(data, data, 0); }},
      {"Encrypt 33", 1211, "Data not multiple of Block Size",
       [&](Rijndael& c) { c.MakeKey(data), c.Encrypt(data, data, 33); }},
      {"Decrypt 16", 1260, "Data not multiple of Block Size",
       [&](Rijndael& c) { c.MakeKey(data), c.Decrypt(data, data, 16); }},
  };
  for (const Case& c : cases) {
    // A fresh object for each case: a key set by an earlier case would hide the "not Initialized"
    // errors.
    Rijndael cipher;
    testing::internal::CaptureStderr();
    try {
      c.call(cipher);
      // Records the failure without returning, so the capture begun above is still ended below.
      ADD_FAILURE() << c.what << " did not throw";
    } catch (const Exception& e) {
      // The newline after the number keeps a longer number that starts with the same digits from
      // matching.
      const std::string expected = std::string("File: CorvaneRijndael\nLine: ") + std::to_string(c.line) + "\n";
      EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(std::string("Description: ") + c.text), std::string::npos) << c.what;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string(c.text) + "\n") << c.what;
  }
}

TEST(Rijndael, DamagedEncipheredBuffersAreRefused) {
  const Bytes key = {9, 9, 9};
  Bytes sealed = Encrypt(key, RandomBytes(40, 5));  // 4 + 64 bytes
  struct Case {
    const char* what;
    Bytes input;
  };
  Bytes tooLong = sealed;
  // The 40 bytes fill two blocks, 64 bytes, so 65 is the smallest stored length that can't fit.
  tooLong[0] = 65;  // more than the two blocks hold
  Bytes negative = sealed;
  negative[3] = 0x80;
  Bytes huge = sealed;
  // Adds 1 << 16 to the stored 40, which gives 65576.
  huge[2] = 0x01;
  const Case cases[] = {
      {"empty", {}},
      {"3 bytes", {0, 0, 0}},
      {"length 65", tooLong},
      {"top bit", negative},
      {"length 65576", huge},
      {"length 1 without data", {1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Both outputs start with values a refusal must overwrite. The pointer isn't a real
    // allocation, so it is kept out of Owned, which would free it.
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    size_t size = 7;
    EXPECT_FALSE(DecryptBuffer(key.data(), key.size(), c.input.data(), c.input.size(), nullptr, out, size)) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(size, 0u) << c.what;
  }

  // A tail shorter than a block is deciphered as a zero-padded block, and a
  // stored length up to the padded size is accepted.
  Owned opened;
  // Keeps the header, one whole block and 8 bytes of the second. Padded, that is 64 bytes, so the
  // stored 40 still fits. Only the size is checked, since the cut block can't give back its
  // original bytes.
  Bytes cut(sealed.begin(), sealed.begin() + 4 + 40);
  EXPECT_TRUE(DecryptBuffer(key.data(), key.size(), cut.data(), cut.size(), nullptr, opened.data, opened.size));
  EXPECT_EQ(opened.size, 40u);
  Owned header;
  const Bytes zero = {0, 0, 0, 0};
  EXPECT_TRUE(DecryptBuffer(key.data(), key.size(), zero.data(), 4, nullptr, header.data, header.size));
  EXPECT_EQ(header.size, 0u);
}
