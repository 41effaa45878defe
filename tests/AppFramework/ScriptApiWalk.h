// The script API walk: the manifest of what every main state must hold
// (data/script_api.manifest), what a real state holds as the binding layer's
// registry records it, the comparison of the two, and the reference for game
// writers generated from both.
#pragma once

#include <lua.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ScriptApi {

// One row of a class: kind is method, static, r, rw, const, value or ctor;
// `text` the signature, type or value as written.
struct Row {
  std::string kind;
  std::string name;
  std::string text;
  std::string note;  // "ours: <reason>" (a difference on purpose) or "slip: <what waits>"
  int line = 0;
};

struct ClassEntry {
  std::string name;
  std::vector<std::string> bases;
  std::vector<Row> rows;
  bool core = false;  // members pinned by the golden list, not here
  std::string about;  // what the class is for, in one line
  std::string note;
  int step = 0;  // index into Manifest::steps
  int line = 0;
};

// A global function: a down-cast (cast) or another function.
struct GlobalEntry {
  std::string kind;
  std::string name;
  std::string text;  // "*": a plain Lua function
  std::string about;
  std::string note;
  int step = 0;
  int line = 0;
};

struct Step {
  std::string number;  // "-" for a step of our own
  std::string function;
  std::string note;
  int line = 0;
};

struct Manifest {
  std::map<std::string, std::string> aliases;
  std::vector<Step> steps;
  std::vector<ClassEntry> classes;
  std::vector<GlobalEntry> globals;
  const ClassEntry* Find(const std::string& name) const;
  bool IsCast(const std::string& name) const;
};

// Throws std::runtime_error "line N: ..." for the first line that does not parse.
Manifest Parse(const std::string& text);

// The manifest's steps up to and including the one of that registration
// function, with their classes and functions: what a state that stops there
// holds (a user-interface reset alone ends at RegisterUISystem).
Manifest Through(const Manifest& manifest, const std::string& lastFunction);

// A signature or type as the binding layer prints it ("R (P1, P2)" for a
// function, the type alone for a property), parameter names dropped.
std::string Canonical(const Manifest& manifest, const Row& row);
std::string CanonicalFunction(const Manifest& manifest, const std::string& text);

// What one state holds, read through the binding layer's registry: every
// class in registration order with its bases and its own rows (canonical
// text), the globals of the classes' names and the global functions. A
// parameter that takes the calling state (lua_State*) is left out: scripts
// pass nothing for it.
struct LiveClass {
  std::string name;
  std::vector<std::string> bases;
  std::vector<Row> rows;
  bool globalIsClassObject = false;
  std::vector<std::string> globalSignatures;  // when a bound function holds the global
};
struct Live {
  std::vector<LiveClass> classes;
  std::vector<std::pair<std::string, std::string>> functions;  // name, signature
  std::set<std::string> plainFunctions;  // globals holding a plain Lua function
  const LiveClass* Find(const std::string& name) const;
};
Live Read(lua_State* L);

// Every difference between the manifest and the state, one line each naming
// the class and the member ("Visual.Name: ..."). Classes listed in
// `notYetRegistered` must be absent from the state (and are not checked
// further); each one present is a difference too. Classes the state holds
// after the manifest's last class (the framework's and the shell's) are not
// the manifest's.
std::vector<std::string> Compare(const Manifest& manifest, const Live& live,
                                 const std::set<std::string>& notYetRegistered);

// The reference pages: file name (relative to docs/script-api/) -> Markdown.
std::map<std::string, std::string> Reference(const Manifest& manifest, const Live& live);

}  // namespace ScriptApi
