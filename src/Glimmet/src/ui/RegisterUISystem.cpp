#include "GlimmetStyle.h"
#include "GlimmetUISystem.h"
#include "RegisterEngineBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

// The text form scripts pass: a Lua string ends at its first 0 byte here,
// as the loader reads a zero-terminated text.
bool LoadStyleXMLFromMemory(UISystem& ui, const char* text) { return ui.LoadStyleXMLFromMemory(text); }

}  // namespace

// The user interface's facade, in the order of its members; the members
// that are not built yet join at their places.
void RegisterUISystem(lua_State* L) {
  using namespace Script;
  Class<UISystem>(L, "UISystem")
      .Static("Instance", &UISystem::Instance)
      .Method("LoadStyleXML", &UISystem::LoadStyleXML)
      .Method("LoadStyleXMLFromMemory", &LoadStyleXMLFromMemory)
      // Style has no script class: a style found raises "Trying to use
      // unregistered class", none gives nil.
      .Method("FindStyle", &UISystem::FindStyle)
      .Method("RenameStyle", &UISystem::RenameStyle);
}

}  // namespace Glimmet
