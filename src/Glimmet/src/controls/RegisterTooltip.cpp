// The script class of the tooltip (its timing, docking, target and Show)
// and the desktop's two tooltip members.
#include "GlimmetDesktop.h"
#include "GlimmetTooltip.h"
#include "RegisterControlBindings.h"
#include "RegisterUIBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

const SimpleTooltip* GetSimpleTooltipConst(const Desktop& d) { return d.GetSimpleTooltip(); }
SimpleTooltip* GetSimpleTooltip(Desktop& d) { return d.GetSimpleTooltip(); }
// Scripts see and give the default tooltip as a Tooltip.
Tooltip* GetDefaultToolTip(const Desktop& d) { return dynamic_cast<Tooltip*>(d.GetDefaultToolTip()); }
void SetDefaultToolTip(Desktop& d, Tooltip* tooltip) { d.SetDefaultToolTip(tooltip); }

}  // namespace

void RegisterTooltip(lua_State* L) {
  UIScriptClass<Tooltip>(L)
      .DownCastFrom<UIControl*>()
      .Property(TooltipProperty::HoverTime)
      .Property(TooltipProperty::DisplayTime)
      .Property(TooltipProperty::FadeTime)
      .Property(TooltipProperty::DockType)
      .Property("TargetControl", &Tooltip::GetTargetControl, &Tooltip::SetTargetControl)
      .Method("Show", &Tooltip::Show);
}

void AddDesktopTooltipMembers(Script::Class<Desktop, UIControl>& desktop) {
  desktop.Property("DefaultToolTip", &GetDefaultToolTip, &SetDefaultToolTip)
      .Method("GetSimpleTooltip", &GetSimpleTooltipConst)
      .Method("GetSimpleTooltip", &GetSimpleTooltip);
}

}  // namespace Glimmet
