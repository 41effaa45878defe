// Raw deflate and inflate into growing buffers: package entries, compressed
// server payloads, particle and tiled-map data; and inflating a zlib or gzip
// stream of known size (tiled-map layers).
//
// The compressed form is a raw deflate stream (no zlib or gzip wrapper,
// window bits -15, memory level 8, default strategy) ended by a sync flush
// (the empty stored block 00 00 FF FF) and never by a final block. Result
// buffers come from MemoryManager::Malloc; the caller frees them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane {

// Inflated output above this is refused unless the caller allows more.
constexpr size_t kUncompressDefaultLimit = size_t(1) << 30;

// Deflates `length` bytes at `level` (1 to 9). Returns the compressed length,
// with `result` a buffer that may be larger, or 0 (and no buffer) on failure,
// including for empty input.
size_t CompressBuffer(const void* data, size_t length, int level, uint8_t*& result);

// Inflates the compressed form. True with `result` (always a buffer, also
// for a stream that inflates to nothing), `resultLength` its inflated
// length (0 for such a stream, and for no input at all) and `capacity`
// (262,144 doubled until the output fits, at most `limit`). False, with no
// buffer and both lengths 0, when zlib reports an error, the stream holds a
// final block, the output would exceed `limit`, or `limit` is 0. Input that
// stops early gives what inflated before it stopped. Callers inflating a
// peer's data pass a limit that fits what they expect.
bool UncompressBuffer(const void* data, size_t length, uint8_t*& result, size_t& resultLength, size_t& capacity,
                      size_t limit = kUncompressDefaultLimit);

// The wrappers around a deflate stream that InflateToSize reads.
enum class InflateWrapper { Zlib, Gzip };

// How InflateToSize stopped: `size` bytes out, the stream's own end before
// them, or damage (which includes input that runs out mid-stream).
enum class InflateStop { Full, StreamEnded, Damaged };

// Inflates a zlib- or gzip-wrapped stream into the `size` bytes at `out` and
// stops there: whatever the stream holds beyond is never inflated. True when
// all `size` bytes came out; false when the stream is damaged, ends early or
// its input runs out first (what was written stays in `out`). `stop`, when
// given, tells which.
bool InflateToSize(const void* data, size_t length, InflateWrapper wrapper, uint8_t* out, size_t size,
                   InflateStop* stop = nullptr);

}  // namespace Corvane
