// The script class of the pop-up menu: its dock side and showing it beside
// a target.
#include "GlimmetMenu.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterPopupMenu(lua_State* L) {
  UIScriptClass<PopupMenu>(L)
      .DownCastFrom<UIControl*>()
      .Properties(PopupMenu::ms_Declaration)
      .Method("Show", &PopupMenu::Show);
}

}  // namespace Glimmet
