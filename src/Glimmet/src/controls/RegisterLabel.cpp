// The script class of the label: its font, text, alignment, line gap and
// breaking, colour and mask, and the pulse.
#include "GlimmetLabel.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterLabel(lua_State* L) {
  Script::Class<Label, UIControl>(L, "Label")
      .DownCastFrom<UIControl*>()
      .Property("Font", &Label::GetFont, &Label::SetFontObject)
      .Method("SetFont", &Label::SetFont)
      .Method("Bomb", &Label::Bomb)
      .Property("Text", &Label::GetText, &Label::SetText)
      .Property("TextAlignStyle", &Label::GetTextAlignStyle, &Label::SetTextAlignStyle)
      .Property("TextLineGap", &Label::GetTextLineGap, &Label::SetTextLineGap)
      .Property("AutoNewLine", &Label::GetAutoNewLine, &Label::SetAutoNewLine)
      .Property("TextColor", &Label::GetTextColor, &Label::SetTextColor)
      .Property("TextMask", &Label::GetTextMask, &Label::SetTextMask);
}

}  // namespace Glimmet
