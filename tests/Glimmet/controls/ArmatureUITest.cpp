// The armature control: bones built from the data as upside-down sprites,
// the frame clock on a stepped clock (speed, tween-in, the end delivered at
// the next update, jumps), end handlers that may drop the control, effects
// riding on bones, and the same poses as the scene armature frame by frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../ArmatureFixtures.h"
#include "../RenderFakes.h"
#include "GlimmetArmature.h"
#include "GlimmetArmatureUI.h"
#include "GlimmetPanel.h"
#include "GlimmetScene.h"
#include "GlimmetSceneManager.h"
#include "GlimmetUISystem.h"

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
<a name="loopy"><b name="p" parent="q"/><b name="q" parent="p"/></a>)";

// "run": the body walks 10 units a frame to x 100 at frame 10 and holds;
// the arm keeps one frame 10 units right of the body, 20 up.
const char* const kAnimations = R"(
<a name="hero">
  <m name="run" dr="20" to="0" drTW="20" lp="0">
    <b name="body" sc="0" dl="0">
      <f x="0" cX="1" cY="1" dI="0" dr="10" twE="0"/><f x="100" cX="1" cY="1" z="2" dI="1" dr="10"/>
    </b>
    <b name="arm" sc="0" dl="0"><f x="10" y="-20" cX="1" cY="1" z="1" dI="0" dr="20"/></b>
  </m>
  <m name="tween" dr="20" to="4" drTW="20" lp="0">
    <b name="body" sc="0" dl="0"><f x="0" cX="1" cY="1" dI="0" dr="20"/></b>
  </m>
  <m name="loop" dr="4" to="0" drTW="4" lp="1">
    <b name="body" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="4"/></b>
  </m>
  <m name="still" dr="0" to="0" drTW="0" lp="0"/>
</a>
<a name="fx">
  <m name="burst" dr="3" to="0" drTW="3" lp="0">
    <b name="spark" sc="0" dl="0"><f cX="1" cY="1" dI="0" dr="3"/></b>
  </m>
</a>
<a name="loopy"/>)";

class ArmatureUITest : public ArmatureFolderFixture {
 protected:
  void SetUp() override {
    ArmatureFolderFixture::SetUp();
    m_UI = std::make_unique<UISystem>();
    m_UI->SetRenderer(&m_Renderer);
    m_Folder = WriteFolder("hero", Skeleton(kArmatures, kAnimations));
    ASSERT_TRUE(m_Manager->LoadFile(m_Folder));
    m_Root = static_cast<UIControl*>(m_UI->CreateControl("Panel"));
    m_Hero = NewArmature("hero");
  }
  void TearDown() override {
    m_Hero = nullptr;
    m_Root = nullptr;
    m_UI->SetRenderer(nullptr);
    m_UI.reset();
    ArmatureFolderFixture::TearDown();
  }

  // A control showing the named armature, under the root.
  RefPointer<ArmatureUI> NewArmature(const std::string& armature) {
    RefPointer<ArmatureUI> control(static_cast<ArmatureUI*>(m_UI->CreateControl("ArmatureUI")));
    control->SetName(armature);
    EXPECT_TRUE(control->LoadArmature(armature));
    m_Root->AddChild(control.Get(), true);
    return control;
  }
  // One frame: the deferred work, then the tree's update.
  void Step(float seconds) {
    m_UI->PreUpdate(0.0f);
    m_Root->Update(seconds);
  }
  float BodyX() const { return m_Hero->GetBonePos("body").x; }

  RecordingRenderer m_Renderer;
  std::unique_ptr<UISystem> m_UI;
  std::string m_Folder;
  RefPointer<UIControl> m_Root;
  RefPointer<ArmatureUI> m_Hero;
};

