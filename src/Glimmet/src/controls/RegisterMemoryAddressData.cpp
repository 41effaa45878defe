// The script class of the element that shows a value in memory. A raw
// address has no script form but nil: scripts can only clear it, and read
// nil while none is set.
#include "GlimmetAddressData.h"
#include "RegisterControlBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterMemoryAddressData(lua_State* L) {
  Script::Class<MemoryAddressData, TextElement>(L, "MemoryAddressData")
      .DownCastFrom<UIControl*>()
      .Property("Interval", &MemoryAddressData::GetInterval, &MemoryAddressData::SetInterval)
      .Property("DDXType", &MemoryAddressData::GetDDXType, &MemoryAddressData::SetDDXType)
      .Property("Pause", &MemoryAddressData::GetPause, &MemoryAddressData::SetPause)
      .Property("Address", &MemoryAddressData::GetAddress, &MemoryAddressData::SetAddress);
}

}  // namespace Glimmet
