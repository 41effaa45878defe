// The script class of the ability chart: its hub colour, its lists of tip
// colours and lengths, and the first axis's direction.
#include "GlimmetCapabilityTable.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterCapabilityTable(lua_State* L) {
  UIScriptClass<CapabilityTable>(L)
      .DownCastFrom<UIControl*>()
      .Properties(CapabilityTable::ms_Declaration)
      // Scripts read and write the first axis as a Degree, the row as a
      // number of degrees: the script form is its own pair.
      .Property("StartAngle", &CapabilityTable::GetStartAngle, &CapabilityTable::SetStartAngle);
}

}  // namespace Glimmet
