// The script class of the touch trail: how many points it keeps, its width
// and points' life, its image, smoothing, and pushing and dropping points.
#include "GlimmetTouchTail.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTouchTail(lua_State* L) {
  UIScriptClass<TouchTail>(L)
      .Property("PointLimit", &TouchTail::GetPointLimit, &TouchTail::SetPointLimit)
      .Property("MaxWidth", &TouchTail::GetMaxWidth, &TouchTail::SetMaxWidth)
      .Property("MaxLife", &TouchTail::GetMaxLife, &TouchTail::SetMaxLife)
      .Property("Image", &TouchTail::GetImage, &TouchTail::SetImageObject)
      .Method("SetImage", &TouchTail::SetImage)
      .Property("InterpolateDis", &TouchTail::GetInterpolateDis, &TouchTail::SetInterpolateDis)
      .Property("Smooth", &TouchTail::GetSmooth, &TouchTail::SetSmooth)
      .Method("Push", &TouchTail::Push)
      .Method("Pop", &TouchTail::Pop)
      .Method("Reset", &TouchTail::Reset);
}

}  // namespace Glimmet
