#include "GlimmetImageElement.h"

#include "GlimmetConverter.h"
#include "GlimmetImage.h"
#include "GlimmetImageManager.h"
#include "GlimmetRenderCache.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetUISystem.h"
#include "GlimmetVisualProperty.h"

namespace Glimmet {

using Corvane::QuadColor;
using Corvane::Size;
using Corvane::Vector2;

CORVANE_IMPLEMENT_CLASS_TYPE(ImageElement, "ImageElement", UIControl::GetStaticClassType());

namespace {

const char* const kOwner = "ImageElement";

BoundUIProperty& ImageDescriptor() {
  static BoundUIProperty& descriptor = *UIPropertyCatalogue::Find(kOwner, "Image");
  return descriptor;
}

BoundUIProperty& AutoSizeDescriptor() {
  static BoundUIProperty& descriptor = *UIPropertyCatalogue::Find(kOwner, "AutoSize");
  return descriptor;
}

std::string GetImageText(const ImageElement& e) { return Converter::Image2String(e.GetImage()); }
void SetImageText(ImageElement& e, const std::string& text) { e.SetImageObject(Converter::String2Image(text)); }
std::string GetAutoSizeText(const ImageElement& e) { return Converter::Bool2String(e.GetAutoSize()); }
void SetAutoSizeText(ImageElement& e, const std::string& text) { e.SetAutoSize(Converter::String2Bool(text)); }

// One use of the image: loaded while someone uses it.
void Use(Image* image) {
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

void ImageElementProperty::BindOperations() {
  static const UIPropertyOps kImage =
      MakePropertyOps<ImageElement, &GetImageText, &SetImageText>(&UIVisualProperty::StepInterpolation);
  static const UIPropertyOps kAutoSize =
      MakePropertyOps<ImageElement, &GetAutoSizeText, &SetAutoSizeText>(&UIVisualProperty::StepInterpolation);
  ImageDescriptor().BindOperations(&kImage);
  AutoSizeDescriptor().BindOperations(&kAutoSize);
}

ImageElement::ImageElement() { Flags() |= FLAG_AUTO_SIZE; }

ImageElement::~ImageElement() {
  Corvane::RefPointer<Image> image = std::move(m_Image);
  Unuse(image.Get());
}

void ImageElement::SetImageObject(Image* image) {
  if (image == m_Image.Get()) return;
  KeepAlive hold(*this);
  // The old image lives until its use is given back.
  Corvane::RefPointer<Image> old = std::move(m_Image);
  m_Image = image;
  Unuse(old.Get());
  Use(image);
  NotifyPropertyObservers(ImageDescriptor());
  Flags() |= FLAG_BACKGROUND_DIRTY;
  if (GetAutoSize()) SetSizeValue(m_Image ? m_Image->GetSize() : Size());
}

void ImageElement::SetImage(const std::string& name) { SetImageObject(Converter::String2Image(name)); }

void ImageElement::SetAutoSize(bool autoSize) {
  if (autoSize == GetAutoSize()) return;
  KeepAlive hold(*this);
  SetFlag(FLAG_AUTO_SIZE, autoSize);
  NotifyPropertyObservers(AutoSizeDescriptor());
  Flags() |= FLAG_NEEDS_LAYOUT | FLAG_BACKGROUND_DIRTY;
  InvalidateUpdate(this);
}

void ImageElement::BuildBackgroundLayer() {
  if (!m_Image) return;
  const Size image = m_Image->GetSize();
  const Size& render = GetRenderSize();
  const Vector2 positions[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, render.height), Vector2(render.width, 0.0f),
                                Vector2(render.width, render.height)};
  const Vector2 texCoords[4] = {Vector2(0.0f, 0.0f), Vector2(0.0f, image.height), Vector2(image.width, 0.0f),
                                Vector2(image.width, image.height)};
  GetRenderCache()->AddElement(RenderCache::Background, positions, texCoords, QuadColor(), m_Image.Get(), false);
}

}  // namespace Glimmet
