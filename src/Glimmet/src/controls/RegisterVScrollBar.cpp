// The script class of the vertical scroll bar: ScrollBar's members only.
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterVScrollBar(lua_State* L) {
  Script::Class<VScrollBar, ScrollBar>(L, "VScrollBar").DownCastFrom<UIControl*>();
}

}  // namespace Glimmet
