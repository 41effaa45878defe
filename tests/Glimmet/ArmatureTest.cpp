// The armature node: bones from the data, the playback clock and the end of
// a movement through the scene manager, jumps, loops, effects riding on
// bones, Destroy and the node's XML.
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArmatureFixtures.h"
#include "CorvaneException.h"
#include "GlimmetArmature.h"
#include "GlimmetScene.h"
#include "LuaTestSupport.h"
#include "SceneFakes.h"

using namespace Glimmet;
using namespace GlimmetTest;
using Corvane::RefPointer;
using Corvane::Vector2;

namespace {

const char* const kArmatures = R"(
<a name="hero">
  <b name="body"><d name="a" pX="4" pY="2"/><d name="b" pX="0" pY="0"/></b>
  <b name="arm" parent="body"><d name="b" pX="1" pY="1"/></b>
</a>
<a name="fx"><b name="spark"><d name="a" pX="0" pY="0"/></b></a>
<a name="loopy">
  <b name="p" parent="q"/><b name="q" parent="p"/><b name="orphan" parent="nobody"/>
</a>
<a name="odd"><b name="lost"><d name="nowhere" pX="0" pY="0"/></b></a>
<a name="late"><b name="child" parent="zed"/><b name="zed"/></a>)";

const char* const kAnimations = R"(
<a name="hero">
  <m name="walk" dr="10" to="0" drTW="10" lp="0">
    <b name="body" sc="0" dl="0">
      <f x="0" cX="1" cY="1" z="5" dI="0" dr="5" twE="0"/>
      <f x="50" cX="1" cY="1" z="1" dI="1" dr="5"/>
    </b>
    <b name="arm" sc="0" dl="0"><f x="10" y="-20" cX="1" cY="1" z="3" dI="0" dr="10"/></b>
  </m>
  <m name="fast" dr="10" to="6" drTW="20" lp="0">
    <b name="body" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="10"/></b>
  </m>
  <m name="loop" dr="4" to="4" drTW="4" lp="1">
    <b name="body" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="4"/></b>
  </m>
  <m name="still" dr="0" to="0" drTW="0" lp="0"/>
</a>
<a name="fx">
  <m name="burst" dr="3" to="0" drTW="3" lp="0">
    <b name="spark" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="3"/></b>
  </m>
</a>
<a name="loopy"/>
<a name="late">
  <m name="go" dr="4" to="0" drTW="4" lp="0">
    <b name="zed" sc="0" dl="0"><f x="100" cX="1" cY="1" dI="-1" dr="2"/><f x="200" cX="1" cY="1" dI="-1" dr="2"/></b>
    <b name="child" sc="0" dl="0"><f x="1" cX="1" cY="1" dI="0" dr="4"/></b>
  </m>
</a>
<a name="odd">
  <m name="show" dr="2" to="0" drTW="2" lp="0">
    <b name="lost" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="1"/><f cX="1" cY="1" dI="3" dr="1"/></b>
  </m>
</a>)";

std::vector<std::string> g_Ended;

void RecordEnd(Armature* armature, int userValue) {
  g_Ended.push_back(armature->GetName() + ":" + std::to_string(userValue));
}

class ArmatureTest : public ArmatureFolderFixture {
 protected:
  void SetUp() override {
    ArmatureFolderFixture::SetUp();
    m_Scenes = std::make_unique<SceneManager>();
    m_Context = std::make_unique<GlimmetTest::GraphicsContextScope>(&m_Renderer);
    m_Script = std::make_unique<LuaScriptVM>(CreateLuaState());
    m_Folder = WriteFolder("hero", Skeleton(kArmatures, kAnimations));
    ASSERT_TRUE(m_Manager->LoadFile(m_Folder));
    m_Scene = new Scene();
    m_Scenes->AddScene(m_Scene.Get());
    m_Scenes->SetActiveScene(m_Scene.Get());
    m_Hero = NewArmature("hero");
    g_Ended.clear();
  }
  void TearDown() override {
    m_Hero = nullptr;
    m_Scene = nullptr;
    m_Scenes.reset();
    m_Script.reset();
    m_Context.reset();
    ArmatureFolderFixture::TearDown();
  }

