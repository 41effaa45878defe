// The script class of the tabs: the active page by object or by index, the
// header panel; and the two pages of the page-change arguments, typed by
// the page class this area defines.
#include "GlimmetStackPanel.h"
#include "GlimmetTabControl.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTabControl(lua_State* L) {
  UIScriptClass<TabControl>(L)
      .DownCastFrom<UIControl*>()
      .Property("ActiveTabPage", &TabControl::GetActiveTabPage, &TabControl::SetActiveTabPage)
      .Property("ActiveTabPageIndex", &TabControl::GetActiveTabPageIndex, &TabControl::SetActiveTabPageIndex)
      .Method("GetInnerStackPanel", &TabControl::GetInnerStackPanel);
}

void RegisterUITabControlPageChangeEventArgs(lua_State* L) {
  Script::Class<UITabControlPageChangeEventArgs, UIEventArgs> args(L, "UITabControlPageChangeEventArgs");
  args.DownCastFrom<const UIEventArgs&>().ReadOnlyField("m_pControl", &UITabControlPageChangeEventArgs::m_pControl);
  args.ReadOnlyField("m_pOldPage", &UITabControlPageChangeEventArgs::m_pOldPage)
      .ReadOnlyField("m_pNewPage", &UITabControlPageChangeEventArgs::m_pNewPage);
}

}  // namespace Glimmet
