// 3 x 3 and 4 x 4 float matrices, stored row by row (m[R][C]). The named
// transform operations take a vector as a row on the left (v' = v x M), so a
// translation lives in the last row and A * B applies A first; the products
// written with the matrix on the left of a vector take rows dotted with the
// vector instead. Projection and look-at builders follow the Direct3D
// conventions of the same names.
#pragma once

#include "CorvaneAngle.h"
#include "CorvaneTransform.h"
#include "CorvaneVector.h"

namespace Corvane {

class Matrix3 {
 public:
  float m[3][3] = {};

  // All zero.
  constexpr Matrix3() = default;
  constexpr Matrix3(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                    float m22)
      : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}
  // Rows (a, b, 0), (c, d, 0), (tx, ty, 1).
  explicit Matrix3(const Transform2& t);

  static const Matrix3 ZERO, IDENTITY;

  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }

  bool operator==(const Matrix3& o) const;
  bool operator!=(const Matrix3& o) const { return !(*this == o); }
  Matrix3 operator+(const Matrix3& o) const;
  Matrix3 operator-(const Matrix3& o) const;
  Matrix3 operator*(const Matrix3& o) const;
  Matrix3 operator*(float s) const;
  // Component i is row i dotted with v (v as a column).
  Vector3 operator*(const Vector3& v) const;

  // (x, y, 0) x M.
  Vector2 TransformVector(const Vector2& v) const {
    return Vector2(v.x * m[0][0] + v.y * m[1][0], v.x * m[0][1] + v.y * m[1][1]);
  }
  // (x, y, 1) x M, without a division.
  Vector2 TransformPoint(const Vector2& p) const {
    return Vector2(p.x * m[0][0] + p.y * m[1][0] + m[2][0], p.x * m[0][1] + p.y * m[1][1] + m[2][1]);
  }

  Matrix3 Transpose() const;
  void TransposeSelf() { *this = Transpose(); }
  // transpose(this) x b.
  Matrix3 TransposeMultiply(const Matrix3& b) const;
  // False, leaving the matrix as it is, when |determinant| <= tolerance.
  bool InverseSelf(float tolerance);
  // An inverted copy, or an unchanged copy when the inversion is refused.
  Matrix3 Inverse(float tolerance) const;

  Vector3 GetRow(int i) const { return Vector3(m[i][0], m[i][1], m[i][2]); }
  void SetRow(int i, const Vector3& v) {
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
  }
  Vector3 GetColumn(int i) const { return Vector3(m[0][i], m[1][i], m[2][i]); }
  void SetColumn(int i, const Vector3& v) {
    m[0][i] = v.x;
    m[1][i] = v.y;
    m[2][i] = v.z;
  }
  // The axes become columns 0, 1 and 2.
  void FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis);
  // Gram-Schmidt over the columns; a zero column gives non-finite values.
  void Orthonormalize();

  void FromAxisAngle(const Vector3& axis, const Radian& angle);
  void ToAxisAngle(Vector3& axis, Radian& angle) const;
  void ToAxisAngle(Vector3& axis, Degree& angle) const;

  void MakeAxisRotation(const Radian& angle, const Vector3& axis);
  void MakeAxisRotation(const Degree& angle, const Vector3& axis) { MakeAxisRotation(Radian(angle), axis); }
  void MakeXRotation(const Radian& angle);
  void MakeXRotation(const Degree& angle) { MakeXRotation(Radian(angle)); }
  void MakeYRotation(const Radian& angle);
  void MakeYRotation(const Degree& angle) { MakeYRotation(Radian(angle)); }
  void MakeZRotation(const Radian& angle);
  void MakeZRotation(const Degree& angle) { MakeZRotation(Radian(angle)); }
  static Matrix3 MakeAxisRotationMatrix(const Radian& angle, const Vector3& axis);
  static Matrix3 MakeAxisRotationMatrix(const Degree& angle, const Vector3& axis) {
    return MakeAxisRotationMatrix(Radian(angle), axis);
  }
  static Matrix3 MakeXRotationMatrix(const Radian& angle);
  static Matrix3 MakeXRotationMatrix(const Degree& angle) { return MakeXRotationMatrix(Radian(angle)); }
  static Matrix3 MakeYRotationMatrix(const Radian& angle);
  static Matrix3 MakeYRotationMatrix(const Degree& angle) { return MakeYRotationMatrix(Radian(angle)); }
  static Matrix3 MakeZRotationMatrix(const Radian& angle);
  static Matrix3 MakeZRotationMatrix(const Degree& angle) { return MakeZRotationMatrix(Radian(angle)); }

  // Diagonal (x, y, 1), everything else 0.
  void MakeScale(float x, float y);
  void MakeScale(const Vector2& s) { MakeScale(s.x, s.y); }
  static Matrix3 MakeScaleMatrix(float x, float y);
  static Matrix3 MakeScaleMatrix(const Vector2& s) { return MakeScaleMatrix(s.x, s.y); }
  void SetScale(const Vector2& s) {
    m[0][0] = s.x;
    m[1][1] = s.y;
  }
  Vector2 GetScale() const { return Vector2(m[0][0], m[1][1]); }

  // The identity with the translation in row 2.
  void MakeTranslate(float x, float y);
  void MakeTranslate(const Vector2& t) { MakeTranslate(t.x, t.y); }
  static Matrix3 MakeTranslateMatrix(float x, float y);
  static Matrix3 MakeTranslateMatrix(const Vector2& t) { return MakeTranslateMatrix(t.x, t.y); }
  void SetTranslate(const Vector2& t) {
    m[2][0] = t.x;
    m[2][1] = t.y;
  }
  Vector2 GetTranslate() const { return Vector2(m[2][0], m[2][1]); }

  // The identity with m10 = tan(first), m01 = tan(second).
  void MakeXYSkew(const Radian& first, const Radian& second);
  void MakeXYSkew(const Degree& first, const Degree& second) { MakeXYSkew(Radian(first), Radian(second)); }
  static Matrix3 MakeXYSkewMatrix(const Radian& first, const Radian& second);
  static Matrix3 MakeXYSkewMatrix(const Degree& first, const Degree& second) {
    return MakeXYSkewMatrix(Radian(first), Radian(second));
  }
};

