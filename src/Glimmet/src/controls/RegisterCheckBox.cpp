// The script class of the check box: its three state brushes, its state
// and the text colour while checked.
#include "GlimmetBrush.h"
#include "GlimmetCheckBox.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCheckBox(lua_State* L) {
  Script::Class<CheckBox, Label>(L, "CheckBox")
      .DownCastFrom<UIControl*>()
      .Property("UnCheckedBrush", &CheckBox::GetUnCheckedBrush, &CheckBox::SetUnCheckedBrush)
      .Property("CheckedBrush", &CheckBox::GetCheckedBrush, &CheckBox::SetCheckedBrush)
      .Property("CoverBrush", &CheckBox::GetCoverBrush, &CheckBox::SetCoverBrush)
      .Property("Checked", &CheckBox::GetChecked, &CheckBox::SetChecked)
      .Property("CheckedTextColor", &CheckBox::GetCheckedTextColor, &CheckBox::SetCheckedTextColor);
}

}  // namespace Glimmet
