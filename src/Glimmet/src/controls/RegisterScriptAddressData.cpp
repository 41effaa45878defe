// The script class of the element that shows a script value: its refresh
// and the value it holds (any script value, kept by reference).
#include "GlimmetAddressData.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScriptAddressData(lua_State* L) {
  UIScriptClass<ScriptAddressData>(L)
      .DownCastFrom<UIControl*>()
      .Properties(ScriptAddressData::ms_Declaration)
      .Property("Address", &ScriptAddressData::GetAddress, &ScriptAddressData::SetAddress);
}

}  // namespace Glimmet
