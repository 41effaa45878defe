// What only the scene's script binding shows: results written into the
// objects passed, the down-casts over the class names, members without a
// script type, the frustum's field order and refused assignments.
#include "CorvaneWarning.h"
#include "GlimmetScene.h"
#include "ScriptCall.h"
#include "LuaTestSupport.h"
#include "SceneFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;

namespace {

class SceneScript : public SceneFixture {
 protected:
  lua_State* L() const { return m_Script->GetLuaState(); }
};

TEST_F(SceneScript, NodesAnswerAsTheirOwnClassAndTheCastsHandThemBack) {
  EXPECT_EQ(ResultOf(L(), R"(
    local m = SceneManager.Instance()
    local s = m:CreateSceneNode("Sprite")
    s.Opacity = 0.5
    s.Name = "s"
    local scene = m:CreateSceneNode("Scene")
    m:AddScene(scene)
    scene:AddChild(s)
    scene.Camera.Name = "eye"
    -- A node answers as a sprite with or without the cast.
    local child = scene:GetChild(1)
    local cast = Sprite(child)
    __result = child.Opacity .. " " .. cast.Name .. " " .. tostring(Scene(s)) .. " "
      .. tostring(m:CreateSceneNode("sprite")) .. " " .. scene:GetChild(0).Name)"),
            "0.5 s nil nil eye");
}

// A type name that names nothing gives nil and one line at the script's
// line, with the type meant when one is near; once per place, however often
// the line runs.
TEST_F(SceneScript, ATypeNameThatNamesNothingIsNamedAtTheScriptsLine) {
  const struct {
    const char* name;
    const char* meant;
  } cases[] = {
      {"Sprit", " (did you mean 'Sprite'?)"},
      {"sprite", " (did you mean 'Sprite'?)"},
      {"ParticleSytem", " (did you mean 'ParticleSystem'?)"},
      {"Particles", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Corvane::Warnings::Forget();
    testing::internal::CaptureStderr();
    const std::string made = ResultOf(L(), std::string("local m = SceneManager.Instance()\n"
                                                       "for i = 1, 3 do __result = tostring(m:CreateSceneNode('") +
                                               c.name + "')) end");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string("test:2: warning: no scene node type '") + c.name + "'" + c.meant +
                  "; CreateSceneNode answers nil\n");
    EXPECT_EQ(made, "nil");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResultOf(L(), "__result = SceneManager.Instance():CreateSceneNode('TMXTiledMap').Width"), "0");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // A scene's name the same way: the active scene stays.
  Corvane::RefPointer<Scene> level(new Scene());
  level->SetName("Level1");
  SceneManager::Instance()->AddScene(level.Get());
  SceneManager::Instance()->SetActiveScene(level.Get());
  Corvane::Warnings::Forget();
  testing::internal::CaptureStderr();
  EXPECT_EQ(ResultOf(L(), "local m = SceneManager.Instance()\n"
                          "__result = tostring(m:SetActiveScene('Levl1')) .. ' ' .. m.ActiveScene.Name"),
            "false Level1");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "test:2: warning: no scene 'Levl1' (did you mean 'Level1'?); SetActiveScene answers false; the active "
            "scene stays\n");
  SceneManager::Instance()->RemoveScene(level.Get());
}

TEST_F(SceneScript, RotationWritesIntoTheObjectsPassed) {
  EXPECT_EQ(ResultOf(L(), R"(
    local n = SceneManager.Instance():CreateSceneNode("SceneNode")
    n:SetRotation(Degree(90), Vector3(0, 2, 0))
    local angle, axis = Radian(7), Vector3(9, 9, 9)
    n:IncRefCount()
    n:Rotation(angle, axis)
    n:DecRefCount()
    __result = string.format("%.4f %g %g %g", angle:Value(), axis.x, axis.y, axis.z))"),
            "1.5708 0 2 0");
}

TEST_F(SceneScript, IteratorsRaiseAndRefusedActivationIsQuiet) {
  const std::string error = RunChunk(L(), "local n = SceneManager.Instance():CreateSceneNode('SceneNode')\n"
                                     "SceneManager.Instance():AddAutoReleaseNode(n)\n"
                                     "n:GetChildrenBegin()");
  EXPECT_NE(error.find("Trying to use unregistered class"), std::string::npos) << error;

  // The tiled map's cast holds its global: its constants have no script name.
  for (const char* constant : {"gzip", "isometric", "base64"}) {
    const std::string hidden = RunChunk(L(), std::string("local x = TMXTiledMap.") + constant);
    EXPECT_NE(hidden.find("attempt to index global 'TMXTiledMap' (a function value)"), std::string::npos) << hidden;
  }

  EXPECT_EQ(ResultOf(L(), R"(
    local f = Frustum(-1, 1, -2, 2, 0.1, 100, true)
    local g = Frustum(false)
    __result = f.Bottom .. " " .. f.Top .. " " .. tostring(f.Ortho) .. " " .. g.Left .. " " .. tostring(g.Ortho))"),
            "-2 2 true 0 false");

  // A scene that refuses to activate: the assignment changes nothing and
  // raises nothing; the named form reports false.
  struct Refusing : Scene {
    bool OnActivate() override { return false; }
  };
  Corvane::RefPointer<Scene> refusing(new Refusing());
  refusing->SetName("no");
  m_Scenes->AddScene(refusing.Get());
  EXPECT_EQ(ResultOf(L(), R"(
    local m = SceneManager.Instance()
    m.ActiveScene = m:GetScene("no")
    __result = tostring(m.ActiveScene) .. " " .. tostring(m:SetActiveScene("no")))"),
            "nil false");
}

