// The script class of the text tooltip: the colour and font of the
// target's ToolTipText.
#include "GlimmetFont.h"
#include "GlimmetTooltip.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterSimpleTooltip(lua_State* L) {
  UIScriptClass<SimpleTooltip>(L)
      .DownCastFrom<UIControl*>()
      .Property(SimpleTooltipProperty::TextColor)
      .Property(SimpleTooltipProperty::Font);
}

}  // namespace Glimmet
