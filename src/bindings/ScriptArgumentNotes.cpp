// What the layer says of a script's arguments in the script's own terms:
// which argument a call did not take and what it was (added to the
// candidate lists of "No matching overload found"), and the warning for a
// number a narrow integer parameter does not hold.
#include <cstdint>
#include <string>

#include "CorvaneWarning.h"
#include "ScriptInternal.h"

namespace Glimmet {
namespace Script {

namespace {

// "an Image", "a Vector2", "a UISystem" (read "you").
const char* Article(const std::string& word) {
  switch (word.empty() ? 'x' : word[0]) {
    case 'A': case 'E': case 'I': case 'O': case 'a': case 'e': case 'i': case 'o': return "an ";
    default: return "a ";
  }
}

// A class's name as scripts know it (a script class instance by its script
// class).
std::string ClassName(const ObjectHeader* header) {
  if (header->isInstance && header->scriptClass) return header->scriptClass->name;
  return header->cls ? header->cls->name : std::string("object");
}

// What the value at `index` is: nil, true, 7, a string, a Vector2, a
// read-only Vector2, the class Vector2...
void DescribeGiven(lua_State* L, int index, std::string& out) {
  switch (lua_type(L, index)) {
    case LUA_TNONE:
    case LUA_TNIL: out += "nil"; return;
    case LUA_TBOOLEAN: out += lua_toboolean(L, index) ? "true" : "false"; return;
    case LUA_TNUMBER: out += NumberText(lua_tonumber(L, index)); return;
    case LUA_TSTRING: out += "a string"; return;
    case LUA_TTABLE: out += "a table"; return;
    case LUA_TFUNCTION: out += "a function"; return;
    case LUA_TTHREAD: out += "a thread"; return;
    case LUA_TLIGHTUSERDATA: out += "a light userdata"; return;
    default: break;
  }
  const ObjectHeader* header = ToObject(L, index);
  if (!header) {
    out += "a userdata";
    return;
  }
  const std::string name = ClassName(header);
  if (header->holding == Holding::ClassObject) {
    out += "the class " + name;
    return;
  }
  out += header->isConst ? "a read-only " : Article(name);
  out += name;
}

// "argument 2: a number wanted, got nil" for the first argument `entry`
// does not take; false when it takes them all.
bool ExplainEntry(lua_State* L, const FunctionEntry* entry, int base, int count, std::string& line) {
  const Signature* signature = entry->signature;
  if (entry->arity != count) {
    line += "argument count: " + std::to_string(entry->arity) + " wanted, got " + std::to_string(count);
    return true;
  }
  if (!signature->scores) return false;
  int slot = 0;
  for (int i = 0; i < signature->count; ++i) {
    if (!signature->takesSlot[i]) continue;
    if (signature->scores[i](L, base + slot) < 0) {
      std::string wanted;
      signature->wanted[i](entry->state, wanted);
      line += "argument " + std::to_string(slot + 1) + ": ";
      line += wanted.empty() ? std::string("no script value fits it") : wanted + " wanted";
      line += ", got ";
      DescribeGiven(L, base + slot, line);
      return true;
    }
    ++slot;
  }
  return false;
}

// A bound function's name as a script calls it: "Class:Method",
// "Class.Static", or the global's name.
std::string SetName(const OverloadSet* set) {
  const auto* owner = static_cast<const ClassRep*>(set->Owner());
  if (!owner || set->Entries().empty()) return set->Name();
  for (const MemberRecord& record : owner->registered) {
    if (record.entry != set->Entries().front()) continue;
    if (record.kind == MemberRecord::Method) return owner->name + ":" + set->Name();
    if (record.kind == MemberRecord::Static) return owner->name + "." + set->Name();
  }
  return owner->name + "." + set->Name();
}

// The largest and smallest whole number a parameter of `bits` bits takes
// as it is, as text (-32768..65535 for 16).
std::string RangeText(int bits) {
  return std::to_string(-(int64_t(1) << (bits - 1))) + ".." + std::to_string((int64_t(1) << bits) - 1);
}

}  // namespace

void WantedObject(const StateData* state, int index, bool writable, bool orNil, std::string& out) {
  std::string name;
  DescribeClass(state, index, "", name);
  out += writable ? "a writable " : Article(name);
  out += name;
  if (orNil) out += " or nil";
}

void ExplainMismatch(lua_State* L, const FunctionEntry* const* entries, size_t size, int base, int count,
                     std::string& out) {
  for (size_t i = 0; i < size; ++i) {
    std::string line = size > 1 ? "candidate " + std::to_string(i + 1) + ", " : std::string();
    if (!ExplainEntry(L, entries[i], base, count, line)) continue;
    out += '\n';
    out += line;
  }
}

bool FindRunningCall(lua_State* L, RunningCall& call) {
  lua_Debug record;
  // "f" pushes the running function: a copy of a value, no allocation.
  if (!lua_getstack(L, 0, &record) || !lua_getinfo(L, "f", &record)) return false;
  const int function = lua_gettop(L);
  const lua_CFunction running = lua_tocfunction(L, function);
  bool found = true;
  if (running == CallTrampoline) {
    lua_getupvalue(L, function, 1);
    call.name = SetName(static_cast<const OverloadSet*>(lua_touserdata(L, -1)));
  } else if (running == ClassObjectCall || running == InitDispatch) {
    // Class(...) with the class object at 1, or Base.__init(self, ...)
    // with the engine class as its upvalue.
    const ClassRep* rep = nullptr;
    if (running == InitDispatch) {
      if (lua_getupvalue(L, function, 1)) rep = static_cast<const ClassRep*>(lua_touserdata(L, -1));
    } else if (const ObjectHeader* header = ToObject(L, 1)) {
      rep = header->cls;
    }
    call.name = rep ? rep->name : std::string("a constructor");
    call.first = 2;
  } else if (running == InstanceNewIndex || running == ScriptInstanceNewIndex) {
    // (object, value), the key's text kept aside by the two __newindex.
    const ObjectHeader* header = ToObject(L, 1);
    const StateData* state = GetStateData(L);
    const char* key = state && state->assignedName ? state->assignedName : "?";
    call.name = (header ? ClassName(header) : std::string("object")) + "." + key;
    call.assignment = true;
  } else if (running == OperatorDispatch) {
    lua_getupvalue(L, function, 1);
    const lua_Integer op = lua_tointeger(L, -1);
    const ObjectHeader* left = ToObject(L, 1);
    call.name = (left ? ClassName(left) + " " : std::string()) +
                (op >= 0 && op < kOperatorCount ? kOperatorNames[op] : "operator");
  } else {
    found = false;
  }
  lua_settop(L, function - 1);
  return found;
}

int64_t UnfitWholeNumber(lua_State* L, int index, lua_Number given, int bits, bool isSigned) {
  const int64_t cut = NumberToInteger(given);
  // What the parameter holds of it: its low bits, read as its type reads them.
  const uint64_t mask = (uint64_t(1) << bits) - 1;
  const uint64_t low = uint64_t(cut) & mask;
  const int64_t taken = isSigned && (low >> (bits - 1)) ? int64_t(low | ~mask) : int64_t(low);
  RunningCall call;
  const bool known = FindRunningCall(L, call);
  const int position = index - call.first + 1;
  const std::string place = Corvane::Warnings::Place();
  if (!Corvane::Warnings::IsDue(place + "\nunfit number\n" + call.name + "\n" + std::to_string(position))) return cut;
  const bool whole = given == given && given - given == 0;  // neither NaN nor an infinity
  std::string text;
  if (!known) text = "the number " + NumberText(given);
  else if (call.assignment) text = call.name + " = " + NumberText(given);
  else text = "argument " + std::to_string(position) + " of " + call.name + " is " + NumberText(given);
  text += whole ? (call.assignment ? " is" : ",") + std::string(" outside the ") + std::to_string(bits) +
                      "-bit range " + RangeText(bits)
                : (call.assignment ? " is" : ",") + std::string(" not a whole number");
  text += "; it is taken as " + std::to_string(taken);
  Corvane::Warnings::WriteAt(place, text);
  return cut;
}

}  // namespace Script
}  // namespace Glimmet
