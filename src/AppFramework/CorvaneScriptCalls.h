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
// through the log front (standard error, and the HTML log while it is on).
// Any thread.
void LogLine(const std::string& text);

// Logs a failed script call, which never stops the frame: its report (the
// traceback, then the game's file and line with the message and `where`
// the engine called the script: "in the timer handler 'Tick'"), or else the
// error text and `where`.
void LogScriptError(const std::string& error, const std::string& where);

}  // namespace Corvane
