#include "CorvaneRijndael.h"

#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_RIJNDAEL_AESNI 1
#include <immintrin.h>
// Only these functions may use the AES and SSE4.1 instructions: the rest of
// the build stays baseline x86-64 and they run only once the processor has
// been asked.
#define CORVANE_AESNI_TARGET __attribute__((target("aes,sse4.1")))
#endif

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"

namespace Corvane {
namespace Algorithm {

namespace {

// Lines that error reports of the cipher have always named.
constexpr int kLineEmptyKey = 946;
constexpr int kLineEncryptBlock = 1090;
constexpr int kLineDecryptBlock = 1149;
constexpr int kLineEncryptKey = 1205;
constexpr int kLineEncryptSize = 1211;
constexpr int kLineDecryptKey = 1254;
constexpr int kLineDecryptSize = 1260;

constexpr uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1b : 0)); }

constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return product;
}

constexpr uint8_t RotateLeft8(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }
constexpr uint32_t RotateRight32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
constexpr uint32_t Word(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  return (uint32_t(b0) << 24) | (uint32_t(b1) << 16) | (uint32_t(b2) << 8) | uint32_t(b3);
}

// The published tables, derived at compile time from their definition: the
// S-box is the multiplicative inverse in GF(2^8) followed by the affine map,
// and each round table folds the S-box into one column of MixColumns (Te) or
// InvMixColumns (Td). Words are big-endian: the top byte is row 0.
struct Tables {
  uint8_t sbox[256] = {};
  uint8_t inverse[256] = {};
  uint32_t te[4][256] = {};
  uint32_t td[4][256] = {};
  uint8_t rcon[16] = {};
};

constexpr Tables MakeTables() {
  Tables t;
  uint8_t power[255] = {};
  uint8_t log[256] = {};
  uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    power[i] = p;
    log[p] = uint8_t(i);
    p = uint8_t(p ^ XTime(p));  // times 3, a generator of the field
  }
  for (int x = 0; x < 256; ++x) {
    const uint8_t inv = x == 0 ? 0 : power[(255 - log[x]) % 255];
    const uint8_t s = uint8_t(inv ^ RotateLeft8(inv, 1) ^ RotateLeft8(inv, 2) ^ RotateLeft8(inv, 3) ^
                              RotateLeft8(inv, 4) ^ 0x63);
    t.sbox[x] = s;
    t.inverse[s] = uint8_t(x);
  }
  for (int x = 0; x < 256; ++x) {
    const uint8_t s = t.sbox[x];
    const uint8_t si = t.inverse[x];
    const uint32_t e = Word(Multiply(s, 2), s, s, Multiply(s, 3));
    const uint32_t d = Word(Multiply(si, 14), Multiply(si, 9), Multiply(si, 13), Multiply(si, 11));
    for (int k = 0; k < 4; ++k) {
      t.te[k][x] = k ? RotateRight32(e, 8 * k) : e;
      t.td[k][x] = k ? RotateRight32(d, 8 * k) : d;
    }
  }
  uint8_t r = 1;
  for (int i = 1; i < 16; ++i) {
    t.rcon[i] = r;
    r = XTime(r);
  }
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t Load(const uint8_t* p) { return Word(p[0], p[1], p[2], p[3]); }
inline void Store(uint8_t* p, uint32_t w) {
  p[0] = uint8_t(w >> 24);
  p[1] = uint8_t(w >> 16);
  p[2] = uint8_t(w >> 8);
  p[3] = uint8_t(w);
}
inline uint32_t SubWord(uint32_t w) {
  const uint8_t* s = kTables.sbox;
  return Word(s[w >> 24], s[(w >> 16) & 0xff], s[(w >> 8) & 0xff], s[w & 0xff]);
}

#ifdef CORVANE_RIJNDAEL_AESNI

bool ProcessorHasAes() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

