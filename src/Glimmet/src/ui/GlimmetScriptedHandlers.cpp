// LuaScriptVM's calls of the interface's scripted handlers: they pass
// interface objects, so they live with them rather than with the script
// machine below.
#include "CorvaneException.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"

// Their errors name the script machine's file, as logs and scripts have
// always read them.
#undef CORVANE_SOURCE_NAME
#define CORVANE_SOURCE_NAME "GlimmetLuaScriptVM"

namespace Glimmet {

namespace {

// Lines that the failures of the handlers have always named.
constexpr int kLineEventHandler = 82;
constexpr int kLinePropertyHandler = 115;

// "event handler 'T:F' of 'Class::NameEvent' failed:" and the script's error
// on the next line.
const char* const kHandlerFailedHead = "event handler ";
const char* const kHandlerFailedEvent = " of '";

}  // namespace

bool LuaScriptVM::ExecuteScriptedEventHandler(const std::string& handler, UIEventArgs* args,
                                              const std::string& event, Script::UncallableNote* kept) {
  if (handler.empty() || !m_LuaState) return false;
  Script::HandlerCall call(m_LuaState, handler, kept);
  call.Arg(args);
  if (call.Invoke()) return true;
  call.ThrowOwnWorkError();
  // Its report is written where the failure ends (the error box, or the
  // log of whatever caught it), saying where the engine called the script.
  Script::NoteErrorWhere(call.Error(), "in the handler " + Script::QuotedName(handler) + (event.empty() ? "" : " of " + event));
  // A log of many handlers must tell which one failed, and on what.
  if (event.empty()) CORVANE_THROW_SCRIPT_FAILURE_AT(kLineEventHandler, call.Error());
  CORVANE_THROW_SCRIPT_FAILURE_AT(kLineEventHandler,
                          kHandlerFailedHead + Script::QuotedName(handler) + kHandlerFailedEvent + event + "' failed:\n" + call.Error());
}

bool LuaScriptVM::ExecuteScriptedPropertyHandler(const std::string& handler, UIPropertySet* owner,
                                                 UIProperty* property, Script::UncallableNote* kept) {
  if (handler.empty() || !m_LuaState) return false;
  Script::HandlerCall call(m_LuaState, handler, kept);
  call.Arg(owner).Arg(property);
  if (call.Invoke()) return true;
  call.ThrowOwnWorkError();
  Script::NoteErrorWhere(call.Error(), "in the handler " + Script::QuotedName(handler) + " of the property " +
                                           (property && property->GetName() ? property->GetName() : "?"));
  CORVANE_THROW_SCRIPT_FAILURE_AT(kLinePropertyHandler, call.Error());
}

}  // namespace Glimmet
