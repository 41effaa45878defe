/*
 * Exposes the timer manager to scripts, which reach it through Instance to create, destroy or
 * reset timers.
 */
#include "CorvaneTimerManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterTimerManager(lua_State* L) {
  using namespace Script;
  using Corvane::TimerManager;
  // Reset runs Clear. The CreateTimer forms differ only in a trailing bool, so three or four
  // script arguments select one; both return an int32_t.
  Class<TimerManager>(L, "TimerManager")
      .Static("Instance", &TimerManager::Instance)
      .Method("Reset", &TimerManager::Clear)
      .Method<int32_t (TimerManager::*)(float, const std::string&, int32_t)>("CreateTimer",
                                                                             &TimerManager::CreateTimer)
      .Method<int32_t (TimerManager::*)(float, const std::string&, int32_t, bool)>("CreateTimer",
                                                                                   &TimerManager::CreateTimer)
      .Method("DestroyTimer", &TimerManager::DestroyTimer);
}

}  // namespace Glimmet
