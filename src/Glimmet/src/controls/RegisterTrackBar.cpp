// The script class of the track bar: its range, value, step and
// orientation, and its thumb.
#include "GlimmetTrackBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTrackBar(lua_State* L) {
  UIScriptClass<TrackBar>(L)
      .DownCastFrom<UIControl*>()
      .Properties(TrackBar::ms_Declaration)
      .Property("Ratio", &TrackBar::GetRatio)
      .Method("PerformStep", &TrackBar::PerformStep)
      .Method("GetInnerButton", &TrackBar::GetInnerButton);
}

}  // namespace Glimmet
