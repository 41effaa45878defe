// BMP, PNG and JPEG through the FreeImage library, one codec per file
// extension of those formats. Decoded rows run bottom row first (the order
// textures take); 24- and 32-bit pixels are red byte first.
#pragma once

#include "GlimmetCodec.h"

namespace Glimmet {

class FreeImageCodec : public ImageCodec {
 public:
  FreeImageCodec(const std::string& type, int freeImageFormat) : ImageCodec(type), m_FreeImageFormat(freeImageFormat) {}

  // Starts the library and registers a codec for each extension of its
  // BMP, PNG and JPEG formats that no codec has yet. A second call before
  // Shutdown does nothing.
  static void Startup();
  // Unregisters and deletes those codecs and stops the library.
  static void Shutdown();

  Corvane::RefPointer<Corvane::IDataStream> Encode(Corvane::IDataStream* input, const CodecData* data) const override;
  void EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const override;
  DecodedData Decode(Corvane::IDataStream* input) const override;
  // The lower-case name of the FreeImage format the bytes show, "" when
  // they show none.
  std::string MagicNumberToFileExt(const void* magic, size_t length) const override;

  int GetFreeImageFormat() const { return m_FreeImageFormat; }

 private:
  int m_FreeImageFormat;
};

}  // namespace Glimmet
