// The script class of the radio button: its two brushes, its state and its
// group.
#include "GlimmetBrush.h"
#include "GlimmetRadioButton.h"
#include "RegisterControlBindings.h"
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

}  // namespace Glimmet
