// DDS files from outside: every header field and data length, with DXT data
// both kept compressed and decompressed in software.
#include "GlimmetDDSCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Glimmet::DDSCodec codec;
  for (const bool keepCompressed : {false, true}) {
    ImageFuzz::DecodeAndCheck(data, size, [&](Corvane::IDataStream* s) { return codec.Decode(s, keepCompressed); });
  }
  return 0;
}
