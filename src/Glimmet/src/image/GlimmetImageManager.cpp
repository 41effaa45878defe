#include "GlimmetImageManager.h"

#include "GlimmetImage.h"

namespace Glimmet {

namespace {

const char* const kEmptyImageName = "Empty";

// An image without a file: no texture, no size, nothing to hit.
class EmptyImage : public Image {
 public:
  EmptyImage() : Image(kEmptyImageName) {}

  bool Load() override {
    SetLoaded(true);
    return true;
  }
  void UnLoad() override {
    // A use count of 1 or more makes this a no-op, so the image stays loaded for its users.
    if (GetRefCount() < 1) SetLoaded(false);
  }
  Corvane::Size GetSize() const override { return Corvane::Size(); }
  void GetTexture(ITexture*& texture, float& x, float& y) override {
    texture = nullptr;
    x = y = 0.0f;
  }
  void LoadFromMemory(const void*, unsigned, unsigned, PixelFormat) override {}
  void LoadToMemory(PixelFormat, void*, unsigned, unsigned) override {}
  bool AlphaHit(const Corvane::Vector2&) override { return false; }
};

}  // namespace

ImageManager::ImageManager() = default;

ImageManager::~ImageManager() { Clear(); }

Image* ImageManager::GetEmptyImage() {
  if (!m_EmptyImage) {
    m_EmptyImage.Reset(new EmptyImage);
    // Loaded right away, so that callers get an image already marked as loaded.
    m_EmptyImage->Load();
  }
  return m_EmptyImage.Get();
}

}  // namespace Glimmet
