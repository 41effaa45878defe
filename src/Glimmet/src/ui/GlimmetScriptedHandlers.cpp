// LuaScriptVM's calls of the interface's scripted handlers: they pass
// interface objects, so they live with them rather than with the script
// machine below.
#include "CorvaneException.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUIEvent.h"
#include "GlimmetUIProperty.h"
#include "ScriptCall.h"

// Their errors name the script machine's file, as logs and scripts have
// always read them.
#undef CORVANE_SOURCE_NAME
#define CORVANE_SOURCE_NAME "GlimmetLuaScriptVM"

namespace Glimmet {

bool LuaScriptVM::ExecuteScriptedEventHandler(const std::string& handler, UIEventArgs* args) {
  if (handler.empty() || !m_LuaState) return false;
  Script::HandlerCall call(m_LuaState, handler);
  call.Arg(args);
  if (!call.Invoke()) CORVANE_THROW_AT(82, call.Error());
  return true;
}

bool LuaScriptVM::ExecuteScriptedPropertyHandler(const std::string& handler, UIPropertySet* owner,
                                                 UIProperty* property) {
  if (handler.empty() || !m_LuaState) return false;
  Script::HandlerCall call(m_LuaState, handler);
  call.Arg(owner).Arg(property);
  if (!call.Invoke()) CORVANE_THROW_AT(115, call.Error());
  return true;
}

}  // namespace Glimmet
