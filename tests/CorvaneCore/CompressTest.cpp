/*
 * Checks the library's raw deflate and base64 helpers against zlib itself and against fixed tables
 * of expected bytes. Seeded generators build repeatable input, which CompressBuffer packs and
 * UncompressBuffer unpacks; a direct zlib call supplies the bytes to compare with, or streams in
 * forms that must be refused. A Result carries each call's outputs and frees the library's buffer
 * when it leaves scope. The remaining tests cover buffer growth, the output limit, empty results,
 * cut streams and base64 text with padding, line breaks or missing characters.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CorvaneBase64.h"
#include "CorvaneCompress.h"
#include "CorvaneMemoryManager.h"

using namespace Corvane;

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like runs, repeats and noise, so that deflate uses literals, short
// and long matches.
Bytes MixedData(size_t n, uint32_t seed) {
  // The engine's sequence is fixed by the C++ standard, so a seed that fails can be run again.
  std::mt19937 random(seed);
  Bytes bytes;
  bytes.reserve(n);
  const char* words[] = {"sprite ", "layer ", "frame ", "tile ", "0.125 ", "\n"};
  while (bytes.size() < n) {
    switch (random() % 4) {
      case 0:
        for (int i = 0; i < 20; ++i) {
          const char* w = words[random() % 6];
          bytes.insert(bytes.end(), w, w + std::strlen(w));
        }
        break;
      case 1: bytes.insert(bytes.end(), 1 + random() % 300, uint8_t(random())); break;
      case 2:
        for (int i = 0; i < 64; ++i) bytes.push_back(uint8_t(random()));
        break;
      default:
        if (bytes.size() > 1000) {
          const size_t from = random() % (bytes.size() - 500);
          bytes.insert(bytes.end(), bytes.begin() + long(from), bytes.begin() + long(from) + 400);
        }
    }
  }
  // A chunk can overshoot n, and the boundary tests depend on an exact size.
  bytes.resize(n);
  return bytes;
}

Bytes NoiseData(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  Bytes bytes(n);
  for (uint8_t& b : bytes) b = uint8_t(random());
  return bytes;
}

// zlib called directly: raw deflate, one sync flush into ample room.
Bytes ReferenceDeflate(const Bytes& input, int level, int flush = Z_SYNC_FLUSH, int windowBits = -15) {
  z_stream z = {};
  // The sign and size of windowBits choose the form: -15 is raw deflate, 15 adds the zlib wrapper
  // and 31 the gzip one. Memory level and strategy affect the output too, so the byte-for-byte
  // test holds only while CompressBuffer's output matches these settings.
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&z, uLong(input.size())) + 64);
  z.next_in = const_cast<Bytef*>(input.data());
  z.avail_in = uInt(input.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  const int code = deflate(&z, flush);
  // Z_STREAM_END comes only from Z_FINISH; a sync flush leaves the stream open and returns Z_OK.
  EXPECT_EQ(code, flush == Z_FINISH ? Z_STREAM_END : Z_OK);
  // Room left over proves the flush was complete; with a full buffer deflate could still be
  // holding output.
  EXPECT_GT(z.avail_out, 0u);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

// Owns the buffer in data. Pass it by reference and use it for one call only: a copy would free
// the same buffer twice, and a second call would overwrite the pointer without freeing it.
struct Result {
  bool inflated = false;
  size_t length = 0;
  size_t capacity = 0;
  uint8_t* data = nullptr;
  ~Result() { MemoryManager::Free(data); }
  Bytes ToBytes() const { return Bytes(data, data + length); }
};

// Sets only data and length; inflated and capacity keep their defaults.
void Compress(const Bytes& input, int level, Result& out) {
  out.length = CompressBuffer(input.data(), input.size(), level, out.data);
}

void Uncompress(const Bytes& input, Result& out, size_t limit = kUncompressDefaultLimit) {
  out.inflated = UncompressBuffer(input.data(), input.size(), out.data, out.length, out.capacity, limit);
}

}  // namespace

TEST(CompressBuffer, MatchesZlibRawSyncFlushByteForByte) {
  struct Case {
    const char* what;
    Bytes input;
  };
  const Case cases[] = {
      {"one byte", Bytes{'x'}},
      {"text", MixedData(5000, 1)},
      {"noise (output outgrows the input length)", NoiseData(70000, 2)},
      {"mixed 1 MiB", MixedData(1 << 20, 3)},
      {"zeros", Bytes(300000, 0)},
  };
  for (const Case& c : cases) {
    for (int level : {1, 6, 8, 9}) {
      Result packed;
      Compress(c.input, level, packed);
      const Bytes expected = ReferenceDeflate(c.input, level);
      ASSERT_EQ(packed.ToBytes(), expected) << c.what << " level " << level;
      // Must stop the test on failure, because the next line steps back four bytes from the end.
      ASSERT_GE(packed.length, 4u);
      // A sync flush ends in an empty stored block: length 0 as two bytes, then its complement
      // 0xFFFF.
      EXPECT_EQ(Bytes(packed.data + packed.length - 4, packed.data + packed.length), (Bytes{0, 0, 0xFF, 0xFF}));

      Result unpacked;
      Uncompress(packed.ToBytes(), unpacked);
      ASSERT_EQ(unpacked.ToBytes(), c.input) << c.what << " level " << level;
      EXPECT_GE(unpacked.capacity, unpacked.length);
    }
  }
}

TEST(CompressBuffer, RefusesEmptyInputAndBadLevels) {
  const Bytes input = MixedData(100, 4);
  // A non-null start value, never dereferenced, shows that the call itself sets the pointer to
  // null.
  uint8_t* out = reinterpret_cast<uint8_t*>(1);
  EXPECT_EQ(CompressBuffer(input.data(), 0, 8, out), 0u);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<uint8_t*>(1);
  // Level 12 lies outside zlib's range, which ends at 9.
  EXPECT_EQ(CompressBuffer(input.data(), input.size(), 12, out), 0u);
  EXPECT_EQ(out, nullptr);
}

TEST(UncompressBuffer, OutputsOnDoublingBoundariesInflateWhole) {
  struct Case {
    size_t size;
    bool noisy;
  };
  // 262144 doubled twice is 1048576. The sizes fall just below, on and just above these two, where
  // a buffer fills exactly or needs one more step.
  const Case cases[] = {{262143, false}, {262144, false}, {262145, false}, {262144, true},
                        {1000000, true}, {1048576, false}, {1048576, true}, {1048577, false}};
  for (const Case& c : cases) {
    const Bytes input = c.noisy ? MixedData(c.size, uint32_t(c.size)) : Bytes(c.size, 'a');
    Result packed;
    Compress(input, 8, packed);
    Result unpacked;
    Uncompress(packed.ToBytes(), unpacked);
    ASSERT_EQ(unpacked.length, c.size) << c.size << (c.noisy ? " mixed" : " repeated");
    EXPECT_TRUE(unpacked.ToBytes() == input) << c.size;
    EXPECT_GE(unpacked.capacity, c.size);
    // Allows at most one doubling too many: 262144 bytes may sit in 524288, but not in more.
    EXPECT_LE(unpacked.capacity, 2 * c.size);
    if (c.size == 1000000) {
      EXPECT_EQ(unpacked.capacity, 1048576u);
    }
  }
}

TEST(UncompressBuffer, OtherFormsAndBadDataAreRefused) {
  const Bytes input = MixedData(20000, 5);
  // The output is exactly 262144 bytes, so the end of the stream coincides with a full buffer.
  Bytes truncatedZeros = ReferenceDeflate(Bytes(262144, 0), 8, Z_FINISH);
  struct Case {
    const char* what;
    Bytes data;
  };
  Bytes garbage = NoiseData(1000, 6);
  garbage[0] = 0x07;  // final bit and the reserved block type
  // Each entry is whole or plausible data in a form other than an open raw stream. Read as raw
  // deflate, gzip's first byte 0x1F has its low three bits set, which means final block and
  // reserved type. The last entry differs from an accepted flush marker only in its final bit.
  const Case cases[] = {
      {"zlib wrapper", ReferenceDeflate(input, 8, Z_SYNC_FLUSH, 15)},
      {"final block", ReferenceDeflate(input, 8, Z_FINISH)},
      {"final block filling the first buffer", truncatedZeros},
      {"gzip wrapper", ReferenceDeflate(input, 8, Z_FINISH, 31)},
      {"reserved block type", garbage},
      {"a final empty stored block", Bytes{1, 0, 0, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    // Nonzero start values show that a refusal clears every output.
    size_t length = 7, capacity = 9;
    EXPECT_FALSE(UncompressBuffer(c.data.data(), c.data.size(), out, length, capacity)) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
    EXPECT_EQ(length, 0u) << c.what;
    EXPECT_EQ(capacity, 0u) << c.what;
  }
}

// Nothing inflated is a result, not a failure: a peer compresses an empty
// text as the sync flush alone (Python's compressobj(9, DEFLATED, -15) then
// flush(Z_SYNC_FLUSH), and zlib's own form with the default level), and no
// input at all is a stream cut before its first byte.
TEST(UncompressBuffer, AStreamThatInflatesToNothingIsAnEmptyResult) {
  const struct {
    const char* what;
    Bytes data;
  } cases[] = {
      {"the flush marker alone", Bytes{0, 0, 0, 0xFF, 0xFF}},
      {"zlib's sync flush of nothing", ReferenceDeflate({}, 6)},
      {"two flush markers", Bytes{0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0xFF}},
      {"no input", {}},
  };
  for (const auto& c : cases) {
    Result out;
    Uncompress(c.data, out);
    EXPECT_TRUE(out.inflated) << c.what;
    EXPECT_EQ(out.length, 0u) << c.what;
    // A buffer is handed out even for zero bytes, which together with the flag tells an empty
    // result from a refusal.
    EXPECT_NE(out.data, nullptr) << c.what;
    EXPECT_GT(out.capacity, 0u) << c.what;
  }
  // Under the smallest limit too.
  Result tight;
  Uncompress(Bytes{0, 0, 0, 0xFF, 0xFF}, tight, 1);
  EXPECT_TRUE(tight.inflated);
  EXPECT_EQ(tight.length, 0u);
  Result none;
  // A limit of 0 is refused even though this stream inflates to nothing.
  Uncompress(Bytes{0, 0, 0, 0xFF, 0xFF}, none, 0);
  EXPECT_FALSE(none.inflated);
}

TEST(UncompressBuffer, LimitBoundsTheOutput) {
  const Bytes input(1000000, 'z');
  Result packed;
  Compress(input, 9, packed);
  const Bytes data = packed.ToBytes();
  Result refused;
  // One byte short of the need. Going over the limit gives no partial output, unlike input that is
  // cut short.
  Uncompress(data, refused, 999999);
  EXPECT_FALSE(refused.inflated);
  EXPECT_EQ(refused.length, 0u);
  EXPECT_EQ(refused.data, nullptr);
  Result exact;
  Uncompress(data, exact, 1000000);
  EXPECT_EQ(exact.length, 1000000u);
  // The limit also caps the buffer: doubling from 262144 would reach 1048576, but the capacity
  // stops at 1000000.
  EXPECT_EQ(exact.capacity, 1000000u);
  Result small;
  Uncompress(data, small, 100);
  EXPECT_FALSE(small.inflated);
  EXPECT_EQ(small.length, 0u);
}

TEST(UncompressBuffer, TruncatedInputGivesWhatInflated) {
  const Bytes input = MixedData(50000, 7);
  Result packed;
  Compress(input, 8, packed);
  const Bytes cut(packed.data, packed.data + packed.length / 2);
  Result unpacked;
  Uncompress(cut, unpacked);
  // These two bounds keep the comparison below inside the input.
  ASSERT_GT(unpacked.length, 0u);
  ASSERT_LT(unpacked.length, input.size());
  EXPECT_TRUE(std::equal(unpacked.data, unpacked.data + unpacked.length, input.begin()));

  // Without its flush marker the stream ends inside the copy that crosses
  // the first buffer's end: the bytes still held by inflate are not lost.
  const Bytes run(262145, 'a');
  Result whole;
  Compress(run, 8, whole);
  // Cuts 1 to 4 remove part or all of the marker's length fields, and cut 5 also takes the byte
  // before them. The full 262145 bytes must still come out, the last of them beyond a 262144-byte
  // buffer.
  for (size_t cut = 1; cut <= 5; ++cut) {
    Result part;
    Uncompress(Bytes(whole.data, whole.data + whole.length - cut), part);
    EXPECT_EQ(part.length, run.size()) << "cut " << cut;
  }
}

TEST(Base64Decode, DecodesAndSkipsWhatIsNotInTheAlphabet) {
  struct Case {
    std::string text;
    bool ok;
    std::string bytes;
  };
  // Four characters give three bytes. Before '=', two leftover characters give one byte, so
  // "TWFuTW=" ends in a lone M, while a single one holds just 6 bits and gives none. Leftovers
  // without '=' are dropped, and nothing after '=' is decoded. "/+9z" is 63, 62, 61, 51, which
  // packs into FF EF 73.
  const Case cases[] = {
      {"TWFu", true, "Man"},        {"TWE=", true, "Ma"},          {"TQ==", true, "M"},
      {"T===", false, ""},          {"T W\nFu", true, "Man"},      {"\r\nTW Fu\t", true, "Man"},
      {"TWFuTQ", true, "Man"},      {"TWFuT", true, "Man"},        {"TWFu=TWFu", true, "Man"},
      {"TWFuTW=", true, "ManM"},    {"", false, ""},               {"=", false, ""},
      {"AAAA", true, std::string(3, '\0')}, {"/+9z", true, "\xff\xef\x73"},
  };
  for (const Case& c : cases) {
    uint8_t* out = reinterpret_cast<uint8_t*>(1);
    const size_t n = Base64Decode(c.text.size(), c.text.data(), out);
    // A count of 0 is the only sign of failure, so text that decodes to nothing counts as refused.
    EXPECT_EQ(n != 0, c.ok) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), c.bytes) << c.text;
    if (!c.ok) {
      EXPECT_EQ(out, nullptr) << c.text;
    }
    MemoryManager::Free(out);
  }

  // Every byte value, through a line-wrapped encoding.
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(char(i));
  std::string text;
  for (size_t i = 0; i < all.size(); i += 3) {
    // The cast to uint8_t stops bytes from 128 up from being sign-extended where char is signed.
    uint32_t v = uint32_t(uint8_t(all[i])) << 16;
    if (i + 1 < all.size()) v |= uint32_t(uint8_t(all[i + 1])) << 8;
    if (i + 2 < all.size()) v |= uint8_t(all[i + 2]);
    // Needs no mask, as v has 24 bits. For "Man", v is 0x4D616E and the four indexes are 19, 22, 5
    // and 46: "TWFu".
    text += alphabet[v >> 18];
    text += alphabet[(v >> 12) & 63];
    // 256 is 85 groups of three plus one byte, so the last group ends in "==".
    text += i + 1 < all.size() ? alphabet[(v >> 6) & 63] : '=';
    text += i + 2 < all.size() ? alphabet[v & 63] : '=';
    // Breaks after every 57 input bytes, which is 19 groups or 76 characters: i is 54, 111, 168
    // and 225.
    if (i % 57 == 54) text += "\n";
  }
  uint8_t* out = nullptr;
  const size_t n = Base64Decode(text.size(), text.data(), out);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), all);
  MemoryManager::Free(out);
}
