// The script class of the menu item: its three values and its sub-item
// stack; the text and brushes come from Label and Button.
#include "GlimmetMenu.h"
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMenuItem(lua_State* L) {
  UIScriptClass<MenuItem>(L)
      .DownCastFrom<UIControl*>()
      .Property(MenuItemProperty::ReactionTime)
      .Property("ItemDirection", &MenuItem::GetItemDirection, &MenuItem::SetItemDirection)
      .Property(MenuItemProperty::Role)
      .Method("GetInnerStackPanel", &MenuItem::GetInnerStackPanel);
}

}  // namespace Glimmet
