// The script class of the scrolled panel: its two scroll switches, the
// container's inset and its three inner parts.
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScrollablePanel(lua_State* L) {
  UIScriptClass<ScrollablePanel>(L)
      .DownCastFrom<UIControl*>()
      .Properties(ScrollablePanel::ms_Declaration)
      .Method("GetInnerVScrollBar", &ScrollablePanel::GetInnerVScrollBar)
      .Method("GetInnerHScrollBar", &ScrollablePanel::GetInnerHScrollBar)
      .Method("GetInnerScrolledContainter", &ScrollablePanel::GetInnerScrolledContainter);
}

}  // namespace Glimmet
