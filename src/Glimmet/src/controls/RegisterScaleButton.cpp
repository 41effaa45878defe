// The script class of the scale button: how far it grows and how fast.
#include "GlimmetScaleButton.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScaleButton(lua_State* L) {
  Script::Class<ScaleButton, Button>(L, "ScaleButton")
      .DownCastFrom<UIControl*>()
      .Property("MaxScale", &ScaleButton::GetMaxScale, &ScaleButton::SetMaxScale)
      .Property("ScaleTime", &ScaleButton::GetScaleTime, &ScaleButton::SetScaleTime);
}

}  // namespace Glimmet
