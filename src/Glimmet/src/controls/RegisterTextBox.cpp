// The script class of the text box: editing, its colours, caret and
// selection. Label.Text on a box reaches the box's own text setter.
#include "GlimmetTextBox.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTextBox(lua_State* L) {
  UIScriptClass<TextBox>(L)
      .DownCastFrom<UIControl*>()
      .Property(TextBoxProperty::CanEdit)
      .Property(TextBoxProperty::MultiLineEdit)
      .Property(TextBoxProperty::SelectedColor)
      .Property("CursorPos", &TextBox::GetCursorPos, &TextBox::SetCursorPos)
      .Properties(TextBox::ms_Declaration)
      .Method("GetSelectedText", &TextBox::GetSelectedText);
}

void RegisterUITextBoxCharArgs(lua_State* L) {
  Script::Class<UITextBoxCharArgs, UIEventArgs> args(L, "UITextBoxCharArgs");
  args.DownCastFrom<const UIEventArgs&>();
  args.ReadOnlyField("m_pControl", &UITextBoxCharArgs::m_pControl);
  args.ReadOnlyField("m_Char", &UITextBoxCharArgs::m_Char)
      .Field("m_Ignore", &UITextBoxCharArgs::m_Ignore);
}

}  // namespace Glimmet