TEST_F(ArmatureUITest, BonesAreUpsideDownSpritesOfTheControl) {
  EXPECT_EQ(m_Hero->GetClassType()->GetTypeName(), std::string("ArmatureUI"));
  EXPECT_TRUE(m_Hero->IsHaveBone("body"));
  EXPECT_FALSE(m_Hero->IsHaveBone("root"));
  EXPECT_EQ(m_Hero->GetArmatureName(), "hero");
  EXPECT_FALSE(m_Hero->IsPlaying());  // loading starts no movement
  ASSERT_EQ(m_Hero->GetVisualChildrenCount(), 2);
  EXPECT_EQ(m_Hero->GetLogicChildrenCount(), 0);
  for (const char* name : {"body", "arm"}) {
    const SpriteUI* sprite = m_Hero->GetBone(name)->GetSprite();
    EXPECT_EQ(sprite->GetVisualParent(), m_Hero.Get()) << name;
    EXPECT_EQ(sprite->GetScale(), Vector2(1, -1)) << name;
    EXPECT_FALSE(sprite->GetPick()) << name;
    EXPECT_FALSE(sprite->GetAutoSize()) << name;
  }
  EXPECT_EQ(m_Hero->GetBone("arm")->GetParent(), m_Hero->GetBone("body"));
  EXPECT_TRUE(m_Hero->LoadArmature("hero"));  // the same name keeps everything
  EXPECT_EQ(m_Hero->GetVisualChildrenCount(), 2);
  EXPECT_FALSE(m_Hero->LoadArmature("nobody"));
  EXPECT_EQ(m_Hero->GetArmatureName(), "hero");

  // Parents that loop hang from the root.
  RefPointer<ArmatureUI> loopy = NewArmature("loopy");
  EXPECT_EQ(loopy->GetVisualChildrenCount(), 2);

  // A frame shows its display on the sprite, in armature units.
  m_Hero->SetAnimation("run");
  const SpriteUI* body = m_Hero->GetBone("body")->GetSprite();
  EXPECT_EQ(body->GetImageName(), m_Folder + "texture.png");
  EXPECT_EQ(body->GetArea(), Corvane::Rect(0, 0, 8, 4));
  EXPECT_EQ(body->GetBaseShape().Corners[0], Vector2(-4, 2));
  EXPECT_EQ(body->GetBaseShape().Corners[3], Vector2(4, -2));
  EXPECT_TRUE(body->GetCustomVertex());
  EXPECT_EQ(m_Hero->GetBonePos("arm"), Vector2(10, 20));
  EXPECT_EQ(m_Hero->GetBonePos("nobody"), Vector2(0, 0));
  m_Hero->SetTranslate(100, 200);
  EXPECT_EQ(m_Hero->GetBoneAbsPos("arm"), Vector2(110, 220));

  // Colours and shader types reach every sprite; a colour lasts until the
  // bone's next frame.
  m_Hero->SetColor(Corvane::Color(0xFF0000FFu));
  m_Hero->SetShaderType(1);
  EXPECT_EQ(m_Hero->GetShaderType(), 1);
  EXPECT_EQ(m_Hero->GetBone("arm")->GetSprite()->GetShaderType(), 1);
  EXPECT_EQ(body->GetVertexColor().RightBottom.GetColor(), 0xFF0000FFu);
  Step(0.4f);  // frame 10: the body's second frame, display "b", z 2
  EXPECT_EQ(body->GetVertexColor().RightBottom.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(body->GetArea(), Corvane::Rect(8, 0, 16, 4));
  EXPECT_EQ(m_Hero->GetVisualChild(1), body);  // re-sorted by z

  // A bone without a track in the new movement loses its image.
  m_Hero->SetAnimation("tween");
  EXPECT_EQ(m_Hero->GetBone("arm")->GetSprite()->GetImage(), nullptr);
  EXPECT_EQ(m_Hero->GetBone("arm")->GetDisplayIndex(), -1);

  // Destroy takes every sprite; the movement's name stays.
  m_Hero->Destroy();
  EXPECT_EQ(m_Hero->GetVisualChildrenCount(), 0);
  EXPECT_EQ(m_Hero->GetArmatureName(), "");
  EXPECT_EQ(m_Hero->GetAnimation(), "tween");
  EXPECT_FALSE(m_Hero->IsPlaying());
  Step(1);
}

// Speed, tween-in and the end on a clock stepped by 0.04 s: the end comes at
// frame duration + tween-in and, without a handler, the control leaves its
// parent at the next update.
TEST_F(ArmatureUITest, ADeepBoneChainFromAFileIsBuiltPlayedDrawnAndDestroyedWithoutRecursion) {
  constexpr int kDepth = 30000;
  std::string bones, tracks;
  for (int i = 0; i < kDepth; ++i) {
    // The first name in map order is the deepest bone.
    bones += "<b name=\"" + std::to_string(1000000 + i) + "\"";
    if (i + 1 < kDepth) bones += " parent=\"" + std::to_string(1000000 + i + 1) + "\"";
    bones += "><d name=\"a\" pX=\"0\" pY=\"0\"/></b>";
    tracks += "<b name=\"" + std::to_string(1000000 + i) + "\" sc=\"0\" dl=\"0\"><f x=\"1\" cX=\"1\" cY=\"1\" dI=\"0\" dr=\"2\"/></b>";
  }
  ASSERT_TRUE(m_Manager->LoadFile(WriteFolder(
      "deep", Skeleton("<a name=\"deep\">" + bones + "</a>",
                       "<a name=\"deep\"><m name=\"m\" dr=\"2\" to=\"0\" drTW=\"2\" lp=\"0\">" + tracks + "</m></a>"))));
  RefPointer<ArmatureUI> deep = NewArmature("deep");
  EXPECT_EQ(deep->GetVisualChildrenCount(), kDepth);
  EXPECT_EQ(deep->GetBone("1000000")->GetParent(), deep->GetBone("1000001"));
  deep->SetAnimation("m");
  Step(0.05f);
  // Every bone one unit right of its parent: the deepest kDepth units out.
  EXPECT_FLOAT_EQ(deep->GetBonePos("1000000").x, float(kDepth));
  m_Renderer.ClearRenderList();
  m_Root->Render(1.0f);
  m_Root->RemoveChild(deep.Get());
  deep = nullptr;
}

TEST_F(ArmatureUITest, FramesFollowTheClock) {
  const struct {
    const char* movement;
    float speed;
    int endStep;
    int64_t endFrame;
    int32_t tweenIn;
  } cases[] = {{"run", -1.0f, 20, 20, 0}, {"run", 2.0f, 40, 20, 0}, {"tween", 2.0f, 44, 22, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.movement) + " at speed " + std::to_string(c.speed));
    RefPointer<ArmatureUI> hero = NewArmature("hero");
    hero->SetAnimationEx(c.movement, c.speed);
    EXPECT_EQ(hero->GetTweenInFrames(), c.tweenIn);
    for (int step = 1; step < c.endStep; ++step) {
      Step(0.04f);
      ASSERT_TRUE(hero->IsPlaying()) << "step " << step;
      if (c.speed < 0 && step <= 10) {
        EXPECT_FLOAT_EQ(hero->GetBonePos("body").x, 10.0f * float(step));
      }
    }
    Step(0.04f);
    EXPECT_FALSE(hero->IsPlaying());
    EXPECT_EQ(hero->GetCurrentFrame(), c.endFrame);
    EXPECT_EQ(hero->GetLogicParent(), m_Root.Get());
    EXPECT_EQ(m_UI->GetDeferredCallbackCount(), 1u);
    Step(0.04f);
    EXPECT_EQ(hero->GetLogicParent(), nullptr);
    EXPECT_EQ(hero->GetTweenInFrames(), 0);
  }
}

