/*
 * Each image kind fills or borrows a texture in Load, and its drawing, hit test and memory calls
 * all go through that texture and the kind's own rectangle. UnLoad backs out while the image is in
 * use or not loaded, so each destructor that calls it also clears its pointers by hand. Texture
 * files come through ImageManager when there is one, so images over the same file share one
 * ImageFile. A MemoryImage has no texture and reaches its page's through a plain pointer, so the
 * page must outlive its use.
 */
#include "GlimmetImage.h"

#include <cmath>
#include <limits>
#include <vector>

#include "GlimmetGraphicsContext.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderer.h"

using Corvane::Rect;
using Corvane::Vector2;

namespace Glimmet {

CORVANE_IMPLEMENT_RESOURCE_TYPE(Image, "Image", Corvane::IResource::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(FileImage, "FileImage", Image::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(GrayImage, "GrayImage", Image::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(RefImage, "RefImage", Image::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(MemoryImageSet, "MemoryImageSet", Image::GetStaticType());
CORVANE_IMPLEMENT_RESOURCE_TYPE(MemoryImage, "MemoryImage", Image::GetStaticType());

namespace {

// Only four exact zeros ask for the whole texture: an area of (5, 5, 5, 5) is empty too, but
// WidenToTexture leaves it alone.
bool IsZero(const Rect& area) { return area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0; }

// A texel position as the texture takes it. A negative or non-finite
// position becomes one no texture reaches, so the texture refuses it.
unsigned ToTexel(float value) {
  // The negated test also catches NaN, which fails any comparison. 4294967296 is 2^32, the first
  // value an unsigned cannot hold, and converting it would be undefined. So 12.9 gives 12, while
  // -0.5 gives 4294967295.
  if (!(value >= 0.0f) || value >= 4294967296.0f) return std::numeric_limits<unsigned>::max();
  return static_cast<unsigned>(value);
}

// The whole texture from the area's origin when the area is zero.
void WidenToTexture(Rect& area, const ITexture* texture) {
  // With no texture the area stays zero. Once widened it is no longer zero, so a later Load keeps
  // this extent unless SetArea puts the zeros back.
  if (!IsZero(area) || !texture) return;
  area.right = area.left + float(texture->Width());
  area.bottom = area.top + float(texture->Height());
}

bool CoversTexture(const Rect& area, const ITexture* texture) {
  // Fractions of a texel are dropped first: an area 256.5 wide matches a texture of 256.
  return texture && std::trunc(area.right - area.left) == float(texture->Width()) &&
         std::trunc(area.bottom - area.top) == float(texture->Height());
}

bool AlphaHitArea(ITexture* texture, const Rect& area, const Vector2& point) {
  if (!texture) return false;
  // The 0 to 1 point becomes a texel offset from the area's origin. For an area of (64, 32, 128,
  // 96), the point (0.5, 0.25) is passed as origin (64, 32) and offset (32, 16).
  return texture->AlphaHit(Vector2(area.left, area.top),
                           Vector2(point.x * (area.right - area.left), point.y * (area.bottom - area.top)));
}

}  // namespace

// --- ImageFile -------------------------------------------------------------

ImageFile::ImageFile(const std::string& fileName) {
  if (IRenderer* renderer = GraphicsContext::GetRenderer()) m_Texture = renderer->CreateTexture(fileName);
  if (!m_Texture) {
    ImageManager* manager = ImageManager::Instance();
    // This cannot call itself: the "Empty" image has no file name, so its Load uses the
    // constructor that takes a texture. With neither manager nor renderer the texture stays null,
    // which users of GetTexture have to allow for.
    if (FileImage* empty = manager ? manager->GetEmptyImage() : nullptr) {
      if (ImageFile* file = empty->GetImageFile()) m_Texture = file->GetTexture();
    }
  }
}

ImageFile::ImageFile(ITexture* texture) : m_Texture(texture) {}

ImageFile::~ImageFile() = default;

// --- FileImage -------------------------------------------------------------

FileImage::FileImage(const Rect& area, const std::string& name, const std::string& textureFileName)
    : Image(name), m_TextureFileName(textureFileName), m_Area(area) {}

FileImage::~FileImage() {
  // UnLoad does nothing while the use count is above 0, so the reference is dropped again below;
  // in that case the cache entry is not released here.
  UnLoad();
  m_ImageFile = nullptr;
}

// Returns true in every case, since a missing file is covered by the fallback in ImageFile. An
// image with a zero area over a missing file therefore takes the size of the fallback texture.
bool FileImage::Load() {
  if (IsLoaded()) return true;
  if (!m_TextureFileName.empty()) {
    ImageManager* manager = ImageManager::Instance();
    // The manager's pointer belongs to the cache, and m_ImageFile adds its own reference. Without
    // a manager this image is the only holder of the new file.
    m_ImageFile = manager ? manager->CreateImageFile(m_TextureFileName) : new ImageFile(m_TextureFileName);
    WidenToTexture(m_Area, m_ImageFile ? m_ImageFile->GetTexture() : nullptr);
  } else {
    // With no file name the renderer's empty texture is wrapped directly, outside the cache. The
    // area is not widened here, so a zero area keeps a size of 0 x 0.
    IRenderer* renderer = GraphicsContext::GetRenderer();
    m_ImageFile = new ImageFile(renderer ? renderer->GetEmptyTexture() : nullptr);
  }
  SetLoaded(true);
  return true;
}

void FileImage::UnLoad() {
  if (!CanUnload()) return;
  // Our reference must go before the manager is asked, because it erases only an entry whose count
  // is 1. With two images on a file the count is 3: the first unload leaves 2 and the entry stays,
  // the second leaves 1 and it is erased.
  m_ImageFile = nullptr;
  ImageManager* manager = ImageManager::Instance();
  if (!m_TextureFileName.empty() && manager && !manager->GetDelayRelease())
    manager->ReleaseImageFileIfUnused(m_TextureFileName);
  SetLoaded(false);
}

void FileImage::GetTexture(ITexture*& texture, float& x, float& y) {
  texture = m_ImageFile ? m_ImageFile->GetTexture() : nullptr;
  x = m_Area.left;
  y = m_Area.top;
}

void FileImage::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  // The texture is shared, so other images over the same file show what is written here.
  if (ITexture* texture = m_ImageFile ? m_ImageFile->GetTexture() : nullptr)
    texture->LoadPartFromMemory(data, width, height, format, ToTexel(m_Area.left), ToTexel(m_Area.top));
}

void FileImage::LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) {
  if (ITexture* texture = m_ImageFile ? m_ImageFile->GetTexture() : nullptr)
    texture->LoadPartToMemory(ToTexel(m_Area.left), ToTexel(m_Area.top), format, destination, width, height);
}

bool FileImage::AlphaHit(const Vector2& point) {
  return AlphaHitArea(m_ImageFile ? m_ImageFile->GetTexture() : nullptr, m_Area, point);
}

bool FileImage::GetFullImage() const { return m_ImageFile && CoversTexture(m_Area, m_ImageFile->GetTexture()); }

// --- GrayImage -------------------------------------------------------------

GrayImage::GrayImage(const Rect& area, const std::string& name, const std::string& textureFileName)
    : Image(name), m_bUseSrcImageName(false), m_TextureFileName(textureFileName), m_Area(area) {}

// The area starts at zero and gets its size from the source image in Load.
GrayImage::GrayImage(const std::string& name, const std::string& sourceImageName)
    : Image(name), m_bUseSrcImageName(true), m_SrcImageName(sourceImageName), m_Area(0, 0, 0, 0) {}

GrayImage::~GrayImage() {
  UnLoad();
  m_Texture = nullptr;
}

// Unlike FileImage::Load this can fail. The early returns leave the image unloaded, so the next
// call tries again from the start.
bool GrayImage::Load() {
  if (IsLoaded()) return true;
  IRenderer* renderer = GraphicsContext::GetRenderer();
  if (!renderer) return false;

  // The source texture, the copy's size and where the copy is read from:
  // the source image's own origin in its texture, or the area's in the
  // file. An atlas cell sits anywhere on its sheet.
  Corvane::RefPointer<ImageFile> source;
  unsigned width = 0, height = 0;
  float fromX = 0.0f, fromY = 0.0f;
  if (m_bUseSrcImageName) {
    Image* image = GraphicsContext::FindImage(m_SrcImageName);
    if (!image) {
      ImageManager* manager = ImageManager::Instance();
      image = manager ? manager->GetEmptyImage() : nullptr;
    }
    // Only a FileImage has an ImageFile to read from, and this test is what makes the cast below
    // valid.
    if (!image || !image->IsKindOf(FileImage::GetStaticType())) return false;
    auto* fileImage = static_cast<FileImage*>(image);
    // This must come before the size and file are read: GetImageFile is null until the image is
    // loaded, and a zero area is widened only there.
    fileImage->Load();
    source = fileImage->GetImageFile();
    if (!source) return false;
    const float sourceWidth = fileImage->GetWidth(), sourceHeight = fileImage->GetHeight();
    width = ToTexel(std::trunc(sourceWidth));
    height = ToTexel(std::trunc(sourceHeight));
    fromX = fileImage->GetArea().left;
    fromY = fileImage->GetArea().top;
    // Only the size is taken over, measured from this image's own origin. With a zero area and a
    // source cell of (64, 32, 96, 64), m_Area becomes (0, 0, 32, 32) while the texels are read
    // from (64, 32). Running it again gives the same result.
    m_Area = Rect(m_Area.left, m_Area.top, m_Area.left + sourceWidth, m_Area.top + sourceHeight);
  } else {
    ImageManager* manager = ImageManager::Instance();
    source = manager ? manager->CreateImageFile(m_TextureFileName) : new ImageFile(m_TextureFileName);
    WidenToTexture(m_Area, source->GetTexture());
    width = ToTexel(std::trunc(m_Area.right - m_Area.left));
    height = ToTexel(std::trunc(m_Area.bottom - m_Area.top));
    fromX = m_Area.left;
    fromY = m_Area.top;
  }
  ITexture* sourceTexture = source->GetTexture();
  // A copy larger than any texture is refused by the renderer below; no
  // buffer of a size it cannot take is made for it.
  const Corvane::Size maxSize = renderer->GetMaxTextureSize();
  // An area with right below left, or with NaN in it, comes out of ToTexel as 4294967295 and is
  // refused here as well, before it can size the buffer.
  if (!sourceTexture || width > unsigned(maxSize.width) || height > unsigned(maxSize.height)) return false;
  // Kept because the source file is let go when Load returns, and GetFullImage still needs its
  // size.
  m_SourceTextureSize = Corvane::Size(float(sourceTexture->Width()), float(sourceTexture->Height()));

  // Multiplying in size_t matters for big copies: 32768 x 32768 x 4 is 2^32, which a 32-bit
  // product would wrap to 0. The zero fill leaves defined values wherever the read writes nothing.
  std::vector<uint8_t> pixels(size_t(width) * height * 4, 0);
  sourceTexture->LoadPartToMemory(ToTexel(fromX), ToTexel(fromY), PF_R8G8B8A8, pixels.data(), width, height);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    // All four bytes are gathered before any is written back, because the conversion is done in
    // place.
    const uint32_t v = uint32_t(pixels[i]) | (uint32_t(pixels[i + 1]) << 8) | (uint32_t(pixels[i + 2]) << 16) |
                       (uint32_t(pixels[i + 3]) << 24);
    const uint32_t red = v >> 24, green = (v >> 16) & 0xFF, blue = (v >> 8) & 0xFF, alpha = v & 0xFF;
    // The weights add up to 100, so the result stays within a byte: 255 in all three gives 25500 /
    // 100 = 255. Red 200, green 100, blue 50 gives 12450 / 100 = 124, the fraction dropped.
    const uint8_t grey = uint8_t((30 * red + 59 * green + 11 * blue) / 100);
    pixels[i] = pixels[i + 1] = pixels[i + 2] = grey;
    pixels[i + 3] = uint8_t(alpha);
  }
  // The texture is the copy's size and holds it from its corner: drawing,
  // hit tests and the memory reads and writes all start there.
  m_Texture = renderer->CreateTexture(width, height, PF_A8B8G8R8);
  if (m_Texture) m_Texture->LoadPartFromMemory(pixels.data(), width, height, PF_R8G8B8A8, 0, 0);
  SetLoaded(true);
  return true;
}

// Only the copy is dropped. Load kept no reference to the source file, so there is none to give
// back, and a cache entry it made is left to the manager.
void GrayImage::UnLoad() {
  if (!CanUnload()) return;
  m_Texture = nullptr;
  SetLoaded(false);
}

void GrayImage::GetTexture(ITexture*& texture, float& x, float& y) {
  texture = m_Texture.Get();
  x = 0.0f;
  y = 0.0f;
}

void GrayImage::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  if (m_Texture) m_Texture->LoadPartFromMemory(data, width, height, format, 0, 0);
}

void GrayImage::LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) {
  if (m_Texture) m_Texture->LoadPartToMemory(0, 0, format, destination, width, height);
}

