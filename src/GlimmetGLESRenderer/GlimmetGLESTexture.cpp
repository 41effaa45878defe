#include "GlimmetGLESTexture.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <limits>

#include "CorvaneException.h"
#include "GlimmetGLESRenderer.h"

namespace Glimmet {

namespace {

// "OpenGL ES不支持！"
const char kNoAnisotropicMag[] = "OpenGL ES\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81\xEF\xBC\x81";
// "OpenGL ES不支持ITexture::FT_Anisotropic模式！"
const char kNoAnisotropicMin[] =
    "OpenGL ES\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81ITexture::FT_Anisotropic\xE6\xA8\xA1\xE5\xBC\x8F\xEF\xBC\x81";
// "OpenGL ES不支持ITexture::AM_Border模式！"
const char kNoBorder[] = "OpenGL ES\xE4\xB8\x8D\xE6\x94\xAF\xE6\x8C\x81ITexture::AM_Border\xE6\xA8\xA1\xE5\xBC\x8F\xEF\xBC\x81";
// "GLTexture::LoadPartFromMemory压缩格式不同！"
const char kCompressedFormatDiffers[] =
    "GLTexture::LoadPartFromMemory\xE5\x8E\x8B\xE7\xBC\xA9\xE6\xA0\xBC\xE5\xBC\x8F\xE4\xB8\x8D\xE5\x90\x8C\xEF\xBC\x81";

struct UploadFormat {
  GLenum format;
  GLenum type;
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
    default:
      return {GL_RGBA, 0};
  }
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
      return upload.format == GL_LUMINANCE ? 2 : 0;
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

// TEMPORARY until the pixel-format utilities land: the sizes of the formats
// the upload table takes, and same-format copies only.
struct PixelUtil {
  static unsigned GetNumElemBytes(PixelFormat format) {
    switch (format) {
      case PF_L8: case PF_A8: return 1;
      case PF_L16: case PF_BYTE_LA: case PF_R5G6B5: case PF_B5G6R5: case PF_A4R4G4B4: case PF_A1R5G5B5: return 2;
      case PF_R8G8B8: case PF_B8G8R8: return 3;
      case PF_A8R8G8B8: case PF_A8B8G8R8: case PF_B8G8R8A8: case PF_X8R8G8B8: case PF_X8B8G8R8: case PF_R8G8B8A8:
        return 4;
      default: return 0;
    }
  }
  static bool IsCompressed(PixelFormat format) {
    return (format >= PF_DXT1 && format <= PF_DXT5) || format >= PF_PVRTC_RGB2;
  }
  static size_t GetMemorySize(uint32_t width, uint32_t height, PixelFormat format) {
    if (format == PF_DXT1) return size_t((width + 3) / 4) * ((height + 3) / 4) * 8;
    if (IsCompressed(format)) return size_t((width + 3) / 4) * ((height + 3) / 4) * 16;
    return size_t(width) * height * GetNumElemBytes(format);
  }
  static void BulkPixelConversion(const void* source, PixelFormat sourceFormat, void* destination,
                                  PixelFormat destinationFormat, uint32_t count) {
    if (sourceFormat == destinationFormat) std::memcpy(destination, source, size_t(count) * GetNumElemBytes(sourceFormat));
  }
  static void UnpackColour(uint8_t* r, uint8_t* g, uint8_t* b, uint8_t* a, PixelFormat format, const void* source) {
    const uint8_t* p = static_cast<const uint8_t*>(source);
    *r = *g = *b = 0;
    *a = 255;
    if (format == PF_A8B8G8R8 || format == PF_A8R8G8B8 || format == PF_B8G8R8A8) *a = p[3];
    if (format == PF_R8G8B8A8) *a = p[0];
    if (format == PF_A8) *a = p[0];
  }
};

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
      CORVANE_THROW_AT(452, kNoAnisotropicMag);
    default:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  switch (m_SamplerStates[SS_MINFILTER]) {
    case FT_Point:
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      break;
    case FT_Anisotropic:
      CORVANE_THROW_AT(473, kNoAnisotropicMin);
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
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(upload.format), GLsizei(width), GLsizei(height), 0, upload.format,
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
  // A name from an earlier load would otherwise stay allocated for good.
  ReleaseName();
  m_PixelFormat = format;
  m_Width = width;
  m_Height = height;
  ApplyDefaultSamplerState();
  if (PixelUtil::IsCompressed(format)) {
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, CompressedInternalFormat(format), GLsizei(width), GLsizei(height), 0,
                           GLsizei(PixelUtil::GetMemorySize(width, height, format)), data);
  } else {
    const UploadFormat upload = GetUploadFormat(format);
    const RowAlignment alignment(GL_UNPACK_ALIGNMENT, uint64_t(width) * PixelUtil::GetNumElemBytes(format));
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(upload.format), GLsizei(width), GLsizei(height), 0, upload.format,
                 upload.type, data);
  }
  ReportAllocation();
}

void GLESTexture::LoadPartFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format,
                                     unsigned x, unsigned y) {
  if (m_TextureName == 0 || !data || !BlockInside(x, y, width, height, m_Width, m_Height)) return;
  const GLint row = GLint(m_Height - y - height);
  if (PixelUtil::IsCompressed(format)) {
    if (format != m_PixelFormat) CORVANE_THROW_AT(304, kCompressedFormatDiffers);
    glBindTexture(GL_TEXTURE_2D, m_TextureName);
    glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), row, GLsizei(width), GLsizei(height),
                              CompressedInternalFormat(m_PixelFormat),
                              GLsizei(PixelUtil::GetMemorySize(width, height, format)), data);
    return;
  }
  // Plain pixels into a compressed texture are no upload OpenGL takes.
  if (PixelUtil::IsCompressed(m_PixelFormat)) return;
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  const UploadFormat upload = GetUploadFormat(format);
  const RowAlignment alignment(GL_UNPACK_ALIGNMENT, uint64_t(width) * PixelUtil::GetNumElemBytes(format));
  glTexSubImage2D(GL_TEXTURE_2D, 0, GLint(x), row, GLsizei(width), GLsizei(height), upload.format, upload.type, data);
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

void GLESTexture::LoadFromFile(const std::string& fileName) {
  CORVANE_THROW("GLESTexture: cannot decode " + fileName + " yet");
}

bool GLESTexture::SaveToFile(const std::string&) { return false; }

}  // namespace Glimmet