  // A named armature of the folder, in the scene.
  RefPointer<Armature> NewArmature(const std::string& armature) {
    RefPointer<Armature> node(new Armature());
    node->SetName(armature);
    EXPECT_TRUE(node->LoadArmature(armature));
    m_Scene->AddChild(node.Get());
    return node;
  }
  void Step(float seconds) { m_Scenes->Update(seconds); }

  SceneRenderer m_Renderer;
  std::unique_ptr<SceneManager> m_Scenes;
  std::unique_ptr<GlimmetTest::GraphicsContextScope> m_Context;
  std::unique_ptr<LuaScriptVM> m_Script;
  std::string m_Folder;
  RefPointer<Scene> m_Scene;
  RefPointer<Armature> m_Hero;
};

TEST_F(ArmatureTest, BonesComeFromTheData) {
  EXPECT_TRUE(m_Hero->IsHaveBone("body"));
  EXPECT_TRUE(m_Hero->IsHaveBone("arm"));
  EXPECT_FALSE(m_Hero->IsHaveBone("root"));
  EXPECT_EQ(m_Hero->GetChildrenCount(), 2);  // the two displays
  EXPECT_EQ(m_Hero->GetBone("arm")->GetParent(), m_Hero->GetBone("body"));
  EXPECT_EQ(m_Hero->GetBone("body")->GetParent(), m_Hero->GetRootBone());
  EXPECT_FALSE(m_Hero->IsPlaying());  // loading starts no movement
  EXPECT_EQ(m_Hero->GetArmatureName(), "hero");
  EXPECT_TRUE(m_Hero->LoadArmature("hero"));  // the same name keeps everything
  EXPECT_EQ(m_Hero->GetChildrenCount(), 2);
  EXPECT_FALSE(m_Hero->LoadArmature("nobody"));
  EXPECT_EQ(m_Hero->GetArmatureName(), "hero");

  // Parents that loop or are missing hang from the root.
  RefPointer<Armature> loopy = NewArmature("loopy");
  ASSERT_EQ(loopy->GetChildrenCount(), 3);
  EXPECT_EQ(loopy->GetBone("orphan")->GetParent(), loopy->GetRootBone());
  const ArmatureBone* p = loopy->GetBone("p");
  const ArmatureBone* q = loopy->GetBone("q");
  EXPECT_TRUE((p->GetParent() == q && q->GetParent() == loopy->GetRootBone()) ||
              (q->GetParent() == p && p->GetParent() == loopy->GetRootBone()));
}

