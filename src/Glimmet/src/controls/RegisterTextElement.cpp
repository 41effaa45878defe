// The script class of the text element: its text, colours and font.
#include "GlimmetTextElement.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTextElement(lua_State* L) {
  Script::Class<TextElement, UIControl>(L, "TextElement")
      .DownCastFrom<UIControl*>()
      .Property("Text", &TextElement::GetText, &TextElement::SetText)
      .Property("TextColor", &TextElement::GetTextColor, &TextElement::SetTextColor)
      .Property("Font", &TextElement::GetFont, &TextElement::SetFontObject)
      .Method("SetFont", &TextElement::SetFont);
}

}  // namespace Glimmet
