// The script class of the user control: its template name.
#include "GlimmetUserControl.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterUserControl(lua_State* L) {
  UIScriptClass<UserControl>(L)
      .DownCastFrom<UIControl*>()
      .Property("Type", &UserControl::GetType, &UserControl::SetType);
}

}  // namespace Glimmet
