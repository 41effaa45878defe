// What only the scene's script binding shows: results written into the
// objects passed, the down-casts over the class names, members without a
// script type, the frustum's field order and refused assignments.
#include "GlimmetScene.h"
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

}  // namespace
