// DDS files: decoding of uncompressed, floating-point and DXT data (DXT
// blocks are decompressed in software when the renderer cannot take them),
// and writing of uncompressed 2D, cube and volume images.
#pragma once

#include "GlimmetCodec.h"

namespace Glimmet {

class DDSCodec : public ImageCodec {
 public:
  DDSCodec() : ImageCodec("dds") {}

  // Creates and registers the one DDS codec unless it exists.
  static void Startup();

  // Always throws: DDS files are only written to files.
  Corvane::RefPointer<Corvane::IDataStream> Encode(Corvane::IDataStream* input, const CodecData* data) const override;
  // PF_R8G8B8, PF_A8R8G8B8, PF_X8R8G8B8 and PF_FLOAT32_R images without
  // mipmaps whose width is a power of two (and square when a volume).
  void EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const override;
  // Rows keep the file's order. With `keepCompressed` DXT data stays
  // compressed; the one-argument form asks the compressed query (the
  // graphics context's: whether its renderer takes DXT textures), and
  // decompresses without one.
  DecodedData Decode(Corvane::IDataStream* input) const override;
  DecodedData Decode(Corvane::IDataStream* input, bool keepCompressed) const;
  std::string MagicNumberToFileExt(const void* magic, size_t length) const override;

  // Decompresses one 8-byte DXT colour block into 16 RGBA values (row by
  // row). For PF_DXT1 the whole colour is replaced; otherwise only red,
  // green and blue, and the alpha already in `colours` stays.
  static void DecodeColourBlock(const uint8_t* block, PixelFormat format, float colours[16][4]);
  // The alpha values of an 8-byte explicit (DXT2, DXT3) or interpolated
  // (DXT4, DXT5) alpha block.
  static void DecodeExplicitAlphaBlock(const uint8_t* block, float colours[16][4]);
  static void DecodeInterpolatedAlphaBlock(const uint8_t* block, float colours[16][4]);

  using CompressedQuery = bool (*)();
  static void SetCompressedQuery(CompressedQuery query);

 private:
  static DDSCodec* ms_Instance;
  static CompressedQuery ms_TakesCompressed;
};

}  // namespace Glimmet
