// The script class of the progress bar: its range, value, step, direction,
// fill brush and text.
#include "GlimmetBrush.h"
#include "GlimmetProgressBar.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterProgressBar(lua_State* L) {
  Script::Class<ProgressBar, Label>(L, "ProgressBar")
      .DownCastFrom<UIControl*>()
      .Property("ShowText", &ProgressBar::GetShowText, &ProgressBar::SetShowText)
      .Property("ForwardBrush", &ProgressBar::GetForwardBrush, &ProgressBar::SetForwardBrush)
      .Property("MaxValue", &ProgressBar::GetMaxValue, &ProgressBar::SetMaxValue)
      .Property("MinValue", &ProgressBar::GetMinValue, &ProgressBar::SetMinValue)
      .Property("StepValue", &ProgressBar::GetStepValue, &ProgressBar::SetStepValue)
      .Property("CurValue", &ProgressBar::GetCurValue, &ProgressBar::SetCurValue)
      .Property("StepOrientation", &ProgressBar::GetStepOrientation, &ProgressBar::SetStepOrientation)
      .Property("Ratio", &ProgressBar::GetRatio)
      .Method("PerformStep", &ProgressBar::PerformStep)
      .Method("RetreatStep", &ProgressBar::RetreatStep);
}

}  // namespace Glimmet
