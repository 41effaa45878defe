#include "CorvaneCompress.h"

#include <zlib.h>

#include <climits>

#include "CorvaneMemoryManager.h"

namespace Corvane {

namespace {

constexpr size_t kFirstInflateCapacity = 0x40000;
constexpr size_t kMaxChunk = UINT_MAX;

size_t Smaller(size_t a, size_t b) { return a < b ? a : b; }

// Hands zlib the next piece of a buffer whose length may exceed its 32-bit
// counters.
class InputFeed {
 public:
  InputFeed(const void* data, size_t length) : m_Next(static_cast<const uint8_t*>(data)), m_Left(length) {}
  void Refill(z_stream& z) {
    if (z.avail_in != 0 || m_Left == 0) return;
    const size_t chunk = Smaller(m_Left, kMaxChunk);
    z.next_in = const_cast<Bytef*>(m_Next);
    z.avail_in = uInt(chunk);
    m_Next += chunk;
    m_Left -= chunk;
  }
  bool Drained(const z_stream& z) const { return m_Left == 0 && z.avail_in == 0; }
  bool LastPiece() const { return m_Left == 0; }

 private:
  const uint8_t* m_Next;
  size_t m_Left;
};

// Grows `buffer` to `capacity`; false (buffer unchanged) when memory is out.
bool Grow(uint8_t*& buffer, size_t capacity) {
  uint8_t* grown = static_cast<uint8_t*>(MemoryManager::Realloc(buffer, capacity));
  if (!grown) return false;
  buffer = grown;
  return true;
}

}  // namespace

size_t CompressBuffer(const void* data, size_t length, int level, uint8_t*& result) {
  result = nullptr;
  if (!data || length == 0) return 0;
  z_stream z = {};
  if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 0;

  // Room for the whole result from the start: deflate called again for more
  // room after a sync flush emits another empty stored block, so a buffer
  // that grows on the way gives a valid stream but not the canonical bytes.
  // The bound holds for one finished stream; the sync marker adds at most 6
  // bytes. Growing stays for input beyond zlib's 32-bit counters.
  size_t capacity = size_t(deflateBound(&z, uLong(length))) + 16;
  if (capacity < length) capacity = length;
  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(capacity));
  InputFeed input(data, length);
  size_t total = 0;
  bool ok = out != nullptr;
  while (ok) {
    input.Refill(z);
    const int flush = input.LastPiece() ? Z_SYNC_FLUSH : Z_NO_FLUSH;
    z.next_out = out + total;
    z.avail_out = uInt(Smaller(capacity - total, kMaxChunk));
    const uInt offered = z.avail_out;
    const int code = deflate(&z, flush);
    total += offered - z.avail_out;
    if (code != Z_OK) {
      ok = false;
      break;
    }
    if (flush == Z_SYNC_FLUSH && z.avail_out > 0) break;
    if (total == capacity) {
      if (capacity > SIZE_MAX / 2 || !Grow(out, capacity * 2)) {
        ok = false;
        break;
      }
      capacity *= 2;
    }
  }
  deflateEnd(&z);
  if (!ok) {
    MemoryManager::Free(out);
    return 0;
  }
  result = out;
  return total;
}

bool UncompressBuffer(const void* data, size_t length, uint8_t*& result, size_t& resultLength, size_t& capacity,
                      size_t limit) {
  result = nullptr;
  resultLength = 0;
  capacity = 0;
  if ((!data && length != 0) || limit == 0) return false;
  z_stream z = {};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;

  size_t room = Smaller(kFirstInflateCapacity, limit);
  uint8_t* out = static_cast<uint8_t*>(MemoryManager::Malloc(room));
  InputFeed input(data, length);
  size_t total = 0;
  bool ok = out != nullptr;
  while (ok) {
    input.Refill(z);
    if (total == room) {
      uint8_t extra = 0;
      bool haveExtra = false;
      if (input.Drained(z)) {
        // All input is in, yet the output filled up exactly: inflate may
        // still hold bytes of a copy it could not finish. Ask for one byte;
        // "no progress" means the stream is complete.
        z.next_out = &extra;
        z.avail_out = 1;
        const int code = inflate(&z, Z_SYNC_FLUSH);
        if (code == Z_BUF_ERROR && z.avail_out == 1) break;
        if (code != Z_OK) {
          ok = false;
          break;
        }
        haveExtra = z.avail_out == 0;
      }
      const size_t grown = room > limit / 2 ? limit : room * 2;
      if (room == limit || !Grow(out, grown)) {
        ok = false;
        break;
      }
      room = grown;
      if (haveExtra) out[total++] = extra;
    }
    z.next_out = out + total;
    z.avail_out = uInt(Smaller(room - total, kMaxChunk));
    const uInt offered = z.avail_out;
    // Z_STREAM_END means the stream carried a final block: not this format.
    const int code = inflate(&z, Z_SYNC_FLUSH);
    total += offered - z.avail_out;
    // No progress with all input in: the byte the probe above took was the
    // last one.
    if (code == Z_BUF_ERROR && z.avail_out == offered && input.Drained(z)) break;
    if (code != Z_OK) {
      ok = false;
      break;
    }
    if (z.avail_out > 0 && input.Drained(z)) break;
  }
  inflateEnd(&z);
  // A stream that inflates to nothing (a sync flush alone is how a peer
  // compresses an empty text) succeeds like any other.
  if (!ok) {
    MemoryManager::Free(out);
    return false;
  }
  result = out;
  resultLength = total;
  capacity = room;
  return true;
}

bool InflateToSize(const void* data, size_t length, InflateWrapper wrapper, uint8_t* out, size_t size,
                   InflateStop* stop) {
  InflateStop ignored;
  InflateStop& how = stop ? *stop : ignored;
  how = InflateStop::Full;
  if (size == 0) return true;
  how = InflateStop::Damaged;
  if (!data || !out || length == 0) return false;
  // Window bits 15 read the zlib header; 16 more read the gzip one instead.
  const int windowBits = wrapper == InflateWrapper::Gzip ? MAX_WBITS + 16 : MAX_WBITS;
  z_stream z = {};
  if (inflateInit2(&z, windowBits) != Z_OK) return false;
  InputFeed input(data, length);
  size_t total = 0;
  bool ok = false;
  for (;;) {
    input.Refill(z);
    z.next_out = out + total;
    z.avail_out = uInt(Smaller(size - total, kMaxChunk));
    const uInt offered = z.avail_out;
    const int code = inflate(&z, Z_NO_FLUSH);
    total += offered - z.avail_out;
    if (total == size) {
      // Full: the bytes written are the stream's, whatever follows them.
      ok = code == Z_OK || code == Z_STREAM_END || code == Z_BUF_ERROR;
      if (ok) how = InflateStop::Full;
      break;
    }
    // Z_OK always made progress. Anything else short of full is an early
    // end, damage, or input that ran out (Z_BUF_ERROR: no progress possible).
    if (code == Z_STREAM_END) how = InflateStop::StreamEnded;
    if (code != Z_OK) break;
  }
  inflateEnd(&z);
  return ok;
}

}  // namespace Corvane
