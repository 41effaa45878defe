// The script class of the containers' base: dragging by the left button.
#include "GlimmetPanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterContainer(lua_State* L) {
  UIScriptClass<Container>(L)
      .DownCastFrom<UIControl*>()
      .Property(ContainerProperty::CanMove);
}

}  // namespace Glimmet
