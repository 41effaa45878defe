// Images: named rectangles of texels in textures. Drawing clients ask an
// image for its texture and its origin there and give texture coordinates in
// image pixels; the renderer maps them onto the texture.
//
// An image is counted in use: while its use count is above 0, UnLoad keeps
// it loaded. The kinds: FileImage (an area of a texture file shared through
// ImageFile and the image manager), GrayImage (a grey copy in a texture of
// its own), RefImage (over an outside texture handle), MemoryImageSet (a
// blank texture page) and MemoryImage (one cell of a page).
//
// Main thread only, but for the use count.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneRect.h"
#include "CorvaneResource.h"
#include "GlimmetPixelFormat.h"
#include "GlimmetTexture.h"

namespace Glimmet {

class Image : public Corvane::IResource {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  explicit Image(const std::string& name) : Corvane::IResource(name) {}

  virtual Corvane::Size GetSize() const = 0;
  virtual float GetWidth() const { return GetSize().width; }
  virtual float GetHeight() const { return GetSize().height; }
  // The texture (null while none is loaded) and the image's origin in it.
  virtual void GetTexture(ITexture*& texture, float& x, float& y) = 0;
  virtual void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) = 0;
  virtual void LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) = 0;
  // `point` runs from 0 to 1 across the image.
  virtual bool AlphaHit(const Corvane::Vector2& point) = 0;

  // The use count: while it is above 0, UnLoad keeps the image loaded.
  int32_t IncRefCount() { return m_UseCount.fetch_add(1, std::memory_order_relaxed) + 1; }
  int32_t DecRefCount() { return m_UseCount.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  int32_t GetRefCount() const { return m_UseCount.load(std::memory_order_relaxed); }

  // Kept for the user interface's editor; nothing here reads them.
  const std::string& GetEditorGroup() const { return m_EditorGroup; }
  void SetEditorGroup(const std::string& group) { m_EditorGroup = group; }
  int32_t GetFlag() const { return m_Flag; }
  void SetFlag(int32_t flag) { m_Flag = flag; }

 protected:
  // What UnLoad tests first: loaded and no longer in use.
  bool CanUnload() const { return IsLoaded() && GetRefCount() < 1; }

 private:
  std::atomic<int32_t> m_UseCount{0};
  std::string m_EditorGroup;
  int32_t m_Flag = 0;
};

// One texture file's texture, shared by every image over an area of it and
// kept by the image manager. Never null once made unless there is no
// renderer at all.
class ImageFile : public Corvane::RefObject {
 public:
  // The file's texture from the renderer, or the "Empty" image's texture
  // when the file cannot be loaded.
  explicit ImageFile(const std::string& fileName);
  explicit ImageFile(ITexture* texture);
  ~ImageFile() override;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  ITexture* GetTexture() const { return m_Texture.Get(); }

 private:
  Corvane::RefPointer<ITexture> m_Texture;
};

class FileImage : public Image {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // An area of (0, 0, 0, 0) means the whole texture; it is widened on Load.
  FileImage(const Corvane::Rect& area, const std::string& name, const std::string& textureFileName);
  ~FileImage() override;

  bool Load() override;
  void UnLoad() override;
  Corvane::Size GetSize() const override { return Corvane::Size(m_Area.right - m_Area.left, m_Area.bottom - m_Area.top); }
  void GetTexture(ITexture*& texture, float& x, float& y) override;
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  void LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) override;
  bool AlphaHit(const Corvane::Vector2& point) override;

  const Corvane::Rect& GetArea() const { return m_Area; }
  // Takes effect on the next draw; the texture is not reloaded.
  void SetArea(const Corvane::Rect& area) { m_Area = area; }
  const std::string& GetTextureFileName() const { return m_TextureFileName; }
  // True when the area covers the whole texture.
  bool GetFullImage() const;
  ImageFile* GetImageFile() const { return m_ImageFile.Get(); }

 private:
  Corvane::RefPointer<ImageFile> m_ImageFile;
  std::string m_TextureFileName;
  Corvane::Rect m_Area;
};

class GrayImage : public Image {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  // A grey copy of an area of a texture file.
  GrayImage(const Corvane::Rect& area, const std::string& name, const std::string& textureFileName);
  // A grey copy of the image of that name in the user interface's images.
  GrayImage(const std::string& name, const std::string& sourceImageName);
  ~GrayImage() override;

