#include "GlimmetKeySpline.h"

#include <cmath>

namespace Glimmet {

namespace {

// The solver stops once x(t) is this close to x, relative to the slope.
constexpr float kSolveTolerance = 0.001f;
// Below this slope a Newton step is not trusted; a bracket this narrow ends
// the search.
constexpr float kFlatSlope = 1e-6f;
constexpr float kBracketWidth = 1e-6f;

// Written so that NaN falls to 0.
float Unit(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

}  // namespace

KeySpline::KeySpline() : m_P1(0.0f, 0.0f), m_P2(1.0f, 1.0f) {}

void KeySpline::SetControlPoints(const Corvane::Vector2& p1, const Corvane::Vector2& p2) {
  const Corvane::Vector2 a(Unit(p1.x), Unit(p1.y));
  const Corvane::Vector2 b(Unit(p2.x), Unit(p2.y));
  if (a == m_P1 && b == m_P2) return;
  m_P1 = a;
  m_P2 = b;
  m_Dirty = true;
}

void KeySpline::Prepare() {
  m_Dirty = false;
  m_NonLinear = !(m_P1 == Corvane::Vector2(0.0f, 0.0f) && m_P2 == Corvane::Vector2(1.0f, 1.0f));
  if (!m_NonLinear) return;
  m_C1x = 3.0f * m_P1.x;
  m_C1y = 3.0f * m_P1.y;
  m_C2x = 3.0f * m_P2.x;
  m_Cdx = 2.0f * (m_C2x - m_C1x);
  m_C2y = 3.0f * m_P2.y;
  m_C3x = 3.0f - m_C2x;
}

float KeySpline::X(float t) const {
  const float u = 1.0f - t;
  return m_C1x * t * u * u + m_C2x * t * t * u + t * t * t;
}

float KeySpline::DX(float t) const {
  const float u = 1.0f - t;
  return m_C1x * u * u + m_Cdx * t * u + m_C3x * t * t;
}

float KeySpline::SolveT(float x) {
  if (x <= 0.0f) return m_T = 0.0f;
  if (x >= 1.0f) return m_T = 1.0f;
  float t = Unit(m_T);
  float lo = 0.0f, hi = 1.0f;
  for (int step = 0; step < kMaxSolveSteps; ++step) {
    const float value = X(t);
    const float slope = DX(t);
    float newLo = lo;
    if (x < value) hi = t;
    else newLo = t;
    if (std::fabs(value - x) < kSolveTolerance * std::fabs(slope)) break;
    float next;
    if (std::fabs(slope) > kFlatSlope) {
      next = t - (value - x) / slope;
      // Written so that a step that is not a number halves towards hi too.
      if (!(next < hi)) next = (hi + t) * 0.5f;
      else if (next <= lo) next = (lo + t) * 0.5f;
    } else {
      next = (lo + hi) * 0.5f;
    }
    t = next;
    if (hi - lo <= kBracketWidth) break;
    lo = newLo;
  }
  return m_T = Unit(t);
}

float KeySpline::GetValue(float x) {
  if (m_Dirty) Prepare();
  x = Unit(x);
  if (!m_NonLinear) return x;
  const float t = SolveT(x);
  const float u = 1.0f - t;
  return Unit(m_C1y * t * u * u + m_C2y * t * t * u + t * t * t);
}

}  // namespace Glimmet
