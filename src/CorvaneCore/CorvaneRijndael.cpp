#include "CorvaneRijndael.h"

#include <cstring>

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

}  // namespace

Rijndael::Rijndael() {
  std::memset(m_EncryptKey, 0, sizeof(m_EncryptKey));
  std::memset(m_DecryptKey, 0, sizeof(m_DecryptKey));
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
  m_Keyed = true;
}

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
  Rounds<1, 3, 4>(kTables.te, kTables.sbox, m_EncryptKey, in, out);
}

void Rijndael::DecryptOne(const uint8_t* in, uint8_t* out) const {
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
  for (size_t i = 0; i < n; i += kBlockSize)
    EncryptOne(static_cast<const uint8_t*>(in) + i, static_cast<uint8_t*>(out) + i);
}

void Rijndael::Decrypt(const void* in, void* out, size_t n) const {
  CheckRun(n, kLineDecryptKey, kLineDecryptSize);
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
void KeyCipher(Rijndael& cipher, const void* key, size_t keyLength) {
  uint8_t block[Rijndael::kKeyLength] = {};
  if (key && keyLength > 0)
    std::memcpy(block, key, keyLength < sizeof(block) ? keyLength : sizeof(block));
  cipher.MakeKey(block);
}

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

bool EncryptBuffer(const void* key, size_t keyLength, const void* data, size_t length, Rijndael* cipher,
                   uint8_t*& result, size_t& resultLength) {
  result = nullptr;
  resultLength = 0;
  // Readers take the stored length as a signed 32-bit field.
  if (length > size_t(INT32_MAX) || (length && !data)) return false;
  Rijndael local;
  Rijndael& used = cipher ? *cipher : local;
  KeyCipher(used, key, keyLength);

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
  if (length < 4 || !data) return false;
  Rijndael local;
  Rijndael& used = cipher ? *cipher : local;
  KeyCipher(used, key, keyLength);

  const uint8_t* in = static_cast<const uint8_t*>(data);
  const size_t n = length - 4;
  const size_t capacity = PaddedLength(n);
  // Writers never store a length with the top bit set: that is damage.
  const uint32_t stored = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) | (uint32_t(in[3]) << 24);
  if (stored > uint32_t(INT32_MAX) || stored > capacity) return false;

  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(capacity));
  if (!out) return false;
  std::memset(out, 0, capacity);
  OverBlocks(in + 4, out, n, [&used](const uint8_t* from, uint8_t* to, size_t count) { used.Decrypt(from, to, count); });
  result = out;
  resultLength = stored;
  return true;
}

}  // namespace Corvane
