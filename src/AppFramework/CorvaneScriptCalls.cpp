#include "CorvaneScriptCalls.h"

#include <cstdio>

#include "CorvaneAppFramework.h"
#include "GlimmetUISystem.h"

namespace Corvane {

lua_State* MainLuaState() {
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  return ui ? ui->GetLuaState() : nullptr;
}

void LogLine(const std::string& text) {
  if (AppFramework* app = AppFramework::Instance()) {
    app->Log(text.c_str());
    return;
  }
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void LogScriptError(const std::string& error, const std::string& what) {
  AppFramework* app = AppFramework::Instance();
  if (!app) return;
  app->Log(error.empty() ? (what + " failed").c_str() : error.c_str());
}

}  // namespace Corvane
