// PVR version 3 files from outside: header, pixel-format codes, counts and
// level lengths. The pixels must be exactly what the description states for
// its levels and the header's faces, recomputed in 128 bits.
#include "GlimmetPVRTCCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Glimmet::PVRTCCodec codec;
  const uint32_t faces = size >= 44 ? Corvane::LoadLE32(data + 40) : 0;
  ImageFuzz::DecodeAndCheck(data, size, [](Corvane::IDataStream* s) { return codec.Decode(s); }, faces);
  return 0;
}
