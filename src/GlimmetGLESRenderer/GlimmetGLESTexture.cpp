#include "GlimmetGLESTexture.h"

#include <GL/glew.h>

#include <vector>

#include "CorvaneException.h"

namespace Glimmet {

namespace {

struct UploadFormat {
  GLenum format;
  GLenum type;
};

UploadFormat GetUploadFormat(PixelFormat format) {
  switch (format) {
    case PF_L8:
    case PF_L16:
      return {GL_LUMINANCE, GL_UNSIGNED_BYTE};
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

// Bytes of one pixel of the formats this texture uploads; 0 for the others.
unsigned BytesPerPixel(PixelFormat format) {
  switch (format) {
    case PF_L8:
    case PF_A8:
      return 1;
    case PF_L16:
    case PF_BYTE_LA:
    case PF_R5G6B5:
    case PF_B5G6R5:
    case PF_A4R4G4B4:
    case PF_A1R5G5B5:
      return 2;
    case PF_R8G8B8:
    case PF_B8G8R8:
      return 3;
    case PF_A8R8G8B8:
    case PF_A8B8G8R8:
    case PF_B8G8R8A8:
    case PF_X8R8G8B8:
    case PF_X8B8G8R8:
    case PF_R8G8B8A8:
      return 4;
    default:
      return 0;
  }
}

GLint FilterOf(int filter) { return filter == ITexture::FT_Point ? GL_NEAREST : GL_LINEAR; }

GLint AddressingOf(int mode) {
  switch (mode) {
    case ITexture::AM_Wrap:
      return GL_REPEAT;
    case ITexture::AM_Mirror:
      return GL_MIRRORED_REPEAT;
    default:
      return GL_CLAMP_TO_EDGE;
  }
}

}  // namespace

GLESTexture::~GLESTexture() { Unload(); }

void GLESTexture::GenerateName() {
  glGenTextures(1, &m_TextureName);
  glBindTexture(GL_TEXTURE_2D, m_TextureName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, FilterOf(m_SamplerStates[SS_MAGFILTER]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, FilterOf(m_SamplerStates[SS_MINFILTER]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressingOf(m_SamplerStates[SS_ADDRESSINGMODE_S]));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressingOf(m_SamplerStates[SS_ADDRESSINGMODE_T]));
}

void GLESTexture::Upload(const void* data, unsigned width, unsigned height, PixelFormat format) {
  const unsigned bytes = BytesPerPixel(format);
  if (bytes == 0) CORVANE_THROW("GLESTexture: no upload for pixel format " + std::to_string(int(format)));
  Unload();
  m_PixelFormat = format;
  m_Width = width;
  m_Height = height;
  GenerateName();
  const UploadFormat upload = GetUploadFormat(format);
  const bool unaligned = (size_t(width) * bytes) % 4 != 0;
  if (unaligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GLint(upload.format), GLsizei(width), GLsizei(height), 0, upload.format,
               upload.type, data);
  if (unaligned) glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void GLESTexture::Create(unsigned width, unsigned height, PixelFormat format) {
  const std::vector<unsigned char> zeros(size_t(width) * height * BytesPerPixel(format), 0);
  Upload(zeros.data(), width, height, format);
}

void GLESTexture::LoadFromFile(const std::string& fileName) {
  CORVANE_THROW("GLESTexture: cannot decode " + fileName + " yet");
}

bool GLESTexture::SaveToFile(const std::string&) { return false; }

void GLESTexture::Unload() {
  if (m_TextureName == 0) return;
  glDeleteTextures(1, &m_TextureName);
  m_TextureName = 0;
}

void GLESTexture::Recreate() {
  m_TextureName = 0;  // the old context took its names with it
  if (m_PixelFormat != PF_UNKNOWN) Create(m_Width, m_Height, m_PixelFormat);
}

void GLESTexture::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  Upload(data, width, height, format);
}

void GLESTexture::LoadPartFromMemory(const void*, unsigned, unsigned, PixelFormat, unsigned, unsigned) {}

void GLESTexture::LoadPartToMemory(unsigned, unsigned, PixelFormat, void*, unsigned, unsigned) {}

bool GLESTexture::AlphaHit(const Corvane::Vector2&) { return false; }

}  // namespace Glimmet
