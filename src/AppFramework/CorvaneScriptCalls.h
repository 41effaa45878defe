// What the managers that call script handlers on their own (timers, effect
// scripts) share: the main state, fetched at every call since a reset
// replaces it, and the log line of a failed call, which never stops the
// frame.
#pragma once

#include <lua.hpp>

#include <string>

namespace Corvane {

// The user interface's Lua state, or null before it exists.
lua_State* MainLuaState();

// A line of a manager's own (a failed background job, a refused request):
// through the application's log when there is one, else standard output.
// Any thread.
void LogLine(const std::string& text);

// Logs a failed script call: the error text, or `what` when the error value
// had no text; then its report (AppFramework::ReportScriptError).
void LogScriptError(const std::string& error, const std::string& what);

}  // namespace Corvane
