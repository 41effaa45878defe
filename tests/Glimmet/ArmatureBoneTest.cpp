// Bones on their own: blending two key frames, a frame's matrix and colour,
// and stepping a track in whole frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GlimmetArmatureBone.h"
#include "GlimmetSprite.h"

using namespace Glimmet;
using Corvane::Color;
using Corvane::RefPointer;

namespace {

ArmatureFrameData Frame(float x, int32_t dr, int32_t twE = 0, int32_t dI = 0) {
  ArmatureFrameData f;
  f.x = x;
  f.cX = f.cY = 1.0f;
  f.dr = dr;
  f.twE = twE;
  f.dI = dI;
  return f;
}

ArmatureFrameData Colored(uint32_t offsets, uint32_t multipliers) {
  ArmatureFrameData f = Frame(0, 1);
  f.hasColor = true;
  f.colorOffset = offsets;
  f.colorMultiplier = multipliers;
  return f;
}

TEST(ArmatureBoneTest, SkewsBlendTheShortWayRound) {
  struct Case {
    float from, to, ratio, skew;
  } cases[] = {
      {170, -170, 0.5f, -180},   // through 180, not 0
      {170, -170, 0.25f, -185},  // s = 170 - 360 = -190
      {-170, 170, 0.5f, 180},    // s = -170 + 360 = 190
      {10, -30, 0.5f, -10},      // near angles blend directly
      {0, 180, 0.5f, 90},        // exactly 180 apart: directly too
  };
  for (const Case& c : cases) {
    ArmatureFrameData from = Frame(0, 1), to = Frame(0, 1), out;
    from.kX = from.kY = c.from;
    to.kX = to.kY = c.to;
    ArmatureBone::BlendFrames(to, from, c.ratio, out);
    EXPECT_FLOAT_EQ(out.kX, c.skew) << c.from << " to " << c.to;
    EXPECT_FLOAT_EQ(out.kY, c.skew) << c.from << " to " << c.to;
  }
}

TEST(ArmatureBoneTest, BlendsTakeZAndDisplayFromTheFrameBlendedFrom) {
  ArmatureFrameData from = Frame(10, 4), to = Frame(20, 8), out;
  from.z = 3;
  to.z = 9;
  from.dI = 1;
  to.dI = 2;
  to.cY = 3.0f;
  out.twE = 77;
  out.dr = 55;
  ArmatureBone::BlendFrames(to, from, 0.25f, out);
  EXPECT_FLOAT_EQ(out.x, 12.5f);
  EXPECT_FLOAT_EQ(out.cY, 1.5f);
  EXPECT_EQ(out.z, 3);
  EXPECT_EQ(out.dI, 1);
  EXPECT_EQ(out.twE, 77);  // kept from the last blend
  EXPECT_EQ(out.dr, 55);
  EXPECT_FALSE(out.hasColor);
}

TEST(ArmatureBoneTest, ColoursBlendByteWise) {
  struct Case {
    ArmatureFrameData from, to;
    float ratio;
    uint32_t offsets, multipliers;
  } cases[] = {
      // A frame without colour counts as offsets 0 and multipliers 100.
      {Colored(0, 0x32323232), Frame(0, 1), 0.5f, 0, 0x4B4B4B4B},
      {Frame(0, 1), Colored(0, 0x32323232), 0.5f, 0, 0x4B4B4B4B},
      // Each byte on its own, truncated towards zero, modulo 256.
      {Colored(0x000A00FF, 0x64646464), Colored(0x00000A00, 0x64646464), 0.3f, 0x000703B3, 0x64646464},
      {Colored(0x00000000, 0x00000010), Colored(0x000000FF, 0x00000001), 0.999f, 0x000000FE, 0x00000002},
  };
  for (const Case& c : cases) {
    ArmatureFrameData out;
    ArmatureBone::BlendFrames(c.to, c.from, c.ratio, out);
    EXPECT_TRUE(out.hasColor);
    EXPECT_EQ(out.colorOffset, c.offsets) << std::hex << c.offsets;
    EXPECT_EQ(out.colorMultiplier, c.multipliers) << std::hex << c.multipliers;
  }
}

TEST(ArmatureBoneTest, FrameColours) {
  struct Case {
    ArmatureFrameData frame;
    uint32_t color;
  } cases[] = {
      {Frame(0, 1), 0xFFFFFFFF},                      // no colour: white
      {Colored(0, 0x64646464), 0xFEFEFEFE},           // 100 % gives 254
      {Colored(0, 0x32646464), 0x7FFEFEFE},           // alpha 50 % gives 127
      {Colored(0x00000010, 0x00646400), 0x00FEFE10},  // red 0 % plus 16
      {Colored(0xCE000000, 0x64000000), 0xFF000000},  // an offset of -50 is 206: held at 255
  };
  for (const Case& c : cases) EXPECT_EQ(ArmatureBone::FrameColor(c.frame).GetColor(), c.color) << std::hex << c.color;
}

TEST(ArmatureBoneTest, MatricesSkewScaleAndCompose) {
  ArmatureFrameData f = Frame(5, 1);
  f.y = 7;
  f.cX = 2;
  f.cY = 3;
  f.pX = 1;
  f.pY = 1;
  ArmatureBone::Matrix m = ArmatureBone::LocalMatrix(f);  // no skew: no trigonometry
  EXPECT_EQ(m.a, 2.0f);
  EXPECT_EQ(m.b, 0.0f);
  EXPECT_EQ(m.c, 0.0f);
  EXPECT_EQ(m.d, 3.0f);
  EXPECT_EQ(m.tx, 3.0f);   // x - pX a + pY c
  EXPECT_EQ(m.ty, 10.0f);  // y - pX b + pY d
  f.kX = f.kY = 90;
  m = ArmatureBone::LocalMatrix(f);
  EXPECT_NEAR(m.a, 0.0f, 1e-6f);
  EXPECT_NEAR(m.b, 2.0f, 1e-6f);
  EXPECT_NEAR(m.c, -3.0f, 1e-6f);
  EXPECT_NEAR(m.d, 0.0f, 1e-6f);
  // The local matrix followed by the parent's: a point goes through both.
  ArmatureBone::Matrix parent;
  parent.a = 0;
  parent.b = 1;
  parent.c = -1;
  parent.d = 0;
  parent.tx = 100;
  parent.ty = 50;
  const ArmatureBone::Matrix both = ArmatureBone::Compose(m, parent);
  auto apply = [](const ArmatureBone::Matrix& t, float x, float y) {
    return std::make_pair(t.a * x + t.c * y + t.tx, t.b * x + t.d * y + t.ty);
  };
  const auto inner = apply(m, 2, 3);
  const auto outer = apply(parent, inner.first, inner.second);
  const auto direct = apply(both, 2, 3);
  EXPECT_NEAR(direct.first, outer.first, 1e-4f);
  EXPECT_NEAR(direct.second, outer.second, 1e-4f);
}

// A root bone with one child whose track walks the frames.
class BoneTrackTest : public testing::Test {
 protected:
  BoneTrackTest() : m_Root(new ArmatureBone("root")), m_Bone(new ArmatureBone("bone")) {
    m_Root->AddChild(m_Bone.Get());
  }
  float ShownX() const { return m_Bone->GetMatrix().tx; }

