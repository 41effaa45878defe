#include "CorvaneScriptCalls.h"

#include "CorvaneAppFramework.h"
#include "GlimmetUISystem.h"

namespace Corvane {

lua_State* MainLuaState() {
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  return ui ? ui->GetLuaState() : nullptr;
}

void LogScriptError(const std::string& error, const std::string& what) {
  AppFramework* app = AppFramework::Instance();
  if (!app) return;
  app->Log(error.empty() ? (what + " failed").c_str() : error.c_str());
}

}  // namespace Corvane
