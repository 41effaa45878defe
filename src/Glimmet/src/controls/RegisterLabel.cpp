// The script class of the label: its font, text, alignment, line gap and
// breaking, colour and mask, and the pulse.
#include "GlimmetLabel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterLabel(lua_State* L) {
  UIScriptClass<Label>(L)
      .DownCastFrom<UIControl*>()
      .Property(LabelProperty::Font)
      .Method("SetFont", &Label::SetFont)
      .Method("Bomb", &Label::Bomb)
      .Properties(Label::ms_Declaration);
}

}  // namespace Glimmet