// A node the script makes is the script's: it lives while the script or a
// parent holds it, is freed when neither does, and the script gives back only
// the counts it took.
TEST_F(SceneScript, ANodeLivesWhileTheScriptOrAParentHoldsIt) {
  Corvane::RefPointer<Scene> scene(new Scene());
  Script::Push(L(), static_cast<SceneNode*>(scene.Get()));
  lua_setglobal(L(), "scene");
  ASSERT_EQ(RunChunk(L(), R"(
    kept = SceneManager.Instance():CreateSceneNode("Sprite")
    kept.Name = "kept"
    scene:AddChild(kept)
    local dropped = SceneManager.Instance():CreateSceneNode("SceneNode")
    dropped.Name = "dropped"
    scene:AddChild(dropped))"),
            "");
  SceneNode* kept = scene->GetChild("kept");
  SceneNode* dropped = scene->GetChild("dropped");
  ASSERT_TRUE(kept && dropped);
  Corvane::LifetimeWatch* keptWatch = kept->WatchLifetime();
  Corvane::LifetimeWatch* droppedWatch = dropped->WatchLifetime();

  // The parent holds the one the script dropped; the script's reference
  // holds the one the parent lets go.
  EXPECT_EQ(RunChunk(L(), "collectgarbage() scene:RemoveChild(kept) collectgarbage()"), "");
  EXPECT_TRUE(keptWatch->IsAlive());
  EXPECT_TRUE(droppedWatch->IsAlive());
  EXPECT_EQ(dropped->GetRefCount(), 1);

  // Giving back more than it took is an error and frees nothing.
  const std::string error = ResultOf(L(), R"(
    kept:IncRefCount()
    kept:DecRefCount()
    local ok, err = pcall(kept.DecRefCount, kept)
    __result = tostring(ok) .. " " .. err)");
  EXPECT_NE(error.find("false"), std::string::npos) << error;
  EXPECT_NE(error.find("Sprite:DecRefCount: this script holds no count of the Sprite"), std::string::npos) << error;
  EXPECT_TRUE(keptWatch->IsAlive());

  // Dropped by the script and held by no parent: freed by the collector.
  EXPECT_EQ(RunChunk(L(), "kept = nil collectgarbage() collectgarbage()"), "");
  EXPECT_FALSE(keptWatch->IsAlive());
  scene = nullptr;
  EXPECT_FALSE(droppedWatch->IsAlive());
  keptWatch->ReleaseHolder();
  droppedWatch->ReleaseHolder();
}

// A chain as deep as a script cares to build: the tree refuses to grow past
// its depth bound (either way round), and what was built updates, renders and
// is released without exhausting the stack.
TEST_F(SceneScript, ADeepChainIsRefusedPastTheBoundAndStillUpdatesRendersAndGoes) {
  const std::string result = ResultOf(L(), R"(
    local m = SceneManager.Instance()
    local scene = m:CreateSceneNode("Scene")
    scene.Name = "deep"
    m:AddScene(scene)
    m.ActiveScene = scene
    local leaf, built, refusal = scene, 0, ""
    for i = 1, 100000 do
      local n = m:CreateSceneNode("Sprite")
      local ok, err = pcall(leaf.AddChild, leaf, n)
      if not ok then refusal = err break end
      leaf, built = n, built + 1
    end
    -- Grown from the top, a loose chain stops at the bound as well, and
    -- cannot be hung under the scene whole.
    local top, above = m:CreateSceneNode("SceneNode"), 0
    for i = 1, 100000 do
      local n = m:CreateSceneNode("SceneNode")
      if not pcall(n.AddChild, n, top) then break end
      top, above = n, above + 1
    end
    local hung = pcall(scene.AddChild, scene, top)
    m:Update(0.016)
    m:Render()
    __result = built .. " " .. above .. " " .. tostring(hung) .. " " .. refusal)");
  EXPECT_EQ(result.rfind("512 512 false ", 0), 0u) << result;
  EXPECT_NE(result.find("deeper than 512 levels"), std::string::npos) << result;
  EXPECT_GT(m_Renderer.renders, 0);
  EXPECT_EQ(RunChunk(L(), "SceneManager.Instance():RemoveAllScene() collectgarbage() collectgarbage()"), "");
}

}  // namespace
