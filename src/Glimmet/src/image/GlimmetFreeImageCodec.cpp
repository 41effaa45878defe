#include "GlimmetFreeImageCodec.h"

#include <FreeImage.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneStringUtil.h"

namespace Glimmet {

namespace {

constexpr char kErrorDecoding[] = "Error decoding image";
constexpr char kUnsupportedImage[] = "Unknown or unsupported image format";
constexpr char kInvalidFormat[] = "Invalid image format";
constexpr char kAllocateFailed[] = "FreeImage_AllocateT failed - possibly out of memory.";
constexpr char kErrorEncoding[] = "Error encoding image";
constexpr char kShortPixels[] = "Pixel data shorter than the image";
constexpr char kMessagePrefix[] = "FreeImage error: ";
constexpr char kMessageFormat[] = " when loading format ";

// The formats the engine takes through the library, in the library's order.
// Its other plug-ins never see outside bytes.
constexpr FREE_IMAGE_FORMAT kFormats[] = {FIF_BMP, FIF_JPEG, FIF_PNG};

// The codecs Startup made; they are deleted by Shutdown.
std::vector<FreeImageCodec*>& StartedCodecs() {
  static std::vector<FreeImageCodec*> codecs;
  return codecs;
}

// The library reports trouble through one process-wide callback, called on
// the thread that made the failing call. Throwing from it would unwind
// through the library's C frames, so the first message is kept here and the
// operation throws once the library call has returned.
struct CapturedMessage {
  bool present = false;
  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
  std::string text;
};

thread_local CapturedMessage t_Message;

void OnLibraryMessage(FREE_IMAGE_FORMAT format, const char* message) {
  if (t_Message.present) return;
  try {
    t_Message.text = message ? message : "";
  } catch (...) {
    // Out of memory for the text: an empty message still fails the call.
  }
  t_Message.format = format;
  t_Message.present = true;
}

// Clears the captured message for one operation.
class MessageScope {
 public:
  MessageScope() { t_Message = CapturedMessage(); }
  ~MessageScope() { t_Message = CapturedMessage(); }
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;

  // Decoding and format detection: the message with the format's name.
  void ThrowIfDecodingFailed() const {
    if (!t_Message.present) return;
    std::string text = kMessagePrefix + t_Message.text;
    if (const char* name = FreeImage_GetFormatFromFIF(t_Message.format)) text += kMessageFormat + std::string(name);
    CORVANE_THROW(text);
  }
  // Encoding: the message as it stands.
  void ThrowIfEncodingFailed() const {
    if (t_Message.present) CORVANE_THROW(t_Message.text);
  }
};

struct BitmapUnload {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapUnload>;

struct MemoryClose {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};
using Memory = std::unique_ptr<FIMEMORY, MemoryClose>;

// The library keeps 24- and 32-bit pixels blue first on little-endian
// machines; the engine hands them out red first.
constexpr bool kLibraryStoresBlueFirst = FREEIMAGE_COLORORDER == FREEIMAGE_COLORORDER_BGR;

// One row from the library's layout to the engine's. The destination may
// be the source or lie below it in the same buffer: each pixel is read
// before anything at or above it is written.
void MoveRow(const uint8_t* source, uint8_t* destination, PixelFormat format, uint32_t width, size_t rowBytes) {
  if (kLibraryStoresBlueFirst && format == PF_B8G8R8) {
    PixelUtil::BulkPixelConversion(source, PF_R8G8B8, destination, PF_B8G8R8, width);
  } else if (kLibraryStoresBlueFirst && format == PF_A8B8G8R8) {
    PixelUtil::BulkPixelConversion(source, PF_A8R8G8B8, destination, PF_A8B8G8R8, width);
  } else if (source != destination) {
    std::memmove(destination, source, rowBytes);
  }
}

// Decoded pixels left in the library's bitmap, which the stream keeps until
// it is closed: a picture is never copied out of the library, so decoding
// needs one picture's memory, not two. The buffer belongs to the bitmap and
// cannot be taken over.
class BitmapDataStream final : public Corvane::FixedMemoryDataStream {
 public:
  BitmapDataStream(FIBITMAP* bitmap, size_t size)
      : FixedMemoryDataStream(FreeImage_GetBits(bitmap), int64_t(size), false), m_Bitmap(bitmap) {}
  ~BitmapDataStream() override { Unload(); }

  void Close() override {
    FixedMemoryDataStream::Close();
    Unload();
  }

 private:
  void Unload() {
    if (m_Bitmap) FreeImage_Unload(m_Bitmap);
    m_Bitmap = nullptr;
  }

