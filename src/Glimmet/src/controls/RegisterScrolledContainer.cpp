// The script class of the scrolled viewport: its content offset. It keeps
// its class object (no down-cast takes its name).
#include "GlimmetScrollablePanel.h"
#include "RegisterControlBindings.h"
#include "RegisterUIClass.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterScrolledContainer(lua_State* L) {
  UIScriptClass<ScrolledContainer>(L)
      .Property("ContentOffsetPT", &ScrolledContainer::GetContentOffsetPT, &ScrolledContainer::SetContentOffsetPT);
}

}  // namespace Glimmet
