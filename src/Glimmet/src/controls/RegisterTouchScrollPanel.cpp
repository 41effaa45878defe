// The script class of the touch-scrolled panel: its scroll switches and
// border, the positions and the jumps to either end, and its inner parts.
#include "GlimmetScrollBar.h"
#include "GlimmetScrollablePanel.h"
#include "GlimmetTouchScrollPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTouchScrollPanel(lua_State* L) {
  UIScriptClass<TouchScrollPanel>(L)
      .DownCastFrom<UIControl*>()
      .Properties(TouchScrollPanel::ms_Declaration)
      .Method("VScrollBegin", &TouchScrollPanel::VScrollBegin)
      .Method("VScrollEnd", &TouchScrollPanel::VScrollEnd)
      .Property("VScrollPos", &TouchScrollPanel::GetVScrollPos, &TouchScrollPanel::SetVScrollPos)
      .Property("HScrollPos", &TouchScrollPanel::GetHScrollPos, &TouchScrollPanel::SetHScrollPos)
      .Method("ReChangeScrollBarPos", &TouchScrollPanel::ReChangeScrollBarPos)
      .Method("GetInnerVScrollBar", &TouchScrollPanel::GetInnerVScrollBar)
      .Method("GetInnerHScrollBar", &TouchScrollPanel::GetInnerHScrollBar)
      .Method("GetInnerScrolledContainter", &TouchScrollPanel::GetInnerScrolledContainter);
}

}  // namespace Glimmet
