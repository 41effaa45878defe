// The script class of every image: its use count, its size, its pixels and
// its alpha test. Scripts get images from the user interface and brushes.
#include "GlimmetImage.h"
#include "RegisterRenderBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Scripts change the use count and get nothing back.
void IncImageUse(Image& image) { image.IncRefCount(); }
void DecImageUse(Image& image) { image.DecRefCount(); }
bool ImageAlphaHit(const Image& image, const Corvane::Vector2& point) {
  return const_cast<Image&>(image).AlphaHit(point);
}
// A script can pass no address but nil: nothing is read or written then.
void ImageFromMemory(Image& image, const void* data, unsigned width, unsigned height, PixelFormat format) {
  if (data) image.LoadFromMemory(data, width, height, format);
}
void ImageToMemory(const Image& image, PixelFormat format, void* destination, unsigned width, unsigned height) {
  if (destination) const_cast<Image&>(image).LoadToMemory(format, destination, width, height);
}

}  // namespace

void RegisterImage(lua_State* L) {
  Script::Class<Image, Corvane::IResource>(L, "Image")
      .Method("IncRefCount", &IncImageUse)
      .Method("DecRefCount", &DecImageUse)
      .Method("GetRefCount", &Image::GetRefCount)
      .Property("Size", &Image::GetSize)
      .Property("Width", &Image::GetWidth)
      .Property("Height", &Image::GetHeight)
      .Method("LoadFromMemory", &ImageFromMemory)
      .Method("LoadToMemory", &ImageToMemory)
      .Method("AlphaHit", &ImageAlphaHit);
}

// The image kinds scripts get from the user interface; their own members
// join here.
void RegisterFileImage(lua_State* L) { Script::Class<FileImage, Image>(L, "FileImage"); }
void RegisterGrayImage(lua_State* L) { Script::Class<GrayImage, Image>(L, "GrayImage"); }
void RegisterRefImage(lua_State* L) { Script::Class<RefImage, Image>(L, "RefImage"); }

}  // namespace Glimmet
