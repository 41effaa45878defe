// Storyboards: the easing curve, the key frames as files hold them, and
// playback on visuals through the instance manager, with handlers that
// stop, restart or destroy what is playing under the walks.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneException.h"
#include "CorvaneResourceGroup.h"
#include "GlimmetControlManager.h"
#include "GlimmetKeySpline.h"
#include "GlimmetStoryboard.h"
#include "GlimmetStoryboardInstance.h"
#include "GlimmetUISystem.h"
#include "LuaTestSupport.h"
#include "ScriptCall.h"
#include "QuadVisual.h"

namespace {

using Corvane::RefPointer;
using Corvane::Vector2;
using EngineTest::QuadVisual;
using Glimmet::KeySpline;
using Glimmet::Storyboard;
using Glimmet::StoryboardInstance;
using Glimmet::StoryboardInstanceManager;
using Glimmet::StoryboardKeyFrameArgs;
using Glimmet::UIEventArgs;
using Glimmet::UIEventHandler;

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- the easing curve -------------------------------------------------------------------------

// x(t) and y(t) of the cubic from (0, 0) to (1, 1), in double precision.
double Bezier(double a, double b, double t) {
  const double u = 1.0 - t;
  return 3.0 * a * t * u * u + 3.0 * b * t * t * u + t * t * t;
}

// y at x by bisection on t: the curve as it is, independent of the solver.
double ReferenceY(const Vector2& p1, const Vector2& p2, double x) {
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 100; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Bezier(p1.x, p2.x, mid) < x ? lo : hi) = mid;
  }
  return Bezier(p1.y, p2.y, 0.5 * (lo + hi));
}

TEST(KeySplineTest, ControlPointsAreClampedIntoTheUnitSquare) {
  struct Case {
    Vector2 p1, p2, storedP1, storedP2;
  };
  const Case cases[] = {
      {{0.1f, 0.2f}, {0.3f, 0.8f}, {0.1f, 0.2f}, {0.3f, 0.8f}},
      {{1.5f, -2.0f}, {-0.5f, 7.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}},
      {{kNaN, 0.5f}, {0.5f, kNaN}, {0.0f, 0.5f}, {0.5f, 0.0f}},
  };
  for (const Case& c : cases) {
    KeySpline spline;
    spline.SetControlPoints(c.p1, c.p2);
    EXPECT_EQ(spline.GetControlPoint1(), c.storedP1);
    EXPECT_EQ(spline.GetControlPoint2(), c.storedP2);
  }
}

TEST(KeySplineTest, FollowsTheCurveFromAnyStartAndStaysInTheUnitInterval) {
  KeySpline line;
  for (float x : {0.0f, 0.25f, 0.7f, 1.0f}) EXPECT_EQ(line.GetValue(x), x);

  const std::pair<Vector2, Vector2> curves[] = {
      {{0.42f, 0.0f}, {0.58f, 1.0f}},  // ease in and out
      {{0.0f, 0.0f}, {0.0f, 1.0f}},    // flat start: x'(0) is 0
      {{1.0f, 0.0f}, {1.0f, 0.0f}},    // flat middle
      {{0.9f, 0.1f}, {0.1f, 0.9f}},    // steep middle
  };
  for (const auto& curve : curves) {
    KeySpline spline;
    spline.SetControlPoints(curve.first, curve.second);
    // Forwards, backwards and jumping: the solver starts from its last t.
    for (float x : {0.0f, 0.05f, 0.3f, 0.5f, 0.51f, 0.9f, 0.999f, 1.0f, 0.2f, 0.95f, 0.01f}) {
      const float y = spline.GetValue(x);
      EXPECT_NEAR(y, ReferenceY(spline.GetControlPoint1(), spline.GetControlPoint2(), x), 0.01)
          << curve.first.x << "," << curve.first.y << " " << curve.second.x << "," << curve.second.y << " at " << x;
    }
    // Outside the segment and not a number: the ends, never NaN.
    EXPECT_EQ(spline.GetValue(-3.0f), 0.0f);
    EXPECT_EQ(spline.GetValue(kNaN), 0.0f);
    EXPECT_EQ(spline.GetValue(4.0f), 1.0f);
  }
}

