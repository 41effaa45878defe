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
      .Property(ScrollablePanelProperty::CanVScroll)
      .Property(ScrollablePanelProperty::CanHScroll)
      .Property(ScrollablePanelProperty::ClipBorder)
      .Method("GetInnerVScrollBar", &ScrollablePanel::GetInnerVScrollBar)
      .Method("GetInnerHScrollBar", &ScrollablePanel::GetInnerHScrollBar)
      .Method("GetInnerScrolledContainter", &ScrollablePanel::GetInnerScrolledContainter);
}

}  // namespace Glimmet
