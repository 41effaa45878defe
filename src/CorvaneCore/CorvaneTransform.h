// Affine transforms. Transform2 is the 2D transform of the user interface
// and the 2D scene: rows (a b 0), (c d 0), (tx ty 1), points as row vectors,
// and A * B applies A first, then B. Transform3 composes scene nodes with
// the same row rule, but its TransformPoint takes each output component as a
// row of the 3 x 3 part dotted with the point; the two conventions are both
// relied on and are kept as they are.
#pragma once

#include "CorvaneAngle.h"
#include "CorvaneVector.h"

namespace Corvane {

class Transform2 {
 public:
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  // The identity.
  constexpr Transform2() = default;
  constexpr Transform2(float a_, float b_, float c_, float d_, float tx_, float ty_)
      : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

  static const Transform2 IDENTITY;

  // This transform first, then t.
  Transform2 operator*(const Transform2& t) const {
    return Transform2(a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
                      tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty);
  }
  bool operator==(const Transform2& t) const {
    return a == t.a && b == t.b && c == t.c && d == t.d && tx == t.tx && ty == t.ty;
  }
  bool operator!=(const Transform2& t) const { return !(*this == t); }

  Vector2 TransformPoint(const Vector2& p) const { return Vector2(p.x * a + p.y * c + tx, p.x * b + p.y * d + ty); }

  // No test of the determinant: a singular transform gives non-finite values.
  void InverseSelf();
  Transform2 Inverse() const;

  void SetRotation(const Radian& angle);
  void SetRotation(const Degree& angle) { SetRotation(Radian(angle)); }
  void SetSkew(const Radian& xAngle, const Radian& yAngle);
  void SetSkew(const Degree& xAngle, const Degree& yAngle) { SetSkew(Radian(xAngle), Radian(yAngle)); }
  // Only a and d; b, c and the translation stay.
  void SetScale(float x, float y) {
    a = x;
    d = y;
  }
  void SetScale(const Vector2& s) { SetScale(s.x, s.y); }
  void SetTranslate(float x, float y) {
    tx = x;
    ty = y;
  }
  void SetTranslate(const Vector2& t) { SetTranslate(t.x, t.y); }
  Vector2 GetTranslate() const { return Vector2(tx, ty); }

  static Transform2 MakeTranslateTransform(float x, float y) { return Transform2(1, 0, 0, 1, x, y); }
  static Transform2 MakeTranslateTransform(const Vector2& t) { return MakeTranslateTransform(t.x, t.y); }
  static Transform2 MakeRotationTransform(const Radian& angle);
  static Transform2 MakeRotationTransform(const Degree& angle) { return MakeRotationTransform(Radian(angle)); }
  static Transform2 MakeScaleTransform(float x, float y) { return Transform2(x, 0, 0, y, 0, 0); }
  static Transform2 MakeScaleTransform(const Vector2& s) { return MakeScaleTransform(s.x, s.y); }
  static Transform2 MakeSkewTransform(const Radian& xAngle, const Radian& yAngle);
  static Transform2 MakeSkewTransform(const Degree& xAngle, const Degree& yAngle) {
    return MakeSkewTransform(Radian(xAngle), Radian(yAngle));
  }
};

class Transform3 {
 public:
  // The 3 x 3 part row by row, then the translation row.
  float r[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
  float tx = 0.0f, ty = 0.0f, tz = 0.0f;

  // The identity.
  constexpr Transform3() = default;
  constexpr Transform3(float r00, float r01, float r02, float r10, float r11, float r12, float r20, float r21,
                       float r22, float tx_, float ty_, float tz_)
      : r{{r00, r01, r02}, {r10, r11, r12}, {r20, r21, r22}}, tx(tx_), ty(ty_), tz(tz_) {}

  static const Transform3 IDENTITY;

  // 3 x 3 parts multiplied; translation = this translation x t's 3 x 3 part
  // + t's translation.
  Transform3 operator*(const Transform3& t) const;
  bool operator==(const Transform3& t) const;
  bool operator!=(const Transform3& t) const { return !(*this == t); }

  // Each component: a row of the 3 x 3 part dotted with p, plus the translation.
  Vector3 TransformPoint(const Vector3& p) const {
    return Vector3(r[0][0] * p.x + r[0][1] * p.y + r[0][2] * p.z + tx,
                   r[1][0] * p.x + r[1][1] * p.y + r[1][2] * p.z + ty,
                   r[2][0] * p.x + r[2][1] * p.y + r[2][2] * p.z + tz);
  }

  // The scene's rule: p as a row vector times the 3 x 3 part, plus the
  // translation row (where a node's transform puts a point of its own).
  Vector3 MapRowPoint(float x, float y, float z) const {
    return Vector3(x * r[0][0] + y * r[1][0] + z * r[2][0] + tx, x * r[0][1] + y * r[1][1] + z * r[2][1] + ty,
                   x * r[0][2] + y * r[1][2] + z * r[2][2] + tz);
  }

  // No test of the determinant: a singular transform gives non-finite values.
  void InverseSelf();
  Transform3 Inverse() const;

  void SetTranslate(float x, float y, float z) {
    tx = x;
    ty = y;
    tz = z;
  }
  void SetTranslate(const Vector3& t) { SetTranslate(t.x, t.y, t.z); }
  Vector3 GetTranslate() const { return Vector3(tx, ty, tz); }
  // The diagonal only.
  void SetScale(float x, float y, float z) {
    r[0][0] = x;
    r[1][1] = y;
    r[2][2] = z;
  }
  void SetScale(const Vector3& s) { SetScale(s.x, s.y, s.z); }

  // The 3 x 3 part becomes the rotation; the translation stays.
  void SetXRotation(const Radian& angle);
  void SetXRotation(const Degree& angle) { SetXRotation(Radian(angle)); }
  void SetYRotation(const Radian& angle);
  void SetYRotation(const Degree& angle) { SetYRotation(Radian(angle)); }
  void SetZRotation(const Radian& angle);
  void SetZRotation(const Degree& angle) { SetZRotation(Radian(angle)); }
  void SetRotation(const Radian& angle, const Vector3& axis);
  void SetRotation(const Degree& angle, const Vector3& axis) { SetRotation(Radian(angle), axis); }

  static Transform3 MakeScaleTransform(float x, float y, float z) {
    return Transform3(x, 0, 0, 0, y, 0, 0, 0, z, 0, 0, 0);
  }
  static Transform3 MakeScaleTransform(const Vector3& s) { return MakeScaleTransform(s.x, s.y, s.z); }
  static Transform3 MakeTranslateTransform(float x, float y, float z) {
    return Transform3(1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z);
  }
  static Transform3 MakeTranslateTransform(const Vector3& t) { return MakeTranslateTransform(t.x, t.y, t.z); }
  static Transform3 MakeXRotationTransform(const Radian& angle);
  static Transform3 MakeXRotationTransform(const Degree& angle) { return MakeXRotationTransform(Radian(angle)); }
  static Transform3 MakeYRotationTransform(const Radian& angle);
  static Transform3 MakeYRotationTransform(const Degree& angle) { return MakeYRotationTransform(Radian(angle)); }
  static Transform3 MakeZRotationTransform(const Radian& angle);
  static Transform3 MakeZRotationTransform(const Degree& angle) { return MakeZRotationTransform(Radian(angle)); }
  static Transform3 MakeRotationTransform(const Radian& angle, const Vector3& axis);
  static Transform3 MakeRotationTransform(const Degree& angle, const Vector3& axis) {
    return MakeRotationTransform(Radian(angle), axis);
  }
};

}  // namespace Corvane
