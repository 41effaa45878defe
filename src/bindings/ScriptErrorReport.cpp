#include "ScriptErrorReport.h"

#include <algorithm>
#include <string_view>

#include "CorvaneException.h"
#include "CorvaneLog.h"
#include "ScriptCore.h"

namespace Glimmet {
namespace Script {

namespace {

// As debug.traceback: the first frames, then "...", then the last ones.
constexpr int kFirstFrames = 12;
constexpr int kLastFrames = 10;

constexpr char kTracebackHead[] = "stack traceback:";
constexpr char kNoMessage[] = "a script error without a message";

thread_local FailureRecord t_Last;

// The text of the error value, or what the standalone interpreter says of
// a value that has none.
std::string ErrorText(lua_State* L) {
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) return ValueText(L, -1);
  return std::string("(error object is a ") + lua_typename(L, type) + " value)";
}

// The frames from `level` up, one each, as debug.traceback writes them.
std::vector<std::string> Frames(lua_State* L, int level) {
  std::vector<std::string> out;
  lua_Debug record;
  bool firstPart = true;
  while (lua_getstack(L, level++, &record)) {
    if (level > kFirstFrames && firstPart) {
      lua_Debug probe;
      if (!lua_getstack(L, level + kLastFrames, &probe)) {
        --level;  // few enough left: this one is written next time round
      } else {
        out.push_back("...");
        while (lua_getstack(L, level + kLastFrames, &probe)) ++level;
      }
      firstPart = false;
      continue;
    }
    lua_getinfo(L, "Snl", &record);
    std::string frame = record.short_src;
    frame += ':';
    if (record.currentline > 0) frame += std::to_string(record.currentline) + ":";
    if (*record.namewhat != '\0') {
      frame += " in function '";
      frame += record.name;
      frame += '\'';
    } else if (*record.what == 'm') {
      frame += " in main chunk";
    } else if (*record.what == 'C' || *record.what == 't') {
      frame += " ?";
    } else {
      frame += " in function <";
      frame += record.short_src;
      frame += ":" + std::to_string(record.linedefined) + ">";
    }
    out.push_back(std::move(frame));
  }
  return out;
}

// A message as a reader wants it. An engine exception a bound function
// threw reaches the script as its readable line already; a text in the
// wrapped form "std::exception: '<its report>'" (a script that built one,
// another state's error raised again) still shows its description alone.
std::string Readable(std::string message) {
  // A view, not a static std::string: std::exit destroys those while a
  // fight script may still fail on a pool worker.
  constexpr std::string_view kWrapped = "std::exception: '";
  for (size_t at = message.find(kWrapped); at != std::string::npos; at = message.find(kWrapped, at)) {
    std::string inner = message.substr(at + kWrapped.size());
    if (!inner.empty() && inner.back() == '\'') inner.pop_back();
    const std::string description = Corvane::Exception::DescriptionOfReport(inner);
    if (description == inner) {
      at += kWrapped.size();
      continue;
    }
    message = message.substr(0, at) + description;
  }
  return message;
}

// "<file>:<line>: <error>" at the innermost frame of a script; the error
// alone when no script frame has a line, or when it already starts so.
std::string Header(lua_State* L, const std::string& rawError) {
  const std::string error = Readable(rawError);
  lua_Debug record;
  for (int level = 1; lua_getstack(L, level, &record); ++level) {
    lua_getinfo(L, "Sl", &record);
    if (*record.what == 'C' || record.currentline <= 0) continue;
    const std::string where = std::string(record.short_src) + ":" + std::to_string(record.currentline) + ":";
    return error.compare(0, where.size(), where) == 0 ? error : where + " " + error;
  }
  return error;
}

// The outer frames the inner ones do not end with already: an inner call
// on the same stack shows its callers, the outer call's own frames, too.
void AppendOuterFrames(std::vector<std::string>& inner, const std::vector<std::string>& outer) {
  for (size_t overlap = std::min(inner.size(), outer.size()); overlap > 0; --overlap) {
    if (std::equal(outer.begin(), outer.begin() + long(overlap), inner.end() - long(overlap))) {
      inner.insert(inner.end(), outer.begin() + long(overlap), outer.end());
      return;
    }
  }
  inner.insert(inner.end(), outer.begin(), outer.end());
}

// Whether the thread's last failure is the one `text` holds.
bool IsLast(const std::string& text) { return !t_Last.message.empty() && text.find(t_Last.message) != std::string::npos; }

}  // namespace

std::string ScriptFailure::Line() const { return where.empty() ? headline : headline + ", " + where; }

std::string ScriptFailure::Traceback() const {
  if (frames.empty()) return std::string();
  std::string out = kTracebackHead;
  for (const std::string& frame : frames) out += "\n\t" + frame;
  return out;
}

std::string ScriptFailure::Report() const {
  const std::string traceback = Traceback();
  return traceback.empty() ? Line() : traceback + "\n" + Line();
}

std::string ScriptFailure::BoxText() const {
  std::string out = headline;
  if (!where.empty()) out += "\n" + where;
  const std::string traceback = Traceback();
  if (!traceback.empty()) out += "\n\n" + traceback;
  return out;
}

bool FindFailure(const std::string& text, ScriptFailure& failure) {
  if (!IsLast(text)) return false;
  failure = t_Last.failure;
  return true;
}

std::string ErrorReportFor(const std::string& text) {
  ScriptFailure failure;
  return FindFailure(text, failure) ? failure.Report() : std::string();
}

bool WriteErrorReport(const std::string& text) {
  ScriptFailure failure;
  if (!FindFailure(text, failure)) return false;
  Corvane::LogFront::Write(failure.Report());
  return true;
}

void LogFailure(const std::string& text, const std::string& where) {
  if (!text.empty()) {
    NoteErrorWhere(text, where);
    if (WriteErrorReport(text)) return;
  }
  Corvane::LogFront::Write((text.empty() ? std::string(kNoMessage) : text) + ", " + where);
}

void RecordErrorReport(lua_State* L) {
  const std::string error = ErrorText(L);
  std::vector<std::string> frames = Frames(L, 1);
  if (IsLast(error) && !t_Last.failure.headline.empty()) {
    AppendOuterFrames(t_Last.failure.frames, frames);
    return;
  }
  t_Last.failure = ScriptFailure{Header(L, error), std::string(), std::move(frames)};
}

void RecordErrorMessage(const std::string& message) { t_Last.message = message; }

void RecordFailure(lua_State* L, int level, const std::string& message, const std::string& headline) {
  std::vector<std::string> frames = Frames(L, level);
  if (IsLast(message) && !t_Last.failure.headline.empty()) {
    AppendOuterFrames(t_Last.failure.frames, frames);
    return;
  }
  t_Last.failure = ScriptFailure{headline.empty() ? message : headline, std::string(), std::move(frames)};
  t_Last.message = message;
}

void NoteErrorWhere(const std::string& errorText, const std::string& where) {
  if (IsLast(errorText) && t_Last.failure.where.empty()) t_Last.failure.where = where;
}

void NoteErrorHeadline(const std::string& errorText, const std::string& headline) {
  if (IsLast(errorText)) t_Last.failure.headline = headline;
}

int ReportingMessageHandler(lua_State* L) {
  RecordErrorReport(L);
  RecordErrorMessage(ErrorText(L));
  return 1;
}

void ClearErrorReport() { t_Last = FailureRecord(); }

FailureRecord LastFailureRecord() { return t_Last; }

void RestoreFailureRecord(FailureRecord record) { t_Last = std::move(record); }

}  // namespace Script
}  // namespace Glimmet
