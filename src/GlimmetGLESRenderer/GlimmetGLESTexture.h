// OpenGL textures. GLESTexture holds an OpenGL texture name; GLESTextureRef
// only carries an outside handle and a nominal size.
//
// So far a GLESTexture is made blank (Create) or from pixels in memory
// (LoadFromMemory, uncompressed formats); files, part uploads, read-backs
// and the memory report come with the image codecs.
#pragma once

#include <string>

#include "GlimmetTexture.h"

namespace Glimmet {

class GLESTexture : public ITexture {
 public:
  GLESTexture() = default;
  ~GLESTexture() override;

  void Create(unsigned width, unsigned height, PixelFormat format) override;
  void LoadFromFile(const std::string& fileName) override;
  bool SaveToFile(const std::string& fileName) override;
  unsigned Width() const override { return m_Width; }
  unsigned Height() const override { return m_Height; }
  void Unload() override;
  void Recreate() override;
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  void LoadPartFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format, unsigned x,
                          unsigned y) override;
  void LoadPartToMemory(unsigned x, unsigned y, PixelFormat format, void* destination, unsigned width,
                        unsigned height) override;
  using ITexture::AlphaHit;
  bool AlphaHit(const Corvane::Vector2& texel) override;

  // 0 while the texture has no pixels in OpenGL.
  unsigned int GetTextureName() const { return m_TextureName; }
  bool IsLoading() const { return m_bLoading; }

 private:
  // Generates and binds a name and sets the texture's sampler states on it.
  void GenerateName();
  void Upload(const void* data, unsigned width, unsigned height, PixelFormat format);

  std::string m_FileName;
  unsigned int m_TextureName = 0;
  unsigned m_Width = 0;
  unsigned m_Height = 0;
  bool m_bLoading = false;
};

class GLESTextureRef : public ITexture {
 public:
  GLESTextureRef(void* handle, unsigned width, unsigned height)
      : m_pHandle(handle), m_Width(width), m_Height(height) {}

  void Create(unsigned, unsigned, PixelFormat) override {}
  void LoadFromFile(const std::string&) override {}
  bool SaveToFile(const std::string&) override { return false; }
  unsigned Width() const override { return m_Width; }
  unsigned Height() const override { return m_Height; }
  void Unload() override {}
  void Recreate() override {}
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadPartFromMemory(const void*, unsigned, unsigned, PixelFormat, unsigned, unsigned) override {}
  void LoadPartToMemory(unsigned, unsigned, PixelFormat, void*, unsigned, unsigned) override {}
  using ITexture::AlphaHit;
  bool AlphaHit(const Corvane::Vector2&) override { return false; }

  void* GetHandle() const { return m_pHandle; }

 private:
  void* m_pHandle;
  unsigned m_Width;
  unsigned m_Height;
};

}  // namespace Glimmet
