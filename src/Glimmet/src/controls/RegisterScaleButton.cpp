// The script class of the scale button: how far it grows and how fast.
#include "GlimmetScaleButton.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScaleButton(lua_State* L) {
  Script::Class<ScaleButton, Button>(L, "ScaleButton")
      .DownCastFrom<UIControl*>()
      .Property(ScaleButtonProperty::MaxScale)
      .Property(ScaleButtonProperty::ScaleTime);
}

}  // namespace Glimmet
