#include "ScriptApiWalk.h"

#include <algorithm>
#include <iterator>
#include <cctype>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "GlimmetUICatalogue.h"
#include "GlimmetUIClassRegistry.h"
#include "ScriptInternal.h"

namespace ScriptApi {

using Glimmet::Script::ClassRep;
using Glimmet::Script::FunctionEntry;
using Glimmet::Script::MemberRecord;
using Glimmet::Script::OverloadSet;
using Glimmet::Script::StateData;

namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

bool IsIdentifier(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Splits "text ; ours: reason" into the text and the reason.
std::string TakeNote(std::string& text, int line) {
  const size_t mark = text.find(" ; ");
  if (mark == std::string::npos) return "";
  std::string note = Trim(text.substr(mark + 3));
  text = Trim(text.substr(0, mark));
  const bool ours = note.rfind("ours:", 0) == 0, slip = note.rfind("slip:", 0) == 0;
  if ((!ours && !slip) || Trim(note.substr(5)).empty())
    Fail(line, "a note must read \"; ours: <reason>\" or \"; slip: <what waits>\"");
  return note;
}

// "(params) [const] -> result": true when it has that shape.
bool IsFunctionText(const std::string& text) {
  if (text.empty() || text[0] != '(') return false;
  const size_t close = text.find(')');
  const size_t arrow = text.find("->");
  return close != std::string::npos && arrow != std::string::npos && arrow > close &&
         !Trim(text.substr(arrow + 2)).empty();
}

// Drops a parameter's name: "float elapsed", "const Rect* clip".
std::string WithoutName(std::string type) {
  static const std::set<std::string> kTypeWords = {"int", "char", "short", "long", "float", "double",
                                                   "bool", "unsigned", "signed", "void", "__int64"};
  const size_t space = type.find_last_of(' ');
  if (space == std::string::npos) return type;
  const std::string last = type.substr(space + 1);
  const std::string before = Trim(type.substr(0, space));
  if (IsIdentifier(last) && !kTypeWords.count(last) && before != "const" && !before.empty())
    return before;
  return type;
}

// "const X&" -> "X const&", spaces before & and * dropped, then the alias
// table, on the whole type or on its stem ("Tooltip*": the stem Tooltip).
std::string CanonicalType(const std::map<std::string, std::string>& aliases, std::string type) {
  type = Trim(type);
  std::string out;
  for (char c : type) {
    if ((c == '&' || c == '*') && !out.empty() && out.back() == ' ') out.pop_back();
    out += c;
  }
  if (out.rfind("const ", 0) == 0) {
    out = out.substr(6);
    size_t tail = out.size();
    while (tail > 0 && (out[tail - 1] == '&' || out[tail - 1] == '*')) --tail;
    const std::string marks = out.substr(tail);
    out = out.substr(0, tail);
    if (!marks.empty()) out += " const" + marks;
  }
  auto alias = aliases.find(out);
  if (alias != aliases.end()) return alias->second;
  size_t tail = out.size();
  while (tail > 0 && (out[tail - 1] == '&' || out[tail - 1] == '*')) --tail;
  std::string stem = out.substr(0, tail);
  std::string suffix = out.substr(tail);
  if (stem.size() > 6 && stem.compare(stem.size() - 6, 6, " const") == 0) {
    stem.resize(stem.size() - 6);
    suffix = " const" + suffix;
  }
  alias = aliases.find(stem);
  return alias == aliases.end() ? out : alias->second + suffix;
}

// A parameter as scripts see it: a value passed by constant reference or a
// constant pointer is passed the same way as by value or by pointer.
std::string ScriptParameter(std::string type) {
  const auto drop = [&](const char* what, const char* with) {
    const size_t n = std::char_traits<char>::length(what);
    if (type.size() >= n && type.compare(type.size() - n, n, what) == 0) type = type.substr(0, type.size() - n) + with;
  };
  drop(" const&", "");
  drop(" const*", "*");
  return type;
}

std::vector<std::string> SplitParameters(const std::string& list) {
  std::vector<std::string> out;
  int depth = 0;
  std::string current;
  for (char c : list) {
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trim(current).empty()) out.push_back(Trim(current));
  return out;
}

// The layer's names of types without a script class carry the C++ type;
// scripts only meet "Trying to use unregistered class" there.
std::string LiveType(std::string text) {
  for (size_t at; (at = text.find("[unregistered")) != std::string::npos;) {
    int depth = 0;
    size_t end = at;
    for (; end < text.size(); ++end) {
      if (text[end] == '[') ++depth;
      if (text[end] == ']' && --depth == 0) break;
    }
    text.replace(at, end + 1 - at, "?");
  }
  return text;
}

std::string Describe(void (*describe)(const StateData*, std::string&), const StateData* state) {
  std::string out;
  describe(state, out);
  return LiveType(out);
}

// "R (P1, P2)" of an entry; with `self` (the names of a class and of its
// bases), a first parameter of one of them is the object and is dropped.
std::string LiveFunction(const FunctionEntry* entry, const std::set<std::string>* self = nullptr) {
  const auto* signature = entry->signature;
  int skip = 0;
  if (self && signature->count > 0) {
    std::string first = Describe(signature->params[0], entry->state);
    while (!first.empty() && (first.back() == '&' || first.back() == '*')) first.pop_back();
    if (first.size() > 6 && first.compare(first.size() - 6, 6, " const") == 0) first.resize(first.size() - 6);
    if (self->count(first)) skip = 1;
  }
  std::string out = Describe(signature->result, entry->state) + " (";
  bool first = true;
  for (int i = skip; i < signature->count; ++i) {
    const std::string parameter = Describe(signature->params[i], entry->state);
    if (parameter == "lua_State*") continue;
    out += (first ? "" : ", ") + ScriptParameter(parameter);
    first = false;
  }
  return out + ")";
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

const ClassEntry* Manifest::Find(const std::string& name) const {
  for (const ClassEntry& entry : classes)
    if (entry.name == name) return &entry;
  return nullptr;
}

bool Manifest::IsCast(const std::string& name) const {
  return std::any_of(globals.begin(), globals.end(),
                     [&](const GlobalEntry& g) { return g.kind == "cast" && g.name == name; });
}

const LiveClass* Live::Find(const std::string& name) const {
  for (const LiveClass& entry : classes)
    if (entry.name == name) return &entry;
  return nullptr;
}

Manifest Parse(const std::string& text) {
  Manifest manifest;
  std::istringstream in(text);
  int number = 0;
  std::set<std::string> names;
  // The about text of the class or function entry read last, or null.
  std::string* about = nullptr;
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    const bool indented = !raw.empty() && raw[0] == ' ';
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    const std::string note = TakeNote(line, number);
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
    if (indented && word == "about") {
      if (rest.empty()) Fail(number, "an about row needs its text");
      if (!about) Fail(number, "an about row outside a class or a function");
      if (!about->empty()) Fail(number, "a second about row");
      *about = rest;
      continue;
    }
    if (indented) {
      if (manifest.classes.empty() || manifest.classes.back().core || about != &manifest.classes.back().about)
        Fail(number, "a member row outside a class");
      static const std::set<std::string> kKinds = {"method", "static", "r", "rw", "const", "value", "ctor"};
      if (!kKinds.count(word)) Fail(number, "unknown member kind '" + word + "'");
      Row row{word, "", rest, note, number};
      if (word == "ctor") {
        row.name = manifest.classes.back().name;
      } else {
        const size_t gap = rest.find(' ');
        if (gap == std::string::npos) Fail(number, "a " + word + " row needs a name and a " + (word == "const" ? "value" : "type"));
        row.name = rest.substr(0, gap);
        row.text = Trim(rest.substr(gap + 1));
        if (!IsIdentifier(row.name)) Fail(number, "'" + row.name + "' is not a member name");
      }
      const bool function = word == "method" || word == "static" || word == "ctor";
      if (function && !IsFunctionText(row.text)) Fail(number, "'" + row.text + "' is not \"(parameters) -> result\"");
      if (word == "const") {
        char* end = nullptr;
        std::strtol(row.text.c_str(), &end, 10);
        if (row.text.empty() || *end) Fail(number, "'" + row.text + "' is not an integer");
      }
      manifest.classes.back().rows.push_back(row);
      continue;
    }
    about = nullptr;
    if (word == "alias") {
      const size_t eq = rest.find(" = ");
      if (eq == std::string::npos || Trim(rest.substr(0, eq)).empty() || Trim(rest.substr(eq + 3)).empty())
        Fail(number, "an alias reads \"alias <type> = <type>\"");
      manifest.aliases[Trim(rest.substr(0, eq))] = Trim(rest.substr(eq + 3));
      continue;
    }
    if (word == "step") {
      const size_t gap = rest.find(' ');
      if (gap == std::string::npos || !IsIdentifier(Trim(rest.substr(gap + 1))))
        Fail(number, "a step reads \"step <n|-> <function>\"");
      manifest.steps.push_back({rest.substr(0, gap), Trim(rest.substr(gap + 1)), note, number});
      continue;
    }
    if (manifest.steps.empty()) Fail(number, "'" + word + "' before the first step");
    const int step = int(manifest.steps.size()) - 1;
    if (word == "class" || word == "core") {
      ClassEntry entry;
      const size_t colon = rest.find(':');
      entry.name = Trim(rest.substr(0, colon));
      if (colon != std::string::npos) {
        if (word == "core") Fail(number, "a core class lists no bases");
        for (const std::string& base : SplitParameters(rest.substr(colon + 1))) entry.bases.push_back(base);
        if (entry.bases.empty()) Fail(number, "':' without a base");
      }
      if (!IsIdentifier(entry.name)) Fail(number, "'" + entry.name + "' is not a class name");
      for (const std::string& base : entry.bases)
        if (!names.count(base)) Fail(number, "base '" + base + "' is not a class listed before");
      if (!names.insert(entry.name).second) Fail(number, "class '" + entry.name + "' listed twice");
      entry.core = word == "core";
      entry.note = note;
      entry.step = step;
      entry.line = number;
      manifest.classes.push_back(entry);
      about = &manifest.classes.back().about;
      continue;
    }
    if (word == "cast" || word == "function") {
      const size_t gap = rest.find(' ');
      GlobalEntry entry{word, rest.substr(0, gap), gap == std::string::npos ? "" : Trim(rest.substr(gap + 1)), "",
                        note, step, number};
      if (!IsIdentifier(entry.name)) Fail(number, "'" + entry.name + "' is not a function name");
      if (!(entry.text == "*" && word == "function") && !IsFunctionText(entry.text))
        Fail(number, "'" + entry.text + "' is not \"(parameters) -> result\"");
      manifest.globals.push_back(entry);
      about = &manifest.globals.back().about;
      continue;
    }
    Fail(number, "unknown entry '" + word + "'");
  }
  if (manifest.steps.empty()) throw std::runtime_error("line " + std::to_string(number) + ": no step");
  return manifest;
}

Manifest Through(const Manifest& manifest, const std::string& lastFunction) {
  Manifest part;
  part.aliases = manifest.aliases;
  for (const Step& step : manifest.steps) {
    part.steps.push_back(step);
    if (step.function == lastFunction) break;
  }
  if (part.steps.size() == manifest.steps.size() && part.steps.back().function != lastFunction)
    throw std::runtime_error("no step " + lastFunction + " in the manifest");
  const int last = int(part.steps.size()) - 1;
  for (const ClassEntry& entry : manifest.classes)
    if (entry.step <= last) part.classes.push_back(entry);
  for (const GlobalEntry& entry : manifest.globals)
    if (entry.step <= last) part.globals.push_back(entry);
  return part;
}

std::string CanonicalFunction(const Manifest& manifest, const std::string& text) {
  const size_t close = text.find(')');
  const size_t arrow = text.find("->", close);
  std::string out = CanonicalType(manifest.aliases, text.substr(arrow + 2)) + " (";
  bool first = true;
  for (const std::string& parameter : SplitParameters(text.substr(1, close - 1))) {
    if (!first) out += ", ";
    out += ScriptParameter(CanonicalType(manifest.aliases, WithoutName(Trim(parameter))));
    first = false;
  }
  return out + ")";
}

std::string Canonical(const Manifest& manifest, const Row& row) {
  if (row.kind == "method" || row.kind == "static" || row.kind == "ctor") return CanonicalFunction(manifest, row.text);
  if (row.kind == "r" || row.kind == "rw" || row.kind == "value") return CanonicalType(manifest.aliases, row.text);
  return row.text;  // const: the integer
}

Live Read(lua_State* L) {
  Live live;
  StateData* state = Glimmet::Script::GetStateData(L);
  if (!state) throw std::runtime_error("not a state of the binding layer");
  for (const auto& owned : state->classes) {
    const ClassRep* rep = owned.get();
    if (rep->isScript) continue;
    LiveClass cls;
    cls.name = rep->name;
    std::set<std::string> self;
    std::vector<const ClassRep*> pending = {rep};
    while (!pending.empty()) {
      const ClassRep* next = pending.back();
      pending.pop_back();
      self.insert(next->name);
      for (const auto& base : next->bases)
        if (base.rep) pending.push_back(base.rep);
    }
    for (const auto& base : rep->bases) cls.bases.push_back(base.rep ? base.rep->name : "?");
    lua_rawgeti(L, LUA_REGISTRYINDEX, rep->classObjectRef);
    Glimmet::Script::PushStatics(L, rep);
    for (const MemberRecord& record : rep->registered) {
      Row row;
      row.name = record.name;
      switch (record.kind) {
        case MemberRecord::Method:
          row.kind = "method";
          row.text = LiveFunction(record.entry, &self);
          break;
        case MemberRecord::Property:
          row.kind = record.property->setter ? "rw" : "r";
          row.text = Describe(record.property->getter->signature->result, state);
          break;
        case MemberRecord::Static:
          row.kind = "static";
          row.text = LiveFunction(record.entry);
          break;
        case MemberRecord::Constructor:
          row.kind = "ctor";
          row.text = LiveFunction(record.entry);
          break;
        case MemberRecord::Operator:
          row.kind = "operator";
          row.text = LiveFunction(record.entry);
          break;
        case MemberRecord::Value: {
          lua_getfield(L, -1, record.name.c_str());
          if (lua_type(L, -1) == LUA_TNUMBER) {
            row.kind = "const";
            row.text = Number(lua_tonumber(L, -1));
          } else {
            row.kind = "value";
            const auto* header = Glimmet::Script::ToObject(L, -1);
            row.text = header && header->cls ? header->cls->name : luaL_typename(L, -1);
          }
          lua_pop(L, 1);
          break;
        }
      }
      cls.rows.push_back(row);
    }
    lua_pop(L, 1);  // statics
    lua_getglobal(L, rep->name.c_str());
    cls.globalIsClassObject = lua_rawequal(L, -1, -2) != 0;
    if (const OverloadSet* set = Glimmet::Script::BoundSet(L, -1, state))
      for (const FunctionEntry* entry : set->Entries()) cls.globalSignatures.push_back(LiveFunction(entry));
    lua_pop(L, 2);
    live.classes.push_back(cls);
  }
  for (const auto& [name, entry] : state->globalFunctions) live.functions.emplace_back(name, LiveFunction(entry));
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1) && !Glimmet::Script::BoundSet(L, -1, state))
      live.plainFunctions.insert(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  return live;
}

namespace {

// The lines only one side has, in order ("-" the manifest's, "+" the state's).
std::vector<std::string> Difference(const std::vector<std::string>& want, const std::vector<std::string>& got) {
  const size_t n = want.size(), m = got.size();
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      common[i][j] = want[i] == got[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && want[i] == got[j]) {
      ++i, ++j;
    } else if (j < m && (i == n || common[i][j + 1] >= common[i + 1][j])) {
      out.push_back("state has " + got[j++]);
    } else {
      out.push_back("manifest has " + want[i++]);
    }
  }
  return out;
}

// One comparable line per row: "Class.Name: kind text".
std::string RowLine(const std::string& cls, const std::string& kind, const std::string& name, const std::string& text) {
  return cls + "." + name + ": " + kind + " " + text;
}

// Rows compare in three groups, each in its own order: the object's members,
// the class scope, the constructors.
int Group(const std::string& kind) {
  if (kind == "static" || kind == "const" || kind == "value") return 1;
  if (kind == "ctor") return 2;
  return 0;
}

}  // namespace

