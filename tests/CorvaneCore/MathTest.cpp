#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "CorvaneMath.h"
#include "CorvaneRandom.h"

using namespace Corvane;

TEST(Math, ClampsSignsAndRounding) {
  struct ICase {
    int value, min, max, expected;
  };
  const ICase clamps[] = {{7, 0, 5, 5}, {-3, 0, 5, 0}, {3, 0, 5, 3}, {5, 10, 0, 10}, {15, 10, 0, 0}, {-4, 10, 0, 10}};
  for (const ICase& c : clamps) {
    EXPECT_EQ(Math::IClamp(c.value, c.min, c.max), c.expected) << c.value << " " << c.min << " " << c.max;
    EXPECT_EQ(Math::Clamp(float(c.value), float(c.min), float(c.max)), float(c.expected));
  }
  EXPECT_EQ(Math::Sign(-0.5f), -1.0f);
  EXPECT_EQ(Math::Sign(0.0f), 0.0f);
  EXPECT_EQ(Math::ISign(42), 1);
  EXPECT_EQ(Math::IAbs(-7), 7);
  EXPECT_EQ(Math::IFloor(-1.5f), -2);
  EXPECT_EQ(Math::ICeil(-1.5f), -1);
  // Out of the int range or NaN: saturated or 0, never undefined.
  EXPECT_EQ(Math::IFloor(1e20f), INT_MAX);
  EXPECT_EQ(Math::ICeil(-1e20f), INT_MIN);
  EXPECT_EQ(Math::IFloor(NAN), 0);
  struct TruncCase {
    double value;
    int expected;
  };
  const TruncCase truncs[] = {{-1.5, -1},           {1.99, 1},          {2147483646.9, 2147483646},
                              {2147483647.5, INT_MAX}, {-2147483648.9, INT_MIN}, {3e9, INT_MAX},
                              {-1e300, INT_MIN},    {INFINITY, INT_MAX}, {-INFINITY, INT_MIN},
                              {NAN, 0}};
  for (const TruncCase& c : truncs) EXPECT_EQ(Math::ITrunc(c.value), c.expected) << c.value;
  EXPECT_TRUE(Math::RealEqual(1.0f, 1.05f, 0.05f));
  EXPECT_FALSE(Math::RealEqual(1.0f, 1.06f, 0.05f));
}

TEST(Math, ClampedInverseTrigonometry) {
  EXPECT_EQ(Math::ASin(1.0f).Value(), kHalfPi);
  EXPECT_EQ(Math::ASin(-2.0f).Value(), -kHalfPi);
  EXPECT_EQ(Math::ACos(2.0f).Value(), 0.0f);
  EXPECT_EQ(Math::ACos(-1.0f).Value(), kPi);
  EXPECT_FLOAT_EQ(Math::ACos(0.5f).Value(), std::acos(0.5f));
  EXPECT_FLOAT_EQ(Math::ATan(1.0f).Value(), kPi / 4);
  EXPECT_FLOAT_EQ(Math::Sin(Degree(90.0f)), 1.0f);
  EXPECT_FLOAT_EQ(Math::Cos(Radian(kPi)), -1.0f);
  float s, c;
  Math::SinCos(Degree(180.0f), s, c);
  EXPECT_NEAR(s, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c, -1.0f);
}

TEST(Math, FastApproximations) {
  EXPECT_NEAR(Math::FastInvSqrt(4.0f), 0.49915f, 5e-6f);
  EXPECT_NEAR(Math::FastSqrt(16.0f), 4.0f, 0.01f);
  struct LogCase {
    unsigned n;
    int log;
  };
  for (LogCase c : {LogCase{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1023, 9}, {1024, 10}, {0xFFFFFFFFu, 31}})
    EXPECT_EQ(Math::FastLog(c.n), c.log) << c.n;

  // The axes and the origin are exact.
  EXPECT_EQ(Math::FastATan2(0, 0), 0.0f);
  EXPECT_EQ(Math::FastATan2(0, -1), kPi);
  EXPECT_EQ(Math::FastATan2(0, 1), 0.0f);
  EXPECT_EQ(Math::FastATan2(1, 0), kHalfPi);
  EXPECT_EQ(Math::FastATan2(-1, 0), -kHalfPi);

  // Everywhere else within 1.2e-5 of atan2, in every quadrant and on both
  // sides of the diagonal where the polynomial switches form.
  float worst = 0.0f;
  for (int i = -60; i <= 60; ++i) {
    for (int j = -60; j <= 60; ++j) {
      const float y = float(i) * 0.37f, x = float(j) * 0.41f;
      const float error = std::fabs(Math::FastATan2(y, x) - std::atan2(y, x));
      if (error > worst) worst = error;
      ASSERT_LE(error, 1.2e-5f) << "y=" << y << " x=" << x;
    }
  }
  EXPECT_GT(worst, 0.0f);
}

