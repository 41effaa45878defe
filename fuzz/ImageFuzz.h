// Shared by the image harnesses: decodes outside bytes and checks what comes
// out. The engine's exception is the clean refusal; a decode that succeeds
// must hand out exactly the bytes its description states, all writable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "CorvaneException.h"
#include "CorvaneMemoryDataStream.h"
#include "GlimmetCodec.h"

namespace ImageFuzz {

// `decode` takes the input stream and returns the codec's DecodedData.
template <typename Decode>
void DecodeAndCheck(const uint8_t* data, size_t size, Decode decode) {
  Corvane::RefPointer<Corvane::IDataStream> stream(
      new Corvane::FixedMemoryDataStream(const_cast<uint8_t*>(data), int64_t(size), false));
  try {
    const Glimmet::Codec::DecodedData decoded = decode(stream.Get());
    uint8_t* pixels = nullptr;
    int64_t bytes = 0;
    decoded.Stream->GetBuffer(pixels, bytes);
    if (size_t(bytes) != Glimmet::ImageCodec::GetImageData(decoded)->Size) __builtin_trap();
    if (bytes > 0) pixels[bytes - 1] ^= 1;
  } catch (const Corvane::Exception&) {
  }
}

}  // namespace ImageFuzz
