// DDS files from outside: every header field and data length, with DXT data
// both kept compressed and decompressed in software. The pixels must be
// exactly what the description states for its levels and faces (six for a
// cube map); a decode the writer takes (uncompressed, without mipmaps) is
// written to a file that must decode to the same picture.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "GlimmetDDSCodec.h"
#include "ImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Glimmet::DDSCodec codec;
  static const std::string file = FuzzSupport::WorkFolder() + "/written.dds";
  for (const bool keepCompressed : {false, true}) {
    const auto decode = [&](Corvane::IDataStream* s) { return codec.Decode(s, keepCompressed); };
    ImageFuzz::DecodeAndCheck(data, size, decode, 0, [&](const Glimmet::Codec::DecodedData& decoded) {
      const auto* image = Glimmet::ImageCodec::GetImageData(decoded);
      const uint32_t faces = image->Flags & Glimmet::ImageCodec::IF_CUBEMAP ? 6 : 1;
      if (ImageFuzz::Wide(image->Size) != ImageFuzz::DescribedBytes(*image, faces)) std::abort();
      decoded.Stream->Seek(0, Corvane::IDataStream::kFromStart);
      try {
        codec.EncodeToFile(decoded.Stream.Get(), file, image);
      } catch (const Corvane::Exception&) {
        return;  // not a picture the writer takes
      }
      const FuzzSupport::Bytes written = FuzzSupport::ReadFile(file);
      const bool same = ImageFuzz::DecodeAndCheck(
          written.data(), written.size(), decode, faces, [&](const Glimmet::Codec::DecodedData& again) {
            const auto* read = Glimmet::ImageCodec::GetImageData(again);
            if (read->Width != image->Width || read->Height != image->Height || read->Depth != image->Depth ||
                read->MipmapCount != image->MipmapCount || read->Format != image->Format ||
                read->Flags != image->Flags || ImageFuzz::Pixels(again) != ImageFuzz::Pixels(decoded))
              std::abort();
          });
      // What the writer wrote without a refusal must load.
      if (!same) std::abort();
    });
  }
  return 0;
}
