// The script class of the tooltip: its timing, docking, target and Show.
#include "GlimmetTooltip.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTooltip(lua_State* L) {
  UIScriptClass<Tooltip>(L)
      .DownCastFrom<UIControl*>()
      .Properties(Tooltip::ms_Declaration)
      .Property("TargetControl", &Tooltip::GetTargetControl, &Tooltip::SetTargetControl)
      .Method("Show", &Tooltip::Show);
}

}  // namespace Glimmet
