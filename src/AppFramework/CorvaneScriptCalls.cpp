/*
 * Forwards to the user interface and the log and keeps nothing itself: the Lua state is asked for
 * anew at each call, and callers must expect null.
 */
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

void LogScriptError(const std::string& error, const std::string& where) { Glimmet::Script::LogFailure(error, where); }

}  // namespace Corvane
