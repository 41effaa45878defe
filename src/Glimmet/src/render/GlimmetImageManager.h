// The cache that loads one texture file once, however many images show
// areas of it: texture file names map to shared ImageFile objects. It also
// keeps the "Empty" image that stands in for missing pictures.
//
// With delay-release on (the default), images that unload leave their file
// in the cache for the next user until a script releases the unused files.
#pragma once

#include <map>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneMutex.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

class FileImage;
class ImageFile;

class ImageManager : public Corvane::Singleton<ImageManager>, public Corvane::MemoryObject {
 public:
  ImageManager();
  ~ImageManager() override;
  ImageManager(const ImageManager&) = delete;
  ImageManager& operator=(const ImageManager&) = delete;

  // The shared file of that name, loaded on first use (a file that cannot
  // be loaded shows the "Empty" image's texture); the "Empty" image's file
  // for an empty name. The caller takes its own reference.
  ImageFile* CreateImageFile(const std::string& fileName);
  // ReleaseImageFileIfUnused while delay-release is off; else nothing.
  void DestroyImageFile(const std::string& fileName);
  // Drops the entry when nobody but the cache holds it.
  void ReleaseImageFileIfUnused(const std::string& fileName);
  // Drops every entry nobody but the cache holds.
  void ReleaseUnusedImageFile();
  // Drops every entry; files that images still hold live on with them.
  void DestroyAllImageFile();
  void SetDelayRelease(bool delay);
  bool GetDelayRelease() const { return m_bDelayRelease; }
  // The image named "Empty", with no file and a 4 x 4 texture of its own,
  // made and loaded on first use.
  FileImage* GetEmptyImage();
  // Lets go of the "Empty" image (deleted unless a brush still holds it)
  // and drops every entry. Called before the renderer goes; safe to call
  // again.
  void Clear();

  // Whether the cache holds a file of that name, and how many it holds.
  bool HasImageFile(const std::string& fileName) const;
  size_t GetImageFileCount() const;

 private:
  using ImageFileMap = std::map<std::string, Corvane::RefPointer<ImageFile>>;

  // Held, not owned: brushes may keep it past Clear.
  Corvane::RefPointer<FileImage> m_EmptyImage;
  mutable Corvane::Mutex m_Lock;
  bool m_bDelayRelease = true;
  ImageFileMap m_ImageFiles;
};

}  // namespace Glimmet
