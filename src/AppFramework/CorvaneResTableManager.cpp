#include "CorvaneResTableManager.h"

#include <cctype>
#include <charconv>
#include <mutex>
#include <utility>

#include "CorvaneConverter.h"
#include "CorvaneFileSystem.h"
#include "CorvaneLog.h"
#include "CorvaneStringUtil.h"
#include "CorvaneWarning.h"

namespace Corvane {

namespace {

struct TypeName {
  const char* text;
  TableData::ColumnType type;
};
constexpr TypeName kTypeNames[] = {
    {"number", TableData::kNumber},
    {"string", TableData::kString},
    {"array", TableData::kArray},
    {"array2", TableData::kArray2},
};

// Reports of malformed table text, one line each through the log front.
constexpr char kReportShortRow[] = "%s: line %llu has fewer than 2 cells and is skipped";
constexpr char kReportNoKeyCell[] = "%s: line %llu has no cell in the key column and is skipped";
constexpr char kReportMissingCells[] = "%s: line %llu has %u of %u cells";
// The type of a column (counted from 1) at its place in the first record.
constexpr char kReportUnknownType[] =
    "%s:1:%u: warning: column '%.*s' has the unknown type '%.*s' (number, string, array or array2); the table is "
    "not loaded";
// A cell its column's type does not read, at its record and field (both
// counted from 1); past kMaxCellReports in one table the rest are counted.
constexpr char kReportCell[] = "%s:%llu:%u: warning: '%.*s' in column '%.*s' is not %s%s";
constexpr char kReportMoreCells[] = "%s: warning: %llu more cells do not read as their columns' types";
constexpr int kMaxCellReports = 10;
constexpr char kReportNoKeyColumn[] = "%s: no column is named \"%s\"";

template <typename... A>
void Report(const char* format, A... values) {
  LogFront::Write(Converter::PrintFormat(format, values...));
}

// "%lf" of the cell, 0 when it does not read. Plain decimal numbers, nearly
// every number cell, are read without a scanf call; anything else (leading
// spaces, a plus sign, hexadecimal, "inf", an exponent cut short, a value out
// of range) takes the scanf path so that the result is the same either way.
double CellNumber(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* digits = begin < end && *begin == '-' ? begin + 1 : begin;
  if (digits < end && (std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.') &&
      !(digits[0] == '0' && digits + 1 < end && (digits[1] | 0x20) == 'x')) {
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(begin, end, value);
    if (read.ec == std::errc() && (read.ptr == end || (*read.ptr | 0x20) != 'e')) return value;
  }
  return Converter::String2Double(std::string(text));
}

// The numbers of text split at ",", empty pieces dropped, as a new table
// with indexes 1 to n.
void PushNumberList(lua_State* L, std::string_view text) {
  lua_newtable(L);
  int index = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    if (comma > pos) {
      lua_pushnumber(L, CellNumber(text.substr(pos, comma - pos)));
      lua_rawseti(L, -2, ++index);
    }
    pos = comma + 1;
  }
}

// The text without its first and last character; false when nothing is
// left.
bool Inner(std::string_view text, std::string_view& inner) {
  if (text.size() <= 2) return false;
  inner = text.substr(1, text.size() - 2);
  return true;
}

// Whether the text is one whole number as "%lf" reads it (blanks around it
// allowed); empty text, which reads 0 as an empty cell should, counts.
bool IsNumberText(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
  if (first == text.size()) return true;
  double value = 0.0;
  char rest = 0;
  return Converter::ScanFormat(std::string(text.substr(first)), "%lf %c", &value, &rest) == 1;
}

// Whether every piece between the brackets and commas of an array cell is
// a number (or nothing) and the cell is bracketed as its type says: "[..]"
// for an array, "[[..],[..]]" for an array of arrays. Empty text and text of
// two characters or fewer read as nil, as empty cells should.
bool IsArrayText(std::string_view text, bool nested) {
  if (text.size() <= 2) return true;
  if (text.front() != '[' || text.back() != ']') return false;
  const std::string_view inner = text.substr(1, text.size() - 2);
  if (nested && (inner.front() != '[' || inner.back() != ']')) return false;
  size_t start = 0;
  for (size_t i = 0; i <= inner.size(); ++i) {
    const char c = i < inner.size() ? inner[i] : ',';
    if (c != ',' && c != '[' && c != ']') continue;
    if (!nested && (c == '[' || c == ']')) return false;
    if (!IsNumberText(inner.substr(start, i - start))) return false;
    start = i + 1;
  }
  return true;
}

// "[[1,2],[3]]": each group up to and including its "]" loses its first and
// last character and becomes a number list; the search goes on two
// characters after the "]". An empty group leaves its index nil.
void PushNumberLists(lua_State* L, std::string_view text) {
  lua_newtable(L);
  int index = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t close = text.find(']', pos);
    if (close == std::string_view::npos) break;
    ++index;
    std::string_view group;
    if (Inner(text.substr(pos, close - pos + 1), group)) {
      PushNumberList(L, group);
      lua_rawseti(L, -2, index);
    }
    pos = close + 2;
  }
}

// Cuts records from table text. Fields end at a tab; records end at a line
// feed, a carriage return, or a carriage return and line feed pair. A field
// of two characters or more that starts with a double quote loses its first
// and last character. The last record ends with the text.
class RecordReader {
 public:
  explicit RecordReader(const std::string& text) : m_Text(text.data()), m_Size(text.size()) {}

