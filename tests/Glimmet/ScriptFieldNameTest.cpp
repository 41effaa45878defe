// A game's own fields on the engine's real classes, through the real
// bindings: every control class the interface makes by name and every
// scene node type keeps them without a word, and names a slip of its
// properties (a letter case, a scene node's `Visible` on a control, a
// control's `Visibility` on a scene node) with the property meant.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CorvaneWarning.h"
#include "GlimmetControlManager.h"
#include "GlimmetSceneManager.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"

namespace {

constexpr char kMakeEveryObject[] = R"(
  local ui, scenes = UISystem.Instance(), SceneManager.Instance()
  controls, nodes = {}, {}
  for _, typeName in ipairs(controlTypes) do
    local control = ui:CreateControl(typeName)
    if control then controls[#controls + 1] = control end
  end
  for _, typeName in ipairs({"SceneNode", "Scene", "Sprite", "Armature", "ParticleSystem", "TMXTiledMap"}) do
    nodes[#nodes + 1] = scenes:CreateSceneNode(typeName)
  end
  for _, node in ipairs(nodes) do node:IncRefCount() end
  -- The classes a warning names once each.
  function ClassCount(objects)
    local seen, count = {}, 0
    for _, object in ipairs(objects) do
      local name = class_info(object).name
      if not seen[name] then seen[name], count = true, count + 1 end
    end
    return count
  end
)";

// The lines of `text` that hold `part`, and all its lines.
int LinesWith(const std::string& text, const std::string& part, int* all) {
  std::istringstream lines(text);
  int with = 0;
  *all = 0;
  for (std::string line; std::getline(lines, line);) {
    ++*all;
    if (line.find(part) != std::string::npos) ++with;
  }
  return with;
}

TEST(ScriptFieldNames, AGamesOwnNamesAreSilentAndSlipsAreNamedOnEveryControlAndNode) {
  Glimmet::UISystem ui;
  Glimmet::SceneManager scenes;
  lua_State* L = ui.GetLuaState();
  lua_newtable(L);
  int i = 1;
  for (const char* typeName : Glimmet::UIControlManager::kControlTypeNames) {
    lua_pushstring(L, typeName);
    lua_rawseti(L, -2, i++);
  }
  lua_setglobal(L, "controlTypes");
  ASSERT_EQ(RunChunk(L, kMakeEveryObject), "");
  ASSERT_GT(std::stoi(ResultOf(L, "__result = #controls")), 40);
  Corvane::Warnings::Forget();

  // Names games give their own data, some of them a letter from a property
  // (next: Text; order: Border; tick: Pick; text2: Text), kept and read back.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResultOf(L, R"(
    local own = {"itemId", "isLocked", "data", "next", "order", "game", "tick", "id", "idx", "index", "count",
                 "owner", "parent", "kind", "slot", "row", "col", "onClick", "callback", "cell", "info", "level",
                 "price", "user", "state", "text2", "hp", "gold", "cache", "dirty", "isOpen"}
    local wrong = 0
    for _, list in ipairs({controls, nodes}) do
      for _, object in ipairs(list) do
        for i, name in ipairs(own) do
          object[name] = i
          if object[name] ~= i then wrong = wrong + 1 end
        end
      end
    end
    __result = wrong)"),
            "0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // Each slip is named once per class, at its line, naming what is meant.
  const struct {
    const char* write;
    const char* list;
    const char* meant;
  } slips[] = {
      {"object.Visible = false", "controls", "(did you mean 'Visibility'? Visible is a scene node's"},
      {"object.visibility = 2", "controls", "(did you mean 'Visibility'?)"},
      {"object.Visibility = 2", "nodes", "(did you mean 'Visible'? Visibility is a control's"},
      {"object.visible = false", "nodes", "(did you mean 'Visible'?)"},
  };
  for (const auto& slip : slips) {
    SCOPED_TRACE(slip.write);
    testing::internal::CaptureStderr();
    const std::string classes =
        ResultOf(L, std::string("for _, object in ipairs(") + slip.list + ") do\n  " + slip.write +
                        "\nend\n__result = ClassCount(" + slip.list + ")");
    const std::string said = testing::internal::GetCapturedStderr();
    int lines = 0;
    EXPECT_EQ(LinesWith(said, std::string("test:2: warning: no property '"), &lines), std::stoi(classes)) << said;
    EXPECT_EQ(LinesWith(said, slip.meant, &lines), lines) << said;
  }
  ASSERT_EQ(RunChunk(L, "for _, node in ipairs(nodes) do node:DecRefCount() end"), "");
}

}  // namespace
