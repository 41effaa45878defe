// The script class of the plain panel: no members of its own.
#include "GlimmetPanel.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterPanel(lua_State* L) { Script::Class<Panel, Container>(L, "Panel").DownCastFrom<UIControl*>(); }

}  // namespace Glimmet
