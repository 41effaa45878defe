// The script class of the drop-down list: its text, selection and opening
// direction, and its four inner parts.
#include "GlimmetButton.h"
#include "GlimmetComboBox.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetStackPanel.h"
#include "GlimmetTextBox.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterComboBox(lua_State* L) {
  UIScriptClass<ComboBox>(L)
      .DownCastFrom<UIControl*>()
      .Property("Text", &ComboBox::GetText, &ComboBox::SetText)
      .Property("SelectedIndex", &ComboBox::GetSelectedIndex, &ComboBox::SetSelectedIndex)
      .Properties(ComboBox::ms_Declaration)
      .Method("SetCanEdit", &ComboBox::SetCanEdit)
      .Method("GetSelectedItem", &ComboBox::GetSelectedItem)
      .Method("GetInnerButton", &ComboBox::GetInnerButton)
      .Method("GetInnerTextBox", &ComboBox::GetInnerTextBox)
      .Method("GetInnerScrollablePanel", &ComboBox::GetInnerScrollablePanel)
      .Method("GetInnerStackPanel", &ComboBox::GetInnerStackPanel);
}

}  // namespace Glimmet