TEST_F(ArmatureUITest, GoToLandsOnItsFrame) {
  m_Hero->StopAnimationCallback();
  for (const float speed : {1.0f, 0.7f, 1.3f}) {
    m_Hero->SetAnimationEx("run", speed);
    // 25 wraps to 5; back from 15 to 5 replays and advances 5; 5 to 12
    // advances 7; 0 and below go back to frame 0.
    const struct { int frame; int64_t target; float x; } jumps[] = {
        {25, 5, 50}, {15, 15, 100}, {5, 5, 50}, {12, 12, 100}, {0, 0, 0}, {-3, 0, 0}, {20, 20, 100}};
    for (const auto& jump : jumps) {
      m_Hero->GoTo(jump.frame);
      EXPECT_EQ(m_Hero->GetCurrentFrame(), jump.target) << jump.frame << " at speed " << speed;
      EXPECT_FLOAT_EQ(BodyX(), jump.x) << jump.frame << " at speed " << speed;
    }
  }
  // Nothing to go to in a movement of duration 0; speed 0 holds the frame.
  m_Hero->SetAnimation("still");
  m_Hero->GoTo(3);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);
  m_Hero->SetAnimationEx("run", 0.0f);
  Step(1);
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);
  EXPECT_TRUE(m_Hero->IsPlaying());
}

