#include "GlimmetGLESTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "CorvaneException.h"
#include "CorvaneMemoryManager.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneWarning.h"
#include "GlimmetGLESRenderer.h"
#include "GlimmetPixelFormat.h"

namespace Glimmet {

namespace {

// Lines that error reports of textures have always named.
constexpr int kLineNoExtension = 160;
constexpr int kLineFileMissing = 170;
constexpr int kLineNoCodecExtension = 197;
constexpr int kLineCompressedFormat = 304;
constexpr int kLineAnisotropicMag = 452;
constexpr int kLineAnisotropicMin = 473;

const char kNoAnisotropicMag[] = "OpenGL ES does not support an anisotropic magnification filter";
const char kNoAnisotropicMin[] = "OpenGL ES does not support ITexture::FT_Anisotropic";
const char kNoBorder[] = "OpenGL ES does not support ITexture::AM_Border";
const char kCompressedFormatDiffers[] = "the compressed formats differ";

const char kNoExtension[] = "the texture file's name has no extension";
// "cannot create a texture: " + name + " not found"
const char kCreatingTexture[] = "cannot create a texture: ";
const char kFileMissing[] = " not found";
// "cannot decode " + name + ": " + why
const char kDecoding[] = "cannot decode ";
// "no codec reads the extension " + extension
const char kNoCodec[] = "no codec reads the extension ";
const char kShortPixels[] = "the pixel data is short";
// "a texture cannot take the pixel format " + name
const char kNoUpload[] = "a texture cannot take the pixel format ";
// "the texture is too large: " + width x height + " " + name
const char kTooLarge[] = "the texture is too large: ";

std::string DecodeFailure(const std::string& fileName, const std::string& why) {
  return kDecoding + fileName + ": " + why;
}

// The text of a missing texture file: the exception's, which
// scripts and the error box may read.
std::string MissingFileText(const std::string& fileName) { return kCreatingTexture + fileName + kFileMissing; }

// What the game writer reads of a missing file, after its name: where it
// was looked for and what stands in. A name is read from the game's folder
// (the working directory, its packages first), never from beside the file
// that named it (a particle list, a map), which the folder shows.
std::string MissingFileConsequence(const std::string& fileName) {
  const char* const standsIn = "the empty image stands in";
  std::string folder;
  const bool fromFolder = !fileName.empty() && fileName[0] != '/' && fileName[0] != '\\';
  if (!fromFolder || !Corvane::OperationSystem::GetWorkingPath(folder)) return standsIn;
  return "looked for from the game's folder " + folder + " (its packages first); " + standsIn;
}

// The line the log gets: in English, placed at the script that asked.
void WarnMissingFile(const std::string& fileName) {
  Corvane::NameWarning warning("image file", fileName);
  if (warning.IsDue()) warning.Write(MissingFileConsequence(fileName));
}

// The text after the name's last point; empty without one.
std::string ExtensionOf(const std::string& fileName) {
  const std::string::size_type point = fileName.rfind('.');
  return point == std::string::npos ? std::string() : fileName.substr(point + 1);
}

// Closes a file opened through the engine's file system when the scope
// ends, however it ends.
class FileCloser {
 public:
  explicit FileCloser(Corvane::FILEOPENINFO& info) : m_Info(info) {}
  ~FileCloser() {
    if (m_Info.m_FileHandle == 0) return;
    if (Corvane::FileSystem* files = Corvane::FileSystem::Instance()) files->CloseFile(m_Info);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  Corvane::FILEOPENINFO& m_Info;
};

struct UploadFormat {
  GLenum format;
  GLenum type;
  // What OpenGL keeps: the upload format itself unless a deeper one is
  // named.
  GLint internalFormat = 0;

