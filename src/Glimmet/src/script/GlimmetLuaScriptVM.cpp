#include "GlimmetLuaScriptVM.h"

// The module headers declare their openers without C linkage.
extern "C" {
#include <lua-bitop.h>
#include <lua-cjson.h>
}

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "CorvaneException.h"
#include "CorvaneOperationSystem.h"
#include "CorvaneRandom.h"
#include "CorvaneStringUtil.h"
#include "GlimmetLuaAllocator.h"
#include "ScriptCall.h"
#include "ScriptErrorReport.h"

namespace Glimmet {

namespace {

// Where the reports of failing finalizers say the engine ran them.
const char kStepFinalizer[] = "in a finalizer (__gc) run by the engine's collector step";
const char kClosingFinalizer[] = "in a finalizer (__gc) run as the script state closes";

// The generator of math.random's closure: its own when the closure carries
// one, else the process-wide one.
uint32_t* OwnGenerator(lua_State* L) { return static_cast<uint32_t*>(lua_touserdata(L, lua_upvalueindex(1))); }

int MathRandom(lua_State* L) {
  uint32_t* own = OwnGenerator(L);
  const int draw = own ? Corvane::RandomGenerator::Next(*own) : Corvane::RandomGenerator::Next();
  const int randMax = Corvane::RandomGenerator::kRandMax;
  const lua_Number r = lua_Number(draw % randMax) / lua_Number(randMax);
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const int upper = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * upper) + 1);
      break;
    }
    case 2: {
      const int lower = luaL_checkint(L, 1);
      const int upper = luaL_checkint(L, 2);
      luaL_argcheck(L, lower <= upper, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (upper - lower + 1)) + lower);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int MathRandomSeed(lua_State* L) {
  const uint32_t seed = static_cast<uint32_t>(luaL_checkint(L, 1));
  if (uint32_t* own = OwnGenerator(L)) *own = seed;
  else Corvane::RandomGenerator::Seed(seed);
  return 0;
}

