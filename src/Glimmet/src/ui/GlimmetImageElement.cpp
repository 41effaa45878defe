/*
 * Keeps one use of the image it holds and turns that image into a single textured quad. A change
 * of image gives back the old use and takes the new one before observers are told, so they already
 * see the new state. Names go through the converter and end in the same setter as image objects.
 */
#include "GlimmetImageElement.h"

#include "GlimmetConverter.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUIValue.h"
#include "ScriptFailureHold.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_DERIVED_CLASS_TYPE(ImageElement);

UIDeclaration ImageElement::ms_Declaration{"ImageElement"};
decltype(ImageElementProperty::Image) ImageElementProperty::Image{ImageElement::ms_Declaration, "Image"};
decltype(ImageElementProperty::AutoSize) ImageElementProperty::AutoSize{ImageElement::ms_Declaration, "AutoSize"};

namespace {

// One use of the image: loaded while someone uses it.
void Use(Image* image) {
  // Null is accepted, so an element without an image goes through the same calls.
  if (!image) return;
  image->IncRefCount();
  image->Load();
}

void Unuse(Image* image) {
  if (!image) return;
  image->DecRefCount();
  image->UnLoad();
}

}  // namespace

ImageElement::ImageElement() { Flags() |= FLAG_AUTO_SIZE; }

ImageElement::~ImageElement() {
  Corvane::RefPointer<Image> image = std::move(m_Image);
  Unuse(image.Get());
}

void ImageElement::SetImageObject(Image* image) {
  if (image == m_Image.Get()) return;
  KeepAlive hold(*this);
  const Script::FailureHold failures;
  // The old image lives until its use is given back.
  Corvane::RefPointer<Image> old = std::move(m_Image);
  // Stored before either image is touched, so GetImage already returns the new image while the two
  // uses change hands.
  m_Image = image;
  Unuse(old.Get());
  Use(image);
  NotifyPropertyObservers(ImageElementProperty::Image);
  Flags() |= FLAG_BACKGROUND_DIRTY;
  // Reads m_Image rather than the argument: an observer told just above may have set another
  // image.
  if (GetAutoSize()) SetSizeValue(m_Image ? m_Image->GetSize() : Size());
}

void ImageElement::SetImage(const std::string& name) { SetImageObject(Converter::String2Image(name)); }

void ImageElement::SetAutoSize(bool autoSize) {
  if (autoSize == GetAutoSize()) return;
  KeepAlive hold(*this);
  const Script::FailureHold failures;
  SetFlag(FLAG_AUTO_SIZE, autoSize);
  NotifyPropertyObservers(ImageElementProperty::AutoSize);
  Flags() |= FLAG_NEEDS_LAYOUT | FLAG_BACKGROUND_DIRTY;
  InvalidateUpdate(this);
}

void ImageElement::BuildBackgroundLayer() {
  if (!m_Image) return;
  const Size image = m_Image->GetSize();
  const Size& render = GetRenderSize();
  const Vector2 positions[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, render.height), Vector2(render.width, 0.0f),
                                Vector2(render.width, render.height)};
  // Texture coordinates are in image pixels: a 64 x 32 image has its last corner at (64, 32).
  const Vector2 texCoords[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, image.height), Vector2(image.width, 0.0f),
                                Vector2(image.width, image.height)};
  GetRenderCache()->AddElement(RenderCache::Background, positions, texCoords, QuadColor(), m_Image.Get(), false);
}

}  // namespace Glimmet
