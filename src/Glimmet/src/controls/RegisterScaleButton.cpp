// The script class of the scale button: how far it grows and how fast.
#include "GlimmetScaleButton.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScaleButton(lua_State* L) {
  UIScriptClass<ScaleButton>(L)
      .DownCastFrom<UIControl*>()
      .Property(ScaleButtonProperty::MaxScale)
      .Property(ScaleButtonProperty::ScaleTime);
}

}  // namespace Glimmet
