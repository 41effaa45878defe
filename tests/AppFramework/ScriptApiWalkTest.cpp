// The script API walk: a main state as the client builds it, held entry by
// entry to data/script_api.manifest (class order, bases, members with their
// kinds, signatures and writability in registration order, constants, the
// globals each class name holds), read through the binding layer's registry.
// The walk only reads: it calls no engine operation.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>

#include "GlimmetImageManager.h"
#include "GlimmetUICatalogue.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "RegisterFrameworkBindings.h"
#include "RegisterShellFunctions.h"
#include "ScriptApiWalk.h"
#include "TestSupport.h"

namespace {

const std::string kManifestPath = std::string(ENGINE_TEST_DATA_DIR) + "/script_api.manifest";
const std::string kReferenceDir = std::string(ENGINE_TEST_DATA_DIR) + "/../../../docs/script-api";

// Classes of the manifest whose registration is still waiting at its step:
// none now, every step is filled. A class listed here but registered fails
// the walk, so the list cannot go stale.
const std::set<std::string> kNotYetRegistered = {};

ScriptApi::Manifest LoadManifest() { return ScriptApi::Parse(EngineTest::ReadFile(kManifestPath)); }

// The main state as the client has it when "main.lua" runs.
ScriptApi::Live ClientState() {
  lua_State* L = Glimmet::CreateLuaState();
  Glimmet::RegisterFrameworkBindings(L);
  Corvane::RegisterShellFunctions(L);
  ScriptApi::Live live = ScriptApi::Read(L);
  lua_close(L);
  return live;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += "  " + line + "\n";
  return out;
}

// The engine's part of a state as text: its classes through UISystem, their
// bases and rows, the globals of their names, the global functions.
std::string EngineListing(const ScriptApi::Live& live) {
  std::string out;
  for (const ScriptApi::LiveClass& cls : live.classes) {
    out += cls.name + (cls.globalIsClassObject ? " (class object)" : " (down-cast)") + "\n";
    for (const std::string& base : cls.bases) out += "  base " + base + "\n";
    for (const ScriptApi::Row& row : cls.rows) out += "  " + row.kind + " " + row.name + " " + row.text + "\n";
    if (cls.name == "UISystem") break;
  }
  for (const auto& [name, signature] : live.functions) {
    out += name + " " + signature + "\n";
    if (name == "IsEqual") break;
  }
  return out;
}

void ExpectManifest(const ScriptApi::Manifest& manifest, const ScriptApi::Live& live, const char* which) {
  const std::vector<std::string> failures = ScriptApi::Compare(manifest, live, kNotYetRegistered);
  EXPECT_TRUE(failures.empty()) << which << ": " << failures.size() << " differences from " << kManifestPath
                                << ":\n" << Joined(failures);
}

TEST(ScriptApiWalk, EveryMainStateHoldsExactlyTheManifest) {
  const ScriptApi::Manifest manifest = LoadManifest();
  const ScriptApi::Live first = ClientState();
  ExpectManifest(manifest, first, "the client's main state");
  // A second state in a row, and the state a reset of the user interface
  // makes (the engine's registrations alone), are the same.
  const ScriptApi::Live second = ClientState();
  EXPECT_TRUE(EngineListing(second) == EngineListing(first)) << "a second state differs from the first";
  Glimmet::ImageManager images;
  Glimmet::UISystem ui;
  ui.Reset();
  const ScriptApi::Live reset = ScriptApi::Read(ui.GetLuaState());
  ExpectManifest(ScriptApi::Through(manifest, "RegisterUISystem"), reset, "the state after UISystem::Reset");
  EXPECT_TRUE(EngineListing(reset) == EngineListing(first)) << "the state after a reset differs from the first";
}

// Each case changes one entry of the manifest; the walk must fail on it and
// name the class and the member.
TEST(ScriptApiWalk, EachChangeToTheManifestFailsNamingClassAndMember) {
  const std::string text = EngineTest::ReadFile(kManifestPath);
  const ScriptApi::Live live = ClientState();
  struct Case {
    const char* change;
    std::function<bool(std::string&)> apply;  // false: the manifest no longer has what it changes
    const char* named;
  };
  const auto replace = [](const std::string& from, const std::string& to) {
    return [from, to](std::string& manifest) {
      const size_t at = manifest.find(from);
      if (at == std::string::npos) return false;
      manifest.replace(at, from.size(), to);
      return true;
    };
  };
  const Case cases[] = {
      {"a member moved", replace("  r ID int\n  method SetTouchInfo", "  method SetTouchInfo"), "Touch.ID"},
      {"an overload dropped", replace("  method Render (float opacity, const Rect* clip) -> nothing\n", ""),
       "Visual.Render"},
      {"a wrong base", replace("class CheckBox : Label", "class CheckBox : Button"), "CheckBox: bases"},
      {"a wrong constant", replace("  const Hidden 2\n", "  const Hidden 3\n"), "Visibility.Hidden"},
      {"an extra member", replace("class Label : UIControl\n", "class Label : UIControl\n  method Shout () -> nothing\n"),
       "Label.Shout"},
      {"writability flipped", replace("  rw Name const std::string&\n  method IsVisible", "  r Name const std::string&\n  method IsVisible"),
       "Visual.Name"},
      {"a wrong signature", replace("  method SetTouchInfo (int id, float x, float y)", "  method SetTouchInfo (int id, float x)"),
       "Touch.SetTouchInfo"},
      {"a down-cast missing", replace("cast Button (UIControl*) -> Button*\n", ""), "Button"},
      {"a framework overload changed",
       replace("  method CreateTimer (float interval, const std::string& handler, int userValue) -> int\n",
               "  method CreateTimer (float interval, const std::string& handler) -> int\n"),
       "TimerManager.CreateTimer"},
      {"a shell function missing",
       replace("function ChangeWinSize (int width, int height) -> nothing\n"
               "  about Changes the size of the window's client area, which ScreenWidth, ScreenHeight, the "
               "renderer's WinSize and the cameras showing the whole window follow; the game lays its desktops "
               "out for it.\n",
               ""),
       "ChangeWinSize"},
      {"a class out of order",
       [&](std::string& manifest) {
         const std::string moved =
             "class InterpolationType\n"
             "  about How a storyboard goes from one key frame to the next: None or Spline (constants).\n"
             "  const None 0\n  const Spline 1\n";
         return replace(moved, "")(manifest) && replace("class PixelFormat\n", moved + "class PixelFormat\n")(manifest);
       },
       "class order: manifest has InterpolationType"},
  };
  for (const Case& c : cases) {
    std::string changed = text;
    ASSERT_TRUE(c.apply(changed)) << c.change << ": the manifest no longer has the entry this case changes";
    const std::vector<std::string> failures = ScriptApi::Compare(ScriptApi::Parse(changed), live, kNotYetRegistered);
    ASSERT_FALSE(failures.empty()) << c.change << " passed the walk";
    EXPECT_NE(Joined(failures).find(c.named), std::string::npos) << c.change << ":\n" << Joined(failures);
  }
}

TEST(ScriptApiWalk, AManifestLineThatDoesNotParseFailsWithItsNumber) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"step 1 RegisterRect\nclass Rect\n  methd X () -> nothing\n", "line 3: unknown member kind 'methd'"},
      {"step 1 RegisterRect\nclass Rect\n  method X (int\n", "line 3: '(int' is not"},
      {"step 1 RegisterRect\nclass B : A\n", "line 2: base 'A' is not a class listed before"},
      {"# none\n  r X int\n", "line 2: a member row outside a class"},
      {"step 1 RegisterRect\nclass A\n  const X one\n", "line 3: 'one' is not an integer"},
      {"step 1 RegisterRect\nclass A\nclass A\n", "line 3: class 'A' listed twice"},
      {"step 1 RegisterRect\nclass A ; because\n", "line 2: a note must read"},
      {"alias x\n", "line 1: an alias reads"},
      {"step 1 RegisterRect\n  about Loose.\n", "line 2: an about row outside a class or a function"},
      {"step 1 RegisterRect\ncore Rect\n  about One.\n  about Two.\n", "line 4: a second about row"},
      {"step 1 RegisterRect\nfunction F *\n  method X () -> nothing\n", "line 3: a member row outside a class"},
  };
  for (const auto& c : cases) {
    try {
      ScriptApi::Parse(c.text);
      ADD_FAILURE() << c.text << " parsed";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
    }
  }
}

