// The script class of the image control.
#include "GlimmetImage.h"
#include "GlimmetImageElement.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// The script form of the Image row, an adapter kept beside its declared
// property: scripts read the image as constant, and a script's constant
// image is the shared one.
const Image* GetImageForScripts(const ImageElement& e) { return e.GetImage(); }
void SetImageForScripts(ImageElement& e, const Image* image) { e.SetImageObject(const_cast<Image*>(image)); }

}  // namespace

void RegisterImageElement(lua_State* L) {
  UIScriptClass<ImageElement>(L)
      .DownCastFrom<UIControl*>()
      .Property("Image", &GetImageForScripts, &SetImageForScripts)
      .Method("SetImage", &ImageElement::SetImage)
      .Property(ImageElementProperty::AutoSize);
}

}  // namespace Glimmet
