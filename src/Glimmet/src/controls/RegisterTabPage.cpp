// The script class of a tab page: its header's text and the header itself.
#include "GlimmetCheckBox.h"
#include "GlimmetTabControl.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTabPage(lua_State* L) {
  UIScriptClass<TabPage>(L)
      .DownCastFrom<UIControl*>()
      .Properties(TabPage::ms_Declaration)
      .Property("TabItem", &TabPage::GetTabItem);
}

}  // namespace Glimmet
