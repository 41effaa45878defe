// The Rijndael block cipher with a 256-bit block and a 256-bit key (14
// rounds), used in electronic-codebook mode, and the two buffer wrappers that
// encipher package headers, directory trees and entries.
//
// Note: with a 32-byte block this is Rijndael, not AES (which fixes the block
// at 16 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvaneMemoryObject.h"

namespace Corvane {
namespace Algorithm {

class Rijndael : public MemoryObject {
 public:
  static constexpr int kBlockSize = 32;
  static constexpr int kKeyLength = 32;
  static constexpr int kRounds = 14;

  Rijndael();

  // Expands a 32-byte key into both schedules. Throws "Empty key" for null.
  void MakeKey(const void* key);
  bool IsKeyed() const { return m_Keyed; }

  // One 32-byte block; `in` and `out` may be the same. Throw when not keyed.
  void EncryptBlock(const void* in, void* out) const;
  void DecryptBlock(const void* in, void* out) const;
  // Block by block over `n` bytes, a non-zero multiple of the block size.
  void Encrypt(const void* in, void* out, size_t n) const;
  void Decrypt(const void* in, void* out, size_t n) const;

  // Whether this object runs on the processor's AES instructions. It does by
  // default where the processor has them (AES-NI with SSE4.1); turning it off
  // selects the portable table code, which gives the same bytes. Turning it
  // on where the processor lacks them leaves it off.
  bool IsAccelerated() const { return m_Accelerated; }
  void SetAccelerated(bool on);

 private:
  static constexpr int kColumns = kBlockSize / 4;

  void EncryptOne(const uint8_t* in, uint8_t* out) const;
  void DecryptOne(const uint8_t* in, uint8_t* out) const;
  // Throws, from the given lines, unless keyed and n is whole blocks.
  void CheckRun(size_t n, int keyLine, int sizeLine) const;

  bool m_Keyed = false;
  bool m_Accelerated = false;
  int m_BlockSize = kBlockSize;
  int m_KeyLength = kKeyLength;
  int m_Rounds = kRounds;
  uint32_t m_EncryptKey[kRounds + 1][kColumns];
  uint32_t m_DecryptKey[kRounds + 1][kColumns];
  // The same two schedules as bytes in state order, for the AES instructions.
  uint8_t m_EncryptBytes[kRounds + 1][kBlockSize];
  uint8_t m_DecryptBytes[kRounds + 1][kBlockSize];
  // The chaining block of the cipher object; electronic-codebook mode never
  // reads it.
  uint8_t m_Chain[kBlockSize];
};

}  // namespace Algorithm

// Keys `cipher` as the buffer wrappers below do: with the first 32 bytes of
// `key`, zero-padded.
void KeyBufferCipher(Algorithm::Rijndael& cipher, const void* key, size_t keyLength);
// The plain length an enciphered buffer of `length` bytes states in its
// first four; false for damage (fewer than four bytes, or a length its
// blocks cannot hold), which DecryptBuffer refuses.
bool EncipheredBufferLength(const void* data, size_t length, size_t& plainLength);

// Enciphered buffer: the plain length as 4 bytes little-endian, then the
// plain bytes zero-padded to whole 32-byte blocks, each block enciphered on
// its own. The key is the first 32 bytes of `key`, zero-padded. `cipher` is
// keyed by the call (a local one is used when it is null). The result comes
// from MemoryManager::Malloc; the caller frees it.
bool EncryptBuffer(const void* key, size_t keyLength, const void* data, size_t length, Algorithm::Rijndael* cipher,
                   uint8_t*& result, size_t& resultLength);
// The reverse. False, with no buffer, for input shorter than 4 bytes or a
// stored length that the enciphered blocks cannot hold.
bool DecryptBuffer(const void* key, size_t keyLength, const void* data, size_t length, Algorithm::Rijndael* cipher,
                   uint8_t*& result, size_t& resultLength);

}  // namespace Corvane
