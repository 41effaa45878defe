// The cache of loaded images, shared by the user interface, the scenes and
// the background loaders.
#pragma once

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class ImageManager : public Corvane::Singleton<ImageManager>, public Corvane::MemoryObject {
 public:
  ImageManager() = default;
  ~ImageManager() override { Clear(); }

  // Forgets every cached image. Safe to call again.
  void Clear() {}
};

}  // namespace Glimmet