  FIBITMAP* m_Bitmap;
};

// A conversion made by the library, which then replaces the bitmap.
void Replace(Bitmap& bitmap, FIBITMAP* converted, const MessageScope& scope) {
  Bitmap replacement(converted);
  scope.ThrowIfDecodingFailed();
  if (!replacement) CORVANE_THROW(kErrorDecoding);
  bitmap = std::move(replacement);
}

// The library's colour type of a standard bitmap. Above 8 bits it can only
// be RGB, RGB with alpha or CMYK, and only CMYK matters here: the library
// would otherwise scan every pixel of an opaque 32-bit picture for alpha.
FREE_IMAGE_COLOR_TYPE ColourType(FIBITMAP* bitmap) {
  const unsigned bits = FreeImage_GetBPP(bitmap);
  if (bits <= 8) return FreeImage_GetColorType(bitmap);
  const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap);
  return bits == 32 && profile && (profile->flags & FIICC_COLOR_IS_CMYK) ? FIC_CMYK : FIC_RGB;
}

PixelFormat StandardBitmapFormat(Bitmap& bitmap, const MessageScope& scope) {
  const FREE_IMAGE_COLOR_TYPE colourType = ColourType(bitmap.get());
  if (FreeImage_GetBPP(bitmap.get()) <= 8 && FreeImage_IsTransparent(bitmap.get())) {
    // A palette with a transparency table (a PNG's tRNS chunk): its alpha
    // survives only in 32 bits, whatever colours the palette holds.
    Replace(bitmap, FreeImage_ConvertTo32Bits(bitmap.get()), scope);
  } else if (colourType == FIC_MINISWHITE || colourType == FIC_MINISBLACK) {
    Replace(bitmap, FreeImage_ConvertToGreyscale(bitmap.get()), scope);
  } else if (FreeImage_GetBPP(bitmap.get()) < 8 || colourType == FIC_PALETTE || colourType == FIC_CMYK) {
    Replace(bitmap, FreeImage_ConvertTo24Bits(bitmap.get()), scope);
  }
  switch (FreeImage_GetBPP(bitmap.get())) {
    case 8:
      return PF_L8;
    case 16:
      return FreeImage_GetGreenMask(bitmap.get()) == FI16_565_GREEN_MASK ? PF_R5G6B5 : PF_A1R5G5B5;
    case 24:
      return PF_B8G8R8;
    case 32:
      return PF_A8B8G8R8;
    default:
      CORVANE_THROW(kUnsupportedImage);
  }
}

PixelFormat DecodedFormat(Bitmap& bitmap, const MessageScope& scope) {
  switch (FreeImage_GetImageType(bitmap.get())) {
    case FIT_BITMAP:
      return StandardBitmapFormat(bitmap, scope);
    case FIT_UINT16:
    case FIT_INT16:
      return PF_L16;
    case FIT_FLOAT:
      return PF_FLOAT32_R;
    case FIT_RGB16:
      return PF_SHORT_RGB;
    case FIT_RGBA16:
      return PF_SHORT_RGBA;
    case FIT_RGBF:
      return PF_FLOAT32_RGB;
    case FIT_RGBAF:
      return PF_FLOAT32_RGBA;
    default:
      CORVANE_THROW(kUnsupportedImage);
  }
}

// No texture is wider or taller than this, so no picture is either: a
// run-length-coded file of a few bytes may otherwise state a picture of one
// column and tens of millions of rows, within the byte limit, that costs
// seconds to decode and convert row by row.
constexpr uint64_t kMaxPictureSide = 16384;

// Refuses, from the header alone, a picture larger than any codec hands
// out, before the library allocates it.
void CheckPictureSize(FREE_IMAGE_FORMAT format, FIMEMORY* memory, const MessageScope& scope) {
  if (!FreeImage_FIFSupportsNoPixels(format)) return;
  const Bitmap header(FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS));
  scope.ThrowIfDecodingFailed();
  if (!header) CORVANE_THROW(kErrorDecoding);
  const uint64_t width = FreeImage_GetWidth(header.get()), height = FreeImage_GetHeight(header.get());
  const uint64_t bytesPerPixel = (FreeImage_GetBPP(header.get()) < 32 ? 32 : FreeImage_GetBPP(header.get())) / 8;
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height * bytesPerPixel > ImageCodec::MAX_DECODED_SIZE)
    CORVANE_THROW(kErrorDecoding);
  FreeImage_SeekMemory(memory, 0, SEEK_SET);
}

