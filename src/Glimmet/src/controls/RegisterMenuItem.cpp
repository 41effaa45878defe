// The script class of the menu item: its three values and its sub-item
// stack (the text and brushes come from Label and Button); and the two menu
// fields of the click arguments, typed by the menu classes this area
// defines.
#include "GlimmetMenu.h"
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMenuItem(lua_State* L) {
  UIScriptClass<MenuItem>(L)
      .DownCastFrom<UIControl*>()
      .Properties(MenuItem::ms_Declaration)
      .Method("GetInnerStackPanel", &MenuItem::GetInnerStackPanel);
}

void RegisterUIMenuItemClickEventArgs(lua_State* L) {
  Script::Class<UIMenuItemClickEventArgs, UIEventArgs> args(L, "UIMenuItemClickEventArgs");
  args.DownCastFrom<const UIEventArgs&>();
  args.ReadOnlyField("m_pMenu", &UIMenuItemClickEventArgs::m_pMenu)
      .ReadOnlyField("m_pMenuItem", &UIMenuItemClickEventArgs::m_pMenuItem);
}

}  // namespace Glimmet
