// The script class of the marquee: its font, text and colour, where it has
// scrolled to, its speed, pause and line placement, and a restart.
#include "GlimmetHScrollText.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterHScrollText(lua_State* L) {
  UIScriptClass<HScrollText>(L)
      .DownCastFrom<UIControl*>()
      .Property(HScrollTextProperty::Font)
      .Method("SetFont", &HScrollText::SetFont)
      .Property(HScrollTextProperty::Text)
      .Property(HScrollTextProperty::TextColor)
      .Property("ScrolledPos", &HScrollText::GetScrolledPos, &HScrollText::SetScrolledPos)
      .Properties(HScrollText::ms_Declaration)
      .Method("Reset", &HScrollText::Reset);
}

}  // namespace Glimmet
