// The script class of the image control.
#include "GlimmetImage.h"
#include "GlimmetImageElement.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

const Image* GetImage(const ImageElement& e) { return e.GetImage(); }
void SetImage(ImageElement& e, const Image* image) { e.SetImageObject(const_cast<Image*>(image)); }

}  // namespace

void RegisterImageElement(lua_State* L) {
  Script::Class<ImageElement, UIControl>(L, "ImageElement")
      .DownCastFrom<UIControl*>()
      .Property("Image", &GetImage, &SetImage)
      .Method("SetImage", &ImageElement::SetImage)
      .Property("AutoSize", &ImageElement::GetAutoSize, &ImageElement::SetAutoSize);
}

}  // namespace Glimmet