// An uncompressed BMP holds every row it states; the library would read one
// that does not as a picture of the stated size, allocated and filled from
// nothing. Run-length-coded files are left to the library.
bool BmpRowsFitTheFile(const uint8_t* data, size_t size) {
  constexpr size_t kInfoStart = 14;
  if (size < kInfoStart + 4) return true;  // the library refuses it
  const uint32_t dataOffset = LoadLE32(data + 10);
  const uint32_t infoSize = LoadLE32(data + kInfoStart);
  uint64_t width, height, bitCount;
  if (infoSize == 12 && size >= kInfoStart + 12) {
    width = uint16_t(data[18] | data[19] << 8);
    height = uint16_t(data[20] | data[21] << 8);
    bitCount = uint16_t(data[24] | data[25] << 8);
  } else if (infoSize >= 40 && size >= kInfoStart + 40) {
    const uint32_t compression = LoadLE32(data + 30);
    if (compression != 0 && compression != 3 && compression != 6) return true;
    width = uint64_t(std::abs(int64_t(int32_t(LoadLE32(data + 18)))));
    height = uint64_t(std::abs(int64_t(int32_t(LoadLE32(data + 22)))));
    bitCount = uint16_t(data[28] | data[29] << 8);
  } else {
    return true;
  }
  const uint64_t stride = (width * bitCount + 31) / 32 * 4;
  return uint64_t(dataOffset) + stride * height <= size;
}

struct EncodeTarget {
  PixelFormat format;
  FREE_IMAGE_TYPE type;
};

EncodeTarget ChooseTarget(PixelFormat source) {
  switch (source) {
    case PF_L8:
    case PF_A8:
      return {source, FIT_BITMAP};
    case PF_L16:
      return {PF_L16, FIT_UINT16};
    case PF_FLOAT16_RGB:
    case PF_FLOAT16_GR:
    case PF_FLOAT32_GR:
    case PF_FLOAT32_RGB:
      return {PF_FLOAT32_RGB, FIT_RGBF};
    case PF_FLOAT16_RGBA:
    case PF_FLOAT32_RGBA:
      return {PF_FLOAT32_RGBA, FIT_RGBAF};
    case PF_SHORT_RGBA:
      return {PF_SHORT_RGBA, FIT_RGBA16};
    case PF_FLOAT16_R:
    case PF_FLOAT32_R:
      return {PF_FLOAT32_R, FIT_FLOAT};
    case PF_SHORT_GR:
    case PF_SHORT_RGB:
      return {PF_SHORT_RGB, FIT_RGB16};
    default:
      break;
  }
  if ((source >= PF_A4L4 && source <= PF_A2B10G10R10) || (source >= PF_X8R8G8B8 && source <= PF_R8G8B8A8) ||
      source == PF_R3G3B2) {
    return {PixelUtil::HasAlpha(source) ? PF_A8B8G8R8 : PF_B8G8R8, FIT_BITMAP};
  }
  CORVANE_THROW(kInvalidFormat);
}

}  // namespace

void FreeImageCodec::Startup() {
  std::vector<FreeImageCodec*>& codecs = StartedCodecs();
  if (!codecs.empty()) return;
  FreeImage_Initialise(FALSE);
  for (const FREE_IMAGE_FORMAT format : kFormats) {
    const char* list = FreeImage_GetFIFExtensionList(format);
    if (!list) continue;
    for (const std::string& extension : Corvane::StringUtil::Split(list, ",")) {
      if (GetCodec(extension)) continue;
      codecs.push_back(new FreeImageCodec(extension, format));
      RegisterCodec(codecs.back());
    }
  }
  FreeImage_SetOutputMessage(OnLibraryMessage);
}

void FreeImageCodec::Shutdown() {
  std::vector<FreeImageCodec*>& codecs = StartedCodecs();
  if (codecs.empty()) return;
  FreeImage_DeInitialise();
  for (FreeImageCodec* codec : codecs) {
    UnregisterCodec(codec);
    delete codec;
  }
  codecs.clear();
}

std::string FreeImageCodec::MagicNumberToFileExt(const void* magic, size_t length) const {
  if (!magic || length == 0 || length > INT_MAX) return "";
  const MessageScope scope;
  FREE_IMAGE_FORMAT format;
  {
    const Memory memory(FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(magic)), DWORD(length)));
    if (!memory) return "";
    format = FreeImage_GetFileTypeFromMemory(memory.get(), int(length));
  }
  scope.ThrowIfDecodingFailed();
  const char* name = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFormatFromFIF(format);
  if (!name) return "";
  std::string extension = name;
  Corvane::StringUtil::ToLower(extension);
  return extension;
}

