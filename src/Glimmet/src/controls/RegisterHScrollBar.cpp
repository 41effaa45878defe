// The script class of the horizontal scroll bar: ScrollBar's members only.
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterHScrollBar(lua_State* L) {
  Script::Class<HScrollBar, ScrollBar>(L, "HScrollBar").DownCastFrom<UIControl*>();
}

}  // namespace Glimmet
