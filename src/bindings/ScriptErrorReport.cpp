#include "ScriptErrorReport.h"

#include "ScriptCore.h"

namespace Glimmet {
namespace Script {

namespace {

// As debug.traceback: the first frames, then "...", then the last ones.
constexpr int kFirstFrames = 12;
constexpr int kLastFrames = 10;

thread_local std::string t_Report;
thread_local std::string t_Message;

// The text of the error value, or what the standalone interpreter says of
// a value that has none.
std::string ErrorText(lua_State* L) {
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) return ValueText(L, -1);
  return std::string("(error object is a ") + lua_typename(L, type) + " value)";
}

// The frames from `level` up, one line each, as debug.traceback writes them.
std::string Frames(lua_State* L, int level) {
  std::string out = "stack traceback:";
  lua_Debug record;
  bool firstPart = true;
  while (lua_getstack(L, level++, &record)) {
    if (level > kFirstFrames && firstPart) {
      lua_Debug probe;
      if (!lua_getstack(L, level + kLastFrames, &probe)) {
        --level;  // few enough left: this one is written next time round
      } else {
        out += "\n\t...";
        while (lua_getstack(L, level + kLastFrames, &probe)) ++level;
      }
      firstPart = false;
      continue;
    }
    lua_getinfo(L, "Snl", &record);
    out += "\n\t";
    out += record.short_src;
    out += ':';
    if (record.currentline > 0) out += std::to_string(record.currentline) + ":";
    if (*record.namewhat != '\0') {
      out += " in function '";
      out += record.name;
      out += '\'';
    } else if (*record.what == 'm') {
      out += " in main chunk";
    } else if (*record.what == 'C' || *record.what == 't') {
      out += " ?";
    } else {
      out += " in function <";
      out += record.short_src;
      out += ":" + std::to_string(record.linedefined) + ">";
    }
  }
  return out;
}

// "<file>:<line>: <error>" at the innermost frame of a script; the error
// alone when no script frame has a line, or when it already starts so.
std::string Header(lua_State* L, const std::string& error) {
  lua_Debug record;
  for (int level = 1; lua_getstack(L, level, &record); ++level) {
    lua_getinfo(L, "Sl", &record);
    if (*record.what == 'C' || record.currentline <= 0) continue;
    const std::string where = std::string(record.short_src) + ":" + std::to_string(record.currentline) + ":";
    return error.compare(0, where.size(), where) == 0 ? error : where + " " + error;
  }
  return error;
}

}  // namespace

std::string ErrorReportFor(const std::string& text) {
  if (t_Message.empty() || text.find(t_Message) == std::string::npos) return std::string();
  return t_Report;
}

void RecordErrorReport(lua_State* L) {
  const std::string error = ErrorText(L);
  std::string frames = Frames(L, 1);
  if (!t_Message.empty() && !t_Report.empty() && error.find(t_Message) != std::string::npos) {
    // The inner failure's frames, then the engine function's caller's.
    t_Report += frames.substr(frames.find('\n') == std::string::npos ? frames.size() : frames.find('\n'));
    return;
  }
  t_Report = Header(L, error) + "\n" + frames;
}

void RecordErrorMessage(const std::string& message) { t_Message = message; }

int ReportingMessageHandler(lua_State* L) {
  RecordErrorReport(L);
  RecordErrorMessage(ErrorText(L));
  return 1;
}

void ClearErrorReport() {
  t_Report.clear();
  t_Message.clear();
}

}  // namespace Script
}  // namespace Glimmet
