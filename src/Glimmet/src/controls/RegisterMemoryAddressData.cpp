// The script class of the element that shows a value in memory. A raw
// address has no script form but nil: scripts can only clear it, and read
// nil while none is set.
#include "GlimmetAddressData.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMemoryAddressData(lua_State* L) {
  UIScriptClass<MemoryAddressData>(L)
      .DownCastFrom<UIControl*>()
      .Properties(MemoryAddressData::ms_Declaration)
      .Property("Address", &MemoryAddressData::GetAddress, &MemoryAddressData::SetAddress);
}

}  // namespace Glimmet
