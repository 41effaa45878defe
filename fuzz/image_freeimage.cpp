// BMP, PNG and JPEG files from outside through the FreeImage library: the
// first byte picks the codec, the rest is the file.
#include "GlimmetFreeImageCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (Glimmet::FreeImageCodec::Startup(), true);
  (void)started;
  if (size == 0) return 0;
  static const char* const kTypes[] = {"bmp", "png", "jpg"};
  const Glimmet::Codec* codec = Glimmet::Codec::GetCodec(kTypes[data[0] % 3]);
  ImageFuzz::DecodeAndCheck(data + 1, size - 1, [codec](Corvane::IDataStream* s) { return codec->Decode(s); });
  return 0;
}