  GLint Internal() const { return internalFormat ? internalFormat : GLint(format); }
};

// What OpenGL is told the bytes of a pixel are. The bytes go over in memory
// order, so a format shows its true colours only where its memory order
// matches (PF_A8B8G8R8, the decoders' format, is red, green, blue, alpha).
UploadFormat GetUploadFormat(PixelFormat format) {
  switch (format) {
    case PF_L8:
      return {GL_LUMINANCE, GL_UNSIGNED_BYTE};
    case PF_L16:
      // Two bytes a pixel: as bytes, OpenGL would take half of each row.
      return {GL_LUMINANCE, GL_UNSIGNED_SHORT};
    case PF_A8:
      return {GL_ALPHA, GL_UNSIGNED_BYTE};
    case PF_BYTE_LA:
      return {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
    case PF_R5G6B5:
    case PF_B5G6R5:
      return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case PF_R8G8B8:
    case PF_B8G8R8:
      return {GL_RGB, GL_UNSIGNED_BYTE};
    case PF_A4R4G4B4:
      return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
    case PF_A1R5G5B5:
      return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
    case PF_A8R8G8B8:
    case PF_A8B8G8R8:
    case PF_X8R8G8B8:
    case PF_X8B8G8R8:
    case PF_R8G8B8A8:
      return {GL_RGBA, GL_UNSIGNED_BYTE};
    case PF_B8G8R8A8:
      return {GL_BGRA, GL_UNSIGNED_BYTE};
    // 16 bits a channel (16-bit PNGs), kept at that depth.
    case PF_SHORT_RGB:
      return {GL_RGB, GL_UNSIGNED_SHORT, GL_RGB16};
    case PF_SHORT_RGBA:
      return {GL_RGBA, GL_UNSIGNED_SHORT, GL_RGBA16};
    default:
      return {GL_RGBA, 0};
  }
}

// What pixels of a format are uploaded as: their own bytes where the table
// has a type for them (or they are compressed), else converted to 8 bits a
// channel. A format without colours to convert (PF_DEPTH, PF_UNKNOWN) is
// refused by name: uploaded as it stands it would show garbage.
PixelFormat UploadedFormat(PixelFormat format) {
  if (PixelUtil::IsCompressed(format) || GetUploadFormat(format).type != 0) return format;
  if (format == PF_UNKNOWN || PixelUtil::IsDepth(format) || PixelUtil::GetNumElemBytes(format) == 0)
    CORVANE_THROW(kNoUpload + std::string(PixelUtil::GetFormatName(format)));
  return PF_A8B8G8R8;
}

// Sizes OpenGL takes: each side and the level's bytes fit its signed
// 32-bit sizes.
void CheckUploadSize(unsigned width, unsigned height, PixelFormat format) {
  constexpr uint64_t kLargest = uint64_t(std::numeric_limits<GLsizei>::max());
  if (width > kLargest || height > kLargest || PixelUtil::GetMemorySize(width, height, format) > kLargest) {
    CORVANE_THROW(kTooLarge + std::to_string(width) + " x " + std::to_string(height) + " " +
                  PixelUtil::GetFormatName(format));
  }
}

// The pixels to hand OpenGL for `format`: `data` itself, or its pixels
// converted into `converted`.
const void* UploadPixels(const void* data, unsigned width, unsigned height, PixelFormat format,
                         PixelFormat uploaded, std::vector<unsigned char>& converted) {
  if (uploaded == format || !data) return data;
  converted.assign(PixelUtil::GetMemorySize(width, height, uploaded), 0);
  PixelUtil::BulkPixelConversion(PixelBox(width, height, 1, format, const_cast<void*>(data)),
                                 PixelBox(width, height, 1, uploaded, converted.data()));
  return converted.data();
}

// The bytes OpenGL moves for one pixel of an upload format; 0 when it moves
// none (the formats without an upload type).
unsigned GLBytesPerPixel(const UploadFormat& upload) {
  switch (upload.type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
      return 2;
    case GL_UNSIGNED_SHORT:
      return upload.format == GL_LUMINANCE ? 2 : upload.format == GL_RGB ? 6 : upload.format == GL_RGBA ? 8 : 0;
    case GL_UNSIGNED_BYTE:
      switch (upload.format) {
        case GL_LUMINANCE:
        case GL_ALPHA:
          return 1;
        case GL_LUMINANCE_ALPHA:
          return 2;
        case GL_RGB:
          return 3;
        default:
          return 4;
      }
    default:
      return 0;
  }
}

// The driver's own enumerants for the compressed families; the plain format
// of the upload table names no compression.
GLenum CompressedInternalFormat(PixelFormat format) {
  switch (format) {
    case PF_DXT1:
      return GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
    case PF_DXT2:
    case PF_DXT3:
      return GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
    case PF_DXT4:
    case PF_DXT5:
      return GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
    case PF_PVRTC_RGB2:
      return GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG;
    case PF_PVRTC_RGBA2:
      return GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG;
    case PF_PVRTC_RGB4:
      return GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG;
    case PF_PVRTC_RGBA4:
      return GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG;
    default:
      return GetUploadFormat(format).format;
  }
}

// The unpack or pack alignment 1 for rows whose size is no multiple of 4,
// back to 4 at the end of the scope.
class RowAlignment {
 public:
  RowAlignment(GLenum parameter, uint64_t rowBytes) : m_Parameter(parameter), m_Changed(rowBytes % 4 != 0) {
    if (m_Changed) glPixelStorei(m_Parameter, 1);
  }
  ~RowAlignment() {
    if (m_Changed) glPixelStorei(m_Parameter, 4);
  }
  RowAlignment(const RowAlignment&) = delete;
  RowAlignment& operator=(const RowAlignment&) = delete;

 private:
  GLenum m_Parameter;
  bool m_Changed;
};

// Whether a width x height block at (x, y) lies wholly inside a texture of
// the given size: no empty block, no wrapping sums.
bool BlockInside(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t textureWidth,
                 uint64_t textureHeight) {
  return width > 0 && height > 0 && x + width <= textureWidth && y + height <= textureHeight;
}

uint32_t ClampToUInt32(size_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

}  // namespace

GLESTexture::~GLESTexture() { ReleaseName(); }

void GLESTexture::ApplyDefaultSamplerState() {
  glGenTextures(1, &m_TextureName);
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  switch (m_SamplerStates[SS_MAGFILTER]) {
    case FT_Point:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      break;
    case FT_Anisotropic:
      CORVANE_THROW_AT(kLineAnisotropicMag, kNoAnisotropicMag);
    default:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  switch (m_SamplerStates[SS_MINFILTER]) {
    case FT_Point:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      break;
    case FT_Anisotropic:
      CORVANE_THROW_AT(kLineAnisotropicMin, kNoAnisotropicMin);
    default:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  const GLenum axes[2] = {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T};
  const int lines[2] = {500, 527};
  for (int i = 0; i < 2; ++i) {
    switch (m_SamplerStates[SS_ADDRESSINGMODE_S + i]) {
      case AM_Wrap:
        glTexParameteri(GL_TEXTURE_2D, axes[i], GL_REPEAT);
        break;
      case AM_Mirror:
        glTexParameteri(GL_TEXTURE_2D, axes[i], GL_MIRRORED_REPEAT);
        break;
      case AM_Border:
        CORVANE_THROW_AT(lines[i], kNoBorder);
      default:
        glTexParameteri(GL_TEXTURE_2D, axes[i], GL_CLAMP_TO_EDGE);
    }
  }
}

void GLESTexture::ReleaseName() {
  if (m_TextureName == 0) return;
  glDeleteTextures(1, &m_TextureName);
  m_TextureName = 0;
  if (GLESRenderer* renderer = GLESRenderer::Instance()) renderer->ReportFreedTextureMemory(m_ReportedBytes);
  m_ReportedBytes = 0;
}

void GLESTexture::ReportAllocation() {
  m_ReportedBytes = ClampToUInt32(PixelUtil::GetMemorySize(m_Width, m_Height, m_PixelFormat));
  if (GLESRenderer* renderer = GLESRenderer::Instance())
    renderer->ReportAllocatedTextureMemory(m_FileName, m_ReportedBytes);
}

void GLESTexture::Create(unsigned width, unsigned height, PixelFormat format) {
  format = UploadedFormat(format);
  CheckUploadSize(width, height, format);
  ReleaseName();
  m_Width = width;
  m_Height = height;
  m_PixelFormat = format;
  ApplyDefaultSamplerState();
  const size_t bytes = PixelUtil::GetMemorySize(width, height, format);
  const std::vector<unsigned char> zeros(bytes, 0);
  if (PixelUtil::IsCompressed(format)) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedInternalFormat(format), GLsizei(width), GLsizei(height), 0,
                           GLsizei(bytes), zeros.data());
  } else {
    const UploadFormat upload = GetUploadFormat(format);
    const RowAlignment alignment(GL_UNPACK_ALIGNMENT, uint64_t(width) * PixelUtil::GetNumElemBytes(format));
    glTexImage2D(GL_TEXTURE_2D, 0, upload.Internal(), GLsizei(width), GLsizei(height), 0, upload.format,
                 upload.type, zeros.data());
  }
  ReportAllocation();
}

void GLESTexture::Unload() { ReleaseName(); }

void GLESTexture::Recreate() {
  // The old context took its names with it: nothing to delete, but the
  // memory is gone from the count.
  if (m_TextureName != 0) {
    m_TextureName = 0;
    if (GLESRenderer* renderer = GLESRenderer::Instance()) renderer->ReportFreedTextureMemory(m_ReportedBytes);
    m_ReportedBytes = 0;
  }
  if (!m_FileName.empty())
    LoadFromFile(m_FileName);
  else if (m_PixelFormat != PF_UNKNOWN)
    Create(m_Width, m_Height, m_PixelFormat);
}

void GLESTexture::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  // Refused before anything changes: the texture keeps what it held.
  const PixelFormat uploaded = UploadedFormat(format);
  CheckUploadSize(width, height, format);
  std::vector<unsigned char> converted;
  const void* pixels = UploadPixels(data, width, height, format, uploaded, converted);
  // A name from an earlier load would otherwise stay allocated for good.
  ReleaseName();
  m_PixelFormat = uploaded;
  m_Width = width;
  m_Height = height;
  ApplyDefaultSamplerState();
  if (PixelUtil::IsCompressed(uploaded)) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedInternalFormat(uploaded), GLsizei(width), GLsizei(height), 0,
                           GLsizei(PixelUtil::GetMemorySize(width, height, uploaded)), pixels);
  } else {
    const UploadFormat upload = GetUploadFormat(uploaded);
    const RowAlignment alignment(GL_UNPACK_ALIGNMENT, uint64_t(width) * PixelUtil::GetNumElemBytes(uploaded));
    glTexImage2D(GL_TEXTURE_2D, 0, upload.Internal(), GLsizei(width), GLsizei(height), 0, upload.format,
                 upload.type, pixels);
  }
  ReportAllocation();
}

void GLESTexture::LoadPartFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format,
                                     unsigned x, unsigned y) {
  if (m_TextureName == 0 || !data || !BlockInside(x, y, width, height, m_Width, m_Height)) return;
  const GLint row = GLint(m_Height - y - height);
  if (PixelUtil::IsCompressed(format)) {
    if (format != m_PixelFormat) CORVANE_THROW_AT(kLineCompressedFormat, kCompressedFormatDiffers);
    glBindTexture(GL_TEXTURE_2D, m_TextureName);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), row, GLsizei(width), GLsizei(height),
                              CompressedInternalFormat(m_PixelFormat),
                              GLsizei(PixelUtil::GetMemorySize(width, height, format)), data);
    return;
  }
  // Plain pixels into a compressed texture are no upload OpenGL takes.
  if (PixelUtil::IsCompressed(m_PixelFormat)) return;
  const PixelFormat uploaded = UploadedFormat(format);
  std::vector<unsigned char> converted;
  const void* pixels = UploadPixels(data, width, height, format, uploaded, converted);
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  const UploadFormat upload = GetUploadFormat(uploaded);
  const RowAlignment alignment(GL_UNPACK_ALIGNMENT, uint64_t(width) * PixelUtil::GetNumElemBytes(uploaded));
  glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), row, GLsizei(width), GLsizei(height), upload.format, upload.type,
                  pixels);
}

