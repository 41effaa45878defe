// The script API walk: a main state as the client builds it, held entry by
// entry to data/script_api.manifest (class order, bases, members with their
// kinds, signatures and writability in registration order, constants, the
// globals each class name holds), read through the binding layer's registry.
// The walk only reads: it calls no engine operation.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <set>
#include <string>

#include "GlimmetImageManager.h"
#include "GlimmetLuaScriptVM.h"
#include "GlimmetUISystem.h"
#include "RegisterFrameworkBindings.h"
#include "RegisterShellFunctions.h"
#include "ScriptApiWalk.h"
#include "TestSupport.h"

namespace {

const std::string kManifestPath = std::string(ENGINE_TEST_DATA_DIR) + "/script_api.manifest";

// Classes of the manifest whose registration is still waiting at its step.
// The list shrinks as classes land; a class registered while still listed
// fails the walk, so the list cannot go stale.
const std::set<std::string> kNotYetRegistered = {
    "ScrollablePanel", "ScrolledContainer", "TextElement",   "ScriptAddressData", "MemoryAddressData",
    "BrushElement",    "CombinedElement",   "ComboBox",      "ItemCell",          "ListView",
    "MenuBase",        "Menu",              "PopupMenu",     "MenuItem",          "Tooltip",
    "NormalTooltip",   "SimpleTooltip",     "TouchScrollPanel", "RichTextBox",    "TabPage",
    "TabControl",      "TreeViewItem",      "TreeView",      "CapabilityTable",   "ArmatureUI",
};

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

TEST(ScriptApiWalk, TheMainStateHoldsExactlyTheManifest) {
  const ScriptApi::Manifest manifest = LoadManifest();
  const ScriptApi::Live first = ClientState();
  const std::vector<std::string> failures = ScriptApi::Compare(manifest, first, kNotYetRegistered);
  EXPECT_TRUE(failures.empty()) << failures.size() << " differences from " << kManifestPath << ":\n" << Joined(failures);
}

}  // namespace
