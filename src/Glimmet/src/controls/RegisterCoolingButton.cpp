// The script class of the cooling button: the cool-down's length and cover,
// and starting it.
#include "GlimmetBrush.h"
#include "GlimmetCoolingButton.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCoolingButton(lua_State* L) {
  UIScriptClass<CoolingButton>(L)
      .DownCastFrom<UIControl*>()
      .Properties(CoolingButton::ms_Declaration)
      .Method("IsinCooling", &CoolingButton::IsinCooling)
      .Method("StartCooling", &CoolingButton::StartCooling);
}

}  // namespace Glimmet
