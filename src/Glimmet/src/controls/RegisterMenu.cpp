// The script class of the menu bar: MenuBase's members only.
#include "GlimmetMenu.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMenu(lua_State* L) { UIScriptClass<Menu>(L).DownCastFrom<UIControl*>(); }

}  // namespace Glimmet
