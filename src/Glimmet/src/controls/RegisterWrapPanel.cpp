// The script class of the wrap panel: border, direction, the two gaps,
// alignment inside a line and growing across the lines.
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterWrapPanel(lua_State* L) {
  UIScriptClass<WrapPanel>(L)
      .DownCastFrom<UIControl*>()
      .Property(WrapPanelProperty::Border)
      .Property(WrapPanelProperty::Orientation)
      .Property(WrapPanelProperty::VSpace)
      .Property(WrapPanelProperty::HSpace)
      .Property(WrapPanelProperty::Alignment)
      .Property(WrapPanelProperty::AutoSize);
}

}  // namespace Glimmet
