// Codecs turn image files into raw pixels plus a description, and raw pixels
// back into files. They are found through one process-wide registry keyed by
// a lower-case type text, in practice the file extension without its point.
//
// Decoded pixels are what textures upload: rows tightly packed (width x
// bytes per pixel of the format), levels from the largest down, faces one
// after the other with all their levels. The row order is each codec's own
// (FreeImage formats: bottom row first; DDS and PVR: the file's order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CorvaneByteOrder.h"
#include "CorvaneMemoryDataStream.h"
#include "CorvaneMemoryObject.h"
#include "GlimmetPixelFormat.h"

namespace Glimmet {

// A MemoryManager buffer, owned until a decoder hands it to its stream.
struct CodecBufferFree {
  void operator()(uint8_t* buffer) const;
};
using CodecBuffer = std::unique_ptr<uint8_t, CodecBufferFree>;
// `size` zeroed bytes, or null when there is no memory for them.
CodecBuffer AllocateCodecBuffer(size_t size);

class Codec : public Corvane::MemoryObject {
 public:
  // What comes with decoded data, or goes with data to encode.
  class CodecData : public Corvane::RefObject {
   public:
    virtual std::string GetDataType() const { return "CodecData"; }
  };

  // The pixel data and its description. The stream holds its buffer as
  // long as it lives (copy the pixels to keep them longer); releasing the
  // pair releases the description first, then the stream.
  struct DecodedData {
    Corvane::RefPointer<Corvane::MemoryDataStream> Stream;
    Corvane::RefPointer<CodecData> Data;
  };

  explicit Codec(const std::string& type) : m_Type(type) {}
  ~Codec() override = default;
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;

  // A new stream holding the encoded file of the pixels in `input`.
  virtual Corvane::RefPointer<Corvane::IDataStream> Encode(Corvane::IDataStream* input,
                                                           const CodecData* data) const = 0;
  // Writes the encoded file under `fileName` on the operating system's file
  // system, not through the engine's.
  virtual void EncodeToFile(Corvane::IDataStream* input, const std::string& fileName, const CodecData* data) const = 0;
  // Decodes from the stream's current position. Any damage throws
  // Corvane::Exception; nothing is returned half made.
  virtual DecodedData Decode(Corvane::IDataStream* input) const = 0;
  // Decode of the file `fileName` (named in messages only). A refusal
  // keeps the decoder's text and adds the file's name and what its bytes
  // show, so that an icon named .png, or a variant the library refuses,
  // says what it is: "Error decoding image (ui/a.png holds ICO data)".
  DecodedData DecodeFile(Corvane::IDataStream* input, const std::string& fileName) const;
  virtual std::string GetType() const { return m_Type; }
  virtual std::string GetDataType() const = 0;
  virtual bool MagicNumberMatch(const void* magic, size_t length) const {
    return !MagicNumberToFileExt(magic, length).empty();
  }
  // The type text when the leading bytes identify the codec's format, else "".
  virtual std::string MagicNumberToFileExt(const void* magic, size_t length) const = 0;

  // Adds the codec under its type; a type already registered throws and
  // keeps the first codec. The registry does not own the codec.
  static void RegisterCodec(Codec* codec);
  // Removes every entry whose codec is this one.
  static void UnregisterCodec(Codec* codec);
  // The codec of a type or extension in any case; null when none.
  static Codec* GetCodec(const std::string& type);
  // The registered types, in order.
  static std::vector<std::string> GetCodecTypes();
  // What the leading bytes of a picture file are, as the registered codecs
  // recognise them: "PNG data" (with the header's depth and colour type for
  // PNG and BMP), "ICO data", or that no known format matches.
  static std::string DescribeBytes(const uint8_t* bytes, size_t size);

 private:
  std::string m_Type;
};

class ImageCodec : public Codec {
 public:
  enum ImageFlags : uint32_t {
    // The data is kept in its compressed format.
    IF_COMPRESSED = 1,
    // Six faces.
    IF_CUBEMAP = 2,
    IF_3D_TEXTURE = 4,
  };

  class ImageData : public CodecData {
   public:
    std::string GetDataType() const override { return "ImageData"; }

    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 1;
    // Bytes of all pixel data.
    size_t Size = 0;
    // Levels below the top one.
    uint32_t MipmapCount = 0;
    uint32_t Flags = 0;
    PixelFormat Format = PF_UNKNOWN;
  };

  using Codec::Codec;

  std::string GetDataType() const override { return "ImageCodec"; }

  // The description of decoded data (null when it carries none).
  static const ImageData* GetImageData(const DecodedData& decoded) {
    return static_cast<const ImageData*>(decoded.Data.Get());
  }

  // No codec hands out more decoded bytes than this: a small file that
  // claims a huge picture is refused before anything that size is
  // allocated. 8192 x 8192 texels of four bytes.
  static constexpr size_t MAX_DECODED_SIZE = size_t(256) << 20;

 protected:
  // The owning stream and the description a decoder hands back.
  static DecodedData MakeDecoded(CodecBuffer buffer, size_t size, ImageData* data);
};

// The bytes of a stream from its current position to its end, for a
// decoder to parse with every read checked against Size(): the stream's own
// buffer when it is a memory stream, else a copy. The stream is left at its
// end.
class CodecInput {
 public:
  explicit CodecInput(Corvane::IDataStream* stream);
  ~CodecInput();
  CodecInput(const CodecInput&) = delete;
  CodecInput& operator=(const CodecInput&) = delete;

  const uint8_t* Data() const { return m_Data; }
  size_t Size() const { return m_Size; }
  // False when the stream could not be read.
  bool IsValid() const { return m_Valid; }

 private:
  uint8_t* m_Copy = nullptr;
  const uint8_t* m_Data = nullptr;
  size_t m_Size = 0;
  bool m_Valid = false;
};

using Corvane::LoadBE16;
using Corvane::LoadBE32;
using Corvane::LoadLE32;


}  // namespace Glimmet
