// The script class of the wrap panel: border, direction, the two gaps,
// alignment inside a line and growing across the lines.
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterWrapPanel(lua_State* L) {
  Script::Class<WrapPanel, Panel>(L, "WrapPanel")
      .DownCastFrom<UIControl*>()
      .Property("Border", &WrapPanel::GetBorder, &WrapPanel::SetBorder)
      .Property("Orientation", &WrapPanel::GetOrientation, &WrapPanel::SetOrientation)
      .Property("VSpace", &WrapPanel::GetVSpace, &WrapPanel::SetVSpace)
      .Property("HSpace", &WrapPanel::GetHSpace, &WrapPanel::SetHSpace)
      .Property("Alignment", &WrapPanel::GetAlignment, &WrapPanel::SetAlignment)
      .Property("AutoSize", &WrapPanel::GetAutoSize, &WrapPanel::SetAutoSize);
}

}  // namespace Glimmet
