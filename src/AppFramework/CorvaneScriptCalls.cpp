#include "CorvaneScriptCalls.h"

#include <cstdio>

#include "CorvaneAppFramework.h"
#include "CorvaneLog.h"
#include "GlimmetUISystem.h"

namespace Corvane {

lua_State* MainLuaState() {
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  return ui ? ui->GetLuaState() : nullptr;
}

void LogLine(const std::string& text) { LogFront::Write(text); }

void LogScriptError(const std::string& error, const std::string& what) {
  AppFramework* app = AppFramework::Instance();
  if (!app) return;
  app->Log(error.empty() ? (what + " failed").c_str() : error.c_str());
  AppFramework::ReportScriptError(error);
}

}  // namespace Corvane