  bool AtEnd() const { return m_Pos >= m_Size; }
  char Peek() const { return m_Text[m_Pos]; }
  // The 1-based number of the record read or skipped last.
  unsigned long long Line() const { return m_Line; }

  // Appends the fields of the next record.
  void Read(std::vector<TableData::Cell>& fields) {
    ++m_Line;
    size_t start = m_Pos;
    for (size_t i = m_Pos; i < m_Size; ++i) {
      const char c = m_Text[i];
      if (c == '\t') {
        fields.push_back(MakeField(start, i));
        start = i + 1;
      } else if (c == '\n' || c == '\r') {
        fields.push_back(MakeField(start, i));
        EndRecord(i);
        return;
      }
    }
    fields.push_back(MakeField(start, m_Size));
    m_Pos = m_Size;
  }

  void Skip() {
    ++m_Line;
    for (size_t i = m_Pos; i < m_Size; ++i) {
      if (m_Text[i] == '\n' || m_Text[i] == '\r') {
        EndRecord(i);
        return;
      }
    }
    m_Pos = m_Size;
  }

  std::string_view Text(const TableData::Cell& cell) const { return std::string_view(m_Text + cell.offset, cell.length); }

 private:
  TableData::Cell MakeField(size_t begin, size_t end) const {
    if (end - begin >= 2 && m_Text[begin] == '"') {
      ++begin;
      --end;
    }
    return TableData::Cell{static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin)};
  }

  void EndRecord(size_t at) {
    m_Pos = at + 1;
    if (m_Text[at] == '\r' && m_Pos < m_Size && m_Text[m_Pos] == '\n') ++m_Pos;
  }

  const char* m_Text;
  size_t m_Size;
  size_t m_Pos = 0;
  unsigned long long m_Line = 0;
};

void DropTrailingEmpty(std::vector<TableData::Cell>& fields) {
  while (!fields.empty() && fields.back().length == 0) fields.pop_back();
}

}  // namespace

// --- TableData --------------------------------------------------------------

RefPointer<TableData> TableData::ParseKeyed(std::string text, const std::string& keyColumn,
                                            const std::string& source) {
  return Parse(std::move(text), &keyColumn, source);
}

RefPointer<TableData> TableData::ParseIndexed(std::string text, const std::string& source) {
  return Parse(std::move(text), nullptr, source);
}

