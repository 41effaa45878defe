#include "GlimmetTouch.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// The argument types of the render steps' touch handlers; scripts never make
// them.
void RegisterTouch(lua_State* L) {
  using namespace Script;
  Class<Touch>(L, "Touch")
      .Property("ID", &Touch::GetID)
      .Method("LocationInView", &Touch::LocationInView)
      .Method("PreviousLocationInView", &Touch::PreviousLocationInView)
      .Method("SetTouchInfo", &Touch::SetTouchInfo);
  Class<TouchEvent>(L, "TouchEvent");
}

}  // namespace Glimmet
