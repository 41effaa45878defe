// The script class of the cooling button: the cool-down's length and cover,
// and starting it.
#include "GlimmetBrush.h"
#include "GlimmetCoolingButton.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCoolingButton(lua_State* L) {
  Script::Class<CoolingButton, Button>(L, "CoolingButton")
      .DownCastFrom<UIControl*>()
      .Property(CoolingButtonProperty::CoolingTime)
      .Property(CoolingButtonProperty::CoolingBrush)
      .Method("IsinCooling", &CoolingButton::IsinCooling)
      .Method("StartCooling", &CoolingButton::StartCooling);
}

}  // namespace Glimmet
