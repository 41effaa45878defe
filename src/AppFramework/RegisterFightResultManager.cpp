/*
 * Gives two Lua states two different views of the fight computation under the same script class
 * name. The main state can start a computation and read its outcome; the fight's own state can
 * hand in its result, run script files, reach the data tables and request preloads. Table and
 * preload calls from the fight state go through small wrappers that first check whether the fights
 * have been stopped, and throw instead of touching another manager.
 */
#include <stdexcept>

#include "CorvaneAsyncLoadManager.h"
#include "CorvaneFightResultManager.h"
#include "CorvaneResTableManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

namespace {

using Corvane::AsyncLoadManager;
using Corvane::FightResultManager;
using Corvane::ResTableManager;
using Script::ScriptObject;
using Text = const std::string&;
using Names = const ResTableManager::NameList&;

// Once the fights are stopped the engine's other managers may be going: a
// fight still running (in a finalizer, where no stop reaches it) reaches
// none of them any more.
void RefuseOnceStopped(const FightResultManager* fights) {
  // A missing fight manager counts as stopped. That matters to the preload wrappers, which pass
  // the result of Instance() straight in.
  if (!fights || fights->StopRequested()) throw std::runtime_error(FightResultManager::kStoppedText);
}

// Common entry of the table wrappers below, so a new wrapper that goes through it gets both the
// stop check and the null check.
ResTableManager& Tables(const FightResultManager& fights) {
  // Must come before the Instance() call below, because after a stop even asking for the table
  // manager is no longer allowed.
  RefuseOnceStopped(&fights);
  // Looked up again on each call rather than kept, so no pointer outlives the table manager
  // between calls.
  ResTableManager* tables = ResTableManager::Instance();
  if (!tables) throw std::runtime_error("the data tables are not there");
  return *tables;
}

// The fight state reaches the one table manager of the engine: a table
// either state loads is visible to both. Values are built in the caller's
// state.
bool LoadTable(FightResultManager& f, int32_t id, Text file, Text keyColumn) {
  return Tables(f).LoadTable(id, file, keyColumn);
}
void RemoveTable(FightResultManager& f, int32_t id) { Tables(f).RemoveTable(id); }
// These wrappers have distinct C++ names, so their addresses need no cast when several are
// registered under one script name.
ScriptObject ValueByKey(FightResultManager& f, lua_State* L, int32_t id, Text key, Text column) {
  return Tables(f).GetValue(L, id, key, column);
}
ScriptObject ValuesByKey(FightResultManager& f, lua_State* L, int32_t id, Text key, Names columns) {
  return Tables(f).GetValue(L, id, key, columns);
}
ScriptObject ValueByRow(FightResultManager& f, lua_State* L, int32_t id, int32_t row, Text column) {
  return Tables(f).GetValue(L, id, row, column);
}
ScriptObject ValuesByRow(FightResultManager& f, lua_State* L, int32_t id, int32_t row, Names columns) {
  return Tables(f).GetValue(L, id, row, columns);
}
// A column number goes only with a row number; no wrapper takes a key text together with a column
// number.
ScriptObject ValueByNumbers(FightResultManager& f, lua_State* L, int32_t id, int32_t row, int32_t column) {
  return Tables(f).GetValue(L, id, row, column);
}
ScriptObject RowByKey(FightResultManager& f, lua_State* L, int32_t id, Text key) {
  return Tables(f).GetRowValue(L, id, key);
}
ScriptObject RowByNumber(FightResultManager& f, lua_State* L, int32_t id, int32_t row) {
  return Tables(f).GetRowValue(L, id, row);
}
// The bound object here is the load manager, so the fight manager has to be fetched separately for
// the stop check.
void PreLoadArmature(AsyncLoadManager& loads, Text folder) {
  RefuseOnceStopped(FightResultManager::Instance());
  loads.PreLoadArmature(folder);
}
void PreLoadSound(AsyncLoadManager& loads, Text file, bool stream) {
  RefuseOnceStopped(FightResultManager::Instance());
  loads.PreLoadSound(file, stream);
}

}  // namespace

// Used for the main state. The four properties are given a getter and no setter, so this side
// reads the outcome but does not assign it.
void RegisterFightResultManager(lua_State* L) {
  using namespace Script;
  Class<FightResultManager>(L, "FightResultManager")
      .Static("Instance", &FightResultManager::Instance)
      .Method("GenerateFightResult", &FightResultManager::GenerateFightResult)
      .Property("IsGenerateEnd", &FightResultManager::IsGenerateEnd)
      .Property("IsGenerateSuccess", &FightResultManager::IsGenerateSuccess)
      .Property("RecordEventList", &FightResultManager::GetRecordEventList)
      .Property("FightResultData", &FightResultManager::GetFightResultData);
}

// Kept apart from RegisterFrameworkBindings, which never calls it. Table access hangs on
// FightResultManager here; no ResTableManager class is registered for this state.
void RegisterFightStateBindings(lua_State* L) {
  using namespace Script;
  Class<FightResultManager>(L, "FightResultManager")
      .Static("Instance", &FightResultManager::Instance)
      .Method("SetFightResultData", &FightResultManager::SetFightResultData)
      .Method("DoScriptFile", &FightResultManager::DoScriptFile)
      .Method("LoadTable", &LoadTable)
      .Method("RemoveTable", &RemoveTable)
      .Method("GetValue", &ValueByKey)
      .Method("GetValue", &ValuesByKey)
      .Method("GetValue", &ValueByRow)
      .Method("GetValue", &ValuesByRow)
      .Method("GetValue", &ValueByNumbers)
      .Method("GetRowValue", &RowByKey)
      .Method("GetRowValue", &RowByNumber);
  // Binds the checked wrappers above, not the manager's own members; binding those directly would
  // bypass the stop check.
  Class<AsyncLoadManager>(L, "AsyncLoadManager")
      .Static("Instance", &AsyncLoadManager::Instance)
      .Method("PreLoadArmature", &PreLoadArmature)
      .Method("PreLoadSound", &PreLoadSound);
}

}  // namespace Glimmet