TEST_F(ArmatureTest, FramesShowOnTheDisplays) {
  m_Hero->SetAnimation("walk");
  const ArmatureBone* body = m_Hero->GetBone("body");
  const ArmatureBone* arm = m_Hero->GetBone("arm");
  const Sprite* display = body->GetDisplay();
  EXPECT_EQ(display->GetFileName(), m_Folder + "texture.png");
  EXPECT_EQ(display->GetImageArea(), Corvane::Rect(0, 0, 8, 4));   // sub-texture "a"
  EXPECT_EQ(body->GetDisplayRect(), Corvane::Rect(-4, 2, 4, -2));  // pivot (4, 2)
  const Quad2D& shape = display->GetBaseShape();
  EXPECT_EQ(shape.Corners[0], Vector2(-4, 2));
  EXPECT_EQ(shape.Corners[3], Vector2(4, -2));
  EXPECT_EQ(display->GetVertexColor().LeftTop.GetColor(), 0xFFFFFFFFu);
  // The arm's frame composes with the body's matrix: y is negated.
  EXPECT_EQ(m_Hero->GetBonePos("arm"), Vector2(10, 20));
  EXPECT_EQ(m_Hero->GetBonePos("nobody"), Vector2(0, 0));  // the root bone's
  m_Hero->SetTranslate(100, 200, 3);
  EXPECT_EQ(m_Hero->GetBoneAbsPos("arm"), Corvane::Vector3(110, 220, 3));

  // The displays are re-sorted by z at the next step.
  EXPECT_EQ(m_Hero->GetChild(0), body->GetDisplay());
  Step(0.125f);  // frame 3: the body blends towards x 50
  EXPECT_EQ(m_Hero->GetChild(0), arm->GetDisplay());
  EXPECT_FLOAT_EQ(m_Hero->GetBonePos("body").x, 30.0f);
  EXPECT_FLOAT_EQ(m_Hero->GetBonePos("arm").x, 10.0f);  // its only frame was applied under the old body pose
  // A colour set now lasts until the bone's next frame.
  m_Hero->SetColor(Corvane::Color(0xFF0000FFu));
  EXPECT_EQ(display->GetVertexColor().RightBottom.GetColor(), 0xFF0000FFu);
  Step(0.09375f);
  EXPECT_EQ(display->GetVertexColor().RightBottom.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(display->GetImageArea(), Corvane::Rect(8, 0, 16, 4));  // frame 5 shows display "b"
  EXPECT_EQ(body->GetDisplayRect(), Corvane::Rect(0, 0, 8, -4));
  EXPECT_EQ(arm->GetDisplay()->GetVertexColor().RightBottom.GetColor(), 0xFF0000FFu);
}

// A child bone whose name sorts before its parent's still composes its
// first frame with the parent's new one, on a new movement and on a replay.
TEST_F(ArmatureTest, ParentsTakeTheirFrameFirst) {
  RefPointer<Armature> late = NewArmature("late");
  late->SetAnimation("go");
  EXPECT_FLOAT_EQ(late->GetBonePos("child").x, 101.0f);
  Step(0.08f);  // frame 2: the parent moves on, the child holds its one frame
  EXPECT_FLOAT_EQ(late->GetBonePos("zed").x, 200.0f);
  late->Replay();
  EXPECT_FLOAT_EQ(late->GetBonePos("child").x, 101.0f);
}

TEST_F(ArmatureTest, DisplaysThatCannotShowAreHidden) {
  RefPointer<Armature> odd = NewArmature("odd");
  odd->SetAnimation("show");
  const ArmatureBone* lost = odd->GetBone("lost");
  EXPECT_EQ(lost->GetDisplayIndex(), 0);  // a sub-texture the atlas lacks
  EXPECT_EQ(lost->GetDisplay()->GetImage(), nullptr);
  EXPECT_EQ(lost->GetDisplayRect(), Corvane::Rect());
  Step(0.04f);
  EXPECT_EQ(lost->GetDisplayIndex(), 3);  // past the display list
  EXPECT_EQ(lost->GetDisplay()->GetImage(), nullptr);
  EXPECT_EQ(lost->GetDisplay()->GetFileName(), "");
}

// Bone trees as deep as a file makes them are built, walked and freed
// without recursion.
TEST_F(ArmatureTest, DeepBoneChains) {
  constexpr int kDepth = 30000;
  std::string bones;
  for (int i = 0; i < kDepth; ++i) {
    // The first name in map order is the deepest bone.
    bones += "<b name=\"" + std::to_string(1000000 + i) + "\"";
    if (i + 1 < kDepth) bones += " parent=\"" + std::to_string(1000000 + i + 1) + "\"";
    bones += "/>";
  }
  ASSERT_TRUE(
      m_Manager->LoadFile(WriteFolder("deep", Skeleton("<a name=\"deep\">" + bones + "</a>", "<a name=\"deep\"/>"))));
  RefPointer<Armature> deep = NewArmature("deep");
  EXPECT_EQ(deep->GetChildrenCount(), kDepth);
  EXPECT_EQ(deep->GetBone("1029999")->GetParent(), deep->GetRootBone());
  EXPECT_EQ(deep->GetBone("1000000")->GetParent(), deep->GetBone("1000001"));
  deep->GetRootBone()->AdvanceFrames(1);
  deep->SetShaderType(3);
  EXPECT_EQ(deep->GetBone("1000000")->GetDisplay()->GetShaderType(), 3);
  deep->Destroy();
  EXPECT_EQ(deep->GetChildrenCount(), 0);
}

TEST_F(ArmatureTest, ClockCountsWholeFramesAtTheSpeed) {
  m_Hero->SetEndDelegate(Armature::EndDelegate(&RecordEnd));
  m_Hero->SetAnimation("walk");  // drTW / dr = 1
  EXPECT_EQ(m_Hero->GetSpeed(), 1.0f);
  Step(0.375f);  // 9.375 frames
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 9);
  EXPECT_TRUE(m_Hero->IsPlaying());
  Step(0.03125f);  // 10.16: the end, delivered at the next update
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 10);
  EXPECT_FALSE(m_Hero->IsPlaying());
  EXPECT_TRUE(g_Ended.empty());
  Step(0);
  EXPECT_EQ(g_Ended, std::vector<std::string>{"hero:0"});
  Step(1);
  EXPECT_EQ(g_Ended.size(), 1u);

  // Speed -1 with drTW 20 and dr 10 plays at 2: frame = int(clock x 12.5);
  // "to" 6 gives 3 tween-in frames, so the end comes at frame 13.
  m_Hero->SetAnimation("fast", -1.0f);
  EXPECT_EQ(m_Hero->GetSpeed(), 2.0f);
  EXPECT_EQ(m_Hero->GetTweenInFrames(), 3);
  Step(0.5f);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 6);
  Step(0.5f);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 12);
  EXPECT_TRUE(m_Hero->IsPlaying());
  Step(0.0625f);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 13);
  EXPECT_FALSE(m_Hero->IsPlaying());
  EXPECT_EQ(m_Hero->GetTweenInFrames(), 0);

  // Speed 0 holds the frame; a movement whose own speed is no positive
  // number plays at 1.
  m_Hero->SetAnimation("walk", 0.0f);
  Step(100.0f);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);
  EXPECT_TRUE(m_Hero->IsPlaying());
  m_Hero->SetAnimation("still");
  EXPECT_EQ(m_Hero->GetSpeed(), 1.0f);
  m_Hero->SetAnimation("walk", NAN);
  EXPECT_EQ(m_Hero->GetSpeed(), 1.0f);
  m_Hero->SetAnimation("nothing");  // no such movement: no change
  EXPECT_EQ(m_Hero->GetAnimation(), "walk");
}

