// The 3 x 3 building blocks shared by the matrix and transform sources:
// rotations in their row forms and the cofactor inverse. Internal to the
// core; not part of its interface.
#pragma once

#include <cmath>

#include "CorvaneAngle.h"
#include "CorvaneVector.h"

namespace Corvane {
namespace RotationBlocks {

using Rows = float[3][3];

inline void Set(Rows m, float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                float m22) {
  m[0][0] = m00, m[0][1] = m01, m[0][2] = m02;
  m[1][0] = m10, m[1][1] = m11, m[1][2] = m12;
  m[2][0] = m20, m[2][1] = m21, m[2][2] = m22;
}

inline void XRotation(Rows m, const Radian& angle) {
  const float c = std::cos(angle.Value()), s = std::sin(angle.Value());
  Set(m, 1, 0, 0, 0, c, s, 0, -s, c);
}

inline void ZRotation(Rows m, const Radian& angle) {
  const float c = std::cos(angle.Value()), s = std::sin(angle.Value());
  Set(m, c, s, 0, -s, c, 0, 0, 0, 1);
}

// The Y rotation of Matrix4 and Transform3.
inline void YRotationFirstForm(Rows m, const Radian& angle) {
  const float c = std::cos(angle.Value()), s = std::sin(angle.Value());
  Set(m, c, 0, s, 0, 1, 0, -s, 0, c);
}

// The Y rotation of Matrix3: the transpose of the first form.
inline void YRotationSecondForm(Rows m, const Radian& angle) {
  const float c = std::cos(angle.Value()), s = std::sin(angle.Value());
  Set(m, c, 0, -s, 0, 1, 0, s, 0, c);
}

inline void AxisRotation(Rows m, const Radian& angle, const Vector3& axis) {
  const float c = std::cos(angle.Value()), s = std::sin(angle.Value()), t = 1.0f - c;
  const float x = axis.x, y = axis.y, z = axis.z;
  Set(m, c + t * x * x, t * x * y + s * z, t * x * z - s * y,  //
      t * x * y - s * z, c + t * y * y, t * y * z + s * x,     //
      t * x * z + s * y, t * y * z - s * x, c + t * z * z);
}

// Determinant and adjugate by cofactors; the caller decides whether the
// determinant is usable.
inline float Determinant(const Rows m) {
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  return m[0][0] * c00 + m[0][1] * c10 + m[0][2] * c20;
}

inline void InverseOver(const Rows m, float det, Rows out) {
  Rows r;
  r[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] = r[i][j] / det;
}

}  // namespace RotationBlocks
}  // namespace Corvane
