// The script class of the containers' base: dragging by the left button.
#include "GlimmetPanel.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterContainer(lua_State* L) {
  Script::Class<Container, UIControl>(L, "Container")
      .DownCastFrom<UIControl*>()
      .Property(ContainerProperty::CanMove);
}

}  // namespace Glimmet
