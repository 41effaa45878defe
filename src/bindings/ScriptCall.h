// Calling script functions from the engine: by handler name (the rule every
// manager shares) or by a stored script value, always as a protected call
// with the process-wide error function.
//
// Handler names: "" names nothing; "T:F" calls the function field F of the
// global table T as T.F(T, ...) (the name is cut at every colon, empty
// pieces dropped, pieces after the second ignored); a name without colon
// names a global function, called with the arguments alone.
//
//   Script::HandlerCall call(L, m_TimerHandler);
//   call.Arg(userValue);
//   if (call.HasTarget() && !call.Invoke()) Log(call.Error());
//
// or in one line: auto r = Script::CallHandler(L, name, args...);
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "ScriptValue.h"

namespace Glimmet {
namespace Script {

// A handler name as a message quotes it: in quotes, and cut short past a
// few lines' length. A script may give a handler a name of any length, and
// a failing event carries its message through every hold and report.
std::string QuotedName(std::string_view name);

// What a failure's report says of a handler name that names no function,
// kept by whoever calls the name again and again (an event's subscriber):
// the note, with its "did you mean" (a walk over every global), is made
// once for what the name finds, not at every call.
struct UncallableNote {
  int found = -2;  // what the note was made for; -2: none yet
  std::string text;
};

class HandlerCall {
 public:
  // Looks the handler up (the lookup of a table with a metatable runs as a
  // protected call: its failure is reported by Invoke like a script error).
  // A name that finds no function takes its report's note from `kept`
  // when it was made there for the same finding, and leaves it there. The
  // name is taken before anything is allocated.
  HandlerCall(lua_State* L, std::string_view handlerName, UncallableNote* kept = nullptr);
  // A stored function value (nil or a non-function fails like a script
  // error when invoked).
  HandlerCall(lua_State* L, const ScriptObject& function);
  // The value at `index` of L's stack.
  HandlerCall(lua_State* L, int functionIndex);
  // table[field] of a held value, looked up like a handler's function (a
  // failed lookup, a nil table included, is reported by Invoke). The table
  // is not passed: push it with Arg when the callee expects it. `owner`,
  // the global name the table was found under, lets a missing table or
  // function be named in the report. `field` and `owner` are read while
  // the lookup allocates: the caller keeps them whatever a finalizer does.
  HandlerCall(lua_State* L, const ScriptObject& table, std::string_view field, std::string_view owner = {});
  // Returns the stack to where it was.
  ~HandlerCall();
  HandlerCall(const HandlerCall&) = delete;
  HandlerCall& operator=(const HandlerCall&) = delete;

  // False only for an empty name: Invoke then calls nothing.
  bool HasTarget() const { return m_HasTarget; }

  // Pushes an argument as a bound function returns it: engine objects by
  // pointer are the engine's own objects, class values are copies, taken
  // before their allocation (a finalizer it runs may free what holds
  // them). An argument is read when Arg is called, after the lookup and the
  // arguments before it allocated: what the engine reads it from, it holds
  // through those. Throws
  // std::runtime_error for a class the state does not know. A Lua error
  // while it is made (a failing finalizer) fails the call instead.
  template <typename T>
  HandlerCall& Arg(T&& value) {
    if (m_LookupFailed) return *this;
    try {
      Script::Push(m_State, std::forward<T>(value));
    } catch (const LuaError& e) {
      FailInOwnWork(e.what());
      return *this;
    }
    ++m_Args;
    return *this;
  }
  // Pushes the value from the stack at `index` as an argument.
  HandlerCall& ArgFromStack(int index);

  // Calls with the arguments pushed so far, keeping `results` results.
  // True on success; false for no target or a script error (Error() then
  // holds the error function's text).
  bool Invoke(int results = 0);
  const std::string& Error() const { return m_Error; }
  // After a failed Invoke, for callers that throw on a failure: when the
  // engine's own work failed before the call (a finalizer that failed as
  // an argument or the message handler was made), throws that Lua error as
  // the LuaError it was, so that the script whose call led here gets its
  // own text, as from any Lua error inside the engine's own work, and not
  // a failure of the handler, which never ran. Returns otherwise.
  void ThrowOwnWorkError() const;

