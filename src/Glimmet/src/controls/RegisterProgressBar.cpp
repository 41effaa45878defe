// The script class of the progress bar: its range, value, step, direction,
// fill brush and text.
#include "GlimmetBrush.h"
#include "GlimmetProgressBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterProgressBar(lua_State* L) {
  UIScriptClass<ProgressBar>(L)
      .DownCastFrom<UIControl*>()
      .Properties(ProgressBar::ms_Declaration)
      .Property("Ratio", &ProgressBar::GetRatio)
      .Method("PerformStep", &ProgressBar::PerformStep)
      .Method("RetreatStep", &ProgressBar::RetreatStep);
}

}  // namespace Glimmet