bool GLESTexture::ReadWhole(std::vector<unsigned char>& buffer) {
  if (m_TextureName == 0 || PixelUtil::IsCompressed(m_PixelFormat)) return false;
  const UploadFormat upload = GetUploadFormat(m_PixelFormat);
  const unsigned bytes = GLBytesPerPixel(upload);
  // OpenGL writes what the upload format says: refuse a format whose pixels
  // it would write in another size than the buffer's.
  if (bytes == 0 || bytes != PixelUtil::GetNumElemBytes(m_PixelFormat)) return false;
  buffer.assign(size_t(m_Width) * m_Height * bytes, 0);
  if (buffer.empty()) return false;
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  const RowAlignment alignment(GL_PACK_ALIGNMENT, uint64_t(m_Width) * bytes);
  glGetTexImage(GL_TEXTURE_2D, 0, upload.format, upload.type, buffer.data());
  return true;
}

void GLESTexture::LoadPartToMemory(unsigned x, unsigned y, PixelFormat format, void* destination, unsigned width,
                                   unsigned height) {
  if (!destination || !BlockInside(x, y, width, height, m_Width, m_Height)) return;
  if (PixelUtil::IsCompressed(format) || PixelUtil::GetNumElemBytes(format) == 0) return;
  std::vector<unsigned char> buffer;
  if (!ReadWhole(buffer)) return;
  const size_t sourceBytes = PixelUtil::GetNumElemBytes(m_PixelFormat);
  const size_t destinationBytes = PixelUtil::GetNumElemBytes(format);
  const size_t firstRow = size_t(m_Height) - y - height;
  auto* out = static_cast<unsigned char*>(destination);
  for (size_t row = 0; row < height; ++row) {
    const unsigned char* in = buffer.data() + ((firstRow + row) * m_Width + x) * sourceBytes;
    PixelUtil::BulkPixelConversion(in, m_PixelFormat, out + row * width * destinationBytes, format, width);
  }
}

