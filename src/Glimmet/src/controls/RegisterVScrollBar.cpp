// The script class of the vertical scroll bar: ScrollBar's members only.
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterVScrollBar(lua_State* L) {
  UIScriptClass<VScrollBar>(L).DownCastFrom<UIControl*>();
}

}  // namespace Glimmet