RefPointer<TableData> TableData::Parse(std::string text, const std::string* keyColumn, const std::string& source) {
  if (text.empty() || text.size() > kMaxTextSize) return nullptr;
  RecordReader reader(text);
  std::vector<Cell> types;
  std::vector<Cell> names;
  reader.Read(types);
  if (reader.AtEnd()) return nullptr;
  reader.Read(names);
  DropTrailingEmpty(types);
  DropTrailingEmpty(names);

  RefPointer<TableData> table(new TableData());
  table->m_Types.reserve(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    table->m_Columns[std::string(reader.Text(names[i]))] = static_cast<int>(i);
    // A column without a known type keeps its place and reads as nil.
    ColumnType type = kUnknownType;
    if (i < types.size()) {
      const std::string_view typeText = reader.Text(types[i]);
      for (const TypeName& known : kTypeNames)
        if (typeText == known.text) type = known.type;
      // The design shifts the later columns' types over an unknown one: a
      // table read that way is wrong throughout, so it is not loaded.
      if (type == kUnknownType) {
        const std::string_view name = reader.Text(names[i]);
        Report(kReportUnknownType, source.c_str(), static_cast<unsigned>(i + 1), static_cast<int>(name.size()),
               name.data(), static_cast<int>(typeText.size()), typeText.data());
        return nullptr;
      }
    }
    table->m_Types.push_back(type);
  }

  int keyIndex = -1;
  if (keyColumn) {
    table->m_Kind = kKeyed;
    keyIndex = table->FindColumn(*keyColumn);
    if (keyIndex < 0) {
      Report(kReportNoKeyColumn, source.c_str(), keyColumn->c_str());
      return nullptr;
    }
  }

  std::vector<Cell>& cells = table->m_Cells;
  const size_t columns = names.size();
  unsigned long long badCells = 0;
  while (!reader.AtEnd()) {
    if (reader.Peek() == '*') {
      reader.Skip();
      continue;
    }
    const size_t first = cells.size();
    reader.Read(cells);
    const size_t count = cells.size() - first;
    if (count < 2) {
      Report(kReportShortRow, source.c_str(), reader.Line());
      cells.resize(first);
      continue;
    }
    if (count < columns)
      Report(kReportMissingCells, source.c_str(), reader.Line(), static_cast<unsigned>(count),
             static_cast<unsigned>(columns));
    const Row row{static_cast<uint32_t>(first), static_cast<uint32_t>(count)};
    for (size_t column = 0; column < count && column < columns; ++column)
      CheckCell(reader.Text(cells[first + column]), table->m_Types[column], reader.Text(names[column]), source,
                reader.Line(), column, badCells);
    if (!keyColumn) {
      table->m_Numbered.push_back(row);
      continue;
    }
    if (count <= static_cast<size_t>(keyIndex)) {
      Report(kReportNoKeyCell, source.c_str(), reader.Line());
      cells.resize(first);
      continue;
    }
    // The first row of a key wins; a later one is dropped with its cells.
    if (!table->m_Keyed.try_emplace(std::string(reader.Text(cells[first + size_t(keyIndex)])), row).second)
      cells.resize(first);
  }
  if (badCells > kMaxCellReports)
    Report(kReportMoreCells, source.c_str(), static_cast<unsigned long long>(badCells - kMaxCellReports));
  cells.shrink_to_fit();
  table->m_Text = std::move(text);
  return table;
}

void TableData::CheckCell(std::string_view text, ColumnType type, std::string_view name, const std::string& source,
                          unsigned long long line, size_t column, unsigned long long& badCells) {
  const char* form = nullptr;
  std::string reads;
  if (type == kNumber && !IsNumberText(text)) {
    form = "a number";
    reads = "; it reads as " + Converter::PrintFormat("%g", CellNumber(text));
  } else if ((type == kArray || type == kArray2) && !IsArrayText(text, type == kArray2)) {
    form = type == kArray ? "an array of numbers like [3,5,8]" : "an array of arrays like [[1,2],[3]]";
  }
  if (!form || ++badCells > kMaxCellReports) return;
  Report(kReportCell, source.c_str(), line, static_cast<unsigned>(column + 1), static_cast<int>(text.size()),
         text.data(), static_cast<int>(name.size()), name.data(), form, reads.c_str());
}

int TableData::FindColumn(std::string_view name) const {
  const auto found = m_Columns.find(name);
  return found == m_Columns.end() ? -1 : found->second;
}

const TableData::Row* TableData::FindRow(const std::string& key) const {
  if (m_Kind != kKeyed) return nullptr;
  const auto found = m_Keyed.find(key);
  return found == m_Keyed.end() ? nullptr : &found->second;
}

const TableData::Row* TableData::GetRow(int64_t number) const {
  if (m_Kind != kIndexed || number < 0 || static_cast<uint64_t>(number) >= m_Numbered.size()) return nullptr;
  return &m_Numbered[static_cast<size_t>(number)];
}

bool TableData::GetCellText(const Row& row, size_t column, std::string_view& text) const {
  if (column >= row.count) return false;
  const Cell& cell = m_Cells[row.first + column];
  text = std::string_view(m_Text.data() + cell.offset, cell.length);
  return true;
}

