// An image: a named rectangle of texels in a texture. Drawing clients ask it
// for its texture and its origin there and give texture coordinates in image
// pixels; the renderer maps them onto the texture.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "CorvaneRect.h"
#include "CorvaneResource.h"
#include "GlimmetPixelFormat.h"

namespace Glimmet {

class ITexture;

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

 private:
  std::atomic<int32_t> m_UseCount{0};
};

}  // namespace Glimmet
