// PVR version 3 files (PVRTC and plain formats) and "CCZ!" containers whose
// zlib-inflated content is a PVR file. Both decode only.
#pragma once

#include "GlimmetCodec.h"

namespace Glimmet {

class PVRTCCodec : public ImageCodec {
 public:
  PVRTCCodec() : ImageCodec("pvr") {}

  // Creates and registers the one PVR codec unless it exists.
  static void Startup();

  Corvane::RefPointer<Corvane::IDataStream> Encode(Corvane::IDataStream* input, const CodecData* data) const override;
  void EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const override;
  // The levels of the first face and slice, rows in the file's order; PVRTC
  // data stays compressed.
  DecodedData Decode(Corvane::IDataStream* input) const override;
  std::string MagicNumberToFileExt(const void* magic, size_t length) const override;

 private:
  static PVRTCCodec* ms_Instance;
};

class PVRTCCCZCodec : public ImageCodec {
 public:
  PVRTCCCZCodec() : ImageCodec("ccz") {}

  // Creates and registers the one CCZ codec unless it exists.
  static void Startup();

  Corvane::RefPointer<Corvane::IDataStream> Encode(Corvane::IDataStream* input, const CodecData* data) const override;
  void EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const override;
  // Inflates the container and decodes the PVR file inside it with the
  // registry's "pvr" codec.
  DecodedData Decode(Corvane::IDataStream* input) const override;
  std::string MagicNumberToFileExt(const void* magic, size_t length) const override;

 private:
  static PVRTCCCZCodec* ms_Instance;
};

}  // namespace Glimmet
