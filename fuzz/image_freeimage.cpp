// BMP, PNG and JPEG files from outside through the FreeImage library, and
// what the engine writes of them. A decode must hand out exactly width x
// height x format bytes; the picture is then encoded by one of the three
// writers, and the file written must decode again to the same size (and,
// as a PNG of the same pixel format, to the same pixels); pictures of more
// than a million pixels are only decoded.
//
// Input: the first byte picks the decoder (its value mod 3: BMP, PNG, JPEG)
// and the writer (its value / 3 mod 3, the same order); the rest is the file.
#include <cstdlib>

#include "GlimmetFreeImageCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (Glimmet::FreeImageCodec::Startup(), true);
  (void)started;
  if (size == 0) return 0;
  static const char* const kTypes[] = {"bmp", "png", "jpg"};
  const Glimmet::Codec* codec = Glimmet::Codec::GetCodec(kTypes[data[0] % 3]);
  const Glimmet::Codec* writer = Glimmet::Codec::GetCodec(kTypes[data[0] / 3 % 3]);
  const auto decode = [](const Glimmet::Codec* c) {
    return [c](Corvane::IDataStream* s) { return c->Decode(s); };
  };
  ImageFuzz::DecodeAndCheck(data + 1, size - 1, decode(codec), 1, [&](const Glimmet::Codec::DecodedData& decoded) {
    const auto* image = Glimmet::ImageCodec::GetImageData(decoded);
    // A picture of tens of millions of pixels keeps the writers busy for
    // seconds under the sanitizers, past the harness's time limit; its
    // decode has been checked above, and the round trip is checked on the
    // small pictures fuzzing makes by the thousand.
    constexpr uint64_t kRoundTripPixels = uint64_t(1) << 20;
    if (uint64_t(image->Width) * image->Height > kRoundTripPixels) return;
    decoded.Stream->Seek(0, Corvane::IDataStream::kFromStart);
    Corvane::RefPointer<Corvane::IDataStream> file;
    try {
      file = writer->Encode(decoded.Stream.Get(), image);
    } catch (const Corvane::Exception&) {
      return;  // a refusal: nothing written
    }
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    static_cast<Corvane::FixedMemoryDataStream*>(file.Get())->GetBuffer(bytes, length);
    const bool decodedAgain = ImageFuzz::DecodeAndCheck(
        bytes, size_t(length), decode(writer), 1, [&](const Glimmet::Codec::DecodedData& again) {
          const auto* written = Glimmet::ImageCodec::GetImageData(again);
          if (written->Width != image->Width || written->Height != image->Height) std::abort();
          if (writer == Glimmet::Codec::GetCodec("png") && written->Format == image->Format &&
              ImageFuzz::Pixels(again) != ImageFuzz::Pixels(decoded))
            std::abort();
        });
    // What the engine wrote and called a success must load.
    if (!decodedAgain) std::abort();
  });
  return 0;
}
