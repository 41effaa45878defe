// The script class of the progress bar with a trail: the trail's brush,
// speed and value, and emptying the bar at once.
#include "GlimmetBrush.h"
#include "GlimmetProgressBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterEffectProgressBar(lua_State* L) {
  UIScriptClass<EffectProgressBar>(L)
      .DownCastFrom<UIControl*>()
      .Properties(EffectProgressBar::ms_Declaration)
      .Property("EffectValue", &EffectProgressBar::GetEffectValue)
      .Method("Clear", &EffectProgressBar::Clear);
}

}  // namespace Glimmet
