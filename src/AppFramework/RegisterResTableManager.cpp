/*
 * Exposes the shared data tables to scripts: loading and removing them, and reading single values,
 * several columns or whole rows.
 */
#include "CorvaneResTableManager.h"
#include "RegisterFrameworkBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

// A row is addressed by its key text or by its number: a string selects the
// keyed forms, a number the numbered ones.
void RegisterResTableManager(lua_State* L) {
  using namespace Script;
  using Corvane::ResTableManager;
  using Names = const ResTableManager::NameList&;
  using Text = const std::string&;
  using Value = ScriptObject;
  // Each overloaded member needs its full pointer type, since the name alone does not say which
  // one is meant. For example, GetValue(3, "7", "a") looks up the key "7", while GetValue(3, 7,
  // "a") reads row number 7. A column number is accepted only beside a row number, so GetValue(3,
  // 7, 2) has a form but GetValue(3, "7", 2) has none.
  Class<ResTableManager>(L, "ResTableManager")
      .Static("Instance", &ResTableManager::Instance)
      .Method("Reset", &ResTableManager::Reset)
      .Method("LoadTable", &ResTableManager::LoadTable)
      .Method("RemoveTable", &ResTableManager::RemoveTable)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, Text, Text)>("GetValue", &ResTableManager::GetValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, Text, Names)>("GetValue", &ResTableManager::GetValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, int32_t, Text)>("GetValue", &ResTableManager::GetValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, int32_t, Names)>("GetValue", &ResTableManager::GetValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, int32_t, int32_t)>("GetValue", &ResTableManager::GetValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, Text)>("GetRowValue", &ResTableManager::GetRowValue)
      .Method<Value (ResTableManager::*)(lua_State*, int32_t, int32_t)>("GetRowValue", &ResTableManager::GetRowValue)
      .Method("GetRowNum", &ResTableManager::GetRowNum);
}

}  // namespace Glimmet