std::vector<std::string> Compare(const Manifest& given, const Live& live,
                                 const std::set<std::string>& notYetRegistered) {
  std::vector<std::string> failures;
  // A type whose class is not registered yet reaches scripts as no class.
  Manifest manifest = given;
  for (const std::string& name : notYetRegistered) manifest.aliases.emplace(name, "?");
  // Classes: the manifest's, in its order, against the state's up to the
  // manifest's last class.
  std::vector<std::string> want, got;
  for (const ClassEntry& cls : manifest.classes)
    if (!notYetRegistered.count(cls.name)) want.push_back(cls.name);
  for (const std::string& name : notYetRegistered) {
    if (!manifest.Find(name)) failures.push_back(name + ": listed as not yet registered but not in the manifest");
    if (live.Find(name))
      failures.push_back(name + ": registered now; take it off the list of classes not yet registered");
  }
  size_t end = 0;
  for (size_t i = 0; i < live.classes.size(); ++i)
    if (!manifest.classes.empty() && live.classes[i].name == manifest.classes.back().name) end = i + 1;
  if (end == 0) end = live.classes.size();
  for (size_t i = 0; i < end; ++i) got.push_back(live.classes[i].name);
  for (const std::string& line : Difference(want, got)) failures.push_back("class order: " + line);

  for (const ClassEntry& cls : manifest.classes) {
    const LiveClass* have = live.Find(cls.name);
    if (!have || notYetRegistered.count(cls.name)) continue;
    // Its global: the class object, or the down-cast that replaced it.
    const bool cast = manifest.IsCast(cls.name);
    if (!cast && !have->globalIsClassObject)
      failures.push_back(cls.name + ": the global " + cls.name + " is not its class object");
    if (cast && have->globalSignatures.empty())
      failures.push_back(cls.name + ": the global " + cls.name + " is not a down-cast function");
    if (cls.core) continue;
    if (cls.bases != have->bases) {
      std::string text = cls.name + ": bases";
      for (const std::string& b : cls.bases) text += " " + b;
      text += " in the manifest, the state has";
      for (const std::string& b : have->bases) text += " " + b;
      if (have->bases.empty()) text += " none";
      failures.push_back(text);
    }
    for (int group = 0; group < 3; ++group) {
      std::vector<std::string> rowsWanted, rowsGot;
      for (const Row& row : cls.rows) {
        if (Group(row.kind) != group) continue;
        // A field of a class not registered yet waits with its class.
        const bool waits = std::any_of(notYetRegistered.begin(), notYetRegistered.end(), [&](const std::string& name) {
          return row.text.find(name) != std::string::npos;
        }) && std::none_of(have->rows.begin(), have->rows.end(), [&](const Row& r) { return r.name == row.name; });
        if (!waits) rowsWanted.push_back(RowLine(cls.name, row.kind, row.name, Canonical(manifest, row)));
      }
      for (const Row& row : have->rows) {
        if (Group(row.kind) != group) continue;
        std::string kind = row.kind;
        // A value whose type the manifest gives as a plain number.
        const auto it = std::find_if(cls.rows.begin(), cls.rows.end(),
                                     [&](const Row& r) { return r.kind == "value" && r.name == row.name; });
        if (row.kind == "const" && it != cls.rows.end() && Canonical(manifest, *it) == "number")
          rowsGot.push_back(RowLine(cls.name, "value", row.name, "number"));
        else
          rowsGot.push_back(RowLine(cls.name, kind, row.name, row.text));
      }
      for (const std::string& line : Difference(rowsWanted, rowsGot)) failures.push_back(line);
    }
  }

  // Global functions: the engine's, in registration order.
  std::vector<std::string> functionsWanted, functionsGot;
  for (const GlobalEntry& g : manifest.globals) {
    if (g.text == "*") {
      if (!live.plainFunctions.count(g.name)) failures.push_back(g.name + ": no global function " + g.name);
      continue;
    }
    if (notYetRegistered.count(g.name)) continue;
    functionsWanted.push_back(g.name + ": " + g.kind + " " + CanonicalFunction(manifest, g.text));
  }
  std::set<std::string> manifestNames;
  for (const GlobalEntry& g : manifest.globals) manifestNames.insert(g.name);
  size_t last = 0;
  for (size_t i = 0; i < live.functions.size(); ++i)
    if (manifestNames.count(live.functions[i].first)) last = i + 1;
  for (size_t i = 0; i < last; ++i) {
    const std::string& name = live.functions[i].first;
    const std::string& signature = live.functions[i].second;
    const auto g = std::find_if(manifest.globals.begin(), manifest.globals.end(),
                                [&](const GlobalEntry& e) { return e.name == name; });
    functionsGot.push_back(name + ": " + (g == manifest.globals.end() ? "function" : g->kind) + " " + signature);
  }
  for (const std::string& line : Difference(functionsWanted, functionsGot)) failures.push_back("globals: " + line);
  return failures;
}

