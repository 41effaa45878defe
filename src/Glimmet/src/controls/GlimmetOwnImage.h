// A control holds one use of every image it shows, for as long as it shows
// it: a named image of the interface's group, or its own image of a file,
// which no resource group knows.
#pragma once

#include <string>
#include <utility>

#include "CorvaneRect.h"
#include "GlimmetImage.h"
#include "GlimmetUIProperty.h"

namespace Glimmet {

// One use taken of the image (and the image loaded).
inline void TakeImageUse(Image& image) {
  image.IncRefCount();
  image.Load();
}

// One use given back (the image unloads when no use is left).
inline void GiveImageUse(Image& image) {
  image.DecRefCount();
  image.UnLoad();
}

// Moves the held use from the stored image to `image` (null for none),
// held by count too; false, doing nothing, for the stored image.
inline bool StoreImageUse(Corvane::RefPointer<Image>& stored, const Image* image) {
  if (image == stored.Get()) return false;
  // A constant image still takes a use and a count.
  Corvane::RefPointer<Image> held(const_cast<Image*>(image));
  if (held) TakeImageUse(*held);
  std::swap(stored, held);
  if (held) GiveImageUse(*held);
  return true;
}

// An image row's setter: the use moved as above, then the row's observers
// told; false, doing nothing, for the stored image. The caller keeps the
// control alive across it and the work that follows.
inline bool StoreShownImage(UIPropertySet& control, Corvane::RefPointer<Image>& stored, const Image* image,
                            UIProperty& row) {
  if (!StoreImageUse(stored, image)) return false;
  control.NotifyPropertyObservers(row);
  return true;
}

// A new image of the file showing `area` of it (all zero: the whole file),
// loaded, with one use taken.
inline Corvane::RefPointer<FileImage> TakeOwnImage(const std::string& fileName, const Corvane::Rect& area) {
  Corvane::RefPointer<FileImage> image(new FileImage(area, fileName, fileName));
  TakeImageUse(*image);
  return image;
}

// Gives the use back and unloads; `image` is empty afterwards.
inline void ReleaseOwnImage(Corvane::RefPointer<FileImage>& image) {
  const Corvane::RefPointer<FileImage> held = std::move(image);
  if (held) GiveImageUse(*held);
}

}  // namespace Glimmet
