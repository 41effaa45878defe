// The engine's static math functions: clamps, trigonometry on floats and on
// angles, random numbers from the engine's one generator, the fast
// approximations of per-frame code, curves and 2D/3D geometry tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "CorvaneAngle.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"

namespace Corvane {

class Math {
 public:
  static constexpr float INFINITESIMAL = kInfinitesimal;
  static constexpr float PI = kPi;
  static constexpr float HALF_PI = kHalfPi;

  static float Sign(float x) { return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f); }
  static int ISign(int n) { return n > 0 ? 1 : (n < 0 ? -1 : 0); }
  static float Abs(float x) { return std::fabs(x); }
  // INT_MIN has no positive counterpart; it is returned as it is.
  static int IAbs(int n) { return n < 0 ? int(0u - unsigned(n)) : n; }
  static float Floor(float x) { return std::floor(x); }
  static float Ceil(float x) { return std::ceil(x); }
  // Towards zero, held to the int range, NaN as 0: a plain cast of a value
  // outside the range (an infinity, NaN) is undefined. IFloor and ICeil
  // hold their results the same way.
  static int ITrunc(double x);
  static int IFloor(float x);
  static int ICeil(float x);
  static float Sqrt(float x) { return std::sqrt(x); }
  static float InvSqrt(float x) { return 1.0f / std::sqrt(x); }
  static float Square(float x) { return x * x; }
  static float Pow(float base, float exponent) { return std::pow(base, exponent); }
  static float Log(float x) { return std::log(x); }
  static float Exp(float x) { return std::exp(x); }

  // With min > max a value below min gives min and any other value max.
  static float Clamp(float value, float min, float max) {
    return value < min ? min : (value > max ? max : value);
  }
  static int IClamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
  static bool RealEqual(float a, float b, float tolerance) {
    return std::fabs(b - a) <= tolerance;
  }

  static float DegreeToRadian(float degrees) { return degrees * kDegreeToRadian; }
  static float RadianToDegree(float radians) { return radians * kRadianToDegree; }

  static float Sin(float radians) { return std::sin(radians); }
  static float Sin(const Radian& r) { return std::sin(r.Value()); }
  static float Sin(const Degree& d) { return std::sin(Radian(d).Value()); }
  static float Cos(float radians) { return std::cos(radians); }
  static float Cos(const Radian& r) { return std::cos(r.Value()); }
  static float Cos(const Degree& d) { return std::cos(Radian(d).Value()); }
  static float Tan(float radians) { return std::tan(radians); }
  static float Tan(const Radian& r) { return std::tan(r.Value()); }
  static float Tan(const Degree& d) { return std::tan(Radian(d).Value()); }
  static float SinValue(float radians) { return std::sin(radians); }
  static float CosValue(float radians) { return std::cos(radians); }
  static void SinCos(float radians, float& sine, float& cosine) {
    sine = std::sin(radians);
    cosine = std::cos(radians);
  }
  static void SinCos(const Radian& r, float& sine, float& cosine) { SinCos(r.Value(), sine, cosine); }
  static void SinCos(const Degree& d, float& sine, float& cosine) { SinCos(Radian(d).Value(), sine, cosine); }

  // Clamped: at or beyond -1 and 1 the end values, never NaN.
  static Radian ASin(float x);
  static Radian ACos(float x);
  static Radian ATan(float x) { return Radian(std::atan2(x, 1.0f)); }
  static Radian ATan2(float y, float x) { return Radian(std::atan2(y, x)); }
  static float ATan2Value(float y, float x) { return std::atan2(y, x); }

  // The random functions all draw from the engine's RandomGenerator, so a
  // recorded seed replays the same numbers.
  static void Srand(uint32_t seed);
  static int Rand();
  // 0 to 1, both ends included.
  static float UnitRandom();
  static float RangeRandom(float a, float b);
  static float SymmetricRandom();
  // a to b inclusive; with b < a the answer is a and nothing is drawn.
  static int IRangeRandom(int a, int b);

  // One Newton step from the classic bit-level first guess.
  static float FastInvSqrt(float x) {
    int32_t i;
    std::memcpy(&i, &x, sizeof(i));
    i = 0x5F3759DF - (i >> 1);
    float y;
    std::memcpy(&y, &i, sizeof(y));
    return y * (1.5f - 0.5f * x * y * y);
  }
  static float FastSqrt(float x) { return x * FastInvSqrt(x); }
  // floor(log2 n) for n >= 1; 0 for n = 0.
  static int FastLog(unsigned int n);
  // atan2 by a fifth-order polynomial, within about 1.2e-5.
  static float FastATan2(float y, float x);

  static float Bezier(float t, float p0, float p1, float p2, float p3);
  static float Bezier(float t, const float* p) { return Bezier(t, p[0], p[1], p[2], p[3]); }

  // Barycentric weights u of a and v of b (c's is 1 - u - v); a weight whose
  // divisor is 0 is 0.
  static void TriInterpolation(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c, float& u,
                               float& v);
  // On an edge (within 0.001) counts as inside.
  static bool IsInTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c);
  static bool IsInTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                           const Vector3& n);
  // All four edges inside (unlike Rect::Contain).
  static bool IsInRect(const Vector2& p, const Rect& r) {
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
  }
  static float Distance(const Vector2& a, const Vector2& b) { return (b - a).Length(); }
  // The square of the distance from p to the segment a-b.
  static float Distance(const Vector2& p, const Vector2& a, const Vector2& b);
};

}  // namespace Corvane
