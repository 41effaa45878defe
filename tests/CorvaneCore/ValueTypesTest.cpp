/*
 * Pins down the exact results of the small value types: angles, vectors, rectangles, packed
 * colours and the text form of four-corner colours. Most cases compare with plain equality, so a
 * change in rounding, in edge rules or in byte order fails here even when it looks harmless. A
 * tolerance is used only where float steps may differ slightly. Several tests change one object
 * step by step, so the order of their lines matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "CorvaneAngle.h"
#include "CorvaneColor.h"
#include "CorvaneConverter.h"
#include "CorvaneMath.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"

using namespace Corvane;

namespace {
// Gives the bit pattern of a float, so a constant that is off by one rounding step is noticed.
// Copying with memcpy avoids reading the float through a pointer of another type.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof(b));
  return b;
}
}  // namespace

TEST(Angle, ConvertsWithTheSinglePrecisionFactors) {
  EXPECT_EQ(Bits(kDegreeToRadian), 0x3C8EFA35u);
  EXPECT_EQ(Bits(kRadianToDegree), 0x42652EE1u);
  EXPECT_EQ(Bits(Math::INFINITESIMAL), 0x358637BDu);

  EXPECT_EQ(Radian(Degree(180.0f)).Value(), 180.0f * 0.017453292f);
  EXPECT_EQ(Degree(90.0f).ToRadian().Value(), 90.0f * 0.017453292f);
  EXPECT_EQ(Radian(1.0f).ToDegree().Value(), 57.29578f);

  // Mixed operators convert the right operand into the left one's unit.
  const Radian quotient = Radian(kPi) / Degree(90.0f);
  // 90 degrees become pi / 2 before the division, so the quotient is 2. The result keeps the left
  // operand's type.
  EXPECT_NEAR(quotient.Value(), 2.0f, 1e-6f);
  const Degree sum = Degree(10.0f) + Radian(kPi);
  EXPECT_NEAR(sum.Value(), 190.0f, 1e-4f);
  // Angles compare equal within 1e-6.
  EXPECT_TRUE(Radian(1.0f) == Radian(1.0f + 5e-7f));
  EXPECT_FALSE(Radian(1.0f) == Radian(1.001f));
  EXPECT_TRUE(Degree(1.0f) < Degree(2.0f));
}

TEST(Vector, LengthsNormalisationAndTheZeroThreshold) {
  Vector2 v(3, 4);
  EXPECT_EQ(v.Length(), 5.0f);
  // Scales the vector in place and returns the length it had before: 5 here, leaving 3 / 5 and 4 /
  // 5.
  EXPECT_EQ(v.Normalise(), 5.0f);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);

  Vector2 tiny(1e-7f, 0);
  // Below the threshold the length is still returned, but the vector is left alone, so a caller
  // can't count on a unit vector afterwards.
  EXPECT_EQ(tiny.Normalise(), 1e-7f);
  EXPECT_EQ(tiny, Vector2(1e-7f, 0));
  EXPECT_TRUE(tiny.IsZeroLength());
  EXPECT_FALSE(Vector2(2e-6f, 0).IsZeroLength());

  Vector3 w(0, 0, 1e-6f);
  EXPECT_EQ(w.NormalisedCopy(), w);  // exactly at the threshold: unchanged
  EXPECT_EQ(Vector3(2, 0, 0).NormalisedCopy(), Vector3::UNIT_X);
  EXPECT_EQ(Vector4(0, 0, 0, 4).NormalisedCopy(), Vector4(0, 0, 0, 1));

  EXPECT_EQ(Vector3::UNIT_X.Cross(Vector3::UNIT_Y), Vector3::UNIT_Z);
  EXPECT_EQ(Vector3(1, 2, 3) * Vector3(4, 5, 6), 32.0f);  // product of two Vector3 is the dot
  EXPECT_EQ(Vector2(1, 5).MidPoint(Vector2(3, -1)), Vector2(2, 2));

  Vector3 f(1, 5, 3);
  // Takes the smaller value for each component: x keeps 1, y drops from 5 to 4, z stays 3.
  // MakeCeil below takes the larger one.
  f.MakeFloor(Vector3(2, 4, 3));
  EXPECT_EQ(f, Vector3(1, 4, 3));
  f.MakeCeil(Vector3(0, 9, -1));
  EXPECT_EQ(f, Vector3(1, 9, 3));

  EXPECT_TRUE(Vector3(1, 2, 3).PositionEquals(Vector3(1.05f, 2, 2.95f), 0.1f));
  EXPECT_FALSE(Vector3(1, 2, 3).PositionEquals(Vector3(1.2f, 2, 3), 0.1f));
  // The second vector lies about 0.01 radians away, inside the 0.02 allowed; the Y axis is a right
  // angle away.
  EXPECT_TRUE(Vector3::UNIT_X.DirectionEquals(Vector3(1, 0.01f, 0).NormalisedCopy(), Radian(0.02f)));
  EXPECT_FALSE(Vector3::UNIT_X.DirectionEquals(Vector3::UNIT_Y, Radian(0.02f)));
  // A dot product a rounding step above 1 must not turn into NaN.
  EXPECT_TRUE(Vector3(1.0000001f, 0, 0).DirectionEquals(Vector3::UNIT_X, Radian(0.0f)));
}

TEST(Rect, EdgesCornersAndContainment) {
  const Rect r(0, 0, 10, 10);
  struct Case {
    Vector2 p;
    bool contain, inRect;
  };
  // The two checks differ on the right and bottom edges: Contain leaves them out, IsInRect takes
  // them in. So (10, 0) fails the first and passes the second, while (0, 0) passes both.
  const Case cases[] = {
      {{0, 0}, true, true},      {{10, 0}, false, true},   {{0, 10}, false, true},
      {{10, 10}, false, true},   {{9.99f, 9.99f}, true, true}, {{-0.01f, 5}, false, false},
      {{5, 10.01f}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Contain(c.p), c.contain) << c.p.x << "," << c.p.y;
    EXPECT_EQ(Math::IsInRect(c.p, r), c.inRect) << c.p.x << "," << c.p.y;
  }

  EXPECT_FALSE(r.ContainsRect(r));  // its own right and bottom edges lie outside
  EXPECT_TRUE(r.ContainsRect(Rect(1, 1, 9, 9)));
  EXPECT_TRUE(r.Contain(Rect(0, 0, 9.5f, 9.5f)));

  struct Pair {
    Rect o;
    bool intersects;
    Rect overlap;
  };
  // Sharing only an edge is no overlap, and the result is then the zero rectangle. Otherwise it
  // runs from the larger left and top to the smaller right and bottom.
  const Pair pairs[] = {
      {Rect(10, 0, 20, 10), false, Rect::ZERO},  // touching on the right
      {Rect(0, -5, 10, 0), false, Rect::ZERO},   // touching on the top
      {Rect(5, 5, 15, 15), true, Rect(5, 5, 10, 10)},
      {Rect(-5, 2, 3, 4), true, Rect(0, 2, 3, 4)},
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(r.IntersectWith(p.o), p.intersects);
    EXPECT_EQ(r.Intersection(p.o), p.overlap);
    EXPECT_EQ(Rect::Intersection(r, p.o), p.overlap);
  }

  // Inverted rectangles take part in the union as they are.
  EXPECT_EQ(Rect::GetUnion(r, Rect(20, 30, 15, 5)), Rect(0, 0, 15, 10));

  // y grows downwards: the top corners have y = 2 and the bottom ones y = 4.
  const RectCorners c = Rect(1, 2, 3, 4).GetCorners();
  EXPECT_EQ(c.LeftTop, Vector2(1, 2));
  EXPECT_EQ(c.LeftBottom, Vector2(1, 4));
  EXPECT_EQ(c.RightTop, Vector2(3, 2));
  EXPECT_EQ(c.RightBottom, Vector2(3, 4));
}

TEST(Rect, SizingAndMoving) {
  Rect r(0, 0, 5, 200);
  // The maximum comes first, then the minimum. The left and top edges stay, while width 5 is
  // raised to 10 and height 200 is cut to 100.
  r.ConstrainSize(Size(100, 100), Size(10, 10));
  EXPECT_EQ(r, Rect(0, 0, 10, 100));
  r = Rect(2, 3, 500, 4);
  // Each call returns the rectangle, so they chain. Width 498 becomes 100, which puts the right
  // edge at 102; height 1 becomes 10, which puts the bottom at 13.
  r.ConstrainMaxSize(Size(100, 100)).ConstrainMinSize(Size(10, 10));
  EXPECT_EQ(r, Rect(2, 3, 102, 13));

  // Never normalised: a negative width stays negative.
  Rect inverted(10, 10, 0, 0);
  EXPECT_EQ(inverted.GetSize(), Size(-10, -10));
  // A move keeps the size, even a negative one: 1 - 10 gives -9 for the right and bottom edges.
  inverted.SetPosition(Vector2(1, 1));
  EXPECT_EQ(inverted, Rect(1, 1, -9, -9));

  Rect m(0, 0, 10, 20);
  // The factors work about the centre (5, 10): width 10 grows to 20, height 20 shrinks to 10.
  m.ExpandMultiple(2, 0.5f);
  EXPECT_EQ(m, Rect(-5, 5, 15, 15));
  // Only the edges the point lies beyond move: the right one to 20 and the top one to -1.
  m.Include(Vector2(20, -1));
  EXPECT_EQ(m, Rect(-5, -1, 20, 15));
  m.Offset(Vector2(1, 2));
  EXPECT_EQ(m, Rect(-4, 1, 21, 17));
  EXPECT_EQ(Rect(Vector2(1, 2), Size(3, 4)), Rect(1, 2, 4, 6));
  EXPECT_EQ(Rect(1, 2, 3, 4) * 2.0f, Rect(2, 4, 6, 8));

  // Wide area, square aspect: full height, centred horizontally.
  EXPECT_EQ(Rect(0, 0, 200, 100).GetInnerBestFit(Size(1, 1)), Rect(50, 0, 150, 100));
  // Tall area: full width, centred vertically.
  EXPECT_EQ(Rect(10, 0, 110, 300).GetInnerBestFit(Size(2, 1)), Rect(10, 125, 110, 175));

  // From a 100 x 100 frame at the origin to a 200 x 50 frame centred at
  // (300, 75): the rectangle moves by (250, 25) and scales about its centre.
  const Rect projected = Rect::GetProjection(Rect(0, 0, 100, 100), Rect(10, 10, 30, 30), Rect(200, 50, 400, 100));
  // The centre (20, 20) moves to (270, 45). The size 20 x 20 is scaled by 2 across and 0.5 down,
  // to 40 x 10, around that point.
  EXPECT_EQ(projected, Rect(250, 40, 290, 50));
}

TEST(Color, ChannelsAndPacking) {
  // Red is the lowest byte, then green and blue, with alpha on top.
  Color c(0xFFA09E5Fu);
  EXPECT_EQ(c.GetR(), 0x5F);
  EXPECT_EQ(c.GetG(), 0x9E);
  EXPECT_EQ(c.GetB(), 0xA0);
  EXPECT_EQ(c.GetA(), 0xFF);
  c.SetB(0x12);
  EXPECT_EQ(c.GetColor(), 0xFF129E5Fu);
  c.SetR(300);  // only the low byte is stored
  // 300 is 0x12C, and its low byte 0x2C is 44.
  EXPECT_EQ(c.GetR(), 44);
  EXPECT_EQ(Color(300, 0, 0, 255).GetR(), 44);
  EXPECT_EQ(Color().GetColor(), 0xFF000000u);
  EXPECT_EQ(Color::Red.GetColor(), 0xFF0000FFu);

  // Values are limited to 0..1 and the fraction is cut off after scaling: 0.5 * 255 = 127.5 gives
  // 0x7F, and alpha 2 gives 0xFF.
  EXPECT_EQ(PackFloatColour(1, 0.5f, 0, 2), 0xFF007FFFu);
  EXPECT_EQ(PackFloatColour(-1, 0.999f, 1, 0), 0x00FFFE00u);
  // Not-a-number becomes 0, here in the red byte.
  EXPECT_EQ(PackFloatColour(NAN, 1, 1, 1), 0xFFFFFF00u);

  QuadColor q;
  EXPECT_TRUE(q == Color::White);
  EXPECT_TRUE(q.IsSolidColor());
  q.RightTop = Color::Red;
  EXPECT_FALSE(q.IsSolidColor());
  EXPECT_EQ(q.LeftTop, Color::White);
}

TEST(Converter, QuadColorTextForms) {
  const QuadColor white;
  struct Case {
    const char* text;
    QuadColor value;
  };
  // Numbers are read as hexadecimal with or without the 0x. Corners that are missing or can't be
  // read stay white, so "LT:ff LB:0x2" sets two corners and leaves the right side white.
  const Case reads[] = {
      {"", white},
      {"0xff000000", QuadColor(Color(0xFF000000u))},
      {"junk", white},
      {"LT:0x1 LB:0x2 RT:0x3 RB:0x4", QuadColor(Color(1u), Color(2u), Color(3u), Color(4u))},
      {"LT:ff LB:0x2", QuadColor(Color(0xFFu), Color(2u), white.RightTop, white.RightBottom)},
      {"LT:zz", white},
      // Holding "LT:" makes it a corner form, which this text does not start.
      {"0xff000000 LT:0x1", white},
  };
  for (const Case& c : reads) EXPECT_EQ(Converter::String2QuadColor(c.text), c.value) << c.text;

  // Four equal corners are written as one number; otherwise each corner is named, in lower case
  // and without leading zeros.
  EXPECT_EQ(Converter::QuadColor2String(QuadColor(Color(0xFF000000u))), "0xff000000");
  const QuadColor mixed(Color(1u), Color(0xFFu), Color(0xABCDEF01u), Color(0u));
  EXPECT_EQ(Converter::QuadColor2String(mixed), "LT:0x1 LB:0xff RT:0xabcdef01 RB:0x0");
  EXPECT_EQ(Converter::String2QuadColor(Converter::QuadColor2String(mixed)), mixed);
}