TEST_F(ArmatureTest, GoToLandsOnItsFrame) {
  m_Hero->SetEndDelegate(Armature::EndDelegate(&RecordEnd));
  for (const float speed : {1.0f, 0.7f, 1.3f}) {
    m_Hero->SetAnimation("walk", speed);
    const struct { int frame, target; } jumps[] = {{0, 0}, {11, 1}, {7, 7}, {3, 3}, {-5, 0}, {10, 10}, {0, 0}, {21, 1}};
    for (const auto& jump : jumps) {
      m_Hero->GoTo(jump.frame);
      EXPECT_EQ(m_Hero->GetCurrentFrame(), jump.target) << jump.frame << " at speed " << speed;
    }
  }
  m_Hero->SetAnimation("still");
  m_Hero->GoTo(3);  // duration 0: nothing
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);
}

TEST_F(ArmatureTest, EndsLoopRemoveOrStay) {
  // A looping movement replays without its tween-in: 4 + 4 frames, then 4.
  m_Hero->SetAnimation("loop");
  Step(0.34375f);  // 8.6
  EXPECT_FALSE(m_Hero->IsPlaying());
  Step(0);  // the end: replayed
  EXPECT_TRUE(m_Hero->IsPlaying());
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);
  Step(0.171875f);  // 4.3
  EXPECT_FALSE(m_Hero->IsPlaying());
  Step(0);
  EXPECT_TRUE(m_Hero->IsPlaying());

  // Without a handler the armature stays where it ended.
  m_Hero->StopAnimationCallback();
  m_Hero->SetAnimation("walk");
  Step(1);
  Step(1);
  EXPECT_EQ(m_Hero->GetParent(), m_Scene.Get());
  EXPECT_FALSE(m_Hero->IsPlaying());

  // By default a movement that does not loop takes the node out.
  RefPointer<Armature> other = NewArmature("hero");
  other->SetAnimation("walk");
  Step(1);
  EXPECT_EQ(other->GetParent(), m_Scene.Get());
  Step(0);
  EXPECT_EQ(other->GetParent(), nullptr);
}

