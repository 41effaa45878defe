// The script class of the radio button (its two brushes, its state and its
// group) and the two group operations of the user interface's facade.
#include "GlimmetBrush.h"
#include "GlimmetRadioButton.h"
#include "GlimmetUISystem.h"
#include "RegisterControlBindings.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterRadioButton(lua_State* L) {
  UIScriptClass<RadioButton>(L)
      .DownCastFrom<UIControl*>()
      .Property(RadioButtonProperty::UnSelectedBrush)
      .Property(RadioButtonProperty::SelectedBrush)
      .Property(RadioButtonProperty::Selected)
      .Property(RadioButtonProperty::GroupID);
}

void AddRadioButtonGroupStatics(Script::Class<UISystem>& facade) {
  facade.Static("GetSelectedRadioButton", &UISystem::GetSelectedRadioButton)
      .Static("SetRadioButtonState", &UISystem::SetRadioButtonState);
}

}  // namespace Glimmet
