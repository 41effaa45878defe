// The script class of the scroll bars' base: the range, the two steps, the
// value and the three inner parts.
#include "GlimmetButton.h"
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScrollBar(lua_State* L) {
  Script::Class<ScrollBar, UIControl>(L, "ScrollBar")
      .DownCastFrom<UIControl*>()
      .Property("Maximum", &ScrollBar::GetMaximum, &ScrollBar::SetMaximum)
      .Property("Minimum", &ScrollBar::GetMinimum, &ScrollBar::SetMinimum)
      .Method("SetMaxMinimum", &ScrollBar::SetMaxMinimum)
      .Property("LargeChange", &ScrollBar::GetLargeChange, &ScrollBar::SetLargeChange)
      .Property("SmallChange", &ScrollBar::GetSmallChange, &ScrollBar::SetSmallChange)
      .Method("SetLargeSmallChange", &ScrollBar::SetLargeSmallChange)
      .Property("Value", &ScrollBar::GetValue, &ScrollBar::SetValue)
      .Property("BarAutoSize", &ScrollBar::GetBarAutoSize, &ScrollBar::SetBarAutoSize)
      .Method("GetInnerUpButton", &ScrollBar::GetInnerUpButton)
      .Method("GetInnerDownButton", &ScrollBar::GetInnerDownButton)
      .Method("GetInnerBar", &ScrollBar::GetInnerBar);
}

}  // namespace Glimmet