TEST_F(ArmatureTest, StopLeavesTheBonesWhereTheyAre) {
  m_Hero->SetAnimation("walk");
  Step(0.125f);
  const float x = m_Hero->GetBonePos("body").x;
  m_Hero->Stop();
  EXPECT_FALSE(m_Hero->IsPlaying());
  m_Hero->Continue();
  Step(0.125f);
  EXPECT_EQ(m_Hero->GetBonePos("body").x, x);  // the clock runs, the bones do not
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 6);
  m_Hero->Replay();
  EXPECT_EQ(m_Hero->GetBonePos("body").x, 0.0f);
  EXPECT_TRUE(m_Hero->GetBone("body")->IsActive());
}

TEST_F(ArmatureTest, EffectsRideOnBones) {
  m_Hero->StopAnimationCallback();
  m_Hero->SetAnimation("walk");
  RefPointer<Armature> placed = NewArmature("fx");
  RefPointer<Armature> follower = NewArmature("fx");
  m_Hero->AttachEffect("arm", placed.Get());
  m_Hero->AttachEffect("body", follower.Get(), true);
  EXPECT_EQ(placed->GetParent(), m_Hero.Get());
  EXPECT_EQ(follower->GetParent(), m_Hero->GetBone("body")->GetDisplay());
  EXPECT_EQ(placed->GetTranslate(), Corvane::Vector3(10, 20, 0));
  EXPECT_EQ(placed->GetRootBone()->GetParent(), m_Hero->GetBone("arm"));
  Step(0.125f);
  EXPECT_FLOAT_EQ(follower->GetRootBone()->GetMatrix().tx, 30.0f);
  EXPECT_FLOAT_EQ(placed->GetTranslate().x, 10.0f);  // the arm holds its one frame

  // Nothing rides on itself, directly or through its effects.
  follower->AttachEffect("spark", m_Hero.Get());
  m_Hero->AttachEffect("arm", m_Hero.Get());
  placed->AttachEffect("root", m_Hero.Get());
  EXPECT_EQ(m_Hero->GetEffects().size(), 2u);
  EXPECT_TRUE(follower->GetEffects().empty());
  EXPECT_TRUE(placed->GetEffects().empty());
  EXPECT_EQ(m_Hero->GetParent(), m_Scene.Get());

  // Pausing and continuing reach the effects.
  placed->SetAnimation("burst");
  m_Hero->Pause();
  EXPECT_FALSE(placed->IsPlaying());
  m_Hero->Continue(false);
  EXPECT_FALSE(placed->IsPlaying());
  m_Hero->Continue();
  EXPECT_TRUE(placed->IsPlaying());
  follower->Pause();  // with no movement it would end at the next step

  // An effect's own end takes it off its armature.
  Step(1);
  Step(0);
  EXPECT_EQ(placed->GetParent(), nullptr);
  EXPECT_EQ(placed->GetRootBone()->GetParent(), nullptr);
  ASSERT_EQ(m_Hero->GetEffects().size(), 1u);

  // A name finds effects only: the bones' displays (their names are empty)
  // stay.
  const int children = m_Hero->GetChildrenCount();
  m_Hero->DetachEffect("");
  m_Hero->DetachEffect("nothing");
  Step(0);
  EXPECT_EQ(m_Hero->GetChildrenCount(), children);
  EXPECT_EQ(m_Hero->GetEffects().size(), 1u);

  // A following effect ends off its armature's list as well, though its
  // parent node is a bone's display.
  follower->SetAnimation("burst");
  Step(1);
  Step(0);
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  EXPECT_EQ(follower->GetRootBone()->GetParent(), nullptr);
  EXPECT_EQ(follower->GetParent(), nullptr);

  // By name a following effect is found too; DetachAllEffect unlinks all.
  m_Hero->AttachEffect("body", follower.Get(), true);
  m_Hero->DetachEffect(follower->GetName());
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  m_Hero->AttachEffect("body", follower.Get(), true);
  m_Hero->AttachEffect("arm", placed.Get());
  m_Hero->DetachAllEffect();
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  EXPECT_EQ(follower->GetRootBone()->GetParent(), nullptr);
  EXPECT_EQ(placed->GetRootBone()->GetParent(), nullptr);
}