TEST(Math, RandomFunctionsReplayTheCRuntimeSequence) {
  // A reference of the Windows C runtime generator, to check that every
  // random function draws exactly one number from the engine's generator.
  uint32_t state = 1;
  const auto next = [&state] {
    state = state * 214013u + 2531011u;
    return int((state >> 16) & 0x7FFF);
  };

  Math::Srand(1);
  EXPECT_EQ(Math::Rand(), 41);
  EXPECT_EQ(Math::Rand(), 18467);
  EXPECT_EQ(Math::Rand(), 6334);
  for (int i = 0; i < 3; ++i) next();

  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(Math::UnitRandom(), float(next()) * (1.0f / 32767.0f));
    EXPECT_EQ(Math::RangeRandom(-2.0f, 6.0f), -2.0f + float(next()) * (1.0f / 32767.0f) * 8.0f);
    EXPECT_EQ(Math::SymmetricRandom(), 2.0f * (float(next()) * (1.0f / 32767.0f)) - 1.0f);
    EXPECT_EQ(Math::IRangeRandom(-3, 9), -3 + next() % 13);
  }

  // The widest range does not overflow; a reversed range gives its start
  // and draws nothing.
  const uint32_t before = RandomGenerator::GetState();
  EXPECT_EQ(Math::IRangeRandom(5, 4), 5);
  EXPECT_EQ(Math::IRangeRandom(5, -100), 5);
  EXPECT_EQ(RandomGenerator::GetState(), before);
  const int wide = Math::IRangeRandom(INT_MIN, INT_MAX);
  EXPECT_EQ(wide, INT_MIN + next());

  // A seed whose first draw is 32767 gives a unit random of exactly 1.
  uint32_t seed = 0;
  while ((((seed * 214013u + 2531011u) >> 16) & 0x7FFF) != 0x7FFF) ++seed;
  Math::Srand(seed);
  EXPECT_EQ(Math::UnitRandom(), 1.0f);
}

TEST(Math, CurvesAndGeometry) {
  const float p[4] = {0, 10, 20, 40};
  EXPECT_EQ(Math::Bezier(0.0f, 0, 10, 20, 40), 0.0f);
  EXPECT_EQ(Math::Bezier(1.0f, p), 40.0f);
  EXPECT_FLOAT_EQ(Math::Bezier(0.5f, p), 0.125f * 0 + 0.375f * 10 + 0.375f * 20 + 0.125f * 40);

  const Vector2 a(0, 0), b(10, 0), c(0, 10);
  struct TriCase {
    Vector2 p;
    bool inside;
  };
  const TriCase tri[] = {
      {{2, 2}, true},   {{5, 5}, true},  // on the hypotenuse
      {{0, 0}, true},   {{5, 0}, true},   {{5.00004f, 5.00004f}, true},  // just outside, within the 0.001 edge band
      {{5.0001f, 5.0001f}, false}, {{6, 6}, false},  {{-1, 2}, false}, {{2, -0.5f}, false},
  };
  for (const TriCase& t : tri) {
    EXPECT_EQ(Math::IsInTriangle(t.p, a, b, c), t.inside) << t.p.x << "," << t.p.y;
    // The 3D test with the triangle's normal agrees, whichever way it winds.
    EXPECT_EQ(Math::IsInTriangle(Vector3(t.p), Vector3(a), Vector3(b), Vector3(c), Vector3::UNIT_Z), t.inside);
    EXPECT_EQ(Math::IsInTriangle(t.p, a, c, b), t.inside);
  }

  float u, v;
  Math::TriInterpolation(Vector2(2, 3), a, b, c, u, v);
  // p = u*a + v*b + (1-u-v)*c.
  EXPECT_FLOAT_EQ(u, 0.5f);
  EXPECT_FLOAT_EQ(v, 0.2f);
  Math::TriInterpolation(Vector2(2, 3), a, a, a, u, v);  // degenerate: both 0
  EXPECT_EQ(u, 0.0f);
  EXPECT_EQ(v, 0.0f);

  EXPECT_EQ(Math::Distance(Vector2(0, 0), Vector2(3, 4)), 5.0f);
  // Squared distance to a segment: beyond either end, and beside it.
  EXPECT_EQ(Math::Distance(Vector2(-3, 4), Vector2(0, 0), Vector2(10, 0)), 25.0f);
  EXPECT_EQ(Math::Distance(Vector2(13, 4), Vector2(0, 0), Vector2(10, 0)), 25.0f);
  EXPECT_FLOAT_EQ(Math::Distance(Vector2(4, 3), Vector2(0, 0), Vector2(10, 0)), 9.0f);
}
