// Data tables: any text through both parsers (numbered, and keyed by the
// column "id"), then every cell of every row made into a script value, the
// keyed rows found by the keys the numbered table holds.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CorvaneResTableManager.h"

using Corvane::RefPointer;
using Corvane::TableData;

namespace {

void PushRow(lua_State* L, const TableData& table, const TableData::Row& row) {
  for (size_t column = 0; column <= table.GetColumnCount(); ++column) {
    table.PushCell(L, row, column);
    lua_settop(L, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = luaL_newstate();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const RefPointer<TableData> numbered = TableData::ParseIndexed(text, "fuzz");
  const RefPointer<TableData> keyed = TableData::ParseKeyed(text, "id", "fuzz");
  if (!numbered) return 0;
  const int idColumn = numbered->FindColumn("id");
  for (size_t r = 0; r < numbered->GetRowCount(); ++r) {
    const TableData::Row* row = numbered->GetRow(int64_t(r));
    PushRow(L, *numbered, *row);
    std::string_view key;
    if (!keyed || idColumn < 0 || !numbered->GetCellText(*row, size_t(idColumn), key)) continue;
    if (const TableData::Row* found = keyed->FindRow(std::string(key))) PushRow(L, *keyed, *found);
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