// docs/script-api/ is written from the registrations and the manifest:
// scripts/api-reference.sh (GLIMMET_UPDATE_REFERENCE=1) rewrites it.
TEST(ScriptApiReference, TheCheckedInReferenceIsTheGeneratedOne) {
  const ScriptApi::Manifest manifest = LoadManifest();
  const std::map<std::string, std::string> pages = ScriptApi::Reference(manifest, ClientState());
  ASSERT_FALSE(pages.empty());
  const char* update = std::getenv("GLIMMET_UPDATE_REFERENCE");
  if (update && *update && std::string(update) != "0") {
    std::filesystem::create_directories(kReferenceDir);
    for (const auto& entry : std::filesystem::directory_iterator(kReferenceDir))
      if (entry.path().extension() == ".md" && !pages.count(entry.path().filename().string()))
        std::filesystem::remove(entry.path());
    for (const auto& [name, page] : pages) std::ofstream(kReferenceDir + "/" + name, std::ios::binary | std::ios::trunc) << page;
    GTEST_SKIP() << "wrote " << kReferenceDir;
  }
  std::set<std::string> onDisk;
  if (std::filesystem::is_directory(kReferenceDir))
    for (const auto& entry : std::filesystem::directory_iterator(kReferenceDir))
      if (entry.path().extension() == ".md") onDisk.insert(entry.path().filename().string());
  for (const auto& [name, page] : pages) {
    const bool same = onDisk.count(name) && EngineTest::ReadFile(kReferenceDir + "/" + name) == page;
    EXPECT_TRUE(same) << "docs/script-api/" << name << " is not what the registrations give now; run "
                      << "scripts/api-reference.sh and review the diff";
    onDisk.erase(name);
  }
  for (const std::string& stale : onDisk)
    ADD_FAILURE() << "docs/script-api/" << stale << " is no page of the reference any more; run scripts/api-reference.sh";
}