// The 32 bytes of the state are column-major (byte 4c + r is row r of column
// c), so columns 0-3 and 4-7 are each an AES state, and SubBytes, MixColumns
// and the round key act on each half alone. Only ShiftRows crosses the
// halves: row r of column c takes the byte of column c + shift[r] (mod 8),
// whereas the instruction shifts row r of its half by `aesStep` * r (mod 4)
// before the rest of the round. So before each round both halves are
// regathered: a blend picks, for every byte place, the half the byte must
// come from, and one byte shuffle puts the bytes where the instruction's own
// shift will carry them to their columns.
struct Crossing {
  uint8_t blend[16];    // 0x80 where the low half takes the high half's byte
  uint8_t shuffle[16];  // the same for both halves
};

constexpr Crossing MakeCrossing(int shift1, int shift2, int shift3, int aesStep) {
  const int shift[4] = {0, shift1, shift2, shift3};
  Crossing x{};
  for (int r = 0; r < 4; ++r) {
    for (int lane = 0; lane < 4; ++lane) {
      // The instruction moves this lane of row r to column `column` of the
      // low half, which must then hold row r of column `source`; the high
      // half takes the byte 4 columns on, the one in the other half.
      const int column = ((lane - aesStep * r) % 4 + 4) % 4;
      const int source = (column + shift[r]) % 8;
      x.shuffle[4 * lane + r] = uint8_t(4 * (source % 4) + r);
      x.blend[4 * (source % 4) + r] = source >= 4 ? 0x80 : 0;
    }
  }
  return x;
}

// Shifts as in the table code: left by 1, 3, 4 to encipher, right (left by 7,
// 5, 4) to decipher, where the instruction's inverse shift runs right.
constexpr Crossing kEncryptCrossing = MakeCrossing(1, 3, 4, 1);
constexpr Crossing kDecryptCrossing = MakeCrossing(7, 5, 4, -1);

CORVANE_AESNI_TARGET inline __m128i LoadBytes(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

CORVANE_AESNI_TARGET inline void Cross(__m128i& low, __m128i& high, __m128i blend, __m128i shuffle) {
  const __m128i lowFrom = _mm_blendv_epi8(low, high, blend);
  const __m128i highFrom = _mm_blendv_epi8(high, low, blend);
  low = _mm_shuffle_epi8(lowFrom, shuffle);
  high = _mm_shuffle_epi8(highFrom, shuffle);
}

CORVANE_AESNI_TARGET inline __m128i Round(__m128i state, __m128i key, bool decrypt) {
  return decrypt ? _mm_aesdec_si128(state, key) : _mm_aesenc_si128(state, key);
}

CORVANE_AESNI_TARGET inline __m128i LastRound(__m128i state, __m128i key, bool decrypt) {
  return decrypt ? _mm_aesdeclast_si128(state, key) : _mm_aesenclast_si128(state, key);
}

// kBlocks blocks side by side, so that the instructions of one block run
// while another's wait for their results. `in` may be `out`: every block is
// loaded before any is stored.
template <bool kDecrypt, int kBlocks>
CORVANE_AESNI_TARGET inline void AesBlocks(const uint8_t (&key)[Rijndael::kRounds + 1][Rijndael::kBlockSize],
                                           const uint8_t* in, uint8_t* out) {
  const Crossing& crossing = kDecrypt ? kDecryptCrossing : kEncryptCrossing;
  const __m128i blend = LoadBytes(crossing.blend);
  const __m128i shuffle = LoadBytes(crossing.shuffle);
  __m128i low[kBlocks];
  __m128i high[kBlocks];
  __m128i keyLow = LoadBytes(key[0]);
  __m128i keyHigh = LoadBytes(key[0] + 16);
#pragma GCC unroll 4
  for (int b = 0; b < kBlocks; ++b) {
    low[b] = _mm_xor_si128(LoadBytes(in + 32 * b), keyLow);
    high[b] = _mm_xor_si128(LoadBytes(in + 32 * b + 16), keyHigh);
  }
  for (int r = 1; r < Rijndael::kRounds; ++r) {
    keyLow = LoadBytes(key[r]);
    keyHigh = LoadBytes(key[r] + 16);
#pragma GCC unroll 4
    for (int b = 0; b < kBlocks; ++b) {
      Cross(low[b], high[b], blend, shuffle);
      low[b] = Round(low[b], keyLow, kDecrypt);
      high[b] = Round(high[b], keyHigh, kDecrypt);
    }
  }
  keyLow = LoadBytes(key[Rijndael::kRounds]);
  keyHigh = LoadBytes(key[Rijndael::kRounds] + 16);
#pragma GCC unroll 4
  for (int b = 0; b < kBlocks; ++b) {
    Cross(low[b], high[b], blend, shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * b), LastRound(low[b], keyLow, kDecrypt));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32 * b + 16), LastRound(high[b], keyHigh, kDecrypt));
  }
}