bool GrayImage::AlphaHit(const Vector2& point) {
  const Corvane::Size size = GetSize();
  // The area's size is used at origin (0, 0), since its origin belongs to the source. For an area
  // of (64, 32, 96, 64), the point (0.5, 0.5) tests offset (16, 16) in the copy.
  return AlphaHitArea(m_Texture.Get(), Rect(0.0f, 0.0f, size.width, size.height), point);
}

bool GrayImage::GetFullImage() const {
  // Against the texture the copy was read from: the own texture is always
  // the area's size, and a saved resource file would lose an atlas cell's
  // Area if the copy were asked.
  if (!m_Texture) return false;
  // A 32 x 32 cell read from a 256 x 256 sheet is not full, though the copy's own texture is 32 x
  // 32.
  return std::trunc(m_Area.right - m_Area.left) == m_SourceTextureSize.width &&
         std::trunc(m_Area.bottom - m_Area.top) == m_SourceTextureSize.height;
}

// --- RefImage --------------------------------------------------------------

RefImage::RefImage(const std::string& name, void* handle, unsigned width, unsigned height)
    : Image(name), m_pHandle(handle), m_Area(0, 0, float(width), float(height)) {}

RefImage::~RefImage() {
  UnLoad();
  m_Texture = nullptr;
}