class Matrix4 {
 public:
  float m[4][4] = {};

  // All zero.
  constexpr Matrix4() = default;
  constexpr Matrix4(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                    float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
      : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}
  // Rows (r00 r01 r02 0), (r10 r11 r12 0), (r20 r21 r22 0), (tx ty tz 1).
  explicit Matrix4(const Transform3& t);
  // The 3 x 3 part in the upper left of an identity.
  explicit Matrix4(const Matrix3& r);

  static const Matrix4 ZERO, IDENTITY;

  float* operator[](int row) { return m[row]; }
  const float* operator[](int row) const { return m[row]; }

  bool operator==(const Matrix4& o) const;
  bool operator!=(const Matrix4& o) const { return !(*this == o); }
  Matrix4 operator+(const Matrix4& o) const;
  Matrix4 operator-(const Matrix4& o) const;
  Matrix4 operator*(const Matrix4& o) const;
  Matrix4 operator*(float s) const;
  // M x v: component i is row i dotted with v.
  Vector4 operator*(const Vector4& v) const;

  // v x M.
  Vector4 TransformVector4(const Vector4& v) const;
  // (x, y, z, 1) x M, without a division by w.
  Vector3 TransformPoint(const Vector3& p) const {
    return Vector3(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                   p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                   p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]);
  }
  // (x, y, z, 0) x M.
  Vector3 TransformVector(const Vector3& v) const {
    return Vector3(v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
                   v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]);
  }

  // Affine matrices only: false, leaving the matrix as it is, unless the last
  // column is (0, 0, 0, 1) within 1e-6. The 3 x 3 part is inverted without a
  // determinant test.
  bool InverseSelf();
  // An inverted copy, or an unchanged copy when the inversion is refused.
  Matrix4 Inverse() const;
  Matrix4 Transpose() const;
  void TransposeSelf() { *this = Transpose(); }
  Matrix4 TransposeMultiply(const Matrix4& b) const;

  Vector4 GetRow(int i) const { return Vector4(m[i][0], m[i][1], m[i][2], m[i][3]); }
  void SetRow(int i, const Vector4& v) {
    m[i][0] = v.x;
    m[i][1] = v.y;
    m[i][2] = v.z;
    m[i][3] = v.w;
  }
  Vector4 GetColumn(int i) const { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); }
  void SetColumn(int i, const Vector4& v) {
    m[0][i] = v.x;
    m[1][i] = v.y;
    m[2][i] = v.z;
    m[3][i] = v.w;
  }
  Matrix3 ExtractRotateAndScale() const;
  void ExtractRotateAndScale(Matrix3& out) const { out = ExtractRotateAndScale(); }

  // Diagonal (x, y, z, 1).
  void MakeScale(float x, float y, float z);
  void MakeScale(const Vector3& s) { MakeScale(s.x, s.y, s.z); }
  static Matrix4 MakeScaleMatrix(float x, float y, float z);
  static Matrix4 MakeScaleMatrix(const Vector3& s) { return MakeScaleMatrix(s.x, s.y, s.z); }
  void SetScale(const Vector3& s) {
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
  }
  Vector3 GetScale() const { return Vector3(m[0][0], m[1][1], m[2][2]); }

  // The identity with row 3 = (x, y, z, 1).
  void MakeTranslate(float x, float y, float z);
  void MakeTranslate(const Vector3& t) { MakeTranslate(t.x, t.y, t.z); }
  static Matrix4 MakeTranslateMatrix(float x, float y, float z);
  static Matrix4 MakeTranslateMatrix(const Vector3& t) { return MakeTranslateMatrix(t.x, t.y, t.z); }
  void SetTranslate(const Vector3& t) {
    m[3][0] = t.x;
    m[3][1] = t.y;
    m[3][2] = t.z;
  }
  Vector3 GetTranslate() const { return Vector3(m[3][0], m[3][1], m[3][2]); }

  // The rotation in the upper left of an identity.
  void MakeXRotation(const Radian& angle);
  void MakeXRotation(const Degree& angle) { MakeXRotation(Radian(angle)); }
  void MakeYRotation(const Radian& angle);
  void MakeYRotation(const Degree& angle) { MakeYRotation(Radian(angle)); }
  void MakeZRotation(const Radian& angle);
  void MakeZRotation(const Degree& angle) { MakeZRotation(Radian(angle)); }
  static Matrix4 MakeXRotationMatrix(const Radian& angle);
  static Matrix4 MakeXRotationMatrix(const Degree& angle) { return MakeXRotationMatrix(Radian(angle)); }
  static Matrix4 MakeYRotationMatrix(const Radian& angle);
  static Matrix4 MakeYRotationMatrix(const Degree& angle) { return MakeYRotationMatrix(Radian(angle)); }
  static Matrix4 MakeZRotationMatrix(const Radian& angle);
  static Matrix4 MakeZRotationMatrix(const Degree& angle) { return MakeZRotationMatrix(Radian(angle)); }

  // Projections: l, r, b, t bound the view volume, zn and zf its depth; w and
  // h are the view size. A zero-sized volume gives non-finite elements.
  static Matrix4 MakeMatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
  static Matrix4 MakeMatrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf);
  static Matrix4 MakeMatrixOrthoLH(float w, float h, float zn, float zf);
  static Matrix4 MakeMatrixOrthoRH(float w, float h, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveLH(float w, float h, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveRH(float w, float h, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveFovRH(float fovy, float aspect, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf);
  static Matrix4 MakeMatrixPerspectiveOffCenterRH(float l, float r, float b, float t, float zn, float zf);
  static Matrix4 MakeMatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
  static Matrix4 MakeMatrixLookAtRH(const Vector3& eye, const Vector3& at, const Vector3& up);
};

}  // namespace Corvane
