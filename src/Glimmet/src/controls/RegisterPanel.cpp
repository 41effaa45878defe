// The script class of the plain panel: no members of its own.
#include "GlimmetPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterPanel(lua_State* L) { UIScriptClass<Panel>(L).DownCastFrom<UIControl*>(); }

}  // namespace Glimmet