void TableData::PushCell(lua_State* L, const Row& row, size_t column) const {
  std::string_view text;
  std::string_view inner;
  if (!GetCellText(row, column, text)) {
    lua_pushnil(L);
    return;
  }
  switch (GetColumnType(column)) {
    case kNumber:
      lua_pushnumber(L, CellNumber(text));
      return;
    case kString:
      lua_pushlstring(L, text.data(), text.size());
      return;
    case kArray:
      if (Inner(text, inner)) PushNumberList(L, inner);
      else lua_pushnil(L);
      return;
    case kArray2:
      if (Inner(text, inner)) PushNumberLists(L, inner);
      else lua_pushnil(L);
      return;
    default:
      lua_pushnil(L);
      return;
  }
}

// --- ResTableManager --------------------------------------------------------

namespace {

using ScriptObject = Glimmet::Script::ScriptObject;

// The value on top of L as a held script value, popped.
ScriptObject TakeTop(lua_State* L) {
  ScriptObject value(L, -1);
  lua_pop(L, 1);
  return value;
}

// push(L, *row), or nil without a row. The row's values are made while the
// lookup holds its table: under protection, since an allocation may run a
// script finalizer whose failure would otherwise skip that hold, and the
// table (removed meanwhile) would never go.
template <typename F>
void PushRowOrNil(lua_State* L, const TableData::Row* row, F&& push) {
  if (!row) {
    lua_pushnil(L);
    return;
  }
  Glimmet::Script::RunProtected(L, [row, &push](lua_State* S) { push(S, *row); });
}

// result[name] = the row's cell, for each name that is a column.
void PushColumns(lua_State* L, const TableData& table, const TableData::Row& row,
                 const std::vector<std::string>& names) {
  lua_newtable(L);
  for (const std::string& name : names) {
    const int column = table.FindColumn(name);
    if (column < 0) continue;
    lua_pushlstring(L, name.data(), name.size());
    table.PushCell(L, row, static_cast<size_t>(column));
    lua_rawset(L, -3);
  }
}

// result[name] = the row's cell, for every column in ascending name order.
void PushWholeRow(lua_State* L, const TableData& table, const TableData::Row& row) {
  lua_newtable(L);
  for (const auto& [name, column] : table.GetColumns()) {
    lua_pushlstring(L, name.data(), name.size());
    table.PushCell(L, row, static_cast<size_t>(column));
    lua_rawset(L, -3);
  }
}

}  // namespace

ResTableManager::~ResTableManager() { Reset(); }

bool ResTableManager::LoadTable(int32_t id, const std::string& file, const std::string& keyColumn) {
  {
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    if (m_Tables.count(id)) return false;
  }
  FileSystem* files = FileSystem::Instance();
  std::string text;
  int64_t size = -1;
  if (!files || !files->ReadWholeFile(file, text, TableData::kMaxTextSize, &size)) {
    if (files && size < 0) {
      NameWarning warning("table file", file);
      if (warning.IsDue()) warning.Write("LoadTable answers false");
    }
    return false;
  }
  // A mark would be part of the first column's type.
  text.erase(0, StringUtil::ByteOrderMarkLength(text));
  if (text.empty()) return false;
  RefPointer<TableData> table = keyColumn.empty() ? TableData::ParseIndexed(std::move(text), file)
                                                  : TableData::ParseKeyed(std::move(text), keyColumn, file);
  if (!table) return false;
  std::unique_lock<std::shared_mutex> lock(m_Lock);
  // Another thread may have taken the id while this one parsed.
  return m_Tables.emplace(id, std::move(table)).second;
}

void ResTableManager::RemoveTable(int32_t id) {
  RefPointer<TableData> removed;
  std::unique_lock<std::shared_mutex> lock(m_Lock);
  const auto found = m_Tables.find(id);
  if (found == m_Tables.end()) return;
  // Released after the lock: a lookup may still hold the table.
  removed = std::move(found->second);
  m_Tables.erase(found);
}

void ResTableManager::Reset() {
  std::map<int32_t, RefPointer<TableData>> removed;
  std::unique_lock<std::shared_mutex> lock(m_Lock);
  removed.swap(m_Tables);
}

