// Script-error reports: what the log, standard error and the error box get
// beside the error text scripts see. When a protected call the engine makes
// fails, its message handler records the failure: the game's own file and
// line with the message, and the frames of the failing call, innermost
// first. The caller adds where the engine called the script. The report
// reads
//
//   stack traceback:
//   	[C]: in function 'error'
//   	main.lua:2: in function 'Fail'
//   	main.lua:5: in function <main.lua:4>
//   main.lua:2: no such level, in the handler 'Shop:OnBuy' of Button::ClickEvent
//
// so that the last line says what went wrong, where, and how the script
// came to run. One report per thread, the last failure's. A failure inside
// an engine function that a script called, which then fails that script,
// keeps the inner failure's message and place and adds the outer call's
// frames that its own do not show already: the report reads as the whole
// stack, each frame once.
#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

namespace Glimmet {
namespace Script {

struct ScriptFailure {
  std::string headline;             // "main.lua:2: no such level"
  std::string where;                // "in the handler 'F' of X::YEvent"; may be empty
  std::vector<std::string> frames;  // innermost first, as debug.traceback writes them

  // The headline, then ", " and where the engine called the script.
  std::string Line() const;
  // "stack traceback:" and a tab-indented line per frame; empty without
  // frames.
  std::string Traceback() const;
  // The traceback, then the line: what the log and standard error get.
  std::string Report() const;
  // The headline, where, then the traceback: what the error box shows.
  std::string BoxText() const;
};

// The failure whose error text `text` holds (the text a call failed with,
// or any text built around it: an exception's report). False when the
// thread's last failure is another one.
bool FindFailure(const std::string& text, ScriptFailure& failure);
// Its report (ScriptFailure::Report), or empty text.
std::string ErrorReportFor(const std::string& text);
// Writes the report of the failure `text` holds through the log front;
// false, writing nothing, when there is none.
bool WriteErrorReport(const std::string& text);
// Logs a failure that never stops the engine's work (a timer handler's, a
// finalizer's): its report, saying `where` the engine ran the script ("in
// the timer handler 'Tick'"), or else the text and `where` on one line.
void LogFailure(const std::string& text, const std::string& where);

// For message handlers: records the report of the error value on top of L
// (level 1 being the function that raised it). Leaves the stack as it is.
void RecordErrorReport(lua_State* L);
// The text the call will fail with, once the handler has made it: what
// FindFailure looks for.
void RecordErrorMessage(const std::string& message);
// A failure no message handler saw (a chunk that does not load): its
// message, `headline` (the message itself when empty) and the frames of L
// from `level` up.
void RecordFailure(lua_State* L, int level, const std::string& message, const std::string& headline);

// Where the engine called the script whose call failed with `errorText`
// ("in the timer handler 'Tick'"). The innermost call's stays: a later
// note for the same failure (its caller's) changes nothing.
void NoteErrorWhere(const std::string& errorText, const std::string& where);
// What the failure with `errorText` was when the message does not say it
// well (a handler that names no function): the report's headline.
void NoteErrorHeadline(const std::string& errorText, const std::string& headline);

// A message handler that records the report and leaves the error value as
// it is, for calls whose error text stays the raw Lua message (running a
// chunk or a file).
int ReportingMessageHandler(lua_State* L);

// Forgets the thread's report (tests).
void ClearErrorReport();

// The thread's last failure as recorded, and the text it failed with: set
// aside while later failures are made and reported, then put back, so that
// an earlier failure that goes on keeps its report (FailureHold).
struct FailureRecord {
  ScriptFailure failure;
  std::string message;  // the text the call failed with
};
FailureRecord LastFailureRecord();
void RestoreFailureRecord(FailureRecord record);

}  // namespace Script
}  // namespace Glimmet