TEST_F(ArmatureUITest, PauseContinueStopAndTheCacheDropped) {
  m_Hero->SetAnimation("run");
  Step(0.08f);
  m_Hero->Pause();
  EXPECT_FALSE(m_Hero->IsPlaying());
  Step(0.4f);
  EXPECT_FLOAT_EQ(BodyX(), 20.0f);
  m_Hero->Continue();
  // The records stay with the control when the cache lets them go.
  m_Manager->UnloadAll();
  Step(0.08f);
  EXPECT_FLOAT_EQ(BodyX(), 40.0f);
  m_Hero->Stop();
  m_Hero->Continue();
  Step(0.08f);
  EXPECT_FLOAT_EQ(BodyX(), 40.0f);  // the clock runs, the bones do not
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 6);
  m_Hero->Replay();
  EXPECT_FLOAT_EQ(BodyX(), 0.0f);
  EXPECT_TRUE(m_Hero->GetBone("body")->IsActive());
}

RefPointer<ArmatureUI> g_Held;
std::vector<std::string> g_Ended;

// An end handler that takes the control out of the tree and drops the
// last reference the test held.
void DropOnEnd(ArmatureUI* armature, int value) {
  g_Ended.push_back(armature->GetName() + ":" + std::to_string(value));
  armature->Destroy();
  if (UIControl* parent = armature->GetLogicParent()) parent->RemoveChild(armature);
  g_Held = nullptr;
}

TEST_F(ArmatureUITest, EndsReplayStayOrDropTheControl) {
  // A looping movement replays at the update after its end.
  m_Hero->SetAnimation("loop");
  Step(0.2f);
  EXPECT_FALSE(m_Hero->IsPlaying());
  Step(0);
  EXPECT_TRUE(m_Hero->IsPlaying());
  EXPECT_EQ(m_Hero->GetCurrentFrame(), 0);

  // Without a handler the control stays, showing its last pose.
  m_Hero->StopAnimationCallback();
  m_Hero->SetAnimation("run");
  Step(1);
  Step(0);
  EXPECT_EQ(m_Hero->GetLogicParent(), m_Root.Get());
  EXPECT_FLOAT_EQ(BodyX(), 100.0f);
  EXPECT_NE(m_Hero->GetBone("body")->GetSprite()->GetImage(), nullptr);

  // The queue holds the control while its handler drops it.
  g_Held = NewArmature("hero");
  ArmatureUI* dropped = g_Held.Get();
  dropped->SetEndDelegate(ArmatureUI::EndDelegate(&DropOnEnd));
  dropped->SetAnimation("run");
  g_Ended.clear();
  Step(1);
  Step(0);
  EXPECT_EQ(g_Ended, std::vector<std::string>{"hero:0"});
  EXPECT_EQ(g_Held.Get(), nullptr);
  EXPECT_EQ(m_Root->GetLogicChildrenCount(), 1);
}

