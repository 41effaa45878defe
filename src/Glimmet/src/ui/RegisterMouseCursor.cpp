// The script class of the mouse cursor: its hot point, relative and in
// desktop coordinates. Scripts reach the one cursor through Instance.
#include "GlimmetMouseCursor.h"
#include "RegisterUIBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

MouseCursor* Instance() { return MouseCursor::Instance(); }

}  // namespace

void RegisterMouseCursor(lua_State* L) {
  Script::Class<MouseCursor, ImageElement>(L, "MouseCursor")
      .Static("Instance", &Instance)
      .Property(UIMouseCursorProperty::HotPoint)
      .Method("SetHotPoint", &MouseCursor::SetHotPoint)
      .Property("AbsHotPoint", &MouseCursor::GetAbsHotPoint, &MouseCursor::SetAbsHotPointVector)
      .Method("SetAbsHotPoint", &MouseCursor::SetAbsHotPoint);
}

}  // namespace Glimmet