  RefPointer<ArmatureBone> m_Root;
  RefPointer<ArmatureBone> m_Bone;
};

TEST_F(BoneTrackTest, TracksStepInWholeFrames) {
  // Frame 0 blends over 4 frames; frame 1 holds for 2 (twE -1); frame 2
  // would blend towards frame 3 but frame 3 hides (dI -1).
  const std::vector<ArmatureFrameData> track = {Frame(0, 4), Frame(40, 2, -1), Frame(100, 2), Frame(200, 1, 0, -1)};
  m_Bone->StartTrack(&track, 0, 0, 0);
  EXPECT_EQ(ShownX(), 0.0f);
  const struct {
    int step;
    float x;
  } steps[] = {{1, 10}, {2, 30}, {1, 40}, {1, 40}, {1, 100}, {1, 100}, {0, 100}, {-3, 100}, {1, 200}};
  for (const auto& s : steps) {
    m_Root->AdvanceFrames(s.step);
    EXPECT_FLOAT_EQ(ShownX(), s.x) << "after a step of " << s.step;
  }
  EXPECT_TRUE(m_Bone->IsActive());
  EXPECT_EQ(m_Bone->GetDisplayIndex(), -1);
  m_Root->AdvanceFrames(1);  // past the last frame
  EXPECT_FALSE(m_Bone->IsActive());
  // One big step walks through the frames it passes.
  m_Bone->StartTrack(&track, 0, 0, 0);
  m_Root->AdvanceFrames(7);
  EXPECT_FLOAT_EQ(ShownX(), 100.0f);
  EXPECT_EQ(m_Bone->GetFrameIndex(), 2);
}

TEST_F(BoneTrackTest, TweenInBlendsFromTheLastPose) {
  const std::vector<ArmatureFrameData> before = {Frame(-40, 1)};
  const std::vector<ArmatureFrameData> track = {Frame(0, 2), Frame(20, 2)};
  m_Bone->StartTrack(&before, 0, 0, 0);
  m_Bone->StartTrack(&track, 4, 0, 0);
  EXPECT_EQ(ShownX(), -40.0f);  // nothing applied yet
  m_Root->AdvanceFrames(1);
  EXPECT_FLOAT_EQ(ShownX(), -30.0f);
  m_Root->AdvanceFrames(4);  // the tween ends and one frame of the track passes
  EXPECT_FLOAT_EQ(ShownX(), 10.0f);
  EXPECT_FALSE(m_Bone->GetLastApplied() == &track[0]);
  m_Bone->RestartTrack();  // no tween-in again
  EXPECT_EQ(m_Bone->GetLastApplied(), &track[0]);
}

TEST_F(BoneTrackTest, ASingleFrameTrackStopsTheBonesBelow) {
  RefPointer<ArmatureBone> child(new ArmatureBone("child"));
  m_Bone->AddChild(child.Get());
  const std::vector<ArmatureFrameData> still = {Frame(5, 10)};
  const std::vector<ArmatureFrameData> moving = {Frame(0, 2), Frame(10, 2)};
  m_Bone->StartTrack(&still, 0, 0, 0);
  child->StartTrack(&moving, 0, 0, 0);
  EXPECT_FALSE(m_Bone->IsActive());
  EXPECT_EQ(ShownX(), 5.0f);
  m_Root->AdvanceFrames(1);
  EXPECT_EQ(child->GetMatrix().tx, 5.0f);  // its first frame under its parent, never stepped
  EXPECT_EQ(child->GetLastApplied(), &moving[0]);
}

TEST_F(BoneTrackTest, NoTrackOrAnEmptyOneHides) {
  const std::vector<ArmatureFrameData> empty;
  m_Bone->SetDisplayIndex(0);  // no display list: hidden anyway
  EXPECT_EQ(m_Bone->GetDisplay()->GetImage(), nullptr);
  for (const std::vector<ArmatureFrameData>* track :
       {&empty, static_cast<const std::vector<ArmatureFrameData>*>(nullptr)}) {
    m_Bone->StartTrack(track, 3, 0, 0);
    EXPECT_FALSE(m_Bone->IsActive());
    EXPECT_FALSE(m_Bone->HasTrack());
    EXPECT_EQ(m_Bone->GetDisplayIndex(), -1);
    m_Root->AdvanceFrames(5);
    m_Bone->RestartTrack();
  }
}

TEST_F(BoneTrackTest, FileValuesNeverOverflow) {
  // Durations of 0 and below, and huge steps: the track ends or holds.
  const std::vector<ArmatureFrameData> track = {Frame(0, 0), Frame(1, -5), Frame(2, INT32_MAX)};
  m_Bone->StartTrack(&track, 0, 0, 0);
  m_Root->AdvanceFrames(INT32_MAX);
  m_Root->AdvanceFrames(INT32_MAX);
  EXPECT_EQ(m_Bone->GetFrameIndex(), 1);  // a negative duration never completes
  m_Bone->StartTrack(&track, INT32_MAX, 0, 0);
  m_Root->AdvanceFrames(INT32_MAX);
  EXPECT_TRUE(std::isfinite(ShownX()));
}

}  // namespace