template <bool kDecrypt>
CORVANE_AESNI_TARGET void AesRun(const uint8_t (&key)[Rijndael::kRounds + 1][Rijndael::kBlockSize], const uint8_t* in,
                                 uint8_t* out, size_t blocks) {
  for (; blocks >= 4; blocks -= 4, in += 4 * Rijndael::kBlockSize, out += 4 * Rijndael::kBlockSize)
    AesBlocks<kDecrypt, 4>(key, in, out);
  if (blocks >= 2) {
    AesBlocks<kDecrypt, 2>(key, in, out);
    blocks -= 2, in += 2 * Rijndael::kBlockSize, out += 2 * Rijndael::kBlockSize;
  }
  if (blocks) AesBlocks<kDecrypt, 1>(key, in, out);
}

#else

bool ProcessorHasAes() { return false; }

template <bool kDecrypt>
void AesRun(const uint8_t (&)[Rijndael::kRounds + 1][Rijndael::kBlockSize], const uint8_t*, uint8_t*, size_t) {}

#endif

}  // namespace

Rijndael::Rijndael() : m_Accelerated(ProcessorHasAes()) {
  std::memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
  std::memset(m_DecryptKey, 0, sizeof(m_DecryptKey));
  std::memset(m_EncryptBytes, 0, sizeof(m_EncryptBytes));
  std::memset(m_DecryptBytes, 0, sizeof(m_DecryptBytes));
  std::memset(m_Chain, 0, sizeof(m_Chain));
}

void Rijndael::MakeKey(const void* key) {
  if (!key) CORVANE_THROW_AT(kLineEmptyKey, "Empty key");
  constexpr int kKeyWords = kKeyLength / 4;
  constexpr int kTotal = kColumns * (kRounds + 1);
  uint32_t w[kTotal];
  const uint8_t* bytes = static_cast<const uint8_t*>(key);
  for (int i = 0; i < kKeyWords; ++i) w[i] = Load(bytes + 4 * i);
  for (int i = kKeyWords; i < kTotal; ++i) {
    uint32_t temp = w[i - 1];
    if (i % kKeyWords == 0)
      temp = SubWord((temp << 8) | (temp >> 24)) ^ (uint32_t(kTables.rcon[i / kKeyWords]) << 24);
    else if (i % kKeyWords == 4)
      temp = SubWord(temp);
    w[i] = w[i - kKeyWords] ^ temp;
  }
  for (int r = 0; r <= kRounds; ++r)
    for (int c = 0; c < kColumns; ++c) m_EncryptKey[r][c] = w[r * kColumns + c];

  // Equivalent inverse cipher: the rounds in reverse order, the inner ones
  // passed through InvMixColumns (Td of the S-box entry undoes the S-box).
  for (int r = 0; r <= kRounds; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const uint32_t k = m_EncryptKey[kRounds - r][c];
      if (r == 0 || r == kRounds) {
        m_DecryptKey[r][c] = k;
      } else {
        const uint8_t* s = kTables.sbox;
        m_DecryptKey[r][c] = kTables.td[0][s[k >> 24]] ^ kTables.td[1][s[(k >> 16) & 0xff]] ^
                             kTables.td[2][s[(k >> 8) & 0xff]] ^ kTables.td[3][s[k & 0xff]];
      }
    }
  }
  for (int r = 0; r <= kRounds; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Store(m_EncryptBytes[r] + 4 * c, m_EncryptKey[r][c]);
      Store(m_DecryptBytes[r] + 4 * c, m_DecryptKey[r][c]);
    }
  }
  m_Keyed = true;
}