TEST(StoryboardInstanceTest, BlendRatioCountsWholeFramesAndNeverLeavesTheSegment) {
  struct Case {
    float elapsed, fps;
    uint32_t previous, next;
    float ratio;
  };
  const Case cases[] = {
      {0.5f, 24.0f, 0, 24, 0.5f},
      {0.52f, 24.0f, 0, 24, 0.5f},  // 12.48 frames: still frame 12
      {1.5f, 24.0f, 24, 48, 0.5f},
      // AnimatedFPS lowered mid-segment: the frame lies before the previous
      // key time, which would wrap as unsigned numbers.
      {1.0f, 12.0f, 24, 48, 0.0f},
      {1.0f, 96.0f, 24, 48, 1.0f},
      {0.5f, 24.0f, 24, 24, 0.0f},   // an empty segment
      {0.5f, 24.0f, 48, 24, 0.0f},   // key frames out of order
      {kNaN, 24.0f, 0, 24, 0.0f},
      {1e30f, 24.0f, 0, 4294967295u, 1.0f},
      {-1.0f, 24.0f, 0, 24, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoryboardInstance::BlendRatio(c.elapsed, c.fps, c.previous, c.next), c.ratio)
        << c.elapsed << " s at " << c.fps << " from " << c.previous << " to " << c.next;
}

// --- key frames in files ----------------------------------------------------------------------

// The "Storyboard" element of `xml`, read into a new storyboard.
RefPointer<Storyboard> Read(const std::string& xml, const std::string& name = "S") {
  TiXmlDocument document;
  document.Parse(xml.c_str());
  RefPointer<Storyboard> storyboard(new Storyboard(name));
  storyboard->Load(document.RootElement());
  return storyboard;
}

std::string Written(const Storyboard& storyboard) {
  TiXmlDocument document;
  storyboard.Save(&document);
  TiXmlPrinter printer;
  printer.SetStreamPrinting();
  document.Accept(&printer);
  return printer.CStr();
}

TEST(StoryboardTest, ReadsKeyFramesInDocumentOrderAndWritesThemBack) {
  const RefPointer<Storyboard> s = Read(R"(
    <Storyboard TargetType="Label" Cycle="True">
      text between key frames
      <!-- a comment -->
      <KeyFrame KeyTime="24" InterpolationType="Spline" P1="X:0.25 Y:nan" P2="X:inf">
        <Property Name="Opacity" Value="1"/>
        <Property Name="Opacity" Value="0.5"/>
        and text between properties
        <Property Name="Translate" Value="X:3 Y:4"/>
      </KeyFrame>
      <AnyName KeyTime="-1" InterpolationType="spline" P1="X:0.5 Y:0.5"/>
      <KeyFrame KeyTime="seven" InterpolationType="None"/>
    </Storyboard>)");
  EXPECT_EQ(s->GetTargetType(), "Label");
  EXPECT_TRUE(s->GetCycle());
  const Storyboard::KeyFrameList& frames = s->GetKeyFrames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].keyTime, 24u);
  EXPECT_EQ(frames[0].interpolation, Glimmet::InterpolationType::Spline);
  // Fields that read as not a number or infinite are unreadable: 0.
  EXPECT_EQ(frames[0].p1, Vector2(0.25f, 0.0f));
  EXPECT_EQ(frames[0].p2, Vector2(0.0f, 0.0f));
  EXPECT_EQ(frames[0].properties.at("Opacity"), "1");  // the first of a repeated name
  EXPECT_EQ(frames[0].properties.size(), 2u);
  // "-1" is the last frame there is; only exactly "Spline" is a spline, and
  // the points of any other kind are not read.
  EXPECT_EQ(frames[1].keyTime, 4294967295u);
  EXPECT_EQ(frames[1].interpolation, Glimmet::InterpolationType::None);
  EXPECT_EQ(frames[1].p1, Vector2(0.0f, 0.0f));
  EXPECT_EQ(frames[2].keyTime, 0u);

  const std::string first = Written(*s);
  EXPECT_EQ(first,
            "<Storyboard Name=\"S\" TargetType=\"Label\" Cycle=\"true\">"
            "<KeyFrame KeyTime=\"24\" InterpolationType=\"Spline\" P1=\"X:0.250000 Y:0.000000\" "
            "P2=\"X:0.000000 Y:0.000000\"><Property Name=\"Opacity\" Value=\"1\" />"
            "<Property Name=\"Translate\" Value=\"X:3 Y:4\" /></KeyFrame>"
            "<KeyFrame KeyTime=\"4294967295\" InterpolationType=\"None\" P1=\"X:0.000000 Y:0.000000\" "
            "P2=\"X:0.000000 Y:0.000000\" />"
            "<KeyFrame KeyTime=\"0\" InterpolationType=\"None\" P1=\"X:0.000000 Y:0.000000\" "
            "P2=\"X:0.000000 Y:0.000000\" /></Storyboard>");
  EXPECT_EQ(Written(*Read(first)), first);
}

