// PVR version 3 files from outside: header, pixel-format codes, counts and
// level lengths.
#include "GlimmetPVRTCCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Glimmet::PVRTCCodec codec;
  ImageFuzz::DecodeAndCheck(data, size, [](Corvane::IDataStream* s) { return codec.Decode(s); });
  return 0;
}