TEST_F(ArmatureUITest, EffectsRideOnBones) {
  m_Hero->StopAnimationCallback();
  m_Hero->SetAnimation("run");
  RefPointer<ArmatureUI> placed = NewArmature("fx");
  RefPointer<ArmatureUI> follower = NewArmature("fx");
  follower->SetName("follower");
  RefPointer<ArmatureUI> still = NewArmature("fx");
  m_Hero->AttachEffect("arm", placed.Get());
  m_Hero->AttachEffectEx("body", follower.Get(), true);
  still->SetTranslate(7, 8);
  m_Hero->AttachEffect("root", still.Get());
  EXPECT_EQ(placed->GetLogicParent(), m_Hero.Get());
  EXPECT_EQ(placed->GetTranslate(), Vector2(10, 20));
  EXPECT_EQ(follower->GetLogicParent(), m_Hero->GetBone("body")->GetSprite());
  EXPECT_EQ(follower->GetScale(), Vector2(1, -1));
  EXPECT_EQ(still->GetTranslate(), Vector2(7, 8));  // on the root: where it was
  Step(0.12f);
  EXPECT_FLOAT_EQ(follower->GetRootBone()->GetMatrix().tx, 30.0f);
  EXPECT_EQ(still->GetTranslate(), Vector2(7, 8));

  // Nothing rides on itself, on an ancestor or on what it carries.
  RefPointer<ArmatureUI> outer = NewArmature("fx");
  outer->AddChild(m_Hero.Get(), true);
  m_Hero->AttachEffect("arm", m_Hero.Get());
  m_Hero->AttachEffect("arm", outer.Get());
  placed->AttachEffect("root", m_Hero.Get());
  EXPECT_EQ(m_Hero->GetEffects().size(), 3u);
  EXPECT_TRUE(placed->GetEffects().empty());
  EXPECT_EQ(m_Hero->GetLogicParent(), outer.Get());
  EXPECT_EQ(outer->GetLogicParent(), m_Root.Get());

  // Pausing and continuing reach the effects unless told not to.
  placed->SetAnimation("burst");
  m_Hero->Pause();
  EXPECT_FALSE(placed->IsPlaying());
  m_Hero->ContinueEx(false);
  EXPECT_FALSE(placed->IsPlaying());
  m_Hero->Continue();
  EXPECT_TRUE(placed->IsPlaying());
  follower->Pause();  // with no movement it would end at the next update
  still->Pause();

  // A name finds effects only: the bones' sprites and other children stay.
  RefPointer<UIControl> other(m_UI->CreateControl("Panel"));
  m_Hero->AddChild(other.Get(), true);
  m_Hero->DetachEffectEx("");
  Step(0);
  EXPECT_EQ(other->GetLogicParent(), m_Hero.Get());
  EXPECT_EQ(m_Hero->GetVisualChildrenCount(), 2 + 3);  // sprites, placed, still, other
  EXPECT_EQ(m_Hero->GetEffects().size(), 3u);

  // An effect's own end takes it off the list, a following one too.
  follower->SetAnimation("burst");
  Step(1);
  Step(0);
  EXPECT_EQ(placed->GetLogicParent(), nullptr);
  EXPECT_EQ(placed->GetRootBone()->GetParent(), nullptr);
  EXPECT_EQ(follower->GetLogicParent(), nullptr);
  EXPECT_EQ(follower->GetScale(), Vector2(1, 1));
  ASSERT_EQ(m_Hero->GetEffects().size(), 1u);

  m_Hero->DetachEffectEx("fx");
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  Step(0);
  EXPECT_EQ(still->GetLogicParent(), nullptr);
  m_Hero->AttachEffectEx("body", follower.Get(), true);
  m_Hero->DetachAllEffect();
  EXPECT_EQ(follower->GetRootBone()->GetParent(), nullptr);

  // Another armature drops the effects where they are, unlinked.
  m_Hero->AttachEffect("arm", placed.Get());
  ASSERT_TRUE(m_Hero->LoadArmature("fx"));
  EXPECT_EQ(placed->GetRootBone()->GetParent(), nullptr);
  EXPECT_EQ(placed->GetLogicParent(), m_Hero.Get());
  EXPECT_TRUE(m_Hero->GetEffects().empty());
  Step(1);
}

