// The script class of the marquee: its font, text and colour, where it has
// scrolled to, its speed, pause and line placement, and a restart.
#include "GlimmetHScrollText.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterHScrollText(lua_State* L) {
  Script::Class<HScrollText, UIControl>(L, "HScrollText")
      .DownCastFrom<UIControl*>()
      .Property("Font", &HScrollText::GetFont, &HScrollText::SetFontObject)
      .Method("SetFont", &HScrollText::SetFont)
      .Property("Text", &HScrollText::GetText, &HScrollText::SetText)
      .Property("TextColor", &HScrollText::GetTextColor, &HScrollText::SetTextColor)
      .Property("ScrolledPos", &HScrollText::GetScrolledPos, &HScrollText::SetScrolledPos)
      .Property("ScrolledSpeed", &HScrollText::GetScrolledSpeed, &HScrollText::SetScrolledSpeed)
      .Property("IntervalTime", &HScrollText::GetIntervalTime, &HScrollText::SetIntervalTime)
      .Property("Alignment", &HScrollText::GetAlignment, &HScrollText::SetAlignment)
      .Method("Reset", &HScrollText::Reset);
}

}  // namespace Glimmet