TEST_F(ArmatureTest, DestroyAndReloadingLeaveNoLinkBehind) {
  RefPointer<Armature> effect = NewArmature("fx");
  m_Hero->AttachEffect("arm", effect.Get());
  m_Hero->SetAnimation("walk");
  // Another armature drops the effects where they are and unlinks them from
  // the bones it frees.
  ASSERT_TRUE(m_Hero->LoadArmature("fx"));
  EXPECT_EQ(effect->GetRootBone()->GetParent(), nullptr);
  EXPECT_EQ(effect->GetParent(), m_Hero.Get());
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  EXPECT_FALSE(m_Hero->IsPlaying());
  EXPECT_EQ(m_Hero->GetAnimation(), "walk");
  EXPECT_EQ(m_Hero->GetChildrenCount(), 2);  // the effect and the spark's display
  Step(1);

  m_Hero->AttachEffect("spark", effect.Get(), true);
  m_Hero->Destroy();
  EXPECT_EQ(effect->GetRootBone()->GetParent(), nullptr);
  EXPECT_FALSE(m_Hero->IsHaveBone("spark"));
  EXPECT_EQ(m_Hero->GetArmatureName(), "");
  EXPECT_EQ(m_Hero->GetAnimation(), "walk");  // the movement stays
  Step(0);
  EXPECT_EQ(m_Hero->GetChildrenCount(), 0);
  m_Hero->GoTo(3);
  m_Hero->Replay();
  Step(1);
}

TEST_F(ArmatureTest, PlaysOnAfterTheCacheIsDropped) {
  m_Hero->SetAnimation("walk");
  m_Manager->UnloadAll();
  EXPECT_FALSE(m_Manager->GetArmatureData("hero"));
  Step(0.125f);
  EXPECT_FLOAT_EQ(m_Hero->GetBonePos("body").x, 30.0f);
  m_Hero->SetAnimation("fast");
  EXPECT_EQ(m_Hero->GetAnimation(), "fast");
  m_Hero->Destroy();  // the last user lets the records go
  EXPECT_EQ(m_Hero->GetAnimation(), "fast");
  EXPECT_TRUE(m_Hero->IsCurAnimationLoop() == false);
}

TEST_F(ArmatureTest, XmlKeepsTheArmaturesFourAttributes) {
  m_Hero->SetPath(m_Folder.substr(0, m_Folder.size() - 1) + "\\");
  m_Hero->SetAnimation("walk");
  m_Hero->SetLoadedAutoPlayFlag(false);
  m_Hero->SetVertexColor(Corvane::Color(0x80FFFFFFu));
  m_Hero->SetZOrder(4);
  TiXmlDocument document;
  m_Hero->SaveXML(&document, true);
  const TiXmlElement* saved = document.RootElement();
  ASSERT_TRUE(saved);
  EXPECT_STREQ(saved->Value(), "Armature");
  EXPECT_EQ(saved->Attribute("PathName"), m_Folder);  // standardised
  EXPECT_STREQ(saved->Attribute("ArmatureName"), "hero");
  EXPECT_STREQ(saved->Attribute("AnimationName"), "walk");
  EXPECT_STREQ(saved->Attribute("LoadedAutoPlay"), "false");
  EXPECT_STREQ(saved->Attribute("Name"), "hero");
  EXPECT_EQ(saved->Attribute("ZOrder"), nullptr);  // no sprite attributes
  EXPECT_EQ(saved->FirstChildElement(), nullptr);  // nor the bones' displays

  m_Manager->UnloadAll();
  RefPointer<SceneNode> loaded(m_Scenes->CreateSceneNode("Armature"));
  ASSERT_TRUE(loaded);
  loaded->LoadXML(document.RootElement());
  Armature* armature = static_cast<Armature*>(loaded.Get());
  EXPECT_EQ(armature->GetPath(), m_Folder);
  EXPECT_EQ(armature->GetArmatureName(), "hero");
  EXPECT_EQ(armature->GetAnimation(), "walk");
  EXPECT_FALSE(armature->IsPlaying());  // set up, not playing
  EXPECT_FALSE(armature->GetLoadedAutoPlayFlag());
  EXPECT_EQ(armature->GetZOrder(), 0);

  TiXmlDocument again;
  armature->SaveXML(&again, true);
  EXPECT_STREQ(again.RootElement()->Attribute("PathName"), m_Folder.c_str());
  EXPECT_STREQ(again.RootElement()->Attribute("LoadedAutoPlay"), "false");
}

}  // namespace

