// Script-error reports: what the log and standard error get beside the
// error text scripts and error boxes see. When a protected call the engine
// makes fails, its message handler records the failing call's traceback,
// with the game's own file and line first:
//
//   main.lua:2: no such level
//   stack traceback:
//   	[C]: in function 'error'
//   	main.lua:2: in function 'Init'
//
// The frames are those debug.traceback gives. One report per thread, the
// last failure's. A failure inside an engine function that a script called,
// which then fails that script, keeps the inner report and adds the outer
// call's frames below it: the report reads as the whole stack.
#pragma once

#include <lua.hpp>

#include <string>

namespace Glimmet {
namespace Script {

// The report of the failure whose error text `text` holds (the text a call
// failed with, or any text built around it: an exception's report); empty
// when the thread's last report belongs to another failure.
std::string ErrorReportFor(const std::string& text);

// For message handlers: records the report of the error value on top of L
// (level 1 being the function that raised it). Leaves the stack as it is.
void RecordErrorReport(lua_State* L);
// The text the call will fail with, once the handler has made it: what
// ErrorReportFor looks for.
void RecordErrorMessage(const std::string& message);

// A message handler that records the report and leaves the error value as
// it is, for calls whose error text stays the raw Lua message (running a
// chunk or a file).
int ReportingMessageHandler(lua_State* L);

// Forgets the thread's report (tests).
void ClearErrorReport();

}  // namespace Script
}  // namespace Glimmet
