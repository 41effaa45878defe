// The script class of every image: its use count, its size, its pixels and
// its alpha test. Scripts get images from the user interface and brushes.
#include "GlimmetImage.h"
#include "RegisterRenderBindings.h"
#include "RegisterTextureChecks.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// The use count keeps an image loaded. A script gives back only the uses it
// took (the count mechanism of the binding layer), so it can no longer
// unload an image a brush, a glyph or a control is drawing.
void IncImageUse(Image& image) { image.IncRefCount(); }
void DecImageUse(Image& image) { image.DecRefCount(); }
bool ImageAlphaHit(const Image& image, const Corvane::Vector2& point) {
  return const_cast<Image&>(image).AlphaHit(point);
}
// A script can pass no address but nil: nothing is read or written then.
void ImageFromMemory(Image& image, const void* data, unsigned width, unsigned height, PixelFormat format) {
  CheckScriptPixelFormat(format, "Image:LoadFromMemory");
  if (data) image.LoadFromMemory(data, width, height, format);
}
void ImageToMemory(const Image& image, PixelFormat format, void* destination, unsigned width, unsigned height) {
  CheckScriptPixelFormat(format, "Image:LoadToMemory");
  if (destination) const_cast<Image&>(image).LoadToMemory(format, destination, width, height);
}

}  // namespace

void RegisterImage(lua_State* L) {
  Script::Class<Image, Corvane::IResource>(L, "Image")
      .CountedByScripts<&IncImageUse, &DecImageUse>()
      .Method("GetRefCount", &Image::GetRefCount)
      .Property("Size", &Image::GetSize)
      .Property("Width", &Image::GetWidth)
      .Property("Height", &Image::GetHeight)
      .Method("LoadFromMemory", &ImageFromMemory)
      .Method("LoadToMemory", &ImageToMemory)
      .Method("AlphaHit", &ImageAlphaHit);
}

// An area of a texture file.
void RegisterFileImage(lua_State* L) {
  Script::Class<FileImage, Image>(L, "FileImage")
      .Property("FullImage", &FileImage::GetFullImage)
      .Property("Area", &FileImage::GetArea, &FileImage::SetArea)
      .Property("TextureFileName", &FileImage::GetTextureFileName);
}

// A grey copy of a texture file's area or of a named image.
void RegisterGrayImage(lua_State* L) {
  Script::Class<GrayImage, Image>(L, "GrayImage")
      .Property("FullImage", &GrayImage::GetFullImage)
      .Property("Area", &GrayImage::GetArea, &GrayImage::SetArea)
      .Method("IsUseSrcImageName", &GrayImage::IsUseSrcImageName)
      .Property("SrcImageName", &GrayImage::GetSrcImageName)
      .Property("TextureFileName", &GrayImage::GetTextureFileName);
}

// An image over a texture the engine was handed: only the members of Image.
void RegisterRefImage(lua_State* L) { Script::Class<RefImage, Image>(L, "RefImage"); }

}  // namespace Glimmet