  bool Load() override;
  void UnLoad() override;
  Corvane::Size GetSize() const override { return Corvane::Size(m_Area.right - m_Area.left, m_Area.bottom - m_Area.top); }
  void GetTexture(ITexture*& texture, float& x, float& y) override;
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  void LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) override;
  bool AlphaHit(const Corvane::Vector2& point) override;

  const Corvane::Rect& GetArea() const { return m_Area; }
  void SetArea(const Corvane::Rect& area) { m_Area = area; }
  const std::string& GetTextureFileName() const { return m_TextureFileName; }
  bool IsUseSrcImageName() const { return m_bUseSrcImageName; }
  const std::string& GetSrcImageName() const { return m_SrcImageName; }
  // True when the area covers the whole texture the copy was read from.
  bool GetFullImage() const;

 private:
  // Holds the grey copy from its corner (0, 0), whatever the area's origin
  // in the source.
  Corvane::RefPointer<ITexture> m_Texture;
  Corvane::Size m_SourceTextureSize{0.0f, 0.0f};
  bool m_bUseSrcImageName;
  std::string m_SrcImageName;
  std::string m_TextureFileName;
  Corvane::Rect m_Area;
};

class RefImage : public Image {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  RefImage(const std::string& name, void* handle, unsigned width, unsigned height);
  ~RefImage() override;

  bool Load() override;
  void UnLoad() override;
  Corvane::Size GetSize() const override { return Corvane::Size(m_Area.right - m_Area.left, m_Area.bottom - m_Area.top); }
  void GetTexture(ITexture*& texture, float& x, float& y) override;
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadToMemory(PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2& point) override;

  void* GetHandle() const { return m_pHandle; }

 private:
  Corvane::RefPointer<ITexture> m_Texture;
  void* m_pHandle;
  Corvane::Rect m_Area;
};

class MemoryImage;

// A blank texture page that glyph cells are cut from.
class MemoryImageSet : public Image {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  static constexpr unsigned DEFAULT_SIZE = 1024;

  explicit MemoryImageSet(const std::string& name);
  ~MemoryImageSet() override;

  // False when the renderer gives no texture of the page's size.
  bool Load() override;
  // Unloads and deletes the free cells too.
  void UnLoad() override;
  Corvane::Size GetSize() const override { return Corvane::Size(float(m_Width), float(m_Height)); }
  void GetTexture(ITexture*& texture, float& x, float& y) override;
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  void LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) override;
  bool AlphaHit(const Corvane::Vector2& point) override;

  ITexture* GetPageTexture() const { return m_Texture.Get(); }
  PixelFormat GetPixelFormat() const { return m_PixelFormat; }
  // Cells given back, handed out again before a new one is cut. The page
  // owns the cells on the list.
  void PushFreeCell(MemoryImage* cell);
  // The last cell given back (the caller owns it again), or null.
  MemoryImage* PopFreeCell();
  size_t GetFreeCellCount() const { return m_FreeCells.size(); }

 private:
  Corvane::RefPointer<ITexture> m_Texture;
  unsigned m_Width = DEFAULT_SIZE;
  unsigned m_Height = DEFAULT_SIZE;
  PixelFormat m_PixelFormat = PF_A8B8G8R8;
  std::vector<MemoryImage*> m_FreeCells;
};

// One cell of a MemoryImageSet page.
class MemoryImage : public Image {
  CORVANE_DECLARE_RESOURCE_TYPE()

 public:
  MemoryImage(const Corvane::Rect& cell, const std::string& name, MemoryImageSet* page);

  bool Load() override;
  void UnLoad() override;
  Corvane::Size GetSize() const override { return Corvane::Size(m_Cell.right - m_Cell.left, m_Cell.bottom - m_Cell.top); }
  void GetTexture(ITexture*& texture, float& x, float& y) override;
  // Only a block of exactly the cell's size.
  void LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) override;
  void LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) override;
  bool AlphaHit(const Corvane::Vector2& point) override;
  virtual Corvane::Vector2 GetOrigin() const { return Corvane::Vector2(m_Cell.left, m_Cell.top); }

  MemoryImageSet* GetPage() const { return m_pPage; }
  const Corvane::Rect& GetCell() const { return m_Cell; }
  // Fonts place a glyph inside the cell they were given and give the whole
  // cell back when they let go of it.
  void SetCell(const Corvane::Rect& cell) { m_Cell = cell; }

 private:
  MemoryImageSet* m_pPage;
  Corvane::Rect m_Cell;
};

}  // namespace Glimmet
