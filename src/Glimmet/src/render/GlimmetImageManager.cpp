/*
 * Hands out one shared ImageFile per texture file name. Each map entry holds one reference and
 * users add their own, so a count of 1 means that only the cache is left. The lock guards the map
 * alone; the "Empty" image and the delay flag are used without it.
 */
#include "GlimmetImageManager.h"

#include <vector>

#include "GlimmetImage.h"

namespace Glimmet {

namespace {

const char kEmptyImageName[] = "Empty";

}  // namespace

ImageManager::ImageManager() = default;

ImageManager::~ImageManager() { Clear(); }

ImageFile* ImageManager::CreateImageFile(const std::string& fileName) {
  if (fileName.empty()) {
    FileImage* empty = GetEmptyImage();
    return empty ? empty->GetImageFile() : nullptr;
  }
  Corvane::ScopedLock lock(m_Lock);
  auto found = m_ImageFiles.find(fileName);
  if (found != m_ImageFiles.end()) return found->second.Get();
  // Made under the lock, so two callers cannot load the same file twice. If the load fails, the
  // constructor calls GetEmptyImage, which must therefore never take this lock.
  auto* file = new ImageFile(fileName);
  m_ImageFiles.emplace(fileName, file);
  return file;
}

void ImageManager::DestroyImageFile(const std::string& fileName) {
  if (!m_bDelayRelease) ReleaseImageFileIfUnused(fileName);
}

void ImageManager::ReleaseImageFileIfUnused(const std::string& fileName) {
  if (fileName.empty()) return;
  Corvane::ScopedLock lock(m_Lock);
  auto found = m_ImageFiles.find(fileName);
  if (found != m_ImageFiles.end() && found->second->GetRefCount() == 1) m_ImageFiles.erase(found);
}

void ImageManager::ReleaseUnusedImageFile() {
  Corvane::ScopedLock lock(m_Lock);
  for (auto it = m_ImageFiles.begin(); it != m_ImageFiles.end();) {
    if (it->second->GetRefCount() == 1)
      it = m_ImageFiles.erase(it);
    else
      ++it;
  }
}

void ImageManager::DestroyAllImageFile() {
  ImageFileMap dropped;
  {
    Corvane::ScopedLock lock(m_Lock);
    // Swapped out so that the files are released after the lock is gone.
    dropped.swap(m_ImageFiles);
  }
}

void ImageManager::SetDelayRelease(bool delay) { m_bDelayRelease = delay; }

FileImage* ImageManager::GetEmptyImage() {
  if (!m_EmptyImage) {
    m_EmptyImage = new FileImage(Corvane::Rect(0, 0, 0, 0), kEmptyImageName, std::string());
    m_EmptyImage->Load();
  }
  return m_EmptyImage.Get();
}

void ImageManager::Clear() {
  // Brushes may still hold the "Empty" image: the manager lets go of it, and
  // it goes with the last holder.
  Corvane::RefPointer<FileImage> empty = std::move(m_EmptyImage);
  // Done at once, not at the end of the scope, so this reference goes before the files do.
  empty.Reset();
  DestroyAllImageFile();
}

// True also for a file that failed to load, since its fallback is cached under the same name.
bool ImageManager::HasImageFile(const std::string& fileName) const {
  Corvane::ScopedLock lock(m_Lock);
  return m_ImageFiles.count(fileName) != 0;
}

size_t ImageManager::GetImageFileCount() const {
  Corvane::ScopedLock lock(m_Lock);
  return m_ImageFiles.size();
}

}  // namespace Glimmet
