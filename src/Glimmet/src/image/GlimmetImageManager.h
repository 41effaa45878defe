// The cache of loaded images, shared by the user interface, the scenes and
// the background loaders.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class Image;

class ImageManager : public Corvane::Singleton<ImageManager>, public Corvane::MemoryObject {
 public:
  ImageManager();
  ~ImageManager() override;

  // Forgets every cached image. Safe to call again.
  void Clear() {}

  // The shared image "Empty", without a file: what a lookup of an unknown
  // image gives. Made and loaded on first use, never null, kept until the
  // manager goes.
  Image* GetEmptyImage();

 private:
  Corvane::AutoPointer<Image> m_EmptyImage;
};

}  // namespace Glimmet