Codec::DecodedData FreeImageCodec::Decode(Corvane::IDataStream* input) const {
  const MessageScope scope;
  const FREE_IMAGE_FORMAT format = FREE_IMAGE_FORMAT(m_FreeImageFormat);
  Bitmap bitmap;
  {
    const CodecInput bytes(input);
    if (!bytes.IsValid() || bytes.Size() == 0 || bytes.Size() > INT_MAX) CORVANE_THROW(kErrorDecoding);
    if (format == FIF_BMP && !BmpRowsFitTheFile(bytes.Data(), bytes.Size())) CORVANE_THROW(kErrorDecoding);
    const Memory memory(FreeImage_OpenMemory(const_cast<BYTE*>(bytes.Data()), DWORD(bytes.Size())));
    if (!memory) CORVANE_THROW(kErrorDecoding);
    CheckPictureSize(format, memory.get(), scope);
    bitmap.reset(FreeImage_LoadFromMemory(format, memory.get(), 0));
  }
  scope.ThrowIfDecodingFailed();
  if (!bitmap) CORVANE_THROW(kErrorDecoding);

  Corvane::RefPointer<ImageData> description(new ImageData());
  description->Width = FreeImage_GetWidth(bitmap.get());
  description->Height = FreeImage_GetHeight(bitmap.get());
  description->Format = DecodedFormat(bitmap, scope);

  const uint32_t width = description->Width, height = description->Height;
  const size_t rowBytes = size_t(PixelUtil::GetNumElemBytes(description->Format)) * width;
  description->Size = rowBytes * height;
  if (description->Size > MAX_DECODED_SIZE || rowBytes > FreeImage_GetPitch(bitmap.get())) {
    CORVANE_THROW(kErrorDecoding);
  }
  // Rows tightly packed in place, bottom row first as the library keeps them.
  uint8_t* const pixels = FreeImage_GetBits(bitmap.get());
  for (uint32_t y = 0; y < height; ++y) {
    MoveRow(FreeImage_GetScanLine(bitmap.get(), int(y)), pixels + y * rowBytes, description->Format, width, rowBytes);
  }
  DecodedData decoded;
  decoded.Data = description.Get();
  decoded.Stream = new BitmapDataStream(bitmap.release(), description->Size);
  return decoded;
}

