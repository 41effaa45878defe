// The script class of the track bar: its range, value, step and
// orientation, and its thumb.
#include "GlimmetTrackBar.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTrackBar(lua_State* L) {
  Script::Class<TrackBar, UIControl>(L, "TrackBar")
      .DownCastFrom<UIControl*>()
      .Property("MaxValue", &TrackBar::GetMaxValue, &TrackBar::SetMaxValue)
      .Property("MinValue", &TrackBar::GetMinValue, &TrackBar::SetMinValue)
      .Property("StepValue", &TrackBar::GetStepValue, &TrackBar::SetStepValue)
      .Property("CurValue", &TrackBar::GetCurValue, &TrackBar::SetCurValue)
      .Property("Orientation", &TrackBar::GetOrientation, &TrackBar::SetOrientation)
      .Property("Ratio", &TrackBar::GetRatio)
      .Method("PerformStep", &TrackBar::PerformStep)
      .Method("GetInnerButton", &TrackBar::GetInnerButton);
}

}  // namespace Glimmet
