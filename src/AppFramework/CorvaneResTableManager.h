// Game data tables (units, skills, items, levels ...): tab-separated text
// files that scripts load under an id of their choosing. The first record
// gives each column's type ("number", "string", "array", "array2"), the
// second its name; every further record is a row. A table is keyed (rows
// found by the text of a key column) or numbered (rows found by position).
//
// Cells stay text and become script values when looked up, in the Lua state
// of the caller: the main state, or the fight computation's own state on a
// pool worker. Tables are never changed after loading; the map of tables is
// guarded by a reader-writer lock, and a lookup holds a counted reference to
// its table, so a table removed meanwhile lives until the lookup is done.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"
#include "ScriptObject.h"

namespace Corvane {

class TableData : public RefObject {
 public:
  enum ColumnType : uint8_t { kNumber = 0, kString = 1, kArray = 2, kArray2 = 3, kUnknownType = 4 };
  enum Kind : uint8_t { kKeyed = 0, kIndexed = 1 };

  // Bytes [offset, offset + length) of the table text.
  struct Cell {
    uint32_t offset;
    uint32_t length;
  };
  // Cells [first, first + count) of the table's cell list.
  struct Row {
    uint32_t first;
    uint32_t count;
  };

  // The largest table text: cells are 32-bit offsets into it.
  static constexpr uint64_t kMaxTextSize = 0xFFFFFFFFu;

  // Parses table text (taken over; at most kMaxTextSize bytes). `source`
  // names the text in the reports of malformed rows and of cells their
  // column's type does not read, which go to the log front. Null when the
  // text holds no table: empty, no names record, a column type that is none
  // of the four, or (keyed) no column of that name.
  static RefPointer<TableData> ParseKeyed(std::string text, const std::string& keyColumn,
                                          const std::string& source);
  static RefPointer<TableData> ParseIndexed(std::string text, const std::string& source);

  Kind GetKind() const { return m_Kind; }
  // One column per name of the names record.
  size_t GetColumnCount() const { return m_Types.size(); }
  ColumnType GetColumnType(size_t column) const { return column < m_Types.size() ? m_Types[column] : kUnknownType; }
  // The column of that name (the last one when names repeat), or -1.
  int FindColumn(std::string_view name) const;
  // Column names in ascending byte order -> column index.
  const std::map<std::string, int, std::less<>>& GetColumns() const { return m_Columns; }

  // Keys of a keyed table, rows of a numbered one.
  size_t GetRowCount() const { return m_Kind == kKeyed ? m_Keyed.size() : m_Numbered.size(); }
  // The row of that key (keyed tables; the first row with the key won).
  const Row* FindRow(const std::string& key) const;
  // The row at that 0-based position (numbered tables).
  const Row* GetRow(int64_t number) const;
  // The text of the row's cell in that column; false when the row is too
  // short to hold it.
  bool GetCellText(const Row& row, size_t column, std::string_view& text) const;

  // Pushes the script value of the row's cell in that column: a number, a
  // string, an array of numbers or an array of number arrays by the
  // column's type; nil for a cell the row lacks or a column of unknown type.
  void PushCell(lua_State* L, const Row& row, size_t column) const;

 private:
  TableData() = default;
  static RefPointer<TableData> Parse(std::string text, const std::string* keyColumn, const std::string& source);
  // Reports a cell of a data row that its column's type does not read (a
  // word in a number column), the first few of a table each, counting all.
  static void CheckCell(std::string_view text, ColumnType type, std::string_view name, const std::string& source,
                        unsigned long long line, size_t column, unsigned long long& badCells);

  std::string m_Text;
  std::map<std::string, int, std::less<>> m_Columns;
  std::vector<ColumnType> m_Types;
  Kind m_Kind = kIndexed;
  std::vector<Cell> m_Cells;
  std::unordered_map<std::string, Row> m_Keyed;
  std::vector<Row> m_Numbered;
};

class ResTableManager : public Singleton<ResTableManager>, public MemoryObject {
 public:
  using ScriptObject = Glimmet::Script::ScriptObject;
  using NameList = std::vector<std::string>;

  ResTableManager() = default;
  ~ResTableManager() override;

  // Reads the file through the file system and keeps the table under `id`:
  // keyed by `keyColumn`, numbered when that text is empty. False for an id
  // already taken (that table stays), a file that does not open, or text
  // that holds no table.
  bool LoadTable(int32_t id, const std::string& file, const std::string& keyColumn);
  void RemoveTable(int32_t id);
  // Removes every table.
  void Reset();

  // Lookups, building their value in L; nil when the table, its kind, the
  // row or the column does not match. The list forms give a table column
  // name -> value of the listed names that are columns.
  ScriptObject GetValue(lua_State* L, int32_t id, const std::string& key, const std::string& column);
  ScriptObject GetValue(lua_State* L, int32_t id, const std::string& key, const NameList& columns);
  ScriptObject GetValue(lua_State* L, int32_t id, int32_t row, const std::string& column);
  ScriptObject GetValue(lua_State* L, int32_t id, int32_t row, const NameList& columns);
  ScriptObject GetValue(lua_State* L, int32_t id, int32_t row, int32_t column);
  // Every column of the row: column name -> value.
  ScriptObject GetRowValue(lua_State* L, int32_t id, const std::string& key);
  ScriptObject GetRowValue(lua_State* L, int32_t id, int32_t row);
  // Keys of a keyed table, rows of a numbered one; -1 when there is no such
  // table.
  int32_t GetRowNum(int32_t id) const;

  // The same lookups pushing exactly one value on L.
  void PushValue(lua_State* L, int32_t id, const std::string& key, const std::string& column) const;
  void PushValue(lua_State* L, int32_t id, const std::string& key, const NameList& columns) const;
  void PushValue(lua_State* L, int32_t id, int32_t row, const std::string& column) const;
  void PushValue(lua_State* L, int32_t id, int32_t row, const NameList& columns) const;
  void PushValue(lua_State* L, int32_t id, int32_t row, int32_t column) const;
  void PushRowValue(lua_State* L, int32_t id, const std::string& key) const;
  void PushRowValue(lua_State* L, int32_t id, int32_t row) const;

  // The table under `id` (null when none), kept alive by the reference.
  RefPointer<TableData> GetTable(int32_t id) const;

 private:
  mutable std::shared_mutex m_Lock;
  std::map<int32_t, RefPointer<TableData>> m_Tables;
};

}  // namespace Corvane
