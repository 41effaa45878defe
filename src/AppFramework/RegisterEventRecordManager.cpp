/*
 * Exposes the event record manager to scripts as the class EventRecordManager. Scripts fetch the
 * object through Instance; no constructor is bound.
 */
#include "CorvaneEventRecordManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

void RegisterEventRecordManager(lua_State* L) {
  using namespace Script;
  using Corvane::EventRecordManager;
  // Both properties pair a getter with a setter, so a script reads and assigns them like fields
  // while each access runs a C++ call.
  Class<EventRecordManager>(L, "EventRecordManager")
      .Static("Instance", &EventRecordManager::Instance)
      .Property("PlayBackEnable", &EventRecordManager::GetPlayBackEnable, &EventRecordManager::SetPlayBackEnable)
      .Property("PlayBackOpen", &EventRecordManager::GetPlayBackOpen, &EventRecordManager::SetPlayBackOpen)
      .Method("readEventInfo", &EventRecordManager::readEventInfo)
      .Method("SaveRandomSeedInfo", &EventRecordManager::SaveRandomSeedInfo)
      .Method("CleanFile", &EventRecordManager::CleanFile);
}

}  // namespace Glimmet