namespace {

// Builds the library's bitmap of the pixels in `input` as `codecFormat`
// can export them, rows in the engine's order.
Bitmap MakeBitmap(FREE_IMAGE_FORMAT codecFormat, Corvane::IDataStream* input, const Codec::CodecData* data,
                  const MessageScope& scope) {
  const auto* image = dynamic_cast<const ImageCodec::ImageData*>(data);
  if (!image) CORVANE_THROW(kInvalidFormat);
  const PixelFormat source = image->Format;
  EncodeTarget target = ChooseTarget(source);
  const auto exportsBits = [codecFormat](PixelFormat format) {
    const int bits = int(PixelUtil::GetNumElemBytes(format) * 8);
    // JPEG's 32 bits are CMYK, never red, green, blue and alpha.
    if (codecFormat == FIF_JPEG && bits == 32) return false;
    return FreeImage_FIFSupportsExportBPP(codecFormat, bits) != FALSE;
  };
  if (!FreeImage_FIFSupportsExportType(codecFormat, target.type) || !exportsBits(target.format)) {
    if (target.format == PF_A8R8G8B8) target.format = PF_R8G8B8;
    if (target.format == PF_A8B8G8R8) target.format = PF_B8G8R8;
  }
  if (!exportsBits(target.format) && PixelUtil::HasAlpha(source)) {
    const uint32_t bits = PixelUtil::GetNumElemBytes(target.format) * 8;
    if (bits == 32 && FreeImage_FIFSupportsExportBPP(codecFormat, 24)) target.format = PF_B8G8R8;
    if (bits == 128 && FreeImage_FIFSupportsExportBPP(codecFormat, 96)) target.format = PF_FLOAT32_RGB;
  }
  if (target.format == PF_FLOAT32_RGB) target.type = FIT_RGBF;
  // A file format that cannot hold the pixels' type (16 bits a channel or
  // floats in a BMP or JPEG, floats in a PNG) gets them at 8 bits a
  // channel: the library would otherwise write a file no reader opens.
  if (!FreeImage_FIFSupportsExportType(codecFormat, target.type)) {
    if (PixelUtil::GetComponentCount(source) == 1 && !PixelUtil::HasAlpha(source)) {
      target = {PF_L8, FIT_BITMAP};
    } else {
      target = {PixelUtil::HasAlpha(source) && exportsBits(PF_A8B8G8R8) ? PF_A8B8G8R8 : PF_B8G8R8, FIT_BITMAP};
    }
  }
  if (!FreeImage_FIFSupportsExportType(codecFormat, target.type) ||
      (target.type == FIT_BITMAP && !exportsBits(target.format))) {
    CORVANE_THROW(kInvalidFormat);
  }

  const uint32_t width = image->Width, height = image->Height;
  const CodecInput pixels(input);
  const size_t needed = PixelUtil::GetMemorySize(width, height, source);
  if (!pixels.IsValid() || pixels.Size() < needed) CORVANE_THROW(kShortPixels);
  const uint8_t* rows = pixels.Data();
  CodecBuffer converted;
  if (target.format != source) {
    converted = AllocateCodecBuffer(PixelUtil::GetMemorySize(width, height, target.format));
    if (!converted) CORVANE_THROW(kAllocateFailed);
    PixelUtil::BulkPixelConversion(PixelBox(width, height, 1, source, const_cast<uint8_t*>(rows)),
                                   PixelBox(width, height, 1, target.format, converted.get()));
    rows = converted.get();
  }

  const uint32_t bytesPerPixel = PixelUtil::GetNumElemBytes(target.format);
  Bitmap bitmap(FreeImage_AllocateT(target.type, int(width), int(height), int(bytesPerPixel * 8)));
  scope.ThrowIfEncodingFailed();
  if (!bitmap) CORVANE_THROW(kAllocateFailed);
  if (target.format == PF_L8 || target.format == PF_A8) {
    // A grey palette, so that the file shows the values as grey levels.
    bitmap.reset(FreeImage_ConvertToGreyscale(bitmap.get()));
    scope.ThrowIfEncodingFailed();
    if (!bitmap) CORVANE_THROW(kAllocateFailed);
  }
  const size_t rowBytes = size_t(bytesPerPixel) * width;
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* line = FreeImage_GetScanLine(bitmap.get(), int(y));
    const uint8_t* row = rows + y * rowBytes;
    if (kLibraryStoresBlueFirst && target.format == PF_B8G8R8) {
      PixelUtil::BulkPixelConversion(row, PF_B8G8R8, line, PF_R8G8B8, width);
    } else if (kLibraryStoresBlueFirst && target.format == PF_A8B8G8R8) {
      PixelUtil::BulkPixelConversion(row, PF_A8B8G8R8, line, PF_A8R8G8B8, width);
    } else {
      std::memcpy(line, row, rowBytes);
    }
  }
  return bitmap;
}

}  // namespace

Corvane::RefPointer<Corvane::IDataStream> FreeImageCodec::Encode(Corvane::IDataStream* input,
                                                                 const CodecData* data) const {
  const MessageScope scope;
  const FREE_IMAGE_FORMAT format = FREE_IMAGE_FORMAT(m_FreeImageFormat);
  const Bitmap bitmap = MakeBitmap(format, input, data, scope);
  const Memory memory(FreeImage_OpenMemory());
  const bool saved = memory && FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), 0);
  scope.ThrowIfEncodingFailed();
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (!saved || !FreeImage_AcquireMemory(memory.get(), &bytes, &size)) CORVANE_THROW(kErrorEncoding);
  CodecBuffer copy = AllocateCodecBuffer(size);
  if (!copy) CORVANE_THROW(kErrorEncoding);
  std::memcpy(copy.get(), bytes, size);
  return Corvane::RefPointer<Corvane::IDataStream>(new Corvane::FixedMemoryDataStream(copy.release(), size, true));
}

void FreeImageCodec::EncodeToFile(Corvane::IDataStream* input, const std::string& fileName,
                                  const CodecData* data) const {
  // Encoded whole in memory first: a refusal leaves any old file as it was.
  const Corvane::RefPointer<Corvane::IDataStream> encoded = Encode(input, data);
  uint8_t* bytes = nullptr;
  int64_t size = 0;
  static_cast<Corvane::FixedMemoryDataStream*>(encoded.Get())->GetBuffer(bytes, size);
  if (!Corvane::OperationSystem::ReplaceFile(fileName, {{bytes, size_t(size)}}))
    CORVANE_THROW(kErrorEncoding + (": " + fileName));
}

}  // namespace Glimmet
