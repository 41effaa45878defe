// The script class of the menu bar: MenuBase's members only.
#include "GlimmetMenu.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMenu(lua_State* L) { Script::Class<Menu, MenuBase>(L, "Menu").DownCastFrom<UIControl*>(); }

}  // namespace Glimmet