// One folder as a scene armature and as the control: every bone's matrix
// and colour agree on every frame, through a tween-in, skews, colours, z
// changes and a child whose name sorts before its parent's.
TEST_F(ArmatureUITest, TwinOfTheSceneArmature) {
  const char* const twinArmatures = R"(
<a name="twin">
  <b name="hip"><d name="a" pX="4" pY="2"/></b>
  <b name="arm" parent="hip"><d name="b" pX="1" pY="1"/><d name="a" pX="0" pY="0"/></b>
  <b name="hand" parent="arm"><d name="a" pX="2" pY="2"/></b>
</a>)";
  const char* const twinAnimations = R"(
<a name="twin">
  <m name="idle" dr="6" to="0" drTW="6" lp="1">
    <b name="hip" sc="0" dl="0"><f x="-30" y="5" cX="1" cY="1" dI="0" dr="6"/></b>
  </m>
  <m name="wave" dr="12" to="3" drTW="15" lp="1">
    <b name="hip" sc="0" dl="0">
      <f x="5" y="-3" kX="10" kY="10" cX="1.5" cY="0.5" dI="0" dr="6" twE="0"/>
      <f x="25" y="7" kX="-170" kY="170" cX="1" cY="2" z="3" dI="0" dr="6"/>
    </b>
    <b name="arm" sc="0" dl="0">
      <f x="12" kX="45" kY="30" cX="1" cY="1" pX="2" pY="1" dI="0" dr="4" twE="0">
        <colorTransform r="10" g="0" b="0" a="0" rM="50" gM="100" bM="100" aM="80"/></f>
      <f x="-8" y="6" kX="-45" kY="-60" cX="2" cY="1" dI="1" dr="8"/>
    </b>
    <b name="hand" sc="0" dl="0"><f x="3" y="3" cX="1" cY="1" z="-1" dI="0" dr="12"/></b>
  </m>
</a>)";
  ASSERT_TRUE(m_Manager->LoadFile(WriteFolder("twin", Skeleton(twinArmatures, twinAnimations))));
  SceneManager scenes;
  RefPointer<Scene> scene(new Scene());
  scenes.AddScene(scene.Get());
  scenes.SetActiveScene(scene.Get());
  RefPointer<Armature> node(new Armature());
  ASSERT_TRUE(node->LoadArmature("twin"));
  scene->AddChild(node.Get());
  RefPointer<ArmatureUI> control = NewArmature("twin");

  auto expectTwins = [&](const std::string& when) {
    for (const char* name : {"hip", "arm", "hand"}) {
      const ArmatureBoneBase::Matrix& a = node->GetBone(name)->GetMatrix();
      const ArmatureBoneBase::Matrix& b = control->GetBone(name)->GetMatrix();
      EXPECT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty)
          << name << " " << when;
      EXPECT_EQ(node->GetBone(name)->GetDisplay()->GetVertexColor().LeftTop.GetColor(),
                control->GetBone(name)->GetSprite()->GetVertexColor().LeftTop.GetColor())
          << name << " " << when;
      EXPECT_EQ(node->GetBone(name)->GetDisplayIndex(), control->GetBone(name)->GetDisplayIndex()) << name;
    }
  };
  for (const char* movement : {"idle", "wave"}) {
    node->SetAnimation(movement);
    control->SetAnimation(movement);
    expectTwins(std::string(movement) + " at the start");
    for (int step = 1; step <= 40; ++step) {
      const float dt = step % 3 == 0 ? 0.07f : 0.03f;
      scenes.Update(dt);
      Step(dt);
      expectTwins(std::string(movement) + " step " + std::to_string(step));
    }
  }
  EXPECT_NE(node->GetBone("arm")->GetMatrix().b, 0.0f);  // the movement did turn the bones
}

}  // namespace
