// "CCZ!" containers from outside: the header, the stated length and the
// zlib stream, then the PVR file inside. The input is taken as a container,
// and also as the PVR file to wrap in a sound one, so that mutations reach
// the inner parser past zlib's checksum.
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "GlimmetPVRTCCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Glimmet::PVRTCCCZCodec codec;
  Glimmet::PVRTCCodec::Startup();
  const auto decode = [](Corvane::IDataStream* s) { return codec.Decode(s); };
  ImageFuzz::DecodeAndCheck(data, size, decode);

  uLongf packedSize = compressBound(uLong(size));
  std::vector<uint8_t> wrapped(16 + packedSize);
  if (compress(wrapped.data() + 16, &packedSize, data, uLong(size)) != Z_OK) return 0;
  wrapped.resize(16 + packedSize);
  const uint8_t header[16] = {
      'C',          'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0, uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8),
      uint8_t(size)};
  std::copy(header, header + 16, wrapped.begin());
  ImageFuzz::DecodeAndCheck(wrapped.data(), wrapped.size(), decode);
  return 0;
}
