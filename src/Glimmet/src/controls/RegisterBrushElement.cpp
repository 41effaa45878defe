// The script class of the brush element: its one brush.
#include "GlimmetBrush.h"
#include "GlimmetTextElement.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterBrushElement(lua_State* L) {
  UIScriptClass<BrushElement>(L)
      .DownCastFrom<UIControl*>()
      .Property("Brush", &BrushElement::GetBrush, &BrushElement::SetBrush);
}

}  // namespace Glimmet
