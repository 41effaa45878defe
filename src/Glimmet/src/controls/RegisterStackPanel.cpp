// The script class of the stack panel: border, direction, gap, alignment
// across the stack and fitting its size to the children.
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterStackPanel(lua_State* L) {
  Script::Class<StackPanel, Panel>(L, "StackPanel")
      .DownCastFrom<UIControl*>()
      .Property("Border", &StackPanel::GetBorder, &StackPanel::SetBorder)
      .Property("Orientation", &StackPanel::GetOrientation, &StackPanel::SetOrientation)
      .Property("Space", &StackPanel::GetSpace, &StackPanel::SetSpace)
      .Property("Alignment", &StackPanel::GetAlignment, &StackPanel::SetAlignment)
      .Property("AutoSize", &StackPanel::GetAutoSize, &StackPanel::SetAutoSize);
}

}  // namespace Glimmet
