// The script class of the scroll bars' base: the range, the two steps, the
// value and the three inner parts.
#include "GlimmetButton.h"
#include "GlimmetScrollBar.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScrollBar(lua_State* L) {
  UIScriptClass<ScrollBar>(L)
      .DownCastFrom<UIControl*>()
      .Property(ScrollBarProperty::Maximum)
      .Property(ScrollBarProperty::Minimum)
      .Method("SetMaxMinimum", &ScrollBar::SetMaxMinimum)
      .Property(ScrollBarProperty::LargeChange)
      .Property(ScrollBarProperty::SmallChange)
      .Method("SetLargeSmallChange", &ScrollBar::SetLargeSmallChange)
      .Properties(ScrollBar::ms_Declaration)
      .Method("GetInnerUpButton", &ScrollBar::GetInnerUpButton)
      .Method("GetInnerDownButton", &ScrollBar::GetInnerDownButton)
      .Method("GetInnerBar", &ScrollBar::GetInnerBar);
}

}  // namespace Glimmet
