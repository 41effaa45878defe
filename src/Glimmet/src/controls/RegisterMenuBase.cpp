// The script class every menu shares (its two spacings), and the two menu
// fields of the click arguments, typed by the menu classes this area
// defines.
#include "GlimmetMenu.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMenuBase(lua_State* L) {
  UIScriptClass<MenuBase>(L)
      .DownCastFrom<UIControl*>()
      .Property(MenuBaseProperty::HSpace)
      .Property(MenuBaseProperty::VSpace);
}

void RegisterUIMenuItemClickEventArgs(lua_State* L) {
  Script::Class<UIMenuItemClickEventArgs, UIEventArgs> args(L, "UIMenuItemClickEventArgs");
  args.DownCastFrom<const UIEventArgs&>();
  args.ReadOnlyField("m_pMenu", &UIMenuItemClickEventArgs::m_pMenu)
      .ReadOnlyField("m_pMenuItem", &UIMenuItemClickEventArgs::m_pMenuItem);
}

}  // namespace Glimmet
