// The script class of the check box: its three state brushes, its state
// and the text colour while checked.
#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCheckBox(lua_State* L) {
  UIScriptClass<CheckBox>(L)
      .DownCastFrom<UIControl*>()
      .Property(CheckBoxProperty::UnCheckedBrush)
      .Property(CheckBoxProperty::CheckedBrush)
      .Property(CheckBoxProperty::CoverBrush)
      .Property(CheckBoxProperty::Checked)
      .Property(CheckBoxProperty::CheckedTextColor);
}

}  // namespace Glimmet
