// The script class of the ability chart: its hub colour, its lists of tip
// colours and lengths, and the first axis's direction.
#include "GlimmetCapabilityTable.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCapabilityTable(lua_State* L) {
  Script::Class<CapabilityTable, UIControl>(L, "CapabilityTable")
      .DownCastFrom<UIControl*>()
      .Property("CenterColor", &CapabilityTable::GetCenterColor, &CapabilityTable::SetCenterColor)
      .Property("ColorList", &CapabilityTable::GetColorList, &CapabilityTable::SetColorList)
      .Property("RadiusList", &CapabilityTable::GetRadiusList, &CapabilityTable::SetRadiusList)
      .Property("StartAngle", &CapabilityTable::GetStartAngle, &CapabilityTable::SetStartAngle);
}

}  // namespace Glimmet
