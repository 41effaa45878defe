// Shared by the image harnesses: decodes outside bytes and checks what comes
// out. The engine's exception is the clean refusal. A decode that succeeds
// must hand out exactly the bytes its description states (recomputed here in
// 128 bits from each format's own rule, not the engine's sizing), all
// writable; where a writer exists, what it writes must decode again to the
// same picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneMemoryDataStream.h"
#include "GlimmetCodec.h"

namespace ImageFuzz {

using Wide = unsigned __int128;

// Bytes of one level of one face, by the block and minimum-size rules of
// the compressed formats and width x height x depth x bytes otherwise.
inline Wide LevelBytes(Wide width, Wide height, Wide depth, Glimmet::PixelFormat format) {
  using namespace Glimmet;
  switch (format) {
    case PF_DXT1:
      return (width + 3) / 4 * ((height + 3) / 4) * depth * 8;
    case PF_DXT2:
    case PF_DXT3:
    case PF_DXT4:
    case PF_DXT5:
      return (width + 3) / 4 * ((height + 3) / 4) * depth * 16;
    case PF_PVRTC_RGB2:
    case PF_PVRTC_RGBA2:
      return ((width < 16 ? 16 : width) * (height < 8 ? 8 : height) * 2 + 7) / 8;
    case PF_PVRTC_RGB4:
    case PF_PVRTC_RGBA4:
      return ((width < 8 ? 8 : width) * (height < 8 ? 8 : height) * 4 + 7) / 8;
    default:
      return width * height * depth * PixelUtil::GetNumElemBytes(format);
  }
}

// Bytes of the whole description: every level of every face.
inline Wide DescribedBytes(const Glimmet::ImageCodec::ImageData& data, uint32_t faces) {
  Wide total = 0;
  Wide width = data.Width, height = data.Height, depth = data.Depth;
  for (uint64_t level = 0; level <= data.MipmapCount && level < 64; ++level) {
    total += LevelBytes(width, height, depth, data.Format) * faces;
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    depth = depth > 1 ? depth / 2 : 1;
  }
  return total;
}

// Checks a decode's pixels against its description: `faces` faces, or a
// whole number of them when 0.
inline void CheckDecoded(const Glimmet::Codec::DecodedData& decoded, uint32_t faces) {
  const Glimmet::ImageCodec::ImageData* data = Glimmet::ImageCodec::GetImageData(decoded);
  if (!data || !decoded.Stream || data->MipmapCount >= 64) __builtin_trap();
  uint8_t* pixels = nullptr;
  int64_t bytes = 0;
  decoded.Stream->GetBuffer(pixels, bytes);
  if (bytes < 0 || size_t(bytes) != data->Size || data->Size > Glimmet::ImageCodec::MAX_DECODED_SIZE) __builtin_trap();
  const Wide oneFace = DescribedBytes(*data, 1);
  if (oneFace == 0) __builtin_trap();
  if (faces ? Wide(data->Size) != oneFace * faces : Wide(data->Size) % oneFace != 0) __builtin_trap();
  if (bytes > 0) {
    // Every byte handed out is the caller's to write.
    volatile uint8_t* last = pixels + bytes - 1;
    *last = uint8_t(*last ^ 1);
    *last = uint8_t(*last ^ 1);
  }
}

inline Corvane::RefPointer<Corvane::IDataStream> Input(const uint8_t* data, size_t size) {
  return Corvane::RefPointer<Corvane::IDataStream>(
      new Corvane::FixedMemoryDataStream(const_cast<uint8_t*>(data), int64_t(size), false));
}

// The decoded pixels.
inline std::vector<uint8_t> Pixels(const Glimmet::Codec::DecodedData& decoded) {
  uint8_t* pixels = nullptr;
  int64_t bytes = 0;
  decoded.Stream->GetBuffer(pixels, bytes);
  return std::vector<uint8_t>(pixels, pixels + bytes);
}

// `decode` takes the input stream and returns the codec's DecodedData;
// `check` is then called with a successful decode. Returns whether the
// bytes decoded.
template <typename Decode, typename Check>
bool DecodeAndCheck(const uint8_t* data, size_t size, Decode decode, uint32_t faces, Check check) {
  const Corvane::RefPointer<Corvane::IDataStream> stream = Input(data, size);
  Glimmet::Codec::DecodedData decoded;
  try {
    decoded = decode(stream.Get());
  } catch (const Corvane::Exception&) {
    return false;
  }
  CheckDecoded(decoded, faces);
  check(decoded);
  return true;
}

template <typename Decode>
bool DecodeAndCheck(const uint8_t* data, size_t size, Decode decode, uint32_t faces = 0) {
  return DecodeAndCheck(data, size, decode, faces, [](const Glimmet::Codec::DecodedData&) {});
}

}  // namespace ImageFuzz
