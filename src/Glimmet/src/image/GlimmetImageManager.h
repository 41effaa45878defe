// The cache of loaded images, shared by the user interface, the scenes and
// the background loaders. So far it keeps the names of the image files asked
// for; the files themselves load once textures come from files.
#pragma once

#include <set>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class Image;

class ImageManager : public Corvane::Singleton<ImageManager>, public Corvane::MemoryObject {
 public:
  ImageManager();
  ~ImageManager() override;

  // Enters the image file into the cache unless it is there already. Any
  // thread: the cache has its own lock.
  void CreateImageFile(const std::string& name) {
    if (name.empty()) return;
    Corvane::ScopedLock lock(m_Lock);
    m_Files.insert(name);
  }
  bool HasImageFile(const std::string& name) {
    Corvane::ScopedLock lock(m_Lock);
    return m_Files.count(name) != 0;
  }

  // Forgets every cached image. Safe to call again.
  void Clear() {
    Corvane::ScopedLock lock(m_Lock);
    m_Files.clear();
  }

  // The shared image "Empty", without a file: what a lookup of an unknown
  // image gives. Made and loaded on first use, never null, kept until the
  // manager goes.
  Image* GetEmptyImage();

 private:
  Corvane::AutoPointer<Image> m_EmptyImage;
  Corvane::Mutex m_Lock;
  std::set<std::string> m_Files;
};

}  // namespace Glimmet
