// Base64 decoding of tiled-map layer data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Corvane {

// Decodes `length` characters of `text`. Characters outside the alphabet
// (spaces, line breaks) are skipped; the first "=" ends the data, and
// characters left over without one are dropped. Returns the decoded length
// and a MemoryManager buffer the caller frees, or 0 and no buffer when "="
// follows a single pending character or nothing decodes.
size_t Base64Decode(size_t length, const char* text, uint8_t*& result);

}  // namespace Corvane