RefPointer<TableData> ResTableManager::GetTable(int32_t id) const {
  std::shared_lock<std::shared_mutex> lock(m_Lock);
  const auto found = m_Tables.find(id);
  return found == m_Tables.end() ? RefPointer<TableData>() : found->second;
}

int32_t ResTableManager::GetRowNum(int32_t id) const {
  const RefPointer<TableData> table = GetTable(id);
  return table ? static_cast<int32_t>(table->GetRowCount()) : -1;
}

void ResTableManager::PushValue(lua_State* L, int32_t id, const std::string& key, const std::string& column) const {
  const RefPointer<TableData> table = GetTable(id);
  const int index = table ? table->FindColumn(column) : -1;
  const TableData::Row* row = index >= 0 ? table->FindRow(key) : nullptr;
  PushRowOrNil(L, row, [&](lua_State* S, const TableData::Row& r) {
    table->PushCell(S, r, static_cast<size_t>(index));
  });
}

void ResTableManager::PushValue(lua_State* L, int32_t id, const std::string& key, const NameList& columns) const {
  const RefPointer<TableData> table = GetTable(id);
  const TableData::Row* row = table ? table->FindRow(key) : nullptr;
  PushRowOrNil(L, row, [&](lua_State* S, const TableData::Row& r) {
    PushColumns(S, *table, r, columns);
  });
}

void ResTableManager::PushValue(lua_State* L, int32_t id, int32_t row, const std::string& column) const {
  const RefPointer<TableData> table = GetTable(id);
  const int index = table ? table->FindColumn(column) : -1;
  const TableData::Row* found = index >= 0 ? table->GetRow(row) : nullptr;
  PushRowOrNil(L, found, [&](lua_State* S, const TableData::Row& r) {
    table->PushCell(S, r, static_cast<size_t>(index));
  });
}

void ResTableManager::PushValue(lua_State* L, int32_t id, int32_t row, const NameList& columns) const {
  const RefPointer<TableData> table = GetTable(id);
  const TableData::Row* found = table ? table->GetRow(row) : nullptr;
  PushRowOrNil(L, found, [&](lua_State* S, const TableData::Row& r) {
    PushColumns(S, *table, r, columns);
  });
}

void ResTableManager::PushValue(lua_State* L, int32_t id, int32_t row, int32_t column) const {
  const RefPointer<TableData> table = GetTable(id);
  const bool inRange = table && column >= 0 && static_cast<size_t>(column) < table->GetColumnCount();
  const TableData::Row* found = inRange ? table->GetRow(row) : nullptr;
  PushRowOrNil(L, found, [&](lua_State* S, const TableData::Row& r) {
    table->PushCell(S, r, static_cast<size_t>(column));
  });
}

void ResTableManager::PushRowValue(lua_State* L, int32_t id, const std::string& key) const {
  const RefPointer<TableData> table = GetTable(id);
  const TableData::Row* row = table ? table->FindRow(key) : nullptr;
  PushRowOrNil(L, row, [&](lua_State* S, const TableData::Row& r) {
    PushWholeRow(S, *table, r);
  });
}

void ResTableManager::PushRowValue(lua_State* L, int32_t id, int32_t row) const {
  const RefPointer<TableData> table = GetTable(id);
  const TableData::Row* found = table ? table->GetRow(row) : nullptr;
  PushRowOrNil(L, found, [&](lua_State* S, const TableData::Row& r) {
    PushWholeRow(S, *table, r);
  });
}

ScriptObject ResTableManager::GetValue(lua_State* L, int32_t id, const std::string& key, const std::string& column) {
  PushValue(L, id, key, column);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetValue(lua_State* L, int32_t id, const std::string& key, const NameList& columns) {
  PushValue(L, id, key, columns);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetValue(lua_State* L, int32_t id, int32_t row, const std::string& column) {
  PushValue(L, id, row, column);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetValue(lua_State* L, int32_t id, int32_t row, const NameList& columns) {
  PushValue(L, id, row, columns);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetValue(lua_State* L, int32_t id, int32_t row, int32_t column) {
  PushValue(L, id, row, column);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetRowValue(lua_State* L, int32_t id, const std::string& key) {
  PushRowValue(L, id, key);
  return TakeTop(L);
}

ScriptObject ResTableManager::GetRowValue(lua_State* L, int32_t id, int32_t row) {
  PushRowValue(L, id, row);
  return TakeTop(L);
}

}  // namespace Corvane
