// The script class of the button: its four state brushes and the text
// colour while pressed.
#include "GlimmetBrush.h"
#include "GlimmetButton.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterButton(lua_State* L) {
  UIScriptClass<Button>(L)
      .DownCastFrom<UIControl*>()
      .Property(ButtonProperty::NormalBrush)
      .Property(ButtonProperty::CoverBrush)
      .Property(ButtonProperty::PressBrush)
      .Property(ButtonProperty::DisableBrush)
      .Property(ButtonProperty::PressTextColor);
}

}  // namespace Glimmet
