#include "GlimmetTouch.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// Copies: a script keeps the point it read, not a view of the touch's own.
Corvane::Vector2 LocationOf(const Touch& touch) { return touch.LocationInView(); }
Corvane::Vector2 PreviousLocationOf(const Touch& touch) { return touch.PreviousLocationInView(); }

}  // namespace

// The argument types of the render steps' touch handlers; scripts never make
// them.
void RegisterTouch(lua_State* L) {
  using namespace Script;
  Class<Touch>(L, "Touch")
      .Method("LocationInView", &LocationOf)
      .Method("PreviousLocationInView", &PreviousLocationOf)
      .Property("ID", &Touch::GetID)
      .Method("SetTouchInfo", &Touch::SetTouchInfo);
  Class<TouchEvent>(L, "TouchEvent");
}

}  // namespace Glimmet
