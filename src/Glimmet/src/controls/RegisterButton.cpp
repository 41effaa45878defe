// The script class of the button: its four state brushes and the text
// colour while pressed.
#include "GlimmetBrush.h"
#include "GlimmetButton.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterButton(lua_State* L) {
  Script::Class<Button, Label>(L, "Button")
      .DownCastFrom<UIControl*>()
      .Property("NormalBrush", &Button::GetNormalBrush, &Button::SetNormalBrush)
      .Property("CoverBrush", &Button::GetCoverBrush, &Button::SetCoverBrush)
      .Property("PressBrush", &Button::GetPressBrush, &Button::SetPressBrush)
      .Property("DisableBrush", &Button::GetDisableBrush, &Button::SetDisableBrush)
      .Property("PressTextColor", &Button::GetPressTextColor, &Button::SetPressTextColor);
}

}  // namespace Glimmet
