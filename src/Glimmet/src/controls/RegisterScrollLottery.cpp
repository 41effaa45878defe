// The script class of the reel: its images, speeds, direction and item
// size, starting and stopping it, and whether it moves.
#include "GlimmetImage.h"
#include "GlimmetScrollLottery.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScrollLottery(lua_State* L) {
  UIScriptClass<ScrollLottery>(L)
      .DownCastFrom<UIControl*>()
      .Properties(ScrollLottery::ms_Declaration)
      .Method("PushImage", &ScrollLottery::PushImage)
      .Method("PushImage", &ScrollLottery::PushImageEx)
      .Method("PopImage", &ScrollLottery::PopImage)
      .Method("StartMove", &ScrollLottery::StartMove)
      .Method("StopMove", &ScrollLottery::StopMove)
      .Property("IsMoving", &ScrollLottery::GetIsMoving);
}

}  // namespace Glimmet