TEST(StoryboardTest, WithoutATargetTypeNothingElseIsRead) {
  const RefPointer<Storyboard> s =
      Read(R"(<Storyboard Cycle="true"><KeyFrame KeyTime="1" InterpolationType="None"/></Storyboard>)");
  EXPECT_FALSE(s->GetCycle());
  EXPECT_TRUE(s->GetKeyFrames().empty());
  for (const char* text : {"true", "True"}) EXPECT_TRUE(Read(std::string("<S TargetType='V' Cycle='") + text + "'/>")->GetCycle());
  for (const char* text : {"1", "TRUE", ""}) EXPECT_FALSE(Read(std::string("<S TargetType='V' Cycle='") + text + "'/>")->GetCycle());
}

TEST(StoryboardTest, AMissingAttributeThrowsAtItsLineKeepingTheKeyFramesBeforeIt) {
  struct Case {
    const char* keyFrame;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {R"(<K InterpolationType="None"/>)", 113, "a KeyFrame element of a Storyboard without KeyTime"},
      {R"(<K KeyTime="1"/>)", 124, "a KeyFrame element of a Storyboard without InterpolationType"},
      {R"(<K KeyTime="1" InterpolationType="Spline" P2="X:1 Y:1"/>)", 136, "a Spline KeyFrame without the attribute P1, which gives its first control point"},
      {R"(<K KeyTime="1" InterpolationType="Spline" P1="X:1 Y:1"/>)", 146, "a Spline KeyFrame without the attribute P2, which gives its second control point"},
      {R"(<K KeyTime="1" InterpolationType="None"><P Value="1"/></K>)", 169, "a Property element of a Storyboard without Name"},
      {R"(<K KeyTime="1" InterpolationType="None"><P Name="Opacity"/></K>)", 179, "a Property element of a Storyboard without Value"},
  };
  for (const Case& c : cases) {
    TiXmlDocument document;
    document.Parse((std::string("<Storyboard TargetType='Visual'><K KeyTime='5' InterpolationType='None'/>") +
                    c.keyFrame + "</Storyboard>").c_str());
    const RefPointer<Storyboard> s(new Storyboard("S"));
    try {
      s->Load(document.RootElement());
      ADD_FAILURE() << c.keyFrame << " loaded";
    } catch (const Corvane::Exception& e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("File: GlimmetStoryboard\nLine: " + std::to_string(c.line) + "\n"), std::string::npos)
          << c.keyFrame << "\n" << text;
      EXPECT_NE(text.find(std::string("Description: ") + c.message), std::string::npos) << text;
    }
    ASSERT_EQ(s->GetKeyFrames().size(), 1u);
    EXPECT_EQ(s->GetKeyFrames()[0].keyTime, 5u);
  }
}

// --- playback ---------------------------------------------------------------------------------

