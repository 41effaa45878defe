#include "ScriptCall.h"

#include "CorvaneWarning.h"
#include "ScriptErrorReport.h"

namespace Glimmet {
namespace Script {

namespace {

// Failing finalizers reported when a state closes (CloseState).
constexpr int kMaxFinalizerFailuresAtClose = 100;

// (table, key) -> table[key] with metamethods, run under protection.
int IndexHelper(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}

// A function, or a value with a __call metamethod.
bool IsCallable(lua_State* L, int index) {
  if (lua_isfunction(L, index)) return true;
  if (!luaL_getmetafield(L, index, "__call")) return false;
  lua_pop(L, 1);
  return true;
}

// The nearest string key of the plain table at `index` whose value is of
// `type`, for "did you mean".
std::string NearKey(lua_State* L, int index, std::string_view wanted, int type) {
  Corvane::NearName near(wanted);
  if (lua_type(L, index) != LUA_TTABLE) return std::string();
  index = index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
  lua_pushnil(L);
  while (lua_next(L, index)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == type) near.Offer(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  return near.Best();
}

std::string DidYouMean(const std::string& near) { return near.empty() ? std::string() : " (did you mean '" + near + "'?)"; }

// The function `field` of the table at `index`, else the nearest one of
// its functions; found by raw lookups, in the table and then along the
// tables its metatables' __index name (a class's methods), so that no
// metamethod runs. Empty when none is near.
std::string FunctionOfTable(lua_State* L, int index, std::string_view field) {
  constexpr int kMaxInherited = 8;
  const int top = lua_gettop(L);
  if (index < 0 && index > LUA_REGISTRYINDEX) index = top + index + 1;
  std::string found;
  for (int depth = 0; found.empty() && depth <= kMaxInherited && lua_type(L, index) == LUA_TTABLE; ++depth) {
    lua_pushlstring(L, field.data(), field.size());
    lua_rawget(L, index);
    const bool there = lua_isfunction(L, -1);
    lua_pop(L, 1);
    found = there ? std::string(field) : NearKey(L, index, field, LUA_TFUNCTION);
    if (!lua_getmetatable(L, index)) break;
    lua_pushliteral(L, "__index");
    lua_rawget(L, -2);
    index = lua_gettop(L);
  }
  lua_settop(L, top);
  return found;
}

// For a name written "T.F", a table's function called with a dot: the
// handler name that calls the function F of the global table T, or the
// one nearest it ("T:F"). Empty when T is no table or has none near.
std::string MethodOfDottedName(lua_State* L, std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::string();
  const std::string_view table = name.substr(0, dot);
  const std::string_view field = name.substr(dot + 1);
  if (field.empty() || field.find_first_of(".:") != std::string_view::npos) return std::string();
  lua_pushlstring(L, table.data(), table.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
  const std::string method = FunctionOfTable(L, -1, field);
  lua_pop(L, 1);
  return method.empty() ? std::string() : std::string(table) + ":" + method;
}

// For the table of a handler name written "T.S" (the table S inside the
// global table T), which no global names: says so. Empty otherwise.
std::string NotAGlobalsName(lua_State* L, std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return std::string();
  const std::string_view outer = name.substr(0, dot);
  const std::string_view inner = name.substr(dot + 1);
  const int top = lua_gettop(L);
  lua_pushlstring(L, outer.data(), outer.size());
  lua_rawget(L, LUA_GLOBALSINDEX);
  bool nested = false;
  if (lua_type(L, -1) == LUA_TTABLE) {
    lua_pushlstring(L, inner.data(), inner.size());
    lua_rawget(L, -2);
    nested = lua_type(L, -1) == LUA_TTABLE;
  }
  lua_settop(L, top);
  if (!nested) return std::string();
  return " (the name before the colon names a global: " + QuotedName(inner) + " is a field of the table " +
         QuotedName(outer) + ")";
}

}  // namespace

std::string QuotedName(std::string_view name) {
  constexpr size_t kMaxQuoted = 160;
  if (name.size() <= kMaxQuoted) return "'" + std::string(name) + "'";
  size_t cut = kMaxQuoted;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // whole characters only
  return "'" + std::string(name.substr(0, cut)) + "...' (" + std::to_string(name.size()) + " bytes)";
}

bool HandlerCall::TakeKeptNote(int found) {
  if (!m_Kept || m_Kept->found != found) return false;
  m_Uncallable = m_Kept->text;
  return true;
}

void HandlerCall::KeepNote(int found) {
  if (!m_Kept) return;
  m_Kept->found = found;
  m_Kept->text = m_Uncallable;
}

void HandlerCall::NoteUncallable(std::string_view owner, std::string_view field) {
  lua_State* L = m_State;
  if (IsCallable(L, -1)) return;
  const int type = lua_type(L, -1);
  if (TakeKeptNote(type)) return;
  const std::string name(field);
  if (owner.empty()) {
    if (type == LUA_TNIL) {
      // "R.Button" for the function Button of the table R: a handler name
      // calls a table's function with a colon.
      std::string near = MethodOfDottedName(L, name);
      if (near.empty()) near = NearKey(L, LUA_GLOBALSINDEX, name, LUA_TFUNCTION);
      m_Uncallable = "no global function " + QuotedName(name) + DidYouMean(near);
    } else {
      m_Uncallable = "the global " + QuotedName(name) + " is a " + lua_typename(L, type) + ", not a function";
    }
  } else {
    const std::string table(owner);
    if (type == LUA_TNIL) {
      // A field written with its table again ("R.Button", "R:Button")
      // names the function after the last dot or colon.
      const size_t last = name.find_last_of(".:");
      std::string near = last != std::string::npos && last + 1 < name.size()
                             ? FunctionOfTable(L, -2, std::string_view(name).substr(last + 1))
                             : FunctionOfTable(L, -2, name);
      m_Uncallable = "no function " + QuotedName(name) + " in the table " + QuotedName(table) + DidYouMean(near);
    } else {
      m_Uncallable = QuotedName(table + "." + name) + " is a " + lua_typename(L, type) + ", not a function";
    }
  }
  KeepNote(type);
}

void HandlerCall::PushHandler() {
  // The message handler goes below the function, so the call needs no
  // shifting of the stack.
  try {
    if (PushErrorFunction(m_State)) m_HandlerIndex = m_Top + 1;
  } catch (const LuaError& e) {
    FailInOwnWork(e.what());
  }
}

void HandlerCall::Fail(const char* error) {
  m_LookupFailed = true;
  m_Error = error;
}

void HandlerCall::FailInOwnWork(const char* error) {
  Fail(error);
  m_OwnWorkFailed = true;
}

void HandlerCall::ThrowOwnWorkError() const {
  if (m_OwnWorkFailed) throw LuaError(m_Error);
}

template <typename F>
void HandlerCall::Prepare(F&& lookup) {
  if (m_LookupFailed) return;
  try {
    RunProtected(m_State, std::forward<F>(lookup), 0, m_HandlerIndex);
  } catch (const LuaError& e) {
    Fail(e.what());
  }
}

HandlerCall::HandlerCall(lua_State* L, std::string_view handlerName, UncallableNote* kept)
    : m_State(L), m_Top(lua_gettop(L)), m_Kept(kept) {
  if (handlerName.empty()) {
    m_HasTarget = false;
    return;
  }
  // Taken before the lookup allocates: the name may be an engine object's
  // (a callback's, a render step's) that a finalizer it runs changes.
  const TakenText name(handlerName);
  PushHandler();
  Prepare([this, &name](lua_State*) { LookUp(name.View()); });
}

void HandlerCall::LookUp(std::string_view handlerName) {
  lua_State* L = m_State;
  if (handlerName.find(':') == std::string_view::npos) {
    PushField(LUA_GLOBALSINDEX, handlerName);
    if (!m_LookupFailed) NoteUncallable(std::string_view(), handlerName);
    return;
  }
  std::string_view pieces[2];
  int count = 0;
  size_t i = 0;
  while (i < handlerName.size() && count < 2) {
    while (i < handlerName.size() && handlerName[i] == ':') ++i;
    const size_t start = i;
    while (i < handlerName.size() && handlerName[i] != ':') ++i;
    if (i > start) pieces[count++] = handlerName.substr(start, i - start);
  }
  if (count < 2) {
    // Nothing before or after the colon: a handler that cannot be found.
    lua_pushnil(L);
    m_Uncallable = "the handler name " + QuotedName(handlerName) + " names no function: it is 'Table:Function'";
    return;
  }
  PushField(LUA_GLOBALSINDEX, pieces[0]);
  if (m_LookupFailed) return;
  const int found = lua_type(L, -1);
  if (found == LUA_TNIL && !TakeKeptNote(-1)) {
    const std::string table(pieces[0]);
    m_Uncallable = "no global table " + QuotedName(table) + " for the handler " + QuotedName(handlerName) +
                   DidYouMean(NearKey(L, LUA_GLOBALSINDEX, table, LUA_TTABLE)) + NotAGlobalsName(L, table);
    KeepNote(-1);
  } else if (found != LUA_TNIL && found != LUA_TTABLE && found != LUA_TUSERDATA && found != LUA_TSTRING) {
    // Nothing to look a function up in (a string has its library's).
    m_Uncallable = "the global " + QuotedName(pieces[0]) + " is a " + lua_typename(L, found) +
                   ", not a table, for the handler " + QuotedName(handlerName);
  }
  PushField(lua_gettop(L), pieces[1]);
  if (!m_LookupFailed && m_Uncallable.empty()) NoteUncallable(pieces[0], pieces[1]);
  lua_insert(L, -2);  // function, then the table as its first argument
  m_Args = 1;
}

HandlerCall::HandlerCall(lua_State* L, const ScriptObject& function) : m_State(L), m_Top(lua_gettop(L)) {
  PushHandler();
  function.Push(L);
}

HandlerCall::HandlerCall(lua_State* L, int functionIndex) : m_State(L), m_Top(lua_gettop(L)) {
  // Relative to the stack as the caller saw it.
  if (functionIndex < 0 && functionIndex > LUA_REGISTRYINDEX) functionIndex = m_Top + functionIndex + 1;
  PushHandler();
  lua_pushvalue(L, functionIndex);
}

HandlerCall::HandlerCall(lua_State* L, const ScriptObject& table, std::string_view field, std::string_view owner)
    : m_State(L), m_Top(lua_gettop(L)) {
  PushHandler();
  Prepare([this, &table, field, owner](lua_State*) { LookUp(table, field, owner); });
}

void HandlerCall::LookUp(const ScriptObject& table, std::string_view field, std::string_view owner) {
  lua_State* L = m_State;
  table.Push(L);
  const bool noTable = lua_isnil(L, -1);
  PushField(lua_gettop(L), field);
  if (owner.empty()) {
    if (!m_LookupFailed) lua_remove(L, -2);
    return;
  }
  if (noTable) {
    const std::string name(owner);
    m_Uncallable = "no global table " + QuotedName(name) + DidYouMean(NearKey(L, LUA_GLOBALSINDEX, name, LUA_TTABLE));
    return;
  }
  if (m_LookupFailed) return;
  NoteUncallable(owner, field);
  lua_remove(L, -2);
}

HandlerCall::~HandlerCall() { lua_settop(m_State, m_Top); }

HandlerCall& HandlerCall::ArgFromStack(int index) {
  lua_pushvalue(m_State, index);
  ++m_Args;
  return *this;
}

void HandlerCall::PushField(int tableIndex, std::string_view name) {
  lua_State* L = m_State;
  if (lua_type(L, tableIndex) == LUA_TTABLE) {
    if (!lua_getmetatable(L, tableIndex)) {
      lua_pushlstring(L, name.data(), name.size());
      lua_rawget(L, tableIndex);
      return;
    }
    lua_pop(L, 1);
  }
  // Not a plain table (globals under a strict-mode metatable, a script class
  // object, a table with __index, or no table at all): look it up under protection, so a failure is a script
  // error of this handler and never an unprotected one.
  PushProtected(tableIndex, name);
}

void HandlerCall::PushProtected(int tableIndex, std::string_view name) {
  lua_State* L = m_State;
  lua_pushcfunction(L, IndexHelper);
  lua_pushvalue(L, tableIndex);
  lua_pushlstring(L, name.data(), name.size());
  if (ProtectedCall(L, 2, 1) != 0) {
    m_LookupFailed = true;
    m_Error = ValueText(L, -1);
  }
}

bool CollectGarbage(lua_State* L, int what, int data, const char* where) {
  const int top = lua_gettop(L);
  try {
    const int handler = PushErrorFunction(L) ? lua_gettop(L) : 0;
    RunProtected(L, [what, data](lua_State* S) { lua_gc(S, what, data); }, 0, handler);
  } catch (const LuaError& e) {
    lua_settop(L, top);
    LogFailure(e.what(), where);
    return false;
  }
  lua_settop(L, top);
  return true;
}

void CloseState(lua_State* L, const char* where) {
  // Each failure takes its finalizer off the collector's list, so that the
  // next collection goes on past it; finalizers that keep making failing
  // garbage are left, past a bound, to lua_close.
  for (int failures = 0; failures < kMaxFinalizerFailuresAtClose; ++failures)
    if (CollectGarbage(L, LUA_GCCOLLECT, 0, where)) break;
  lua_close(L);
}

bool HandlerCall::Invoke(int results) {
  if (!m_HasTarget || m_ResultBase != 0) return false;
  if (m_LookupFailed) {
    if (!m_Uncallable.empty()) NoteErrorHeadline(m_Error, m_Uncallable);
    return false;
  }
  // Put right after the call, whatever an error inside it unwound.
  const CallingStateScope calling(m_State);
  if (lua_pcall(m_State, m_Args, results, m_HandlerIndex) != 0) {
    m_Error = ValueText(m_State, -1);
    m_ResultBase = -1;
    if (!m_Uncallable.empty()) NoteErrorHeadline(m_Error, m_Uncallable);
    return false;
  }
  const int top = lua_gettop(m_State);
  m_Results = results == LUA_MULTRET ? top - m_Top - (m_HandlerIndex ? 1 : 0) : results;
  m_ResultBase = top - m_Results + 1;
  return true;
}

}  // namespace Script
}  // namespace Glimmet