void Rijndael::SetAccelerated(bool on) { m_Accelerated = on && ProcessorHasAes(); }

namespace {

// One block through all rounds. Column c of the next state takes row r from
// column c + shift[r] (mod 8) of the current one: with 8 columns the rows
// shift left by 0, 1, 3 and 4 places when enciphering and right by as many
// (left by 7, 5 and 4) when deciphering.
template <int kShift1, int kShift2, int kShift3>
void Rounds(const uint32_t (&tables)[4][256], const uint8_t* last, const uint32_t (&key)[Rijndael::kRounds + 1][8],
            const uint8_t* in, uint8_t* out) {
  constexpr int kColumns = 8;
  uint32_t s[kColumns];
  uint32_t t[kColumns];
  for (int c = 0; c < kColumns; ++c) s[c] = Load(in + 4 * c) ^ key[0][c];
  for (int r = 1; r < Rijndael::kRounds; ++r) {
    for (int c = 0; c < kColumns; ++c)
      t[c] = tables[0][s[c] >> 24] ^ tables[1][(s[(c + kShift1) & 7] >> 16) & 0xff] ^
             tables[2][(s[(c + kShift2) & 7] >> 8) & 0xff] ^ tables[3][s[(c + kShift3) & 7] & 0xff] ^ key[r][c];
    std::memcpy(s, t, sizeof(s));
  }
  for (int c = 0; c < kColumns; ++c)
    Store(out + 4 * c, Word(last[s[c] >> 24], last[(s[(c + kShift1) & 7] >> 16) & 0xff],
                            last[(s[(c + kShift2) & 7] >> 8) & 0xff], last[s[(c + kShift3) & 7] & 0xff]) ^
                           key[Rijndael::kRounds][c]);
}

}  // namespace

void Rijndael::EncryptOne(const uint8_t* in, uint8_t* out) const {
  if (m_Accelerated) return AesRun<false>(m_EncryptBytes, in, out, 1);
  Rounds<1, 3, 4>(kTables.te, kTables.sbox, m_EncryptKey, in, out);
}

void Rijndael::DecryptOne(const uint8_t* in, uint8_t* out) const {
  if (m_Accelerated) return AesRun<true>(m_DecryptBytes, in, out, 1);
  Rounds<7, 5, 4>(kTables.td, kTables.inverse, m_DecryptKey, in, out);
}

void Rijndael::EncryptBlock(const void* in, void* out) const {
  if (!m_Keyed) CORVANE_THROW_AT(kLineEncryptBlock, "Object not Initialized");
  EncryptOne(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out));
}

void Rijndael::DecryptBlock(const void* in, void* out) const {
  if (!m_Keyed) CORVANE_THROW_AT(kLineDecryptBlock, "Object not Initialized");
  DecryptOne(static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out));
}

void Rijndael::Encrypt(const void* in, void* out, size_t n) const {
  CheckRun(n, kLineEncryptKey, kLineEncryptSize);
  if (m_Accelerated)
    return AesRun<false>(m_EncryptBytes, static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out), n / kBlockSize);
  for (size_t i = 0; i < n; i += kBlockSize)
    EncryptOne(static_cast<const uint8_t*>(in) + i, static_cast<uint8_t*>(out) + i);
}

void Rijndael::Decrypt(const void* in, void* out, size_t n) const {
  CheckRun(n, kLineDecryptKey, kLineDecryptSize);
  if (m_Accelerated)
    return AesRun<true>(m_DecryptBytes, static_cast<const uint8_t*>(in), static_cast<uint8_t*>(out), n / kBlockSize);
  for (size_t i = 0; i < n; i += kBlockSize)
    DecryptOne(static_cast<const uint8_t*>(in) + i, static_cast<uint8_t*>(out) + i);
}