bool GLESTexture::AlphaHit(const Corvane::Vector2& texel) {
  if (!(texel.x >= 0.0f && texel.y >= 0.0f && texel.x < float(m_Width) && texel.y < float(m_Height))) return false;
  const size_t column = std::min(size_t(texel.x), size_t(m_Width) - 1);
  // Rows are uploaded bottom first: the texel's row from the top lies that
  // far below the last uploaded row.
  const size_t row = size_t(m_Height) - 1 - std::min(size_t(texel.y), size_t(m_Height) - 1);
  std::vector<unsigned char> buffer;
  if (!ReadWhole(buffer)) return false;
  const size_t bytes = PixelUtil::GetNumElemBytes(m_PixelFormat);
  uint8_t r, g, b, a;
  PixelUtil::UnpackColour(&r, &g, &b, &a, m_PixelFormat, buffer.data() + (row * m_Width + column) * bytes);
  return a != 0;
}

GLESTexture::OpenResult GLESTexture::OpenTextureFile(const std::string& fileName, std::string& extension,
                                                     Corvane::FILEOPENINFO& info) {
  extension = ExtensionOf(fileName);
  if (extension.empty()) return OpenResult::NoExtension;
  Corvane::FileSystem* files = Corvane::FileSystem::Instance();
  if (files) info = files->OpenFile(fileName, Corvane::READONLY);
  if (info.m_FileHandle == 0 || !info.m_DataStream) {
    if (files && info.m_FileHandle != 0) files->CloseFile(info);
    info = Corvane::FILEOPENINFO();
    return OpenResult::Missing;
  }
  return OpenResult::Opened;
}