// What the instances' handlers saw: "k<frame>" for a key frame, "f<frame>"
// for the end, in order, with the target each was raised with.
struct EventLog {
  std::vector<std::string> events;
  std::vector<Glimmet::Visual*> targets;
  void OnKeyFrame(UIEventArgs* args) { Record("k", args); }
  void OnFinished(UIEventArgs* args) { Record("f", args); }
  void Record(const char* kind, UIEventArgs* args) {
    auto* a = static_cast<StoryboardKeyFrameArgs*>(args);
    events.push_back(kind + std::to_string(a->m_pFrameNum));
    targets.push_back(a->m_pTarget);
  }
  std::string Text() const {
    std::string text;
    for (const std::string& e : events) text += (text.empty() ? "" : " ") + e;
    return text;
  }
};

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QuadVisual::Register(*Glimmet::UIControlManager::Instance());
    group = ui.GetResourceGroupManager()->CreateResourceGroup("Anims");
    visual = QuadVisual::Make("v");
  }

  // Files a storyboard for visuals, read from its key frames' XML.
  Storyboard* Add(const std::string& name, const std::string& keyFrames, bool cycle = false) {
    const RefPointer<Storyboard> s = Read(std::string("<Storyboard TargetType='Visual' Cycle='") +
                                          (cycle ? "true" : "false") + "'>" + keyFrames + "</Storyboard>",
                                          name);
    group->AddResource(s.Get());
    return s.Get();
  }
  // Starts the storyboard on the visual, then plays it again from the start
  // with the log's handlers subscribed, so that the log sees what Play
  // raises.
  StoryboardInstance* Start(const std::string& name, Glimmet::Visual* target = nullptr) {
    if (!target) target = visual.Get();
    StoryboardInstance* instance = target->SetStoryboard("Anims." + name).Get();
    if (!instance) return nullptr;
    Listen(instance);
    instance->Play();
    return target->GetStoryboardInstance();
  }
  void Listen(StoryboardInstance* instance) {
    instance->SubscribeEvent(StoryboardInstance::KeyFrameEvent, {UIEventHandler(&log, &EventLog::OnKeyFrame)});
    instance->SubscribeEvent(StoryboardInstance::FinishedEvent, {UIEventHandler(&log, &EventLog::OnFinished)});
  }
  void Step(float seconds) { ui.PreUpdate(seconds); }
  float X() const { return visual->GetTranslateX(); }

  Glimmet::UISystem ui;
  Corvane::ResourceGroup* group = nullptr;
  RefPointer<QuadVisual> visual;
  EventLog log;
};

// A key frame of the visual's x position.
std::string KeyX(int keyTime, float x, const char* kind = "None", const char* points = "") {
  return "<KeyFrame KeyTime='" + std::to_string(keyTime) + "' InterpolationType='" + kind + "' " + points +
         "><Property Name='Translate' Value='X:" + std::to_string(x) + " Y:0'/></KeyFrame>";
}

TEST_F(PlaybackTest, NoneHoldsUntilTheKeyFrameIsReachedAtItsTime) {
  Add("Jump", KeyX(0, 0) + KeyX(48, 100));
  Start("Jump");
  EXPECT_EQ(log.Text(), "k0");  // reached by Play
  Step(1.5f);
  EXPECT_EQ(log.Text(), "k0");  // and not again by the first update
  EXPECT_EQ(X(), 0.0f);
  Step(0.25f);
  EXPECT_EQ(X(), 0.0f);
  Step(0.25f);  // 2 s: 48 frames at 24 per second
  EXPECT_EQ(X(), 100.0f);
  EXPECT_EQ(log.Text(), "k0 k48");
  // The next update finds the end: the instance stops and is told at the
  // end of that manager update, still registered.
  Step(0.1f);
  EXPECT_EQ(log.Text(), "k0 k48 f48");
  StoryboardInstance* instance = visual->GetStoryboardInstance();
  EXPECT_FALSE(instance->IsPlaying());
  EXPECT_TRUE(StoryboardInstanceManager::Instance()->HasInstance(instance));
  Step(1.0f);
  EXPECT_EQ(log.Text(), "k0 k48 f48");
}