void Rijndael::CheckRun(size_t n, int keyLine, int sizeLine) const {
  if (!m_Keyed) CORVANE_THROW_AT(keyLine, "Object not Initialized");
  if (n == 0 || n % kBlockSize != 0) CORVANE_THROW_AT(sizeLine, "Data not multiple of Block Size");
}

}  // namespace Algorithm

namespace {

using Algorithm::Rijndael;

// The cipher key is the first 32 bytes of the given key, zero-padded.
// Runs `whole` over the whole blocks of `n` bytes and the zero-padded tail
// block; `out` has room for n rounded up to whole blocks.
template <typename Whole>
void OverBlocks(const uint8_t* in, uint8_t* out, size_t n, Whole whole) {
  const size_t tail = n % Rijndael::kBlockSize;
  const size_t body = n - tail;
  if (body) whole(in, out, body);
  if (tail) {
    uint8_t block[Rijndael::kBlockSize] = {};
    std::memcpy(block, in + body, tail);
    whole(block, out + body, Rijndael::kBlockSize);
  }
}

size_t PaddedLength(size_t n) {
  const size_t tail = n % Rijndael::kBlockSize;
  return n - tail + (tail ? Rijndael::kBlockSize : 0);
}

}  // namespace

void KeyBufferCipher(Rijndael& cipher, const void* key, size_t keyLength) {
  uint8_t block[Rijndael::kKeyLength] = {};
  if (key && keyLength > 0)
    std::memcpy(block, key, keyLength < sizeof(block) ? keyLength : sizeof(block));
  cipher.MakeKey(block);
}

bool EncipheredBufferLength(const void* data, size_t length, size_t& plainLength) {
  plainLength = 0;
  if (length < 4 || !data) return false;
  const uint8_t* in = static_cast<const uint8_t*>(data);
  // Writers never store a length with the top bit set: that is damage.
  const uint32_t stored = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
  if (stored > uint32_t(INT32_MAX) || stored > PaddedLength(length - 4)) return false;
  plainLength = stored;
  return true;
}

bool EncryptBuffer(const void* key, size_t keyLength, const void* data, size_t length, Rijndael* cipher,
                   uint8_t*& result, size_t& resultLength) {
  result = nullptr;
  resultLength = 0;
  // Readers take the stored length as a signed 32-bit field.
  if (length > size_t(INT32_MAX) || (length && !data)) return false;
  Rijndael local;
  Rijndael& used = cipher ? *cipher : local;
  KeyBufferCipher(used, key, keyLength);

  const size_t total = 4 + PaddedLength(length);
  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(total));
  if (!out) return false;
  std::memset(out, 0, total);
  OverBlocks(static_cast<const uint8_t*>(data), out + 4, length,
             [&used](const uint8_t* in, uint8_t* to, size_t n) { used.Encrypt(in, to, n); });
  out[0] = uint8_t(length);
  out[1] = uint8_t(length >> 8);
  out[2] = uint8_t(length >> 16);
  out[3] = uint8_t(length >> 24);
  result = out;
  resultLength = total;
  return true;
}

bool DecryptBuffer(const void* key, size_t keyLength, const void* data, size_t length, Rijndael* cipher,
                   uint8_t*& result, size_t& resultLength) {
  result = nullptr;
  resultLength = 0;
  size_t stored = 0;
  if (!EncipheredBufferLength(data, length, stored)) return false;
  Rijndael local;
  Rijndael& used = cipher ? *cipher : local;
  KeyBufferCipher(used, key, keyLength);

  const uint8_t* in = static_cast<const uint8_t*>(data);
  const size_t n = length - 4;
  const size_t capacity = PaddedLength(n);

  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(capacity));
  if (!out) return false;
  std::memset(out, 0, capacity);
  OverBlocks(in + 4, out, n, [&used](const uint8_t* from, uint8_t* to, size_t count) { used.Decrypt(from, to, count); });
  result = out;
  resultLength = stored;
  return true;
}

}  // namespace Corvane
