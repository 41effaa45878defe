/*
 * Exposes effect scripts and their manager to Lua. A script gets the manager from Instance,
 * creates or looks up an effect there, hands it arguments and events, and then steers it with
 * calls such as TakeOff, Pause and Resume. Effects are registered as counted by scripts, while the
 * manager is not.
 */
#include "CorvaneEffectScriptManager.h"
#include "CorvaneVector.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// SetArgs has six overloads under one script name. Five take a key and one value, which may be a
// number, a boolean, a raw pointer, a vector or a script object; the sixth takes two strings and a
// number. Numbers arrive as double, so an overload for integers is not bound.
void RegisterEffectScript(lua_State* L) {
  using namespace Script;
  using Corvane::EffectScript;
  using Corvane::EffectScriptManager;
  using Corvane::Vector3;
  using Key = const std::string&;
  // The counts a script still holds go back when its state closes, whatever
  // the manager did with the effect meanwhile.
  Class<EffectScript>(L, "EffectScript")
      .CountedByScripts()
      .Property("ID", &EffectScript::GetID)
      .Property("RunningState", &EffectScript::GetRunningState)
      .Method("Name", &EffectScript::Name)
      .Method("RegisterEvent", &EffectScript::RegisterEvent)
      .Method<void (EffectScript::*)(Key, double)>("SetArgs", &EffectScript::SetArgs)
      .Method<void (EffectScript::*)(Key, bool)>("SetArgs", &EffectScript::SetArgs)
      .Method<void (EffectScript::*)(Key, void*)>("SetArgs", &EffectScript::SetArgs)
      .Method<void (EffectScript::*)(Key, const Vector3&)>("SetArgs", &EffectScript::SetArgs)
      .Method<void (EffectScript::*)(Key, Key, double)>("SetArgs", &EffectScript::SetArgs)
      .Method<void (EffectScript::*)(Key, const Script::ScriptObject&)>("SetArgs", &EffectScript::SetArgs)
      .Method("SetCountArgs", &EffectScript::SetCountArgs)
      .Method("TakeOff", &EffectScript::TakeOff)
      .Method("Pause", &EffectScript::Pause)
      .Method("Interrupt", &EffectScript::Interrupt)
      .Method("Resume", &EffectScript::Resume)
      .Method("StartWaiting", &EffectScript::StartWaiting)
      .Method("EndWaiting", &EffectScript::EndWaiting);
  // DestroyEffectScript accepts either the effect object or an unsigned number; the written
  // signatures tell the two overloads apart.
  Class<EffectScriptManager>(L, "EffectScriptManager")
      .Static("Instance", &EffectScriptManager::Instance)
      .Method("Reset", &EffectScriptManager::Reset)
      .Method("CreateEffectScript", &EffectScriptManager::CreateEffectScript)
      .Method("GetEffectScript", &EffectScriptManager::GetEffectScript)
      .Method("PauseAllEffectScript", &EffectScriptManager::PauseAllEffectScript)
      .Method("ResumeAllEffectScript", &EffectScriptManager::ResumeAllEffectScript)
      .Method<void (EffectScriptManager::*)(EffectScript*)>("DestroyEffectScript",
                                                            &EffectScriptManager::DestroyEffectScript)
      .Method<void (EffectScriptManager::*)(uint32_t)>("DestroyEffectScript",
                                                       &EffectScriptManager::DestroyEffectScript)
      .Method("DestroyAllEffectScript", &EffectScriptManager::DestroyAllEffectScript);
}

}  // namespace Glimmet
