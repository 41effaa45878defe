// The script class of the horizontal scroll bar: ScrollBar's members only.
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterHScrollBar(lua_State* L) {
  UIScriptClass<HScrollBar>(L).DownCastFrom<UIControl*>();
}

}  // namespace Glimmet
