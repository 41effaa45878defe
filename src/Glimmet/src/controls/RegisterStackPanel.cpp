// The script class of the stack panel: border, direction, gap, alignment
// across the stack and fitting its size to the children.
#include "GlimmetStackPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterStackPanel(lua_State* L) {
  UIScriptClass<StackPanel>(L)
      .DownCastFrom<UIControl*>()
      .Property(StackPanelProperty::Border)
      .Property(StackPanelProperty::Orientation)
      .Property(StackPanelProperty::Space)
      .Property(StackPanelProperty::Alignment)
      .Property(StackPanelProperty::AutoSize);
}

}  // namespace Glimmet