// Read from the pages on disk, whatever wrote them: every class a fresh
// client state holds (the engine's, the framework's and the shell's) has
// its section with a line saying what it is for, and every global function
// of the state is named.
TEST(ScriptApiReference, EveryClassOfAFreshStateHasItsSectionAndPurpose) {
  std::string pages;
  for (const auto& entry : std::filesystem::directory_iterator(kReferenceDir))
    if (entry.path().extension() == ".md") pages += EngineTest::ReadFile(entry.path().string()) + "\n";
  const ScriptApi::Live live = ClientState();
  ASSERT_GT(live.classes.size(), 150u);
  for (const ScriptApi::LiveClass& cls : live.classes) {
    const std::string heading = "\n## " + cls.name + "\n\n";
    const size_t at = pages.find(heading);
    if (at == std::string::npos) {
      ADD_FAILURE() << "docs/script-api/ has no section of the class " << cls.name;
      continue;
    }
    const size_t start = at + heading.size();
    const std::string purpose = pages.substr(start, pages.find('\n', start) - start);
    EXPECT_TRUE(!purpose.empty() && purpose.rfind("Bases:", 0) != 0) << cls.name << " has no line saying what it is for";
  }
  // The engine's global functions: those beyond a plain state's libraries.
  std::set<std::string> functions(live.plainFunctions.begin(), live.plainFunctions.end());
  for (const auto& function : live.functions) functions.insert(function.first);
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  for (lua_pushnil(plain); lua_next(plain, LUA_GLOBALSINDEX); lua_pop(plain, 1))
    if (lua_type(plain, -2) == LUA_TSTRING) functions.erase(lua_tostring(plain, -2));
  lua_close(plain);
  for (const char* name : {"xmlParseFile", "PrintLog", "ChangeWinSize", "RecursivelyLoadLuaScript", "IsEqual"})
    EXPECT_TRUE(functions.count(name)) << name << " is no global function of the state";
  for (const std::string& name : functions) {
    if (live.Find(name)) continue;  // a down-cast, under its class
    EXPECT_NE(pages.find("- `" + name), std::string::npos) << "docs/script-api/ does not name the function " << name;
  }
}

// Read from the pages on disk: every routed event of the catalogue is in
// the events table of a class that has it, beside the arguments class its
// handlers get, linked to that class's section.
TEST(ScriptApiReference, EveryRoutedEventIsListedWithItsArguments) {
  std::string pages;
  for (const auto& entry : std::filesystem::directory_iterator(kReferenceDir))
    if (entry.path().extension() == ".md") pages += EngineTest::ReadFile(entry.path().string()) + "\n";
  ASSERT_GT(Glimmet::UIEventCatalogue::Count(), 0u);
  for (size_t i = 0; i < Glimmet::UIEventCatalogue::Count(); ++i) {
    const Glimmet::UIEvent& event = Glimmet::UIEventCatalogue::At(i);
    const std::string arguments = Glimmet::UIEventCatalogue::ArgumentsOf(event);
    EXPECT_NE(pages.find("| `" + event.GetName() + "` | [" + arguments + "](events.md#"), std::string::npos)
        << "docs/script-api/ lists no " << event.GetName() << " with " << arguments;
  }
}

}  // namespace
