#include "CorvaneScriptCalls.h"

#include <cstdio>

#include "CorvaneAppFramework.h"
#include "CorvaneLog.h"
#include "GlimmetUISystem.h"
#include "ScriptErrorReport.h"

namespace Corvane {

lua_State* MainLuaState() {
  Glimmet::UISystem* ui = Glimmet::UISystem::Instance();
  return ui ? ui->GetLuaState() : nullptr;
}

void LogLine(const std::string& text) { LogFront::Write(text); }

void LogScriptError(const std::string& error, const std::string& where) {
  if (!error.empty()) {
    Glimmet::Script::NoteErrorWhere(error, where);
    if (Glimmet::Script::WriteErrorReport(error)) return;
  }
  LogFront::Write((error.empty() ? std::string("a script error without a message") : error) + ", " + where);
}

}  // namespace Corvane
