// A control's own image of a file: no resource group knows it, and the
// control holds one use of it for as long as it shows it.
#pragma once

#include <string>
#include <utility>

#include "CorvaneRect.h"
#include "GlimmetImage.h"

namespace Glimmet {

// A new image of the file showing `area` of it (all zero: the whole file),
// loaded, with one use taken.
inline Corvane::RefPointer<FileImage> TakeOwnImage(const std::string& fileName, const Corvane::Rect& area) {
  Corvane::RefPointer<FileImage> image(new FileImage(area, fileName, fileName));
  image->IncRefCount();
  image->Load();
  return image;
}

// Gives the use back and unloads; `image` is empty afterwards.
inline void ReleaseOwnImage(Corvane::RefPointer<FileImage>& image) {
  const Corvane::RefPointer<FileImage> held = std::move(image);
  if (!held) return;
  held->DecRefCount();
  held->UnLoad();
}

}  // namespace Glimmet