  lua_State* State() const { return m_State; }
  // Stack index of result i (1-based) after a successful Invoke.
  int ResultIndex(int i) const { return m_ResultBase + i - 1; }
  template <typename T>
  bool Result(int i, T& out) const {
    return i >= 1 && i <= m_Results && Fetch<T>(m_State, ResultIndex(i), out);
  }

 private:
  // The lookups of the constructors, run by Prepare.
  void LookUp(std::string_view handlerName);
  void LookUp(const ScriptObject& table, std::string_view field, std::string_view owner);
  // table[name]: raw for a plain table, else through PushProtected.
  void PushField(int tableIndex, std::string_view name);
  // table[name] with metamethods, as a protected call.
  void PushProtected(int tableIndex, std::string_view name);
  void PushHandler();
  // Runs a lookup that allocates (a name pushed, a metatable's __index)
  // under protection, with the message handler: a Lua error there (a
  // failing finalizer) fails the call as a failing handler does, and
  // unwinds nothing of the caller's.
  template <typename F>
  void Prepare(F&& lookup);
  // The call fails with `error` before it is made.
  void Fail(const char* error);
  // The same for a Lua error of the engine's own work (ThrowOwnWorkError).
  void FailInOwnWork(const char* error);
  // When the value on top, looked up as `field` of `owner` (a global table's
  // name, empty for the globals), cannot be called: what a failure's report
  // says instead of Lua's "attempt to call a nil value".
  void NoteUncallable(std::string_view owner, std::string_view field);
  // The kept note for `found` (a Lua type, or -1 for a missing table) into
  // m_Uncallable: false when there is none to take.
  bool TakeKeptNote(int found);
  void KeepNote(int found);

  lua_State* m_State;
  int m_Top;
  int m_HandlerIndex = 0;  // the message handler's stack index, 0 for none
  int m_Args = 0;
  int m_Results = 0;
  int m_ResultBase = 0;
  bool m_HasTarget = true;
  bool m_LookupFailed = false;
  bool m_OwnWorkFailed = false;
  std::string m_Error;
  std::string m_Uncallable;  // the report's headline for a target that is no function
  UncallableNote* m_Kept = nullptr;
};

// A failed script call handed up to a caller that has no handling of its
// own (the start script's "Init"): its text is the formatted error value.
// The entry point shows it in the error box.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CallResult {
  bool called = false;  // false: the name was empty
  bool ok = false;      // called and no script error
  std::string error;
  explicit operator bool() const { return ok; }
};

// Lua's collector run by the engine (lua_gc's `what` and `data`), as a
// protected call with the message handler: Lua 5.1 runs the finalizers
// (`__gc`) of the garbage it finds inside a collection, and one that fails
// there would otherwise unwind the engine's frames, or end the process
// through Lua's panic outside any call. A failing finalizer is logged as a
// failed handler of the engine's is (LogFailure: its traceback, its file and
// line, and `where`) and stops that collection where it stands; the
// collector's later steps do the rest of the work. False when one failed.
bool CollectGarbage(lua_State* L, int what, int data, const char* where);
// Closes a state (lua_close) after collecting its garbage through
// CollectGarbage, so that the finalizers of what scripts let go report a
// failure as above. lua_close runs the finalizers of what is left under a
// protection of its own and drops their errors: nothing there can unwind
// the engine.
void CloseState(lua_State* L, const char* where);

template <typename... A>
CallResult CallHandler(lua_State* L, std::string_view handlerName, A&&... args) {
  CallResult result;
  HandlerCall call(L, handlerName);
  if (!call.HasTarget()) return result;
  (call.Arg(std::forward<A>(args)), ...);
  result.called = true;
  result.ok = call.Invoke();
  if (!result.ok) result.error = call.Error();
  return result;
}

}  // namespace Script
}  // namespace Glimmet
