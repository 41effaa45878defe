// Private to the binding layer's .cpp files: the per-state registry and the
// Lua C functions that the metatables share.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ScriptFunction.h"

namespace Glimmet {
namespace Script {

struct PropertyEntry {
  std::string name;
  FunctionEntry* getter = nullptr;
  FunctionEntry* setter = nullptr;  // null: read-only
  ~PropertyEntry();
};

// The counts a state took of one engine object through its script
// IncRefCount and not yet given back (ScriptCounts.cpp). The watch tells an
// entry of a destroyed object from one of a new object at its address.
struct TakenCounts {
  Corvane::LifetimeWatch* watch = nullptr;
  int count = 0;
  void (*giveBack)(const Corvane::MemoryObject* object) = nullptr;
};

class StateData {
 public:
  StateData();
  ~StateData();
  StateData(const StateData&) = delete;
  StateData& operator=(const StateData&) = delete;

  lua_State* main = nullptr;
  std::vector<ClassRep*> byIndex;
  std::unordered_map<std::type_index, ClassRep*> byType;
  std::unordered_map<const std::type_info*, ClassRep*> dynamicCache;
  std::vector<std::unique_ptr<ClassRep>> classes;  // registration order
  std::vector<std::unique_ptr<OverloadSet>> sets;
  std::vector<std::unique_ptr<PropertyEntry>> properties;
  // Global functions in registration order (name, overload): what the globals
  // table cannot tell. The script API walk reads it.
  std::vector<std::pair<std::string, const FunctionEntry*>> globalFunctions;
  std::string errorText;  // the message of the bound call that failed
  // The name of the property an assignment to an object writes, set as
  // the write starts, for a note about its value: the key the assignment
  // gave, which the members table keeps (so it lives on with the state).
  // Stays set after the write: read it only while an assignment runs.
  const char* assignedName = nullptr;
  int operatorRefs[kOperatorCount];
  int classObjectMetaRef = LUA_NOREF;
  int propertyMetaRef = LUA_NOREF;
  int backRefsRef = LUA_NOREF;  // complete address -> script class instance (weak)
  int errorFunctionRef = LUA_NOREF;
  int runWorkRef = LUA_NOREF;  // the C function RunProtected calls
  lua_CFunction errorFunction = nullptr;
  int engineBackedInstances = 0;
  std::shared_ptr<int> alive;  // ScriptObjects watch it to know the state is open
  std::unordered_map<const Corvane::MemoryObject*, TakenCounts> takenCounts;
  size_t takenCountsSwept = 0;  // entries after the last sweep of dead ones
};

// The state closes: the counts it took and did not give back are given
// back (of the objects still alive: a give-back may end one, and others
// with it), then the watches go. An object the engine still holds lives on
// with the engine's counts.
void ReleaseTakenCounts(StateData* state);

// Raises the state's error text as a Lua error.
int RaiseStateError(lua_State* L, StateData* state);
// lua_error with a fixed message (no C++ object may be alive in the caller).
int RaiseMessage(lua_State* L, const char* format, const char* a, const char* b = "");

// The members table / class table / statics of a class on top of the stack.
void PushMembers(lua_State* L, const ClassRep* rep);
void PushStatics(lua_State* L, const ClassRep* rep);
// The overload set behind a value when it is a bound function of `state`.
OverloadSet* BoundSet(lua_State* L, int index, const StateData* state);
void PushBoundFunction(lua_State* L, OverloadSet* set);
bool IsPropertyMarker(lua_State* L, int index, const StateData* state);
// Makes (or reuses) the layer's table in the environment of the userdata at
// `index` and pushes it.
void PushObjectTable(lua_State* L, int index, ObjectHeader* header);
// object[key] = value into the object's own table (stack: object, key, value).
int StoreInObjectTable(lua_State* L, ObjectHeader* header);
// __gc of every script object: ends what it holds.
int CollectObject(lua_State* L);
// Reads a property of the engine part of the object at 1 (what lies above
// it does not matter); pushes the value and returns the count, or raises.
int ReadProperty(lua_State* L, PropertyEntry* property);
// Writes a property (stack: object, value, and what else lies above).
int WriteProperty(lua_State* L, PropertyEntry* property);

// The C functions of the roads a script's call takes into a bound function
// (their identity tells a note about an argument which call it was).
int CallTrampoline(lua_State* L);       // a method, static or global function
int ClassObjectCall(lua_State* L);      // a constructor: Class(...)
int InstanceNewIndex(lua_State* L);     // a property's or field's assignment
int OperatorDispatch(lua_State* L);     // an operator
int ScriptInstanceNewIndex(lua_State* L);  // an assignment to a script class instance

// The bound call running at the top of L's stack, in a script's terms:
// "NetworkManager:SendMsg", "Math.Sin", "Vector2" (a constructor),
// "FileVersion.m_BuildNumber" (an assignment, named by its StateData's
// assignedName); `first` is the stack index
// of its argument 1 as its candidate lines count them (a method's object
// is argument 1). False when no bound call runs there.
struct RunningCall {
  std::string name;
  int first = 1;
  bool assignment = false;
};
bool FindRunningCall(lua_State* L, RunningCall& call);

// Appends to `out` the lines that say, in a script's terms, which argument
// of the call at `base` (`count` arguments) each of `entries` does not
// take: "argument 2: a number wanted, got nil", "argument count: 3 wanted,
// got 2"; with several entries, each line begins "candidate 1, " (the
// entries' order). An entry every argument fits says nothing.
void ExplainMismatch(lua_State* L, const FunctionEntry* const* entries, size_t size, int base, int count,
                     std::string& out);

// The script class system (ScriptClassSystem.cpp).
void OpenClassSystem(lua_State* L, StateData* state);
int ScriptClassCall(lua_State* L);
int ScriptClassIndex(lua_State* L, ClassRep* rep);
// Pushes the member `key` (at keyIndex) found along the script class chain
// of rep; false (nothing pushed) when none has it.
bool PushScriptMember(lua_State* L, const ClassRep* rep, int keyIndex);
bool PushScriptMember(lua_State* L, const ClassRep* rep, const char* key);
int InitDispatch(lua_State* L);

}  // namespace Script
}  // namespace Glimmet