// A handler that plays a sound or counts rounds hears each key frame once
// per pass: a replay after the end, a restart in the middle and every new
// round of a cycle reach the key frame at 0 once, however the frames fall.
TEST_F(PlaybackTest, EachPassRaisesEachKeyFrameOnce) {
  const std::string frames = KeyX(0, 0) + KeyX(12, 5);
  Add("Hit", frames);
  StoryboardInstance* hit = Start("Hit");
  for (int i = 0; i < 12; ++i) Step(0.1f);
  hit->Play();  // the next hit, after the end
  Step(0.1f);
  hit->Play();  // and one in the middle
  Step(1.0f);
  EXPECT_EQ(log.Text(), "k0 k12 f12 k0 k0 k12 f12");

  log = EventLog();
  Add("Blink", frames, true);
  Start("Blink");
  for (int i = 0; i < 6; ++i) Step(0.3f);  // each round: 12 frames, then the end restarts it
  EXPECT_EQ(log.Text(), "k0 k12 k0 k12 k0 k12 k0");
  // With one key frame only, each round is its key frame alone.
  log = EventLog();
  Add("Pulse", KeyX(0, 3), true);
  Start("Pulse");
  for (int i = 0; i < 3; ++i) Step(0.1f);
  EXPECT_EQ(log.Text(), "k0 k0 k0 k0");
}

TEST_F(PlaybackTest, ASplineBlendsInWholeFramesThroughItsEasing) {
  Add("Line", KeyX(0, 0, "Spline", "P1='X:0 Y:0' P2='X:1 Y:1'") + KeyX(24, 24));
  Start("Line");
  Step(0.5f);
  EXPECT_FLOAT_EQ(X(), 12.0f);
  Step(0.02f);  // 12.48 frames
  EXPECT_FLOAT_EQ(X(), 12.0f);
  Step(0.03f);  // 13.2 frames
  EXPECT_FLOAT_EQ(X(), 13.0f);

  // An eased segment goes through the curve's y at the frame's share.
  Add("Eased", KeyX(0, 0, "Spline", "P1='X:0.42 Y:0' P2='X:0.58 Y:1'") + KeyX(24, 24));
  Start("Eased");
  Step(0.25f);
  KeySpline curve;
  curve.SetControlPoints(Vector2(0.42f, 0.0f), Vector2(0.58f, 1.0f));
  EXPECT_NEAR(X(), 24.0f * curve.GetValue(0.25f), 1e-4);
  EXPECT_LT(X(), 6.0f);

  // AnimatedFPS halved mid-segment: the frame falls before the previous
  // key time's, and the blend holds at its start instead of wrapping.
  Add("Late", KeyX(0, 0) + KeyX(24, 10, "Spline", "P1='X:0 Y:0' P2='X:1 Y:1'") + KeyX(48, 20));
  Start("Late");
  Step(1.0f);
  EXPECT_EQ(X(), 10.0f);
  ui.SetAnimatedFPS(12.0f);
  Step(0.25f);  // 1.25 s at 12 is frame 15, before 24
  EXPECT_EQ(X(), 10.0f);
}

TEST_F(PlaybackTest, OneLongUpdatePassesKeyFramesInOrderAndACycleDropsTheRest) {
  const std::string frames = KeyX(0, 0) + KeyX(12, 5) + KeyX(24, 9);
  Add("Once", frames);
  Start("Once");
  Step(5.0f);
  // The end too: it is told at the end of the same manager update.
  EXPECT_EQ(log.Text(), "k0 k12 k24 f24");
  EXPECT_EQ(X(), 9.0f);

  log = EventLog();
  Add("Loop", frames, true);
  StoryboardInstance* loop = Start("Loop");
  Step(5.0f);
  // The end restarts it: the first key frame at 0 is applied by the
  // restart and the rest of the five seconds is dropped.
  EXPECT_EQ(log.Text(), "k0 k12 k24 k0");
  EXPECT_EQ(loop->GetElapsed(), 0.0f);
  EXPECT_EQ(X(), 0.0f);
  EXPECT_TRUE(loop->IsPlaying());
}

