// The engine's main Lua state and the script calls the engine makes by
// handler name. Every script of the game runs in this one state on the main
// thread.
#pragma once

#include <lua.hpp>

#include <cstdint>
#include <string>

#include "CorvaneMemoryObject.h"
#include "CorvaneSingleton.h"

namespace Glimmet {

namespace Script {
struct UncallableNote;
}
class UIEventArgs;
class UIPropertySet;
class UIProperty;

// A new state: the standard libraries (no package library: scripts load
// files through the engine), cjson and bit, the binding layer with its class
// system and class information, and every engine binding. The caller owns
// it (lua_close).
lua_State* CreateLuaState();

// The whole script API of the engine, run on every state CreateLuaState
// makes. Defined by the registration spine (spine/), the area above every
// other: the script machine names it here and includes nothing of it.
void RegisterEngineBindings(lua_State* L);

// The cjson module of a state: loaded as by its opener, and the global
// `cjson`.
void OpenCJson(lua_State* L);
// The math library with math.random and math.randomseed on the engine's
// generator (Lua 5.1's ranges), so that a recorded seed replays the same
// numbers everywhere: the process-wide generator, or `ownGenerator` (the
// generator state of a private Lua state) when it is not null.
void OpenMath(lua_State* L, uint32_t* ownGenerator);
// The base library's loadfile and dofile, loading as LuaScriptVM::LoadFile
// does: a file saved with a byte-order mark runs as the same file without.
void OpenFileLoaders(lua_State* L);

// The script-error formatter of protected calls: replaces the error value
// by "<source>:line <n>(<kind> <name>)\n [<error>]\n", located at the
// function that called the failing one. The entry point installs it with
// Script::SetErrorFunction.
int LuaErrorHandler(lua_State* L);
// The shared body of the located formatters: replaces the error value on top
// of L by the located message, with or without the two line breaks.
int FormatLocatedError(lua_State* L, bool lineBreaks);

class LuaScriptVM : public Corvane::Singleton<LuaScriptVM>, public Corvane::MemoryObject {
 public:
  explicit LuaScriptVM(lua_State* state = nullptr);
  ~LuaScriptVM() override;

  lua_State* GetLuaState() const { return m_LuaState; }
  // Whether a call into the main state is under way (a script, a handler,
  // a coroutine it resumed): closing the state now would pull it from
  // under that call.
  bool IsRunning() const;
  // Takes `state` as the main state, closing the one held before.
  void SetLuaState(lua_State* state);
  // Asks the main state's collector for the work of `kilobytes` freshly
  // allocated: the engine objects that script references keep in reach
  // weigh far more than the references the collector sees, and what the
  // engine frees once they are collected must not wait for the state's
  // own memory to grow.
  void CollectStep(size_t kilobytes);

  // Runs text as a chunk (named by the text itself) / a plain file relative
  // to the working directory. True on success; a load or run failure prints
  // the message and throws Exception (never returns false). Values the chunk
  // returns and the error value are taken off the stack.
  static bool DoString(lua_State* state, const char* text);
  static bool DoFile(lua_State* state, const char* path);
  // luaL_loadfile as Lua 5.1 has it (the chunk name "@path", its errors, a
  // first line that begins with '#' read as empty, precompiled chunks), but
  // a UTF-8 byte-order mark the file begins with is stepped over: Lua would
  // read its bytes as the first symbol of the script. Every script file the
  // engine or a script loads comes through here. A null path reads
  // standard input, as luaL_loadfile does.
  static int LoadFile(lua_State* state, const char* path);

  // Calls the handler named `handler` in the main state with the engine's own
  // object(s). False when the name is empty; a script error is printed and
  // thrown as Exception; true otherwise (results are ignored). Defined with
  // the interface objects they pass, in ui/. `event`, when given, is the
  // qualified name of the event raised: the error then names the handler and
  // the event. `kept`, when given, keeps the note of a name that finds no
  // function from call to call (see Script::UncallableNote).
  bool ExecuteScriptedEventHandler(const std::string& handler, UIEventArgs* args,
                                   const std::string& event = std::string(), Script::UncallableNote* kept = nullptr);
  bool ExecuteScriptedPropertyHandler(const std::string& handler, UIPropertySet* owner, UIProperty* property,
                                      Script::UncallableNote* kept = nullptr);

  // The value on top of the stack of `state` (the main state when null) as
  // text, left on the stack: strings unchanged, numbers converted in place,
  // anything else empty.
  std::string GetErrorText(lua_State* state = nullptr) const;

 private:
  lua_State* m_LuaState;
};

}  // namespace Glimmet