void GLESTexture::LoadFromFile(const std::string& fileName) {
  if (IsLoading()) return;
  ReleaseName();
  m_FileName = fileName;
  GLESRenderer* renderer = GLESRenderer::Instance();
  // Off the renderer's thread (an armature preload on the pool asks the
  // image cache for its atlas) nothing may reach OpenGL: the upload waits
  // for the main thread as for a background load.
  if (renderer && (renderer->GetAsyncLoadFlag() || !renderer->IsRenderThread())) {
    m_bLoading.store(true, std::memory_order_release);
    Corvane::AsyncLoader::Submit(new GLESAsyncLoader(this));
    return;
  }
  std::string extension;
  Corvane::FILEOPENINFO info;
  switch (OpenTextureFile(fileName, extension, info)) {
    case OpenResult::NoExtension:
      CORVANE_THROW_AT(kLineNoExtension, kNoExtension);
    case OpenResult::Missing:
      WarnMissingFile(fileName);
      CORVANE_THROW_SILENT_AT(kLineFileMissing, MissingFileText(fileName));
    case OpenResult::Opened:
      break;
  }
  Codec::DecodedData decoded;
  {
    const FileCloser closer(info);
    const Codec* codec = Codec::GetCodec(extension);
    if (!codec) CORVANE_THROW(DecodeFailure(fileName, kNoCodec + extension));
    decoded = codec->DecodeFile(info.m_DataStream.Get(), fileName);
  }
  LoadDecoded(decoded);
}

