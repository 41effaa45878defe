// The script class of the text element: its text, colours and font.
#include "GlimmetTextElement.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTextElement(lua_State* L) {
  UIScriptClass<TextElement>(L)
      .DownCastFrom<UIControl*>()
      .Properties(TextElement::ms_Declaration)
      .Method("SetFont", &TextElement::SetFont);
}

}  // namespace Glimmet