TEST_F(PlaybackTest, GotoRestsPausedAtAFrame) {
  Add("Walk", KeyX(0, 0, "Spline", "P1='X:0 Y:0' P2='X:1 Y:1'") + KeyX(24, 24));
  StoryboardInstance* walk = Start("Walk");
  walk->Goto(6);
  EXPECT_FLOAT_EQ(X(), 6.0f);
  EXPECT_TRUE(walk->IsPaused());
  Step(1.0f);
  EXPECT_FLOAT_EQ(X(), 6.0f);
  walk->Goto(0);
  EXPECT_EQ(X(), 0.0f);
  log = EventLog();
  // At or after the last key frame: a stop inside Goto, told at the next
  // manager update.
  walk->Goto(30);
  EXPECT_EQ(X(), 24.0f);
  EXPECT_FALSE(walk->IsPlaying());
  EXPECT_EQ(log.Text(), "k0 k24");
  Step(0.1f);
  EXPECT_EQ(log.Text(), "k0 k24 f24");
}

TEST_F(PlaybackTest, PropertiesTheTargetLacksAreSkippedAndNoKeyFramesEndAtTheNextUpdate) {
  Add("Odd", "<KeyFrame KeyTime='0' InterpolationType='None'><Property Name='NoSuch' Value='1'/>"
             "<Property Name='Tag' Value='7'/></KeyFrame>");
  Start("Odd");
  EXPECT_EQ(visual->GetTag(), 7);
  Add("Empty", "");
  StoryboardInstance* empty = Start("Empty");
  EXPECT_TRUE(empty->IsPlaying());
  Step(0.1f);
  EXPECT_EQ(log.Text(), "k0 f0");

  // An instance without a target plays and raises its events, setting
  // nothing.
  log = EventLog();
  Storyboard* odd = static_cast<Storyboard*>(group->GetResource("Odd"));
  const RefPointer<StoryboardInstance> loose(new StoryboardInstance(odd));
  Listen(loose.Get());
  loose->Play();
  loose->Update(1.0f);
  ui.PreUpdate(0.1f);
  EXPECT_EQ(log.Text(), "k0 f0");
  EXPECT_EQ(log.targets, std::vector<Glimmet::Visual*>(2, nullptr));
}

TEST_F(PlaybackTest, AStoryboardOutlivesItsGroupWhileItPlays) {
  Add("Jump", KeyX(0, 0) + KeyX(24, 100));
  Start("Jump");
  ui.GetResourceGroupManager()->DestroyResourceGroup("Anims");
  Step(1.0f);
  EXPECT_EQ(X(), 100.0f);
  visual->SetStoryboard("");
}

// Handlers that change what plays under the walk.
struct Meddler {
  RefPointer<QuadVisual>* owner = nullptr;
  std::string restartWith;
  int calls = 0;
  void DropVisual(UIEventArgs*) {
    ++calls;
    *owner = nullptr;
  }
  void Restart(UIEventArgs* args) {
    ++calls;
    static_cast<StoryboardKeyFrameArgs*>(args)->m_pTarget->SetStoryboard(restartWith);
  }
};

TEST_F(PlaybackTest, AVisualDestroyedByAHandlerEndsItsUpdateAndFinishesWithoutATarget) {
  Add("Jump", KeyX(0, 0) + KeyX(12, 5) + KeyX(24, 9));
  StoryboardInstance* instance = Start("Jump");
  Meddler meddler{&visual, {}};
  instance->SubscribeEvent(StoryboardInstance::KeyFrameEvent, {UIEventHandler(&meddler, &Meddler::DropVisual)});
  const int before = Glimmet::Visual::GetTotalCount();
  Step(5.0f);  // the next key frame's handler releases the last reference
  EXPECT_EQ(meddler.calls, 1);
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before - 1);
  EXPECT_EQ(log.Text(), "k0 k12");
  EXPECT_EQ(StoryboardInstanceManager::Instance()->GetInstanceCount(), 0u);
  Step(1.0f);
  EXPECT_EQ(log.Text(), "k0 k12");

  // Finished while its visual lived, told after the visual went: the
  // finished list keeps the instance, and the event names no target.
  log = EventLog();
  visual = QuadVisual::Make("w");
  Add("Short", KeyX(0, 1));
  Start("Short")->Goto(5);
  visual = nullptr;
  Step(0.1f);
  EXPECT_EQ(log.Text(), "k0 k0 f0");
  EXPECT_EQ(log.targets.back(), nullptr);
}