void GLESTexture::LoadDecoded(const Codec::DecodedData& decoded) {
  const ImageCodec::ImageData* data = ImageCodec::GetImageData(decoded);
  uint8_t* pixels = nullptr;
  int64_t size = 0;
  if (decoded.Stream) decoded.Stream->GetBuffer(pixels, size);
  // The top level is all that is uploaded; the buffer must hold it.
  if (!data || !pixels || size < 0 ||
      uint64_t(size) < PixelUtil::GetMemorySize(data->Width, data->Height, data->Format))
    CORVANE_THROW(DecodeFailure(m_FileName, kShortPixels));
  LoadFromMemory(pixels, data->Width, data->Height, data->Format);
}

bool GLESTexture::SaveToFile(const std::string& fileName) {
  if (m_TextureName == 0) return false;
  const std::string extension = ExtensionOf(fileName);
  if (extension.empty()) CORVANE_THROW_AT(kLineNoCodecExtension, kNoExtension);
  const Codec* codec = Codec::GetCodec(extension);
  // A compressed texture cannot be read back.
  if (!codec || PixelUtil::IsCompressed(m_PixelFormat)) return false;
  const size_t bytes = PixelUtil::GetMemorySize(m_Width, m_Height, m_PixelFormat);
  auto* buffer = static_cast<uint8_t*>(Corvane::MemoryManager::Malloc(bytes ? bytes : 1));
  if (!buffer) return false;
  std::memset(buffer, 0, bytes);
  Corvane::RefPointer<Corvane::FixedMemoryDataStream> stream(
      new Corvane::FixedMemoryDataStream(buffer, int64_t(bytes), true));
  LoadPartToMemory(0, 0, m_PixelFormat, buffer, m_Width, m_Height);
  Corvane::RefPointer<ImageCodec::ImageData> data(new ImageCodec::ImageData());
  data->Width = m_Width;
  data->Height = m_Height;
  data->Depth = 1;
  data->Size = bytes;
  data->Format = m_PixelFormat;
  try {
    codec->EncodeToFile(stream.Get(), fileName, data.Get());
  } catch (const Corvane::Exception&) {
    // Printed where it was thrown; the old file, if any, is whole.
    return false;
  }
  return true;
}

// --- the background load ---------------------------------------------------

GLESTexture::GLESAsyncLoader::GLESAsyncLoader(GLESTexture* texture)
    : m_Texture(texture), m_FileName(texture->m_FileName) {}

GLESTexture::GLESAsyncLoader::~GLESAsyncLoader() {
  // A failed or skipped load must not leave the texture waiting for good.
  if (m_Texture) m_Texture->m_bLoading.store(false, std::memory_order_release);
  m_Decoded = Codec::DecodedData();
}

void GLESTexture::GLESAsyncLoader::Load() {
  std::string extension;
  Corvane::FILEOPENINFO info;
  switch (OpenTextureFile(m_FileName, extension, info)) {
    case OpenResult::NoExtension:
      m_Message = kNoExtension;
      return;
    case OpenResult::Missing:
      m_Message = "warning: no image file '" + m_FileName + "'; " + MissingFileConsequence(m_FileName);
      return;
    case OpenResult::Opened:
      break;
  }
  const FileCloser closer(info);
  try {
    const Codec* codec = Codec::GetCodec(extension);
    if (codec)
      m_Decoded = codec->DecodeFile(info.m_DataStream.Get(), m_FileName);
    else
      m_Message = DecodeFailure(m_FileName, kNoCodec + extension);
  } catch (const Corvane::Exception& e) {
    m_Decoded = Codec::DecodedData();
    m_Message = DecodeFailure(m_FileName, e.GetDescription());
  }
}

void GLESTexture::GLESAsyncLoader::Finish() {
  m_Texture->m_bLoading.store(false, std::memory_order_release);
  // Everyone else let the texture go while it decoded: nothing to show.
  if (m_Texture->GetRefCount() == 1) return;
  m_Texture->LoadDecoded(m_Decoded);
}

}  // namespace Glimmet