// Returns true in every case. When the handle cannot be wrapped, the "Empty" image's texture
// stands in, but the area keeps the size given to the constructor.
bool RefImage::Load() {
  if (IsLoaded()) return true;
  if (IRenderer* renderer = GraphicsContext::GetRenderer()) {
    m_Texture = renderer->CreateRefTexture(m_pHandle, ToTexel(std::trunc(m_Area.right - m_Area.left)),
                                           ToTexel(std::trunc(m_Area.bottom - m_Area.top)));
  }
  if (!m_Texture) {
    ImageManager* manager = ImageManager::Instance();
    FileImage* empty = manager ? manager->GetEmptyImage() : nullptr;
    if (empty && empty->GetImageFile()) m_Texture = empty->GetImageFile()->GetTexture();
  }
  SetLoaded(true);
  return true;
}

void RefImage::UnLoad() {
  if (!CanUnload()) return;
  // Only the wrapping texture is dropped. The handle is kept, so Load can wrap it again; this
  // class does not free it.
  m_Texture = nullptr;
  SetLoaded(false);
}

void RefImage::GetTexture(ITexture*& texture, float& x, float& y) {
  texture = m_Texture.Get();
  x = m_Area.left;
  y = m_Area.top;
}

bool RefImage::AlphaHit(const Vector2& point) { return AlphaHitArea(m_Texture.Get(), m_Area, point); }