TEST_F(PlaybackTest, AHandlerThatRestartsTheStoryboardEndsTheOldRun) {
  Add("Jump", KeyX(0, 0) + KeyX(12, 5) + KeyX(24, 9));
  Add("Other", KeyX(0, 50) + KeyX(48, 60));
  StoryboardInstance* first = Start("Jump");
  Meddler meddler;
  meddler.restartWith = "Anims.Other";
  first->SubscribeEvent(StoryboardInstance::KeyFrameEvent, {UIEventHandler(&meddler, &Meddler::Restart)});
  Step(5.0f);
  // The old run stopped at its first handler; the new one started at 0.
  EXPECT_EQ(meddler.calls, 1);
  EXPECT_EQ(X(), 50.0f);
  ASSERT_NE(visual->GetStoryboardInstance(), nullptr);
  EXPECT_EQ(visual->GetStoryboardInstance()->GetStoryboard()->GetName(), "Other");
  EXPECT_EQ(StoryboardInstanceManager::Instance()->GetInstanceCount(), 1u);

  // The same from a handler of the first key frame that Play raises: only
  // the instance that plays at the end is registered.
  Add("Again", KeyX(0, 1));
  RefPointer<QuadVisual> other(QuadVisual::Make("o"));
  meddler.restartWith = "";
  ui.SubscribeGlobalEvent("StoryboardInstance::KeyFrameEvent", UIEventHandler(&meddler, &Meddler::Restart));
  EXPECT_EQ(other->SetStoryboard("Anims.Again").Get(), nullptr);
  EXPECT_EQ(other->GetStoryboardInstance(), nullptr);
  EXPECT_EQ(StoryboardInstanceManager::Instance()->GetInstanceCount(), 1u);
}

TEST_F(PlaybackTest, AnInstanceRemovedByAnotherInstancesHandlerIsNotAdvanced) {
  Add("Jump", KeyX(0, 0) + KeyX(24, 100));
  RefPointer<QuadVisual> a(QuadVisual::Make("a")), b(QuadVisual::Make("b"));
  StoryboardInstance* first = Start("Jump", a.Get());
  StoryboardInstance* second = Start("Jump", b.Get());
  // Whichever the manager walks first stops the other's storyboard.
  struct Stopper {
    Glimmet::Visual* a;
    Glimmet::Visual* b;
    void OnKeyFrame(UIEventArgs* args) {
      Glimmet::Visual* target = static_cast<StoryboardKeyFrameArgs*>(args)->m_pTarget;
      (target == a ? b : a)->SetStoryboard("");
    }
  } stopper{a.Get(), b.Get()};
  for (StoryboardInstance* instance : {first, second})
    instance->SubscribeEvent(StoryboardInstance::KeyFrameEvent,
                             {UIEventHandler(&stopper, &Stopper::OnKeyFrame)});
  Step(1.0f);
  EXPECT_EQ(int(a->GetTranslateX() == 100.0f) + int(b->GetTranslateX() == 100.0f), 1);
  EXPECT_EQ(StoryboardInstanceManager::Instance()->GetInstanceCount(), 1u);
}

}  // namespace

// --- scripts ----------------------------------------------------------------------------------

class StoryboardScriptTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    L = ui.GetLuaState();
    ASSERT_NE(L, nullptr);
    // The script holds the visual's only reference from here on: a count it
    // took itself, so that it may give it back.
    Glimmet::Script::Push(L, static_cast<Glimmet::Visual*>(visual.Get()));
    lua_setglobal(L, "visual");
    ASSERT_EQ(RunChunk(L, "visual:IncRefCount()"), "");
    raw = visual.Get();
    visual = nullptr;
  }
  lua_State* L = nullptr;
  QuadVisual* raw = nullptr;
};

