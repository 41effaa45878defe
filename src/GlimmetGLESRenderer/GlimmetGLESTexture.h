// OpenGL textures. GLESTexture holds an OpenGL texture name; GLESTextureRef
// only carries an outside handle and a nominal size.
//
// Pixel data handed to a texture is bottom row first: the first row uploaded
// is OpenGL row 0, which the renderer shows at the bottom. Part uploads and
// read-backs take (x, y) counted from the top, like image texels, and flip
// the block's position, not the rows inside it.
//
// A texture made from a file decodes it with the codec of its extension,
// at once or, while the renderer's AsyncLoadFlag is set or when asked from
// another thread than the renderer's, on the thread pool (GLESAsyncLoader)
// with the upload on the main thread. Every allocation and
// release of texture memory is counted in the renderer and written to
// "MemoryReport.txt".
#pragma once

#include <atomic>
#include <string>

#include <vector>

#include "CorvaneAsyncLoader.h"
#include "CorvaneFileSystem.h"
#include "GlimmetCodec.h"
#include "GlimmetTexture.h"

namespace Glimmet {

class GLESTexture : public ITexture {
 public:
  // Decodes a texture's file on a pool thread; its Finish uploads the
  // pixels on the main thread unless everyone else let the texture go
  // meanwhile.
  class GLESAsyncLoader : public Corvane::AsyncLoader {
   public:
    explicit GLESAsyncLoader(GLESTexture* texture);
    // Releases the texture. A load that never reached its upload leaves the
    // texture loadable again.
    ~GLESAsyncLoader() override;

    void Load() override;
    void Finish() override;
    bool IsSucceeded() const override { return m_Decoded.Stream.Get() != nullptr; }
    std::string GetErrorMessage() const override { return m_Message; }

   private:
    Corvane::RefPointer<GLESTexture> m_Texture;
    // Copied on the main thread: the pool thread reads nothing of the
    // texture.
    std::string m_FileName;
    Codec::DecodedData m_Decoded;
    std::string m_Message;
  };

  GLESTexture() = default;
  // Frees the OpenGL texture (reported), then leaves the global list.
  ~GLESTexture() override;

  void Create(unsigned width, unsigned height, PixelFormat format) override;
  void LoadFromFile(const std::string& fileName) override;
  bool SaveToFile(const std::string& fileName) override;
  unsigned Width() const override { return m_Width; }
  unsigned Height() const override { return m_Height; }
  void Unload() override;
  void Recreate() override;
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  // Ignored unless the block lies wholly inside the texture.
  void LoadPartFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format, unsigned x,
                          unsigned y) override;
  // Ignored unless the block lies wholly inside an uncompressed texture.
  void LoadPartToMemory(unsigned x, unsigned y, PixelFormat format, void* destination, unsigned width,
                        unsigned height) override;
  using ITexture::AlphaHit;
  // The texel (x, y) counted from the top, as images give it; false outside
  // the texture and for compressed textures.
  bool AlphaHit(const Corvane::Vector2& texel) override;

  // 0 while the texture has no pixels in OpenGL.
  unsigned int GetTextureName() const { return m_TextureName; }
  bool IsLoading() const { return m_bLoading.load(std::memory_order_acquire); }
  const std::string& GetFileName() const { return m_FileName; }

  // What opening a texture file found.
  enum class OpenResult { Opened, NoExtension, Missing };
  // Opens a texture file through the engine's file system; `extension` is
  // the text after the name's last point.
  static OpenResult OpenTextureFile(const std::string& fileName, std::string& extension,
                                    Corvane::FILEOPENINFO& info);

 private:
  // Generates and binds a name and sets the sampler states on it.
  void ApplyDefaultSamplerState();
  // Frees the OpenGL texture and reports its bytes; nothing without one.
  void ReleaseName();
  // Counts the bytes of the current size and format as allocated.
  void ReportAllocation();
  // Uploads decoded pixels once their description and size are checked.
  void LoadDecoded(const Codec::DecodedData& decoded);
  // The whole texture in its own format, rows in OpenGL order; false (and
  // nothing read) without pixels or for a compressed format.
  bool ReadWhole(std::vector<unsigned char>& buffer);

  std::string m_FileName;
  unsigned int m_TextureName = 0;
  unsigned m_Width = 0;
  unsigned m_Height = 0;
  // Set while a background load is under way; cleared by its Finish, or by
  // the loader's end when it failed.
  std::atomic<bool> m_bLoading{false};
  // What the last allocation reported, so that its release reports the same.
  uint32_t m_ReportedBytes = 0;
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
