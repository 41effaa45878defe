// The script class of the element row: its alignment and spacing, and the
// adds (AddBrush takes a width and a height, or a Size).
#include "GlimmetBrush.h"
#include "GlimmetCombinedElement.h"
#include "GlimmetImageElement.h"
#include "GlimmetTextElement.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCombinedElement(lua_State* L) {
  UIScriptClass<CombinedElement>(L)
      .DownCastFrom<UIControl*>()
      .Properties(CombinedElement::ms_Declaration)
      .Method("AddText", &CombinedElement::AddText)
      .Method("AddBrush", &CombinedElement::AddBrush)
      .Method("AddBrush", &CombinedElement::AddBrushEx)
      .Method("AddImage", &CombinedElement::AddImage)
      .Method("AddUIControl", &CombinedElement::AddUIControl);
}

}  // namespace Glimmet