namespace {

// The pages of the reference: the classes of a run of steps each.
struct Page {
  const char* file;
  const char* title;
  const char* firstFunction;  // the page starts at this step
};
const Page kPages[] = {
    {"core.md", "Core values and services", "RegisterRect"},
    {"enums.md", "Enumerations", "RegisterUIEnums"},
    {"resources.md", "Resources, fonts, images and brushes", "RegisterIResource"},
    {"render.md", "Textures, renderer and input constants", "RegisterITexture"},
    {"scene.md", "Scene", "RegisterArmatureManager"},
    {"events.md", "Properties, events and touches", "RegisterUIPropertyReceiver"},
    {"ui-core.md", "Visual, UIControl, Container and Desktop", "RegisterUICamera"},
    {"controls.md", "Controls", "RegisterPanel"},
    {"ui-system.md", "Storyboards, cursor, down-casts, Converter and UISystem", "RegisterStoryboard"},
    {"framework.md", "The application, render steps and managers", "RegisterAppFramework"},
    {"shell.md", "The desktop shell", "RegisterPlatformSDK"},
};

// The classes a game uses first, in the order a game meets them.
const char* const kStartHere[] = {"AppFramework", "ScriptRenderStep", "UISystem", "UIControl", "SceneManager",
                                  "ResTableManager", "SoundManager", "TimerManager"};

// The binding layer's own globals, in every state before any class.
const char* const kBindingGlobals[][2] = {
    {"class", "`class 'Name'` or `class 'Name' (Base)` makes a script class, which may derive from a script class or "
              "from an engine class with a constructor; its `__init(self, ...)` must call `Base.__init(self, ...)` "
              "for an engine base (without an `__init` the engine constructor is used)."},
    {"property", "`Name.Field = property(getter, setter)` gives a script class a property; without a setter it is "
                 "read-only."},
    {"class_info", "`class_info(value)`: the `name`, `methods` and `attributes` of a value's class."},
    {"class_names", "`class_names()`: every registered class in registration order."},
};

// A heading's anchor as Markdown renderers make it.
std::string Anchor(const std::string& heading) {
  std::string anchor;
  for (char c : heading) anchor += char(std::tolower(static_cast<unsigned char>(c)));
  return anchor;
}

// Where scripts trip, by class or "Class.Member".
const std::map<std::string, std::string> kNotes = {
    {"ResourceGroup.RemoveResouce", "Spelled so on purpose: scripts call it by this name."},
    {"ResourceGroup.RemoveAllResouce", "Spelled so on purpose: scripts call it by this name."},
    {"ResourceGroup.begin", "Raises \"Trying to use unregistered class\": walk a group with `GetResourceCount` and "
                            "`GetResource(index)`."},
    {"ResourceGroup.end", "Raises \"Trying to use unregistered class\", as `begin`."},
    {"CenterStretchBrush.TailerLength", "Spelled so on purpose: scripts use this name."},
    {"Visual.SetUIStoryBoard", "Spelled so on purpose (capital B)."},
    {"SceneManager.CreateSceneNode", "Type names: `SceneNode` (a plain node that holds and moves others, as a world a "
                                     "game scrolls), `Scene`, `Sprite`, `Armature`, `ParticleSystem` and "
                                     "`TMXTiledMap`; any other name gives nil, with a warning at the script's "
                                     "line naming it and the type meant."},
    {"ParticleSystem.LoadFromFile", "Reads a particle list (docs/ASSETS.md, Particle lists): `textureFileName` is a "
                                    "path from the game's folder, not the list's; `blendFuncSource` and "
                                    "`blendFuncDestination` are read only with `blendAdditive` 1."},
    {"ImageElement.AutoSize", "On from the start: `SetImage` and `Image` give the element its picture's size, so a "
                              "size set before the picture is lost. Turn it off first to stretch the picture over "
                              "the size you give."},
    {"ImageElement.SetImage", "Resizes the element to the picture while `AutoSize` is on, as it is from the start."},
    {"UISystem.Resize", "The window size the desktops' cameras draw in, each desktop's viewport made the whole window; "
                        "0 x 0, a NaN or an infinity is refused. `ChangeWinSize` tells it itself."},
    {"UISystem.RenameResrouceGroup", "Spelled so on purpose: there is no `RenameResourceGroup`."},
    {"UISystem.SetRadioButtonState", "Sets `Selected` of every enabled button of the group, in the order they joined "
                                     "it: false clears the group; true selects each in turn (each raising its "
                                     "events), so the last one stays selected. One button is selected by its own "
                                     "`Selected`."},
    {"UISystem.Focusable", "True, as it starts: a press gives the keys to whatever control it lands on. False: only to "
                           "a control whose own `Focusable` is true (a text box's is), and a press on any other leaves "
                           "them where they were (docs/THINGS_TO_KNOW.md, Keys)."},
    {"UISystem.FindResource",
     "Gives a read-only reference: `DestroyResource` does not take it (no matching overload). Destroy by group "
     "and name instead: `ui:DestroyResource(group, name)`."},
    {"Converter.String2Size_t", "Spelled so on purpose."},
    {"Converter.Size_t2String", "Spelled so on purpose."},
    {"ScrollablePanel.GetInnerScrolledContainter", "Spelled so on purpose."},
    {"TouchScrollPanel.GetInnerScrolledContainter", "Spelled so on purpose."},
    {"CoolingButton.IsinCooling", "Spelled so on purpose (lower-case i in `in`)."},
    {"ItemCell.IsinCooling", "Spelled so on purpose (lower-case i in `in`)."},
    {"Armature.GoTo", "Upper-case T, unlike `StoryboardInstance.Goto`; both forms exist."},
    {"ArmatureUI.GoTo", "Upper-case T, unlike `StoryboardInstance.Goto`; both forms exist."},
    {"StoryboardInstance.Goto", "Lower-case t, unlike `Armature.GoTo`; both forms exist."},
    {"UIEventSet.AddEvent", "Not for scripts: its first parameter is an event, not the object, so "
                            "`obj:AddEvent(...)` finds no matching overload."},
    {"UIDragDopEventArgs", "Spelled so on purpose (Dop)."},
    {"UIControlEventArgs.m_pControl", "The control whose handler runs: events of the pointer and the keys rise from "
                                      "the control they began on through its parents, each of which hears them."},
    {"UIControlEventArgs.m_pOriginalControl", "The control the event began on: under the pointer, or holding the "
                                              "keys."},
    {"UIMouseButtonEventArgs.m_MouseKey", "The button: `Mouse.LeftButton`, `RightButton`, `MiddleButton`, `X1Button` "
                                          "or `X2Button` (`NoButton` for the wheel). The controls act on the left one "
                                          "alone; the others only raise the events (docs/THINGS_TO_KNOW.md, A context "
                                          "menu opens where the player right-clicks)."},
    {"Key", "A class object, not a table: `pairs(Key)` fails (\"table expected, got userdata\"). The rows below are "
            "every name with its code; a game names the key pressed from a table of its own, made from the names it "
            "offers (docs/THINGS_TO_KNOW.md, Keys)."},
    {"Touch.PreviousLocationInView", "Where the same touch was when it last reached the steps: at its press its own "
                                     "point, then the last move's. A map pans by `LocationInView()` minus this."},
    {"Desktop.CancelDragDrop", "Ends the drag under way with `Desktop::DragDropCancelEvent`; with no drag under way it "
                               "does nothing, so a game may call it whenever a window that drags closes."},
    {"TrackBar", "A left press on it sets the value where it lands (the thumb jumps there); a left drag moves the "
                 "value only from the thumb, `GetInnerButton()`, 10 x 10 until the game sizes it. The right and "
                 "middle buttons move nothing and raise its `UIControl::MouseDownEvent` (docs/THINGS_TO_KNOW.md)."},
    {"UIKeyEventArgs", "A held key raises its KeyDown again and again, and one KeyUp: nothing here tells a repeat from "
                       "a press. Nor is there a time: the handlers run when the input is handled between two frames, "
                       "up to a frame after the press, and a rhythm game judges the press there with "
                       "`GetRunningTime()` (docs/THINGS_TO_KNOW.md, Keys)."},
    {"MenuBase.VSpace", "The gap below each item of a pop-up menu (between the rows of a bar), 5 in a new menu: a "
                        "press in it lands on the menu, which stays open and takes the keys. 0 leaves no gap."},
    {"UIComboboxSelectChangedEventArgs", "Spelled so on purpose (lower-case b in Combobox)."},
    {"UIDragDopEventArgs.m_pDesControl", "Spelled so on purpose (Des). At a cancel, the control under the pointer: "
                                         "the desktop for a drop on the scene (docs/THINGS_TO_KNOW.md, Drag and "
                                         "drop)."},
    {"UISystem.LeftButtonDown", "True from the button's press to its release, wherever it went down, the scene "
                                "included: a game reads it each frame. A press however short reads true for the "
                                "whole of the next frame, let go or not (docs/THINGS_TO_KNOW.md)."},
    {"UISystem.RightButtonDown", "True from the button's press to its release, wherever it went down, the scene "
                                 "included: a game drags its world by reading it each frame. A click however short "
                                 "reads true for the whole of the next frame, let go or not "
                                 "(docs/THINGS_TO_KNOW.md, Dragging the world)."},
    {"UISystem.MiddleButtonDown", "True from the button's press to its release, wherever it went down, the scene "
                                  "included. A press however short reads true for the whole of the next frame."},
    {"Desktop.GetSystemKeys", "The `SystemKey` bits held at this moment: a click let go before the frame reads it "
                              "is not in them. A game polls `UISystem.SystemKeys` (or `RightButtonDown` ...), which "
                              "keeps a press for the next frame."},
    {"UISystem.SystemKeys", "`SystemKey` bits of the buttons and of Shift, Ctrl and Alt held; a button's bit "
                            "reads as `LeftButtonDown` does, set for the whole of the frame after a press however "
                            "short."},
    {"UIDragDopEventArgs.m_UserData", "Only nil can be stored; reading a pointer set by the engine raises "
                                      "\"Trying to use unregistered class\"."},
    {"TMXTiledMap", "Its constants (`orthogonal` ...) are hidden: the global `TMXTiledMap` is the down-cast "
                    "function, so `TMXTiledMap.isometric` is an error. Compare `Orientation` with 0 "
                    "(orthogonal), 1 (isometric) or 2 (hexagonal)."},
    {"ArmatureManager.ms_FPS", "A copy taken when the state was made: assigning it changes only the script's copy."},
    {"Visual", "Two references to one object are not `==` (comparing objects raises \"No such operator "
               "defined\"): use `IsEqual(a, b)` or compare names."},
    {"AppFramework.Reset", "At the start of the next frame: drops the timers, effects, render steps, sounds, tables, "
                           "scenes and the user interface, opens a new script state and runs main.lua and its `Init` "
                           "again."},
    {"AppFramework.Terminate", "Ends the client at once with exit code 0, as closing the window does."},
    {"AppFramework.TimeScale", "Scales the frame time the render steps, effects and storyboards get; timers keep real "
                               "time. Below 0 it is 0: game time stands still and the steps still update, with dt 0. "
                               "A NaN or an infinity is refused with a warning: the scale stays."},
    {"AppFramework.GetStringLengthOfUtf8", "The summed width is truncated to an int: a sum that is no number gives 0, "
                                           "an infinite or vast one stops at the int range."},
    {"AppFramework.SubStringLengthOfUtf8", "The leading part narrower than `maxWidth`: the bytes before the "
                                           "character that brings the width to `maxWidth`. A text that stays "
                                           "narrower answers \"\" (not the whole text): ask "
                                           "`GetStringLengthOfUtf8(text, wideWidth) < maxWidth` first "
                                           "(docs/THINGS_TO_KNOW.md, Cutting a text to a width)."},
    {"ScriptAddressData.Address", "The value shown by `DDXType`: nil shows no text; false shows \"false\" under "
                                  "`DDX_BOOL` and no text under any other type."},
    {"AppFramework.LogFlag", "True: `PrintLog` writes to log.html in the game's folder instead of standard output, "
                             "and the engine's lines (warnings, errors) go to log.html as well as to standard error."},
    {"AppFramework.GetAppPath", "The game's folder, the client's working directory, ending in \"/\"."},
    {"AppFramework.GetDocumentPath", "Where a game keeps its saves, written with Lua's `io`: on the desktop the game's "
                                     "folder, as `GetAppPath` (docs/THINGS_TO_KNOW.md, Where the engine writes)."},
    {"AppFramework.GetCachePath", "`GetAppPath` and \"Cache/\": the engine does not make that folder."},
    {"ScriptRenderStep", "Each `Set...Func(value, handler)` names the function the engine calls: \"Game:Update\" "
                         "calls `Game.Update(Game, ...)` (value unused); a global function's name calls it with "
                         "`value` first; an empty name calls nothing. Update gets the frame time in seconds; the touch "
                         "functions get a `Touch` and a `TouchEvent` and answer true when they took the touch. A step "
                         "created during a frame joins from the next frame."},
    {"NetworkManager.Disconnet", "Spelled so on purpose: there is no `Disconnect`."},
    {"CurlManager", "Handlers are named by text (\"Net:OnDone\" or a global function's name) and get the "
                    "`HttpScriptRequest`; the last number of every send has no effect, and a delegate parameter takes "
                    "only nil (docs/NETWORK.md, HTTP requests)."},
    {"CurlManager.SendHttpScriptRequest", "Asks `url` followed by `param` escaped (docs/NETWORK.md). Every answer, "
                                          "whatever its status, goes to `handler`; no answer, to the error handler. "
                                          "Redirects are followed to the final answer (http and https, at most 10)."},
    {"CurlManager.SendHttpScriptDownloadFile", "Writes the answer into `localFile`, resuming the bytes it holds; "
                                               "redirects are followed, and only a 2xx answer's body is the file. "
                                               "A failure leaves the disk as it was, but for bytes of the file that "
                                               "came, kept for the send that resumes (docs/NETWORK.md, Downloads)."},
    {"CurlManager.SetHttpScriptRequestErrorHandler", "The one handler of every request no server answered (and of a "
                                                     "download whose final answer is not a 2xx)."},
    {"HttpRequest.m_ErrorCode", "libcurl's result: 0 when an answer came, whatever its status; else why none came "
                                "(6 no such host, 7 nobody listening, 28 timed out, 47 a redirect loop or more than 10 "
                                "redirects, 1 a redirect to a scheme other than http or https; a download: 22 a final "
                                "status outside 2xx, 23 its file not written)."},
    {"HttpRequest.m_StatusCode", "The HTTP status of the final answer, after redirects (200, 404, 500...); 0 while no "
                                 "answer has begun. Check it before trusting `m_Data`. In a download's progress "
                                 "handler, 206 is the rest of a resumed file, 200 the whole file from its start."},
    {"HttpRequest.m_Data", "The body of a text request's answer, an error status's body too."},
    {"ResTableManager.GetValue", "A number as the row picks the numbered form, a string the keyed form; nil when the "
                                 "table, row or column does not match (docs/TABLES.md)."},
    {"ResTableManager.GetRowValue", "Every column of the row as a table column name -> value; nil when nothing "
                                    "matches (docs/TABLES.md)."},
    {"ResTableManager.GetRowNum", "-1 when no table has that id."},
    {"TimerManager.CreateTimer", "Calls the handler with `userValue` every `interval` seconds of real time (the time "
                                 "scale does not apply) until `DestroyTimer`, or once when `once` is true; gives the "
                                 "timer's id. It is first due in the frame after the one that made it, and fires at "
                                 "most once a frame (after a long frame it catches up over the next ones)."},
    {"TimerManager.DestroyTimer", "Stops the timer at once: one that a handler run before it in the same frame "
                                  "destroys does not fire in that frame either (docs/THINGS_TO_KNOW.md, Time)."},
    {"EffectScriptManager.DestroyEffectScript", "The effect's events fire no more from now on, also when an earlier "
                                                "effect's event destroys it in the same tick; its `clean` runs at the "
                                                "next tick."},
    {"AppFramework.SetLimitsFPS", "Stores the rate and limits nothing on the desktop: the client draws as fast as the "
                                  "machine lets it and keeps a core busy (docs/THINGS_TO_KNOW.md, Time)."},
    {"AppFramework.FPS", "The frames shown in the last real second, whatever `TimeScale`; 0 before the first second "
                         "is over."},
    {"AppFramework.GetOSTime", "Microseconds since the engine started: the clock to measure a time with, as the "
                               "difference of two readings."},
    {"AppFramework.GetRunningTime", "Seconds since the engine started, leaving out the time the window was minimised "
                                    "(it stands still then). A float: after hours of play it steps by milliseconds."},
    {"AppFramework.GetAllRunningTime", "Seconds since the engine started, the minimised time included. A float, as "
                                       "`GetRunningTime`."},
    {"TimeSystem.GetMilliseconds", "Whole milliseconds since the engine started, as a number: the clock of "
                                   "`AppFramework:GetOSTime`."},
    {"TimeSystem.GetMicroseconds", "Whole microseconds since the engine started, as a number (exact for 285 years)."},
    {"TimeSystem.Reset", "Starts the engine's clock again from 0, for the whole game: `GetOSTime`, the running times "
                         "and these counts. A stopwatch keeps its own start instead (docs/THINGS_TO_KNOW.md, Time)."},
    {"FileAttribute.m_CreateTime", "Seconds since 1970-01-01 UTC: when the file was made where the file system keeps "
                                   "it, else its last change of status."},
    {"FileAttribute.m_ModifyTime", "Seconds since 1970-01-01 UTC."},
    {"FileAttribute.m_AccessTime", "Seconds since 1970-01-01 UTC."},
    {"RenderStep.Priority", "Steps update and draw in ascending priority (the last drawn lies on top) and hear touches "
                            "from the highest down; equal priorities go in the order the steps were made. A new value "
                            "orders the steps from the next frame."},
    {"SoundManager.PlaySound", "Nil when the file does not load; `autoRelease` frees the source when it ends. A "
                               "stream from a package reads its entry as it plays and holds its package file until "
                               "`ReleaseUnusedSound` lets the sound go: `FileSystem:Load`, `Unload` and `Save` answer "
                               "false meanwhile."},
    {"FileSystem.Load", "Reads `root .. name .. \".pkg\"` (the name up to its first dot) and its numbered parts "
                        "`name1.pkg`, ... A package that does not read (cut, damaged, missing, without the version) "
                        "answers false with one warning line naming the file and what is wrong, and the packages "
                        "loaded before stay; so does a call while a file of them is open (a stream's sound)."},
    {"FileSystem.GetMaxFileVersion", "By path: \"\" for a missing package file, and, with a warning line, for one "
                                     "that does not read. By header bytes: \"\" for 103 bytes or fewer."},
    {"FileSystem.SetPassward", "The key the loaded packages are enciphered with at their next `Save` (pkgtool packs "
                               "with its `--key`). `Load` needs no key: a package carries its own."},
    {"SoundSource", "No `IsPlaying`, no length and no event at its end: a game that waits for a sound knows its length "
                    "and sets a timer (docs/THINGS_TO_KNOW.md, What the engine does not give). An auto-released source "
                    "goes when it ends: a reference kept to it then raises \"Trying to use a destroyed object\"."},
    {"TextBox.MultiLineEdit", "Editing does not read it: Enter types a line feed into every box; a one-line box "
                              "refuses it in its `TextBox::CharEvent` handler (docs/THINGS_TO_KNOW.md)."},
    {"PopupMenu.Show", "Places the menu, in desktop coordinates, beside the control given; to open it at the "
                       "pointer, move a small control there first (docs/THINGS_TO_KNOW.md)."},
    {"RichTextBox.Parser", "Adds tag text: `font`, `color`, `text`, `image`, `brush` and `br` elements "
                           "(docs/LAYOUT_FILES.md); false when an `image` has no `value`."},
    {"RichTextBox.AddNewLine", "Starts a row that many pixels tall, or as tall as its content when that is taller (0: "
                               "as tall as its content); the next `Append...` goes on it, an `Add...` starts another."},
    {"AppFramework.DoScriptFile", "Runs a file of the game's folder (from the disk, never a package) once per path: "
                                  "true, and nothing run, for a path that ran before. A run that fails raises an "
                                  "error and does not count: the next call runs the file again. Scripts have no "
                                  "`require`."},
    {"UISystem.DoScriptFile", "Runs a file of the game's folder (from the disk) in the calling script's state, at "
                              "every call: true; a file that is not there or fails raises an error. "
                              "`AppFramework:DoScriptFile` runs a path once."},
    {"UISystem.DoScriptString", "Runs a text as a script in the calling script's state: true; a text that does not "
                                "load or fails raises an error."},
    {"AppFramework.GetAppFileContent", "The whole first line of a file of the game's folder, read from the disk "
                                       "(never a package), without its line end (LF or CR LF); \"\" when the file is "
                                       "not there (docs/THINGS_TO_KNOW.md, A patch)."},
    {"PlatformSDK", "On the desktop only `GetMacAddress`, `GetNetStatus` and `ShowMessage` do something; the other "
                    "calls are kept so that one script runs on every platform."},
    {"Desktop.DoModal", "Takes the control from its parent onto the desktop, over everything, and shows it; only it "
                        "takes the pointer and the keys until `UndoModal` (a holder of the keys outside it gives "
                        "them up and gets them back then). What its controls leave still rises to the desktop: a "
                        "zoom on the desktop's `UIControl::MouseWheelEvent` runs for a notch over the dialog unless "
                        "it checks `m_pOriginalControl` (docs/THINGS_TO_KNOW.md)."},
    {"Desktop.UndoModal", "Hides the modal control and takes it off the desktop: one nothing else holds is destroyed "
                          "then. A dialog kept for reuse takes `IncRefCount()` once (docs/THINGS_TO_KNOW.md)."},
    {"Desktop.KeyFocusControl", "The control the keys go to: the one a press last landed on, or the one a script "
                                "names. A control that cannot hear them (disabled, not shown, outside the modal "
                                "control) is refused with a warning. A press on no control (the scene) leaves it as "
                                "it is; Esc's character sets it to nil (docs/THINGS_TO_KNOW.md, Keys)."},
    {"Desktop.IsClickBringToFront", "True, as it starts: a press brings the desktop's child that holds the pressed "
                                    "control over the children added after it, so a panel that covers the window "
                                    "takes every press after its first (docs/THINGS_TO_KNOW.md)."},
    {"Desktop.DoDragDrop", "Starts a drag of the control, as a press and a move on a control with `AllowDrag` does; "
                           "a drag under way ends first with `Desktop::DragDropCancelEvent` naming its source. The "
                           "drag events and their fields are in docs/THINGS_TO_KNOW.md (Drag and drop)."},
    {"UIControl.AllowDrag", "A left press on it that moves more than 6 units starts a drag "
                            "(`Desktop::DragStartEvent`); the engine moves nothing (docs/THINGS_TO_KNOW.md)."},
    {"UIControl.Focusable", "Counts only while `UISystem.Focusable` is false: a press then gives this control the keys "
                            "only when it is true. A text box's starts true, every other control's false."},
    {"UIControl.AllowDrop", "It takes drops: `UIControl::DragEnterEvent` and `DragLeaveEvent` on it, "
                            "`Desktop::DragDropEvent` for a release over it or a child of it."},
    {"UIControl.ToolTipText", "One row: a line feed breaks nothing; rows are `AddText` calls of a `NormalTooltip`."},
    {"NormalTooltip.AddText", "Starts a row (`AppendText` goes on in the last one); a line feed in the text breaks "
                              "nothing."},
    {"Button", "A state brush not given draws nothing in its state: without `CoverBrush` or `PressBrush` the button "
               "has no background under the pointer or pressed. Give it all three (docs/LAYOUT_FILES.md). A second "
               "press within 0.33 s raises `Button::DoubleClickEvent`, not a second `Button::ClickEvent`: a handler "
               "that counts every press is subscribed to both (docs/THINGS_TO_KNOW.md)."},
    {"TabPage.TabItem", "The page's header: a check box that starts at 10 x 10 whatever its text. Size it (and give "
                        "it its brushes) when the page is made (docs/THINGS_TO_KNOW.md)."},
    {"TabControl.ActiveTabPageIndex", "-1, and no page shows, until the game sets it (`ActivePageIndex` in a layout); "
                                      "pages lie over the headers unless placed below them (docs/THINGS_TO_KNOW.md)."},
    {"TreeView", "No key navigation and no call that scrolls to a row: a game moves `SelectedItem` in its key handler "
                 "and sets the scroll bar's `Value` (docs/THINGS_TO_KNOW.md, Trees)."},
    {"TreeView.SelectedItem", "Selects the row; does not scroll to it."},
    {"TreeViewItem", "Measured to its caption, with the expander's room before it: `SetSize` changes nothing, and a "
                     "press beside the caption selects nothing, beside a child's caption under an open row too, "
                     "where a double click folds nothing. The space below the row, down to the next row, is the "
                     "row's. Only the left button selects and folds it (docs/THINGS_TO_KNOW.md, Trees)."},
    {"TouchScrollPanel", "Raises no event when it is scrolled or when its glide ends: a game reads `VScrollPos` at "
                         "each frame (docs/THINGS_TO_KNOW.md). A wheel notch moves it its bar's `SmallChange` (20) "
                         "along the axis it scrolls."},
    {"ScrollBar.Value", "In a `ScrollablePanel` (a tab page, a combo box's list) and a `TreeView`: a share of the "
                        "range, the content moved (Value - Minimum) / (Maximum - Minimum) of what the view does not "
                        "show. In a `TouchScrollPanel` and a `RichTextBox`: the offset in pixels "
                        "(docs/THINGS_TO_KNOW.md, Scroll bars)."},
    {"ScrollBar.Minimum", "In a `ScrollablePanel` and a `TreeView` the content's top (left), set at each layout."},
    {"ScrollBar.Maximum", "In a `ScrollablePanel` and a `TreeView` the content's bottom (right), set at each layout; "
                          "in a `TouchScrollPanel` and a `RichTextBox` the last offset."},
    {"ScrollBar.SmallChange", "The pixels a wheel notch and a step button move the content, whatever `Value` stands "
                              "for: 20 in a scrolled panel, a tree (set at each layout) and a touch scroll panel, "
                              "a rich text box's first row's height plus `LineSpace`."},
    {"ScrollBar.LargeChange", "The pixels a press on the track moves the content: a page (the view's height) in a "
                              "scrolled panel or a tree. With `BarAutoSize` it also sizes the bar. In a "
                              "`TouchScrollPanel` and a `RichTextBox`, whose bars take no press, it only sizes the "
                              "bar: the view's height times the view's share of the content (40.4 for a view 200 "
                              "high over 990 pixels), not a page."},
    {"ScrollablePanel", "Clips nothing as it is made: its children draw, and take presses, outside its box until "
                        "`Clip = true` (docs/THINGS_TO_KNOW.md, Scroll bars)."},
    {"RichTextBox.AutoScrollEnd", "On as the box is made, so it opens at its end: every layout of its rows shows the "
                                  "last one. Off, the view stays where the player or a script put it."},
    {"RichTextBox.LineSpace", "The pixels between rows, 5 as made. The bar's `SmallChange`, what a wheel notch "
                              "moves, is the first row's height plus `LineSpace`: 27 with the default font."},
    {"UISystem.FindControl", "The control whose `UID` is `uid` (a name the game gives a control: `control.UID = "
                             "\"Shop.buy\"`), else nil. `Name` is not read: `desktop:GetLogicChildRecursive(name)` "
                             "finds a control by its name (docs/THINGS_TO_KNOW.md)."},
    {"UIControl.UID", "A name to find the control by from anywhere (`UISystem:FindControl`); one control at a time "
                      "holds it, and giving a control one another holds raises an error."},
    {"Visual.Visibility", "`Visibility.Visible`, `Visibility.Hidden` or `Visibility.Collapsed`. A control has no "
                          "bool `Visible` (a scene node's): `control.Visible = false` hides nothing, and is named in "
                          "a warning."},
    {"SceneNode.Visible", "A bool. A control takes `Visibility` instead (docs/THINGS_TO_KNOW.md)."},
    {"TouchScrollPanel.GetInnerVScrollBar", "Shows where the view stands and takes no input: the player drags the "
                                            "content or turns the wheel; a script sets `VScrollPos` "
                                            "(docs/THINGS_TO_KNOW.md)."},
    {"TouchScrollPanel.GetInnerHScrollBar", "Shows where the view stands and takes no input, as the vertical one."},
    {"RichTextBox", "A touch scroll panel: its scroll bar shows where the view stands and takes no input. The player "
                    "drags the rows or turns the wheel; a script calls `PageUp`, `PageDown`, `PageBegin`, `PageEnd` "
                    "or sets `VScrollPos` (docs/THINGS_TO_KNOW.md). It clips nothing as it is made: its rows draw "
                    "outside its box, over what lies around it (a chat log over the board), until `Clip = true` "
                    "(`Clip=\"true\"` in a layout)."},
    {"Camera", "It pans as a scene node moves (`SetTranslate`: with a frustum centred on it, the world point at the "
               "view's centre) and zooms by a new `ViewFrustum`. It has no `ScreenToWorldPT` (a desktop's `UICamera` has): a window pixel's world "
               "point comes from `ScreenPTToRay`, and `WorldToScreenPT` goes back (docs/THINGS_TO_KNOW.md, The "
               "scene camera)."},
    {"Camera.ScreenPTToRay", "Fills `origin` and `direction`, two Vector3s of the script's, with the ray through the "
                             "window pixel (x, y) of the viewport; true. An orthographic camera that looks along z "
                             "(as made) gives the world point in `origin.x` and `origin.y`, wherever it was moved and "
                             "however zoomed."},
    {"Camera.ViewFrustum", "The view's sides in world units about the camera, near and far; read-only as read (its "
                           "fields cannot be set): a zoom assigns a new `Frustum`, `Frustum(-240, 240, -160, 160, 1, "
                           "100, true)` showing half of what `-480 .. 480` shows."},
    {"TouchTail", "Its global is the class object, with no constructor: `TouchTail(control)` raises \"no constructor "
                  "in class 'TouchTail'\". Its controls need no cast."},
    {"SpriteUI", "Its global is the class object, with no constructor: `SpriteUI(control)` raises \"no constructor "
                 "in class 'SpriteUI'\". Its controls need no cast."},
    {"ScrolledContainer", "Its global is the class object, with no constructor: a panel's `GetInnerScrolledContainter()` "
                          "gives one already of this class."},
    {"ArmatureUI.SetPath", "The folder's path ends in \"/\" (`armatures/hero/`): without it nothing loads, with a "
                           "warning. The folder's files: docs/ASSETS.md."},
    {"Armature.SetPath", "The folder's path ends in \"/\" (`armatures/hero/`). The folder's files: docs/ASSETS.md."},
    {"ArmatureUI.SetScriptAnimationCallback",
     "Replaces the default end, which is what replays a looping movement: with a handler, a loop plays once unless "
     "the handler calls `Replay()`. The handler gets the armature and the value, in the next frame "
     "(docs/THINGS_TO_KNOW.md)."},
    {"Armature.SetScriptAnimationCallback",
     "Replaces the default end, which is what replays a looping movement: with a handler, a loop plays once unless "
     "the handler calls `Replay()`. The handler gets the armature and the value, at the scenes' next update "
     "(docs/THINGS_TO_KNOW.md)."},
    {"EffectScript", "Nothing is called every frame: the table's `init` runs when the effect is made, `run` once at "
                     "`TakeOff`, each event's function when its tick comes (25 ticks a second) and `clean` when the "
                     "effect goes, once no event is left. The table needs `init` and `clean`; an effect that acts at "
                     "every tick registers its next tick from each event (docs/THINGS_TO_KNOW.md)."},
    {"EffectScript.RegisterEvent", "Calls the table's function of that name with the effect when the effect's time "
                                   "reaches `time` ticks from its start."},
    {"EffectScript.TakeOff", "Calls the table's `run`, once."},
    {"AsyncLoadManager", "Reports nothing: no progress, no end, no failure. A loading bar counts what arrived "
                         "(`ArmatureManager:GetArmatures()` lists a loaded folder's armatures; docs/THINGS_TO_KNOW.md)."},
    {"AppFramework.Progress", "The percent of `CopyAppFile` alone: 0 at its start, rising as it copies, 100 once "
                              "the copy is whole, -1 when no copy was made (no such source, or the copy not made or "
                              "written; a warning names the files). docs/THINGS_TO_KNOW.md shows a game waiting."},
    {"AppFramework.CopyAppFile", "Copies `source`, a file of the game's folder, to `destination` on a worker and "
                                 "returns at once: `Progress` tells how it goes; the destination is replaced only "
                                 "once the copy is whole."},
    {"AppFramework.ScreenWidth", "The window's width; `ChangeWinSize(width, height)` changes it."},
    {"AppFramework.ScreenHeight", "The window's height; `ChangeWinSize(width, height)` changes it."},
    {"GeometricRecognizer", "The result's `score` is 1 for a template itself and lower (below 0 too) as the stroke "
                            "strays. Its name is \"Unknown\" with the score 0 for a stroke of fewer than 4 points or "
                            "with no templates, and \"Unknown\" with the score 1 for a straight stroke, which cannot "
                            "be compared: check the name and the score. A swipe cannot be recognised; read it from the "
                            "stroke's ends (docs/THINGS_TO_KNOW.md, Gestures)."},
    {"GeometricRecognizer.addTemplate", "Answers 0, always."},
    {"EventRecordManager", "Records to log.bin in the game's folder and replays it; nothing replays until the game "
                           "calls `NetworkManager:Connect`. A replay gives back the frames, the connection's ends "
                           "and the Connect answers, each as long after `readEventInfo` as it came after "
                           "`SaveRandomSeedInfo` live. Typed keys are not recorded, and nothing tells that a replay "
                           "has ended (docs/THINGS_TO_KNOW.md, Recording and replaying a session)."},
    {"EventRecordManager.PlayBackEnable", "True: the recorder records (with `PlayBackOpen` false) or replays (with it "
                                          "true)."},
    {"EventRecordManager.PlayBackOpen", "True, with `PlayBackEnable`: replay; false: record."},
    {"EventRecordManager.readEventInfo", "Reads log.bin for a replay and seeds the random generator with the recorded "
                                         "seed: call it before any random number is drawn. The replay's clock starts "
                                         "here."},
    {"EventRecordManager.SaveRandomSeedInfo", "Writes the seed the engine started the random generator with: the "
                                              "first record, before any random number is drawn. The recording's clock "
                                              "starts here."},
    {"EventRecordManager.CleanFile", "Empties log.bin, at the start of a recording."},
    {"NetworkManager", "The frames, the handlers' arguments, the error codes and a server to start from are in "
                       "docs/NETWORK.md."},
    {"NetworkManager.Connect", "A dotted IPv4 address; waits up to 10 seconds; false (and no error handler call) when "
                               "it fails. During a replay it connects to the recording and answers what the live "
                               "Connect answered (true when the recording holds no more answers)."},
    {"NetworkManager.SetMsgHandler", "The handler gets the message id and the payload's text, inflated when "
                                     "compressed, up to its first zero byte."},
    {"NetworkManager.SetErrorHandler", "The handler gets a code once the connection ended: 0 when the server closed "
                                       "it (docs/NETWORK.md). A replay calls it where the live session did."},
    {"UISystem.LoadSchemeXML", "Handlers the file names may run during the load: a `CurValue` raises its "
                               "`ValueChangedEvent` before the call returns (docs/LAYOUT_FILES.md)."},
    {"FightResultManager", "The fight scripts, their state and the whole round of a fight, with a game that runs: "
                           "docs/THINGS_TO_KNOW.md, Fights off the main thread."},
    {"FightResultManager.GenerateFightResult", "Returns at once, with `IsGenerateEnd` false; the fight state's "
                                               "`GenerateFightResult(number, text)` computes the fight on a thread of "
                                               "its own. Fights asked while one runs or waits share one end flag and "
                                               "one result."},
    {"FightResultManager.IsGenerateEnd", "True once a fight has ended, until `RecordEventList` is read or another "
                                         "fight is asked."},
    {"FightResultManager.IsGenerateSuccess", "Whether the fight that ended last gave a text: false for one that "
                                             "raised an error, had no `GenerateFightResult` or returned nil or a "
                                             "table (its error is on standard error with its file and line). Reading "
                                             "`RecordEventList` leaves it as it is."},
    {"FightResultManager.RecordEventList", "The result of the fight that ended last, \"\" for a failed one; reading "
                                           "it sets `IsGenerateEnd` back to false."},
    {"FightResultManager.FightResultData", "The text a fight script last gave `SetFightResultData`."},
};

std::string Escape(std::string text) {
  for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
  return text;
}

std::string KindText(const std::string& kind) {
  if (kind == "method") return "method";
  if (kind == "static") return "function of the class";
  if (kind == "r") return "read-only";
  if (kind == "rw") return "writable";
  if (kind == "const") return "constant";
  if (kind == "value") return "value";
  if (kind == "ctor") return "constructor";
  return kind;
}

// A row as scripts write it; `hidden`: the class's global is a down-cast,
// so nothing of its class scope is reachable.
std::string ScriptForm(const std::string& cls, const Row& row, bool hidden) {
  if (hidden && (row.kind == "const" || row.kind == "static" || row.kind == "value"))
    return "`" + row.name + "` = " + Escape(row.text) + ", not reachable from scripts";
  if (row.kind == "method") return "`obj:" + row.name + row.text.substr(0, row.text.find(')') + 1) + "`" +
                                   Escape(row.text.substr(row.text.find(')') + 1));
  if (row.kind == "static") return "`" + cls + "." + row.name + row.text.substr(0, row.text.find(')') + 1) + "`" +
                                   Escape(row.text.substr(row.text.find(')') + 1));
  if (row.kind == "ctor") return "`" + cls + row.text.substr(0, row.text.find(')') + 1) + "`";
  if (row.kind == "const") return "`" + cls + "." + row.name + "` = " + row.text;
  if (row.kind == "value") return "`" + cls + "." + row.name + "`: " + Escape(row.text);
  return "`obj." + row.name + "`: " + Escape(row.text);
}

std::string MemberNote(const std::string& cls, const Row& row, const std::string& liveText) {
  std::vector<std::string> notes;
  const auto known = kNotes.find(cls + "." + row.name);
  if (known != kNotes.end()) notes.push_back(known->second);
  if (row.name == "IncRefCount")
    notes.push_back("Keeps the object alive until the same state gives the count back.");
  if (row.name == "DecRefCount")
    notes.push_back("Gives back only counts this state took with `IncRefCount`; one more raises an error.");
  if (known == kNotes.end() && liveText.find('?') != std::string::npos) {
    const size_t open = liveText.find('(');
    if (row.kind == "r" || row.kind == "rw")
      notes.push_back("Its type has no script class: reading a value raises \"Trying to use unregistered class\".");
    else if (liveText.substr(0, open).find('?') != std::string::npos)
      notes.push_back("Its result has no script class: a call raises \"Trying to use unregistered class\".");
    else
      notes.push_back("A parameter has no script class: only nil can be passed for it.");
  }
  if (!row.note.empty()) notes.push_back(row.note.rfind("ours:", 0) == 0 ? "This engine's own: " + row.note.substr(6)
                                                                         : "Differs for now: " + row.note.substr(6));
  std::string out;
  for (const std::string& note : notes) out += (out.empty() ? "" : " ") + note;
  return Escape(out);
}

// The routed events of a class of the user interface as its class table
// holds them (its registration chain), each with the script class of the
// arguments its handlers get: qualified name -> arguments. Empty for a
// class that is no class of the user interface.
std::map<std::string, std::string> EventsOf(const std::string& cls) {
  Glimmet::UIEventTable table;
  Glimmet::UIClassRegistry::RegisterEvents(cls, &table);
  std::map<std::string, std::string> events;
  for (const auto& [name, event] : table.Entries()) {
    const char* arguments = Glimmet::UIEventCatalogue::ArgumentsOf(*event);
    events[name] = arguments ? arguments : "";
  }
  return events;
}

// A class's name linked to its section.
std::string Link(const std::map<std::string, std::string>& pageOf, const std::string& name) {
  const auto page = pageOf.find(name);
  return "[" + name + "](" + (page == pageOf.end() ? std::string() : page->second) + "#" + Anchor(name) + ")";
}

// The events part of a class's section: the events its table holds beyond
// those of its bases, each with its arguments, and the bases whose events
// it has too. Empty for a class without events.
std::string EventSection(const std::string& cls, const std::vector<std::string>& bases,
                         const std::map<std::string, std::string>& pageOf) {
  std::map<std::string, std::string> own = EventsOf(cls);
  if (own.empty()) return "";
  std::vector<std::string> inherited;
  for (const std::string& base : bases) {
    const std::map<std::string, std::string> theirs = EventsOf(base);
    if (theirs.empty()) continue;
    inherited.push_back(Link(pageOf, base));
    for (const auto& entry : theirs) own.erase(entry.first);
  }
  std::string also;
  for (size_t i = 0; i < inherited.size(); ++i)
    also += (i == 0 ? "" : i + 1 == inherited.size() ? " and " : ", ") + inherited[i];
  if (own.empty()) return "\nEvents: those of " + also + ".\n";
  std::string out = "\nEvents (`obj:SubscribeScriptedEvent(event, handler)`; the handler gets the arguments shown):\n\n"
                    "| Event | Arguments |\n|---|---|\n";
  for (const auto& [name, arguments] : own)
    out += "| `" + name + "` | " + (arguments.empty() ? std::string("?") : Link(pageOf, arguments)) + " |\n";
  if (!also.empty()) out += "\nAnd the events of " + also + ".\n";
  return out;
}

}  // namespace