namespace {

// The end handler named by text receives the armature as its own class and
// the user value; its error surfaces from the scene update.
TEST_F(ArmatureTest, ScriptEndHandlers) {
  lua_State* L = m_Script->GetLuaState();
  ASSERT_EQ(RunChunk(L, R"lua(
    Fx = {}
    function Fx:OnEnd(armature, value)
      got = class_info(armature).name .. " " .. armature:GetArmatureName() .. " " .. value
    end
    fx = SceneManager.Instance():CreateSceneNode("Armature")
    assert(fx:LoadArmature("hero"))
    SceneManager.Instance().ActiveScene:AddChild(fx)
    fx:SetAnimation("walk")
    fx:SetScriptAnimationCallback("Fx:OnEnd", 7)
    assert(ArmatureManager.ms_FPS == 25)
    ArmatureManager.ms_FPS = 50  -- the script's copy only
  )lua"),
            "");
  Step(0.2f);
  EXPECT_EQ(ResultOf(L, "__result = fx:GetAnimation() .. tostring(fx:IsPlaying()) .. tostring(got)"), "walktruenil");
  Step(0.2f);
  Step(0);
  EXPECT_EQ(ResultOf(L, "__result = got"), "Armature hero 7");

  ASSERT_EQ(RunChunk(L, R"lua(
    function Fx:OnEnd(armature, value) error("end " .. value) end
    fx:SetScriptAnimationCallback("Fx:OnEnd", 8)
    fx:Replay()
  )lua"),
            "");
  Step(1);
  try {
    Step(0);
    ADD_FAILURE() << "the handler's error did not surface";
  } catch (const Corvane::Exception& e) {
    const std::string report = e.what();
    EXPECT_NE(report.find("File: GlimmetArmature\nLine: 870\n"), std::string::npos) << report;
    EXPECT_NE(report.find("end 8"), std::string::npos) << report;
  }
  // Once stopped, the end changes nothing.
  ASSERT_EQ(RunChunk(L, "fx:StopAnimationCallback() fx:Replay() got = nil"), "");
  Step(1);
  Step(0);
  EXPECT_EQ(ResultOf(L, "__result = tostring(got) .. tostring(fx:GetParent() ~= nil)"), "niltrue");
}

// Armatures that end in the same update are told in turn: one whose
// script end handler fails leaves the others told (the looping one
// replays, the finished one leaves the scene) and the scene updated, and
// its failure surfaces once the update is done.
TEST_F(ArmatureTest, AFailingEndHandlerLeavesTheOtherEndsDone) {
  ASSERT_EQ(RunChunk(m_Script->GetLuaState(), "function Fail(armature, value) error('end ' .. value) end"), "");
  m_Hero->SetAnimation("walk");
  m_Hero->SetScriptAnimationCallback("Fail", 3);
  const RefPointer<Armature> looping = NewArmature("hero"), finished = NewArmature("hero");
  looping->SetAnimation("loop");
  finished->SetAnimation("walk");
  Step(1);
  ASSERT_FALSE(looping->IsPlaying());
  testing::internal::CaptureStderr();
  EXPECT_NE(EngineTest::ThrownDescription([&] { Step(0); }).find("end 3"), std::string::npos);
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(looping->IsPlaying());
  EXPECT_EQ(looping->GetCurrentFrame(), 0);
  EXPECT_EQ(finished->GetParent(), nullptr);
  EXPECT_EQ(m_Hero->GetParent(), m_Scene.Get());
}

}  // namespace