TEST_F(StoryboardScriptTest, HandlersLogFrameNumbersAndTheFinish) {
  Add("Jump", KeyX(0, 0) + KeyX(12, 5) + KeyX(24, 9));
  ASSERT_EQ(RunChunk(L, R"(
    log = ''
    function OnKey(args) log = log .. 'k' .. args.m_pFrameNum .. ' ' end
    function OnEnd(args) log = log .. 'f' .. args.m_pFrameNum .. ':' .. args.m_pTarget.Name end
    local instance = visual:SetUIStoryBoard('Anims.Jump')
    instance:SubscribeScriptedEvent('StoryboardInstance::KeyFrameEvent', 'OnKey')
    instance:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'OnEnd')
  )"),
            "");
  Step(0.6f);
  Step(0.6f);
  Step(0.1f);
  // Subscribed after the visual's Play reached key frame 0: the updates
  // raise the key frames after it.
  EXPECT_EQ(ResultOf(L, "__result = log"), "k12 k24 f24:v");
  EXPECT_EQ(raw->GetTranslateX(), 9.0f);
  ASSERT_EQ(RunChunk(L, "visual:DecRefCount()"), "");
}

// The finished event's target is held while its handlers run, as a key
// frame's is: the handler that lets the visual go and a later one both read
// it whole, and it goes when the raise is over.
TEST_F(StoryboardScriptTest, AFinishedHandlerThatFreesTheTargetLeavesItWholeForTheRaise) {
  Add("Jump", KeyX(0, 0) + KeyX(12, 5));
  ASSERT_EQ(RunChunk(L, R"(
    log = ''
    function Free(args)
      visual:DecRefCount()
      collectgarbage() collectgarbage()
      log = log .. 'free:' .. args.m_pTarget.Name .. ' '
    end
    function After(args) log = log .. 'after:' .. args.m_pTarget.Name end
    local instance = visual:SetUIStoryBoard('Anims.Jump')
    instance:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'Free')
    instance:SubscribeScriptedEvent('StoryboardInstance::FinishedEvent', 'After')
  )"),
            "");
  const int before = Glimmet::Visual::GetTotalCount();
  Step(1.0f);
  Step(0.1f);
  EXPECT_EQ(ResultOf(L, "__result = log"), "free:v after:v");
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before - 1);
  EXPECT_NE(RunChunk(L, "return visual.Name").find("Trying to use a destroyed object of class"), std::string::npos);
}

TEST_F(StoryboardScriptTest, AHandlerMayRestartOrDestroyTheVisual) {
  Add("Jump", KeyX(0, 0) + KeyX(12, 5) + KeyX(24, 9));
  Add("Other", KeyX(0, 50) + KeyX(48, 60));
  ASSERT_EQ(RunChunk(L, R"(
    log = ''
    function Restart(args)
      log = log .. 'r' .. args.m_pFrameNum .. ' '
      if args.m_pFrameNum == 12 then
        local again = visual:SetUIStoryBoard('Anims.Other')
        again:SubscribeScriptedEvent('StoryboardInstance::KeyFrameEvent', 'Destroy')
      end
    end
    function Destroy(args)
      log = log .. 'd' .. args.m_pFrameNum .. ' '
      visual:DecRefCount()
    end
    visual:SetUIStoryBoard('Anims.Jump'):SubscribeScriptedEvent('StoryboardInstance::KeyFrameEvent', 'Restart')
  )"),
            "");
  const int before = Glimmet::Visual::GetTotalCount();
  Step(0.6f);  // reaches 12: restarts with Other, whose key frame at 48 destroys the visual
  Step(3.0f);
  Step(1.0f);
  EXPECT_EQ(ResultOf(L, "__result = log"), "r12 d48 ");
  EXPECT_EQ(Glimmet::Visual::GetTotalCount(), before - 1);
  EXPECT_EQ(StoryboardInstanceManager::Instance()->GetInstanceCount(), 0u);
  // The script's reference to the destroyed visual raises a script error.
  EXPECT_NE(RunChunk(L, "visual:SetUIStoryBoard('Anims.Jump')"), "");
}