std::map<std::string, std::string> Reference(const Manifest& manifest, const Live& live) {
  std::map<std::string, std::string> pages;
  std::string index =
      "# Script API reference\n\n"
      "Generated from the engine's registrations and `tests/AppFramework/data/script_api.manifest` by\n"
      "`scripts/api-reference.sh`; do not edit by hand.\n\n"
      "Every class a game's scripts can reach is here, the engine's, the framework's and the desktop shell's,\n"
      "each with what it is for, its members and, for the user interface's classes, its events; a class has the\n"
      "members and events of its bases too.\n";
  std::string knowing =
      "\n## Things to know everywhere\n\n"
      "- **Down-casts.** For most user-interface, event-argument, brush and scene classes the global of the\n"
      "  class's name is a function: `Button(control)` gives the control back (objects already reach scripts as\n"
      "  their own class, so the cast is only a statement of intent). Such a class's own functions and\n"
      "  constants cannot be reached through its global. Each class says which kind of global it has: the\n"
      "  controls `TouchTail`, `SpriteUI` and `ScrolledContainer` have the class object, and calling it raises\n"
      "  \"no constructor in class ...\"; their controls need no cast.\n"
      "- **Comparing objects.** Two references to one engine object are not `==`; comparing objects raises\n"
      "  \"No such operator defined\". Use `IsEqual(a, b)` (true for one object, and for nil with nil).\n"
      "- **Dead references.** A reference to an object the engine destroyed raises \"Trying to use a destroyed\n"
      "  object of class 'X'\" when used; it never reaches freed memory.\n"
      "- **Counts.** `IncRefCount` keeps an object alive; each state gives back only the counts it took, and one\n"
      "  `DecRefCount` more raises an error instead of freeing an object others hold.\n"
      "- **No script class.** Members whose result has no script class (child iterators,\n"
      "  `ResourceGroup.begin`) raise \"Trying to use unregistered class\"; walk children by count and index.\n"
      "- **Spellings.** Names are kept exactly as scripts have always used them, misspellings included\n"
      "  (`RemoveResouce`, `RenameResrouceGroup`, `GetInnerScrolledContainter`, `IsinCooling`, ...).\n"
      "- **A game's own fields.** Assigning a name the class does not have (`slot.itemId = 7`) raises\n"
      "  nothing: it stores a Lua field on that one reference, which the engine never reads and another\n"
      "  reference to the object does not see. A name that looks like a slip of a property\n"
      "  (`label.TextColour`, `label.text`, a scene node's `Visible` on a control) is stored the same way and\n"
      "  named once in a warning at the script's line, with the property meant.\n"
      "- **Event arguments** live only during their handler: keep what they hold, not them.\n"
      "- **Objects a call fills.** A parameter whose form names a class with `&` and no `const`\n"
      "  (`Vector3& origin`) is written into: the call fills the object the script passes, which the script\n"
      "  reads afterwards (`camera:ScreenPTToRay(x, y, origin, direction)` fills `origin` and `direction`).\n"
      "  Pass an object of the script's own (`Vector3(0, 0, 0)`); a read-only one (what `camera.ViewFrustum`\n"
      "  reads out) is refused there. Numbers and strings are never filled.\n"
      "- **Render steps** call a global function with the value given first: `SetUpdateFunc(nil, \"Tick\")` calls\n"
      "  `Tick(nil, dt)`; a method, `\"Game:Update\"`, is called `Game.Update(Game, dt)`.\n\n"
      "These and more, each with its safe form, are in [Things to know](../THINGS_TO_KNOW.md).\n";
  std::string pageList = "\n## Pages\n\n";
  for (const Page& page : kPages) pageList += std::string("- [") + page.title + "](" + page.file + ")\n";

  // Every class and function has its one line; the index lists them all.
  std::map<std::string, std::string> pageOf;  // class name -> page file
  size_t at = 0;
  for (size_t stepIndex = 0; stepIndex < manifest.steps.size(); ++stepIndex) {
    if (at < std::size(kPages) && manifest.steps[stepIndex].function == kPages[at].firstFunction) ++at;
    for (const ClassEntry& cls : manifest.classes)
      if (cls.step == int(stepIndex) && at > 0) pageOf[cls.name] = kPages[at - 1].file;
  }
  for (const ClassEntry& cls : manifest.classes)
    if (cls.about.empty()) throw std::runtime_error("class " + cls.name + " has no about row in the manifest");
  for (const GlobalEntry& g : manifest.globals)
    if (g.kind == "function" && g.about.empty())
      throw std::runtime_error("function " + g.name + " has no about row in the manifest");
  const auto link = [&](const std::string& name) { return Link(pageOf, name); };
  index += "\n## Start here\n\n";
  for (const char* name : kStartHere) {
    const ClassEntry* cls = manifest.Find(name);
    if (!cls) throw std::runtime_error(std::string("no class ") + name + " to start with");
    index += "- " + link(name) + ": " + cls->about + "\n";
  }
  index += knowing + pageList;
  index += "\n## Every class\n";
  at = 0;
  for (size_t stepIndex = 0; stepIndex < manifest.steps.size(); ++stepIndex) {
    if (at < std::size(kPages) && manifest.steps[stepIndex].function == kPages[at].firstFunction) {
      index += std::string("\n### ") + kPages[at].title + "\n\n| Class | What it is for |\n|---|---|\n";
      ++at;
    }
    for (const ClassEntry& cls : manifest.classes)
      if (cls.step == int(stepIndex)) index += "| " + link(cls.name) + " | " + Escape(cls.about) + " |\n";
  }
  index += "\n## Global functions\n\n";
  for (const GlobalEntry& g : manifest.globals)
    if (g.kind == "function") index += "- `" + g.name + "`: " + g.about + "\n";
  for (const auto& [name, about] : kBindingGlobals) index += std::string("- `") + name + "`: " + about + "\n";
  index += "\nEvery class whose global is a down-cast also has a global function of its name: `Button(control)`.\n";
  pages["README.md"] = index;

  size_t pageIndex = 0;
  std::string* text = nullptr;
  for (size_t stepIndex = 0; stepIndex < manifest.steps.size(); ++stepIndex) {
    const Step& step = manifest.steps[stepIndex];
    if (pageIndex < std::size(kPages) && step.function == kPages[pageIndex].firstFunction) {
      text = &pages[kPages[pageIndex].file];
      *text = std::string("# ") + kPages[pageIndex].title + "\n\n[All pages](README.md)\n";
      ++pageIndex;
    }
    if (!text) continue;
    for (const GlobalEntry& g : manifest.globals) {
      if (g.step != int(stepIndex)) continue;
      if (g.kind == "cast") {
        *text += "\n- `" + g.name + Escape(g.text.substr(0, g.text.find(')') + 1)) + "`" +
                 Escape(g.text.substr(g.text.find(')') + 1)) + ": down-cast function" +
                 (g.note.empty() ? "" : " (" + Escape(g.note) + ")");
      } else if (g.text == "*") {
        *text += "\n- `" + g.name + "`: global function. " + g.about;
      } else {
        *text += "\n- `" + g.name + Escape(g.text.substr(0, g.text.find(')') + 1)) + "`" +
                 Escape(g.text.substr(g.text.find(')') + 1)) + ": global function. " + g.about;
      }
    }
    for (const ClassEntry& cls : manifest.classes) {
      if (cls.step != int(stepIndex)) continue;
      const LiveClass* have = live.Find(cls.name);
      *text += "\n## " + cls.name + "\n\n";
      if (!have) {
        *text += "Not registered yet.\n";
        continue;
      }
      std::string bases;
      for (const std::string& base : have->bases) bases += (bases.empty() ? "`" : ", `") + base + "`";
      *text += cls.about + "\n\n";
      *text += "Bases: " + (bases.empty() ? std::string("none") : bases) + ". Global `" + cls.name + "`: " +
               (manifest.IsCast(cls.name) ? "a down-cast function." : "the class object.") + "\n";
      const auto note = kNotes.find(cls.name);
      if (note != kNotes.end()) *text += "\n" + note->second + "\n";
      if (!cls.note.empty()) *text += "\n" + std::string(cls.note.rfind("ours:", 0) == 0 ? "This engine's own: " : "Differs for now: ") + cls.note.substr(6) + "\n";
      std::vector<Row> rows;
      std::vector<std::string> liveTexts;
      if (cls.core) {
        for (const Row& row : have->rows)
          if (row.kind != "operator") {
            Row shown = row;
            if (row.kind == "method" || row.kind == "static" || row.kind == "ctor") {
              const size_t space = row.text.find(" (");
              shown.text = row.text.substr(space + 1) + " -> " + row.text.substr(0, space);
            }
            rows.push_back(shown);
            liveTexts.push_back(row.text);
          }
      } else {
        rows = cls.rows;
        for (const Row& row : rows) liveTexts.push_back(Canonical(manifest, row));
      }
      if (rows.empty()) {
        *text += "\nNo members of its own.\n";
      } else {
        *text += "\n| Member | Kind | Script form | Notes |\n|---|---|---|---|\n";
        for (size_t i = 0; i < rows.size(); ++i)
          *text += "| `" + rows[i].name + "` | " + KindText(rows[i].kind) + " | " +
                   ScriptForm(cls.name, rows[i], manifest.IsCast(cls.name)) + " | " +
                   MemberNote(cls.name, rows[i], liveTexts[i]) + " |\n";
      }
      *text += EventSection(cls.name, have->bases, pageOf);
    }
  }
  return pages;
}

}  // namespace ScriptApi
