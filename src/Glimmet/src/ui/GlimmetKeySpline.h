// The easing curve of one storyboard segment: a cubic Bezier y(x) from
// (0, 0) to (1, 1) whose two inner control points come from the key frame
// that starts the segment. Playback asks it, once per frame, how far along
// the values are when a fraction x of the segment's time has passed.
#pragma once

#include "CorvaneVector.h"

namespace Glimmet {

class KeySpline {
 public:
  // The straight line: control points (0, 0) and (1, 1).
  KeySpline();

  // Stores the points with each coordinate clamped to [0, 1] (a coordinate
  // that is not a number counts as 0), so that x grows with the curve
  // parameter and the curve stays inside the unit square. Unchanged points
  // keep the prepared curve.
  void SetControlPoints(const Corvane::Vector2& p1, const Corvane::Vector2& p2);
  const Corvane::Vector2& GetControlPoint1() const { return m_P1; }
  const Corvane::Vector2& GetControlPoint2() const { return m_P2; }

  // y at x; x is clamped to [0, 1] first (not a number counts as 0). The
  // straight line gives x back unchanged. Always in [0, 1].
  float GetValue(float x);

 private:
  // The solver's step limit: far above what the bracket needs to shrink
  // below its tolerance, so it only ends a walk that cannot converge.
  static constexpr int kMaxSolveSteps = 64;

  void Prepare();
  // The curve parameter t in [0, 1] whose x(t) is x: Newton steps kept
  // inside a shrinking bracket, halving it where a step would leave it.
  // Starts from the previous answer, which is where the next frame's x
  // usually lies.
  float SolveT(float x);
  float X(float t) const;
  float DX(float t) const;

  Corvane::Vector2 m_P1;
  Corvane::Vector2 m_P2;
  // 3·P1.x, 3·P1.y, 3·P2.x, 2·(3·P2.x − 3·P1.x), 3·P2.y, 3 − 3·P2.x.
  float m_C1x = 0.0f;
  float m_C1y = 0.0f;
  float m_C2x = 0.0f;
  float m_Cdx = 0.0f;
  float m_C2y = 0.0f;
  float m_C3x = 0.0f;
  float m_T = 0.5f;
  bool m_NonLinear = false;
  bool m_Dirty = true;
};

}  // namespace Glimmet
