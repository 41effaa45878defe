// A control that shows one image stretched over its render size. With
// AutoSize on (the default) it takes the size of each image it is given.
// The mouse cursor is one.
#pragma once

#include <string>

#include "CorvaneMemoryObject.h"
#include "GlimmetImage.h"
#include "GlimmetUIControl.h"

namespace Glimmet {

class ImageElement : public UIControl {
  CORVANE_DECLARE_DERIVED_CLASS_TYPE(UIControl)

 public:
  // The AutoSize bit of the shared flag word.
  static constexpr uint64_t FLAG_AUTO_SIZE = FLAG_CLASS_BIT26;
  static_assert(ClassBitsFree<UIControl>(FLAG_AUTO_SIZE), "ImageElement's bit is UIControl's");

  ImageElement();
  // Gives back its use of the image.
  ~ImageElement() override;

  const Corvane::ClassType* GetClassType() const override { return &ms_ClassType; }

  // Its rows of the catalogue (ImageElementProperty), bound by the control
  // manager.
  static UIDeclaration ms_Declaration;

  Image* GetImage() const { return m_Image.Get(); }
  // The element holds its image and one use of it (loaded while used); with
  // AutoSize on, its size becomes the image's (0 x 0 without one).
  void SetImageObject(Image* image);
  // The user interface's image of that name, or the empty image.
  void SetImage(const std::string& name);
  bool GetAutoSize() const { return HasFlag(FLAG_AUTO_SIZE); }
  // Resizes nothing by itself: the next image does.
  void SetAutoSize(bool autoSize);

  void BuildBackgroundLayer() override;

 private:
  Corvane::RefPointer<Image> m_Image;
};

struct ImageElementProperty {
  static UIValueProperty<UIValue::Image, &ImageElement::GetImage, &ImageElement::SetImageObject> Image;
  static UIValueProperty<UIValue::Bool, &ImageElement::GetAutoSize, &ImageElement::SetAutoSize> AutoSize;
};

}  // namespace Glimmet