// --- MemoryImageSet --------------------------------------------------------

MemoryImageSet::MemoryImageSet(const std::string& name) : Image(name) {}

MemoryImageSet::~MemoryImageSet() {
  // When this succeeds the list is already empty and the loop below does nothing. The loop matters
  // when UnLoad backed out, which also happens if the page was never loaded.
  UnLoad();
  // Cells still given back when the set goes in use are the set's to free.
  for (MemoryImage* cell : m_FreeCells) delete cell;
  m_FreeCells.clear();
  m_Texture = nullptr;
}

bool MemoryImageSet::Load() {
  if (IsLoaded()) return true;
  IRenderer* renderer = GraphicsContext::GetRenderer();
  m_Texture = renderer ? renderer->CreateTexture(m_Width, m_Height, m_PixelFormat) : nullptr;
  // The page stays unloaded, so a later call asks the renderer again.
  if (!m_Texture) return false;
  SetLoaded(true);
  return true;
}

void MemoryImageSet::UnLoad() {
  if (!CanUnload()) return;
  // Only cells that were given back are deleted. Cells still handed out belong to their holders,
  // and while the page is unloaded their GetTexture yields null.
  for (MemoryImage* cell : m_FreeCells) {
    cell->UnLoad();
    delete cell;
  }
  m_FreeCells.clear();
  m_Texture = nullptr;
  SetLoaded(false);
}

