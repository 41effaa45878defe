/*
 * Holds integer conversions, random draws, a polynomial arctangent and 2D/3D geometry tests. Floor
 * and ceiling go through ITrunc for its range limits, and both triangle tests reduce to three
 * signed edge values judged by SameSideOfAllEdges. The one state involved is the
 * RandomGenerator's: a draw advances it, so a replay needs the same calls in the same order.
 */
#include "CorvaneMath.h"

#include <climits>

#include "CorvaneRandom.h"

namespace Corvane {

namespace {

// 2D cross product of u and w.
float Cross2(const Vector2& u, const Vector2& w) { return u.x * w.y - u.y * w.x; }

// Edge tests of a point against a triangle: values within 0.001 of zero lie
// on that edge's line and are left out; any two remaining values of
// different signs put the point outside.
bool SameSideOfAllEdges(float s1, float s2, float s3) {
  // The values are not divided by the edge length: on an edge 10 long, 0.001 is a distance of
  // 0.0001.
  constexpr float kOnEdge = 0.001f;
  const bool use1 = std::fabs(s1) > kOnEdge, use2 = std::fabs(s2) > kOnEdge, use3 = std::fabs(s3) > kOnEdge;
  const auto differ = [](float a, float b) { return (a > 0.0f) != (b > 0.0f); };
  if (use1 && use2 && differ(s1, s2)) return false;
  if (use1 && use3 && differ(s1, s3)) return false;
  if (use2 && use3 && differ(s2, s3)) return false;
  return true;
}

}  // namespace

int Math::ITrunc(double x) {
  // NaN alone differs from itself. It would pass both range tests below and reach the cast.
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT_MAX;
  if (x <= -2147483648.0) return INT_MIN;
  return int(x);
}

int Math::IFloor(float x) { return ITrunc(std::floor(x)); }
int Math::ICeil(float x) { return ITrunc(std::ceil(x)); }

Radian Math::ASin(float x) {
  if (x <= -1.0f) return Radian(-kHalfPi);
  if (x >= 1.0f) return Radian(kHalfPi);
  return Radian(std::asin(x));
}

Radian Math::ACos(float x) {
  if (x <= -1.0f) return Radian(kPi);
  if (x >= 1.0f) return Radian(0.0f);
  return Radian(std::acos(x));
}

void Math::Srand(uint32_t seed) { RandomGenerator::Seed(seed); }
int Math::Rand() { return RandomGenerator::Next(); }

float Math::UnitRandom() { return float(RandomGenerator::Next()) * (1.0f / float(RandomGenerator::kRandMax)); }
float Math::RangeRandom(float a, float b) { return a + UnitRandom() * (b - a); }
float Math::SymmetricRandom() { return 2.0f * UnitRandom() - 1.0f; }

int Math::IRangeRandom(int a, int b) {
  if (b < a) return a;
  // In 64 bits: b - a + 1 overflows an int for the widest ranges.
  const int64_t span = int64_t(b) - int64_t(a) + 1;
  // For 3 to 5 the span is 3; a draw of 7 leaves 1 and gives 4.
  return int(int64_t(a) + int64_t(RandomGenerator::Next()) % span);
}

int Math::FastLog(unsigned int n) {
  int log = 0;
  // 10 goes to 5, 2, 1: three halvings, so 3.
  while (n > 1) {
    n >>= 1;
    ++log;
  }
  return log;
}

float Math::FastATan2(float y, float x) {
  // The smaller coordinate is divided by the larger, keeping f within -1 to 1 for the polynomial;
  // a steep angle is then e - r. For y = 2, x = -1, f is -0.5 and e is -pi/2, giving -1.107, and
  // adding pi for the left half gives 2.034. The returns for f == 0 are needed because a zero
  // ratio has lost the sign that picks e and the half-plane.
  if (x == 0.0f && y == 0.0f) return 0.0f;
  float f, e;
  if (std::fabs(x) < std::fabs(y)) {
    f = x / y;
    if (f == 0.0f) return y > 0.0f ? kHalfPi : -kHalfPi;
    e = f > 0.0f ? kHalfPi : -kHalfPi;
  } else {
    f = y / x;
    if (f == 0.0f) return x > 0.0f ? 0.0f : kPi;
    e = 0.0f;
  }
  const float g = f * f;
  float r = f * (0.999866f + g * (-0.3302995f + g * (0.180141f + g * (-0.085133f + g * 0.0208351f))));
  if (e != 0.0f) r = e - r;
  if (y < 0.0f && x < 0.0f)
    r -= kPi;
  else if (y > 0.0f && x < 0.0f)
    r += kPi;
  return r;
}

float Math::Bezier(float t, float p0, float p1, float p2, float p3) {
  const float s = 1.0f - t;
  return s * s * s * p0 + 3.0f * t * s * s * p1 + 3.0f * t * t * s * p2 + t * t * t * p3;
}

void Math::TriInterpolation(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c, float& u,
                            float& v) {
  // Solves p - c = u(a - c) + v(b - c). d2 is -d1, and v's numerator is negated to match. Outside
  // the triangle a weight can be negative.
  const float d1 = (a.x - c.x) * (b.y - c.y) - (b.x - c.x) * (a.y - c.y);
  u = d1 != 0.0f ? ((p.x - c.x) * (b.y - c.y) - (b.x - c.x) * (p.y - c.y)) / d1 : 0.0f;
  const float d2 = (a.y - c.y) * (b.x - c.x) - (a.x - c.x) * (b.y - c.y);
  v = d2 != 0.0f ? ((a.y - c.y) * (p.x - c.x) - (a.x - c.x) * (p.y - c.y)) / d2 : 0.0f;
}

bool Math::IsInTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  return SameSideOfAllEdges(Cross2(b - a, p - a), Cross2(c - b, p - b), Cross2(a - c, p - c));
}

bool Math::IsInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                        const Vector3& n) {
  // Each cross product is measured along n, so a point off the plane is judged by its projection.
  // Reversing n flips all three signs and changes nothing.
  return SameSideOfAllEdges(n.Dot((b - a).Cross(p - a)), n.Dot((c - b).Cross(p - b)),
                            n.Dot((a - c).Cross(p - c)));
}

float Math::Distance(const Vector2& p, const Vector2& a, const Vector2& b) {
  const Vector2 d = b - a, w = p - a;
  const float e = w.Dot(d);
  // Also takes a == b, where e is 0, so the division below never meets g == 0. For p (3,4) and the
  // segment (0,0)-(10,0), e is 30 and g 100: 25 - 900/100 = 16.
  if (e <= 0.0f) return w.SquaredLength();
  const float g = d.SquaredLength();
  if (e >= g) return (p - b).SquaredLength();
  return w.SquaredLength() - e * e / g;
}

}  // namespace Corvane
