/*
 * Builds, combines and inverts the affine transforms. The static makers start from an identity
 * object and call the matching setter, so they carry no translation. The 3D rotations and the 3 x
 * 3 inverse are worked out by RotationBlocks on the bare array, which leaves the translation row
 * to this code.
 */
#include "CorvaneTransform.h"

#include <cmath>

#include "CorvaneRotationBlocks.h"

namespace Corvane {

const Transform2 Transform2::IDENTITY;
const Transform3 Transform3::IDENTITY;

void Transform2::InverseSelf() { *this = Inverse(); }

Transform2 Transform2::Inverse() const {
  // The old translation goes back through the inverted block with its sign turned. A scale by 2
  // with translation (6, 4) has determinant 4, so k is 0.25 and the result scales by 0.5 with
  // translation (-3, -2).
  const float k = 1.0f / (a * d - b * c);
  return Transform2(d * k, -b * k, -c * k, a * k, k * (c * ty - d * tx), k * (b * tx - a * ty));
}

void Transform2::SetRotation(const Radian& angle) {
  const float cs = std::cos(angle.Value()), sn = std::sin(angle.Value());
  a = cs;
  b = sn;
  c = -sn;
  d = cs;
}

void Transform2::SetSkew(const Radian& xAngle, const Radian& yAngle) {
  // The y angle turns the x axis row and the x angle the y axis row, so two equal angles give the
  // same block as SetRotation.
  a = std::cos(yAngle.Value());
  b = std::sin(yAngle.Value());
  c = -std::sin(xAngle.Value());
  d = std::cos(xAngle.Value());
}

Transform2 Transform2::MakeRotationTransform(const Radian& angle) {
  Transform2 t;
  t.SetRotation(angle);
  return t;
}

Transform2 Transform2::MakeSkewTransform(const Radian& xAngle, const Radian& yAngle) {
  Transform2 t;
  t.SetSkew(xAngle, yAngle);
  return t;
}

Transform3 Transform3::operator*(const Transform3& t) const {
  Transform3 out;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.r[i][j] = r[i][0] * t.r[0][j] + r[i][1] * t.r[1][j] + r[i][2] * t.r[2][j];
  // t acts second, so this translation passes through its block: a move by (1, 0, 0) and then a
  // scale by 2 gives tx 2, the other order tx 1.
  out.tx = tx * t.r[0][0] + ty * t.r[1][0] + tz * t.r[2][0] + t.tx;
  out.ty = tx * t.r[0][1] + ty * t.r[1][1] + tz * t.r[2][1] + t.ty;
  out.tz = tx * t.r[0][2] + ty * t.r[1][2] + tz * t.r[2][2] + t.tz;
  return out;
}

bool Transform3::operator==(const Transform3& t) const {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (r[i][j] != t.r[i][j]) return false;
  return tx == t.tx && ty == t.ty && tz == t.tz;
}

void Transform3::InverseSelf() { *this = Inverse(); }

Transform3 Transform3::Inverse() const {
  Transform3 out;
  RotationBlocks::InverseOver(r, RotationBlocks::Determinant(r), out.r);
  // Needs out.r filled first. This follows the row rule, so the result undoes MapRowPoint.
  out.tx = -(tx * out.r[0][0] + ty * out.r[1][0] + tz * out.r[2][0]);
  out.ty = -(tx * out.r[0][1] + ty * out.r[1][1] + tz * out.r[2][1]);
  out.tz = -(tx * out.r[0][2] + ty * out.r[1][2] + tz * out.r[2][2]);
  return out;
}

void Transform3::SetXRotation(const Radian& angle) { RotationBlocks::XRotation(r, angle); }
void Transform3::SetYRotation(const Radian& angle) { RotationBlocks::YRotationFirstForm(r, angle); }
void Transform3::SetZRotation(const Radian& angle) { RotationBlocks::ZRotation(r, angle); }
void Transform3::SetRotation(const Radian& angle, const Vector3& axis) {
  RotationBlocks::AxisRotation(r, angle, axis);
}

Transform3 Transform3::MakeXRotationTransform(const Radian& angle) {
  Transform3 t;
  t.SetXRotation(angle);
  return t;
}
Transform3 Transform3::MakeYRotationTransform(const Radian& angle) {
  Transform3 t;
  t.SetYRotation(angle);
  return t;
}
Transform3 Transform3::MakeZRotationTransform(const Radian& angle) {
  Transform3 t;
  t.SetZRotation(angle);
  return t;
}
Transform3 Transform3::MakeRotationTransform(const Radian& angle, const Vector3& axis) {
  Transform3 t;
  t.SetRotation(angle, axis);
  return t;
}

}  // namespace Corvane