void MemoryImageSet::GetTexture(ITexture*& texture, float& x, float& y) {
  texture = m_Texture.Get();
  x = y = 0.0f;
}

void MemoryImageSet::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  if (m_Texture) m_Texture->LoadPartFromMemory(data, width, height, format, 0, 0);
}

void MemoryImageSet::LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) {
  if (m_Texture) m_Texture->LoadPartToMemory(0, 0, format, destination, width, height);
}

bool MemoryImageSet::AlphaHit(const Vector2& point) {
  // The page starts at the texture's corner, so no origin is passed: at the default size of 1024,
  // the point (0.5, 0.5) tests (512, 512).
  return m_Texture && m_Texture->AlphaHit(Vector2(point.x * float(m_Width), point.y * float(m_Height)));
}

void MemoryImageSet::PushFreeCell(MemoryImage* cell) {
  // The list is not searched for duplicates and every entry is deleted with the page, so a cell
  // must not be pushed again before it is popped.
  if (cell) m_FreeCells.push_back(cell);
}

MemoryImage* MemoryImageSet::PopFreeCell() {
  if (m_FreeCells.empty()) return nullptr;
  // The cell comes back as it was left, with its rectangle and loaded state, so a caller with
  // another use for it sets those anew.
  MemoryImage* cell = m_FreeCells.back();
  m_FreeCells.pop_back();
  return cell;
}

// --- MemoryImage -----------------------------------------------------------

MemoryImage::MemoryImage(const Rect& cell, const std::string& name, MemoryImageSet* page)
    : Image(name), m_pPage(page), m_Cell(cell) {}

// There is nothing to fetch, since the texels live in the page. True here does not mean the page
// has a texture.
bool MemoryImage::Load() {
  SetLoaded(true);
  return true;
}

void MemoryImage::UnLoad() {
  if (!CanUnload()) return;
  SetLoaded(false);
}

void MemoryImage::GetTexture(ITexture*& texture, float& x, float& y) {
  texture = m_pPage ? m_pPage->GetPageTexture() : nullptr;
  x = m_Cell.left;
  y = m_Cell.top;
}

void MemoryImage::LoadFromMemory(const void* data, unsigned width, unsigned height, PixelFormat format) {
  ITexture* texture = m_pPage ? m_pPage->GetPageTexture() : nullptr;
  const Corvane::Size size = GetSize();
  // A larger block would run into neighbouring cells: 17 x 20 texels written to a 16 x 20 cell
  // would cover a column of the next one. A mismatch is dropped without any sign to the caller.
  if (!texture || float(width) != size.width || float(height) != size.height) return;
  texture->LoadPartFromMemory(data, width, height, format, ToTexel(m_Cell.left), ToTexel(m_Cell.top));
}

void MemoryImage::LoadToMemory(PixelFormat format, void* destination, unsigned width, unsigned height) {
  ITexture* texture = m_pPage ? m_pPage->GetPageTexture() : nullptr;
  const Corvane::Size size = GetSize();
  // On a mismatch the destination is left untouched, so the caller cannot count on it being
  // filled.
  if (!texture || float(width) != size.width || float(height) != size.height) return;
  texture->LoadPartToMemory(ToTexel(m_Cell.left), ToTexel(m_Cell.top), format, destination, width, height);
}

bool MemoryImage::AlphaHit(const Vector2& point) {
  // m_Cell is read on each call, so after SetCell the hit test follows the new rectangle.
  return AlphaHitArea(m_pPage ? m_pPage->GetPageTexture() : nullptr, m_Cell, point);
}

}  // namespace Glimmet