void SetGlobalFromTop(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace

void OpenMath(lua_State* L, uint32_t* ownGenerator) {
  luaopen_math(L);
  lua_pushlightuserdata(L, ownGenerator);
  lua_pushcclosure(L, MathRandom, 1);
  lua_setfield(L, -2, "random");
  lua_pushlightuserdata(L, ownGenerator);
  lua_pushcclosure(L, MathRandomSeed, 1);
  lua_setfield(L, -2, "randomseed");
}

namespace {

int LoadFileFunction(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  if (LuaScriptVM::LoadFile(L, path) == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int DoFileFunction(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const int top = lua_gettop(L);
  if (LuaScriptVM::LoadFile(L, path) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - top;
}

}  // namespace

void OpenFileLoaders(lua_State* L) {
  lua_register(L, "loadfile", &LoadFileFunction);
  lua_register(L, "dofile", &DoFileFunction);
}

void OpenCJson(lua_State* L) {
  luaopen_cjson(L);
  SetGlobalFromTop(L, "cjson");
}

namespace {

// The way Lua's own library loader opens a library: as a function called
// with the library name.
void OpenThroughCall(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void OpenLibraries(lua_State* L) {
  luaopen_base(L);  // with coroutine
  lua_settop(L, 0);
  OpenFileLoaders(L);
  OpenMath(L, nullptr);
  lua_settop(L, 0);
  luaopen_string(L);
  lua_settop(L, 0);
  luaopen_table(L);
  lua_settop(L, 0);
  luaopen_debug(L);
  lua_settop(L, 0);
  OpenCJson(L);
  lua_settop(L, 0);
  luaopen_bit(L);
  SetGlobalFromTop(L, "bit");
  lua_settop(L, 0);
  OpenThroughCall(L, luaopen_io, LUA_IOLIBNAME);
  OpenThroughCall(L, luaopen_table, LUA_TABLIBNAME);
  OpenThroughCall(L, luaopen_os, LUA_OSLIBNAME);
}

}  // namespace

lua_State* CreateLuaState() {
  lua_State* L = NewPooledLuaState();
  if (!L) CORVANE_THROW("CreateLuaState: not enough memory for a Lua state");
  try {
    OpenLibraries(L);
    Script::Open(L);
    Script::BindClassInfo(L);
    RegisterEngineBindings(L);
  } catch (...) {
    lua_close(L);
    throw;
  }
  lua_settop(L, 0);
  return L;
}

int FormatLocatedError(lua_State* L, bool lineBreaks) {
  // Only Lua values live in this frame: the buffer below may raise.
  lua_Debug record;
  const bool located = lua_getstack(L, 2, &record) && lua_getinfo(L, "Sln", &record);
  const int type = lua_type(L, -1);
  size_t size = 0;
  const char* error = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, -1, &size) : "";
  luaL_Buffer message;
  luaL_buffinit(L, &message);
  if (located) {
    char line[32];
    std::snprintf(line, sizeof(line), ":line %d", record.currentline);
    luaL_addstring(&message, record.short_src);
    luaL_addstring(&message, line);
    if (record.name) {
      luaL_addchar(&message, '(');
      luaL_addstring(&message, record.namewhat);
      luaL_addchar(&message, ' ');
      luaL_addstring(&message, record.name);
      luaL_addstring(&message, lineBreaks ? ")\n" : ")");
    }
  }
  luaL_addstring(&message, " [");
  luaL_addlstring(&message, error, size);
  luaL_addstring(&message, lineBreaks ? "]\n" : "]");
  luaL_pushresult(&message);
  lua_remove(L, -2);
  return 1;
}

int LuaErrorHandler(lua_State* L) { return FormatLocatedError(L, true); }

LuaScriptVM::LuaScriptVM(lua_State* state) : m_LuaState(state) {}

LuaScriptVM::~LuaScriptVM() {
  if (m_LuaState) Script::CloseState(m_LuaState, kClosingFinalizer);
  m_LuaState = nullptr;
}

bool LuaScriptVM::IsRunning() const {
  lua_Debug frame;
  return m_LuaState && lua_getstack(m_LuaState, 0, &frame) != 0;
}

void LuaScriptVM::SetLuaState(lua_State* state) {
  if (m_LuaState && m_LuaState != state) Script::CloseState(m_LuaState, kClosingFinalizer);
  m_LuaState = state;
}

void LuaScriptVM::CollectStep(size_t kilobytes) {
  if (!m_LuaState || kilobytes == 0) return;
  Script::CollectGarbage(m_LuaState, LUA_GCSTEP, int(std::min<size_t>(kilobytes, INT_MAX)), kStepFinalizer);
}

namespace {

// Runs the chunk a loader left on the stack (status: the loader's). A load
// failure throws "cannot load <subject>: <error>", a run failure
// "<subject> failed: <error>", the error being Lua's own message (which
// names the file or text and the line), and leaves the thread's script-error report: a
// run failure's traceback, or a load failure's message (the file and line
// of the fault first) with the frames of the script that asked for the
// load; either says what the engine was doing (`what`). The report is
// written where the failure ends.
bool RunLoadedChunk(lua_State* state, int top, int status, const std::string& subject, int line,
                    const std::string& what) {
  const bool loaded = status == 0;
  if (loaded) {
    // The caller holds strings a failing finalizer must not skip.
    try {
      Script::RunProtected(state, [](lua_State* S) { lua_pushcfunction(S, &Script::ReportingMessageHandler); });
    } catch (...) {
      lua_settop(state, top);
      throw;
    }
    lua_insert(state, -2);
    const Script::CallingStateScope calling(state);
    status = lua_pcall(state, 0, LUA_MULTRET, lua_gettop(state) - 1);
  }
  if (status == 0) {
    lua_settop(state, top);
    return true;
  }
  const std::string error = Script::ValueText(state, -1);
  if (!loaded) Script::RecordFailure(state, 0, error, std::string());
  Script::NoteErrorWhere(error, (loaded ? "while running " : "while loading ") + what);
  std::string message = loaded ? subject + " failed" : "cannot load " + subject;
  // An error value that is no text (error({})) leaves nothing to quote.
  message += error.empty() ? std::string(" (its error value is no text)") : ": " + error;
  lua_settop(state, top);
  CORVANE_THROW_SILENT_AT(line, message);
}

}  // namespace

bool LuaScriptVM::DoString(lua_State* state, const char* text) {
  if (!text) text = "";
  const int top = lua_gettop(state);
  const int status = luaL_loadbuffer(state, text, std::strlen(text), text);
  return RunLoadedChunk(state, top, status, "a script text", 136, "a script text");
}

bool LuaScriptVM::DoFile(lua_State* state, const char* path) {
  if (!path) path = "";
  const int top = lua_gettop(state);
  const int status = LoadFile(state, path);
  return RunLoadedChunk(state, top, status, std::string("the script file ") + path, 157, path);
}

namespace {

// What the reader hands Lua: the "\n" that stands for a skipped '#' line
// (the rows keep their numbers), then the file in blocks. Plain data: Lua
// may jump over this frame on an error.
struct FileChunk {
  FILE* file;
  bool extraLine;
  char block[LUAL_BUFFERSIZE];
};

const char* ReadFileChunk(lua_State*, void* data, size_t* size) {
  FileChunk* chunk = static_cast<FileChunk*>(data);
  if (chunk->extraLine) {
    chunk->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (std::feof(chunk->file)) return nullptr;
  *size = std::fread(chunk->block, 1, sizeof chunk->block, chunk->file);
  return *size > 0 ? chunk->block : nullptr;
}

// Lua's own text: "cannot open main.lua: No such file or directory".
int FileError(lua_State* state, const char* what, int nameIndex, int error) {
  lua_pushfstring(state, "cannot %s %s: %s", what, lua_tostring(state, nameIndex) + 1, std::strerror(error));
  lua_remove(state, nameIndex);
  return LUA_ERRFILE;
}

}  // namespace

int LuaScriptVM::LoadFile(lua_State* state, const char* path) {
  if (!path) return luaL_loadfile(state, nullptr);
  const int nameIndex = lua_gettop(state) + 1;
  lua_pushfstring(state, "@%s", path);
  FileChunk chunk;
  chunk.extraLine = false;
  errno = 0;
  chunk.file = Corvane::OperationSystem::OpenFile(path, "rb");
  if (!chunk.file) return FileError(state, "open", nameIndex, errno ? errno : ENOENT);
  char mark[3];
  const size_t head = std::fread(mark, 1, sizeof mark, chunk.file);
  if (Corvane::StringUtil::ByteOrderMarkLength(mark, head) == 0) std::rewind(chunk.file);
  int c = std::getc(chunk.file);
  if (c == '#') {  // "#!/usr/bin/lua": a script that is also a program
    chunk.extraLine = true;
    while ((c = std::getc(chunk.file)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(chunk.file);
  }
  if (c == LUA_SIGNATURE[0]) chunk.extraLine = false;  // a precompiled chunk counts no rows
  if (c != EOF) std::ungetc(c, chunk.file);
  const int status = lua_load(state, &ReadFileChunk, &chunk, lua_tostring(state, -1));
  const int readError = std::ferror(chunk.file) ? (errno ? errno : EIO) : 0;
  std::fclose(chunk.file);
  if (readError) {
    lua_settop(state, nameIndex);
    return FileError(state, "read", nameIndex, readError);
  }
  lua_remove(state, nameIndex);
  return status;
}

std::string LuaScriptVM::GetErrorText(lua_State* state) const {
  if (!state) state = m_LuaState;
  if (!state || lua_gettop(state) == 0) return std::string();
  if (lua_type(state, -1) == LUA_TNUMBER) {
    // Turned into its text where it stands, as lua_tostring does; the new
    // string is made under protection, a copy then put in its place.
    lua_pushvalue(state, -1);
    Script::RunProtected(state, [](lua_State* S) { lua_tolstring(S, 1, nullptr); }, 1);
    lua_replace(state, -2);
  }
  return Script::ValueText(state, -1);
}

}  // namespace Glimmet
