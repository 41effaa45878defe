/*
 * Implements 3x3 and 4x4 matrix arithmetic, inverses, rotations, and the projection and view
 * matrices. The builders keep translation in the last row, so they are meant for row vectors:
 * TransformVector4 applies them that way, and in a * b the transform a comes first. Both sizes
 * share the element-wise, product and transpose templates, and take their rotation cells from
 * RotationBlocks. The projection builders fill in just the cells they need, so they rely on a
 * default-constructed matrix being all zeros.
 */
#include "CorvaneMatrix.h"

#include <cmath>
#include <type_traits>

#include "CorvaneMath.h"
#include "CorvaneRotationBlocks.h"

namespace Corvane {

const Matrix3 Matrix3::ZERO;
const Matrix3 Matrix3::IDENTITY(1, 0, 0, 0, 1, 0, 0, 0, 1);
const Matrix4 Matrix4::ZERO;
const Matrix4 Matrix4::IDENTITY(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

namespace {

// Element-wise work shared by both sizes: N is the number of rows of M::m.
template <typename M>
constexpr int kRows = int(std::extent<decltype(M::m)>::value);

template <typename M, typename F>
M ElementWise(const M& a, const M& b, F f) {
  M r;
  for (int i = 0; i < kRows<M>; ++i)
    for (int j = 0; j < kRows<M>; ++j) r.m[i][j] = f(a.m[i][j], b.m[i][j]);
  return r;
}

// Exact comparison without a tolerance: results that differ by rounding are unequal, and a matrix
// holding a NaN is unequal even to itself.
template <typename M>
bool ElementsEqual(const M& a, const M& b) {
  for (int i = 0; i < kRows<M>; ++i)
    for (int j = 0; j < kRows<M>; ++j)
      if (a.m[i][j] != b.m[i][j]) return false;
  return true;
}

// The result is built in its own matrix, so a and b may be the same object, as in m * m.
template <typename M>
M Product(const M& a, const M& b) {
  M r;
  for (int i = 0; i < kRows<M>; ++i)
    for (int j = 0; j < kRows<M>; ++j) {
      float sum = a.m[i][0] * b.m[0][j];
      for (int k = 1; k < kRows<M>; ++k) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

template <typename M>
M Transposed(const M& a) {
  M r;
  for (int i = 0; i < kRows<M>; ++i)
    for (int j = 0; j < kRows<M>; ++j) r.m[i][j] = a.m[j][i];
  return r;
}

const auto kPlus = [](float x, float y) { return x + y; };
const auto kMinus = [](float x, float y) { return x - y; };

}  // namespace

// ---- Matrix3 ----

Matrix3::Matrix3(const Transform2& t) : Matrix3(t.a, t.b, 0, t.c, t.d, 0, t.tx, t.ty, 1) {}

bool Matrix3::operator==(const Matrix3& o) const { return ElementsEqual(*this, o); }
Matrix3 Matrix3::operator+(const Matrix3& o) const { return ElementWise(*this, o, kPlus); }
Matrix3 Matrix3::operator-(const Matrix3& o) const { return ElementWise(*this, o, kMinus); }
Matrix3 Matrix3::operator*(const Matrix3& o) const { return Product(*this, o); }
// Passes the matrix as both operands to reuse ElementWise; the lambda ignores the second.
Matrix3 Matrix3::operator*(float s) const {
  return ElementWise(*this, *this, [s](float x, float) { return x * s; });
}

// Treats v as a column, so the last row's translation is not added to x and y:
// MakeTranslateMatrix(5, 6) times (1, 1, 1) is (1, 1, 12).
Vector3 Matrix3::operator*(const Vector3& v) const {
  return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                 m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

Matrix3 Matrix3::Transpose() const { return Transposed(*this); }

Matrix3 Matrix3::TransposeMultiply(const Matrix3& b) const { return Transpose() * b; }

bool Matrix3::InverseSelf(float tolerance) {
  const float det = RotationBlocks::Determinant(m);
  // An absolute limit, so a small scale can be refused although it has an inverse: 0.01 by 0.01
  // has determinant 0.0001. On refusal the matrix is left unchanged.
  if (std::fabs(det) <= tolerance) return false;
  // m is both source and destination, so InverseOver has to work in place.
  RotationBlocks::InverseOver(m, det, m);
  return true;
}

// When InverseSelf refuses, this returns an unchanged copy with no sign of it; call InverseSelf
// where the caller must know.
Matrix3 Matrix3::Inverse(float tolerance) const {
  Matrix3 r = *this;
  r.InverseSelf(tolerance);
  return r;
}

void Matrix3::FromAxes(const Vector3& xAxis, const Vector3& yAxis, const Vector3& zAxis) {
  SetColumn(0, xAxis);
  SetColumn(1, yAxis);
  SetColumn(2, zAxis);
}

// Gram-Schmidt on the columns, in order: the first keeps its direction and the later ones lose
// what they share with those before. Columns (2,0,0) and (1,1,0) become (1,0,0) and (0,1,0). The
// columns must be linearly independent, or nothing is left of one of them and its length is a zero
// divisor.
void Matrix3::Orthonormalize() {
  Vector3 q0 = GetColumn(0), q1 = GetColumn(1), q2 = GetColumn(2);
  q0 = q0 / q0.Length();
  q1 = q1 - q0 * q0.Dot(q1);
  q1 = q1 / q1.Length();
  q2 = q2 - (q0 * q0.Dot(q2) + q1 * q1.Dot(q2));
  q2 = q2 / q2.Length();
  FromAxes(q0, q1, q2);
}

void Matrix3::FromAxisAngle(const Vector3& axis, const Radian& angle) {
  // The transpose of the axis rotation.
  RotationBlocks::AxisRotation(m, angle, axis);
  TransposeSelf();
}

void Matrix3::ToAxisAngle(Vector3& axis, Radian& angle) const {
  // A rotation's trace is 1 + 2 cos(angle): a trace of 1 gives a quarter turn, -1 a half turn.
  // ACos clamps, so a trace rounded just past 3 still gives 0.
  angle = Math::ACos((m[0][0] + m[1][1] + m[2][2] - 1.0f) / 2.0f);
  if (angle.Value() == 0.0f) {
    // Without a turn no axis is distinguished, so a fixed one is returned.
    axis = Vector3::UNIT_X;
    return;
  }
  if (angle.Value() < kPi) {
    // These differences are the axis times 2 sin(angle), which is why they fade out towards a half
    // turn.
    axis = Vector3(m[2][1] - m[1][2], m[0][2] - m[2][0], m[1][0] - m[0][1]);
    if (axis.Normalise() > kInfinitesimal) return;
    // The sine part vanished although the trace rounded just short of -1:
    // this is a half turn, whose axis only the diagonal still holds.
    angle = Radian(kPi);
  }
  // Half a turn: the axis comes from the diagonal, led by its largest entry.
  const auto fromZ = [&] {
    // In a half turn about a unit axis the diagonal holds 2z*z - 1 and its like, so the root's
    // argument is 4z*z, and m[0][2] is 2xz, which h turns into x. For the diagonal (-1, -1, 1) the
    // root is 2, z is 1 and h 0.5.
    axis.z = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1.0f) / 2.0f;
    const float h = 0.5f / axis.z;
    axis.x = h * m[0][2];
    axis.y = h * m[1][2];
  };
  // The largest diagonal entry marks the axis's largest component, at least about 0.577 for a unit
  // axis, so h never divides by something near zero. The leading component comes out positive; the
  // opposite axis describes the same half turn.
  if (m[0][0] >= m[1][1]) {
    if (m[0][0] >= m[2][2]) {
      axis.x = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f) / 2.0f;
      const float h = 0.5f / axis.x;
      axis.y = h * m[0][1];
      axis.z = h * m[0][2];
    } else {
      fromZ();
    }
  } else if (m[1][1] >= m[2][2]) {
    axis.y = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f) / 2.0f;
    const float h = 0.5f / axis.y;
    axis.x = h * m[0][1];
    axis.z = h * m[1][2];
  } else {
    fromZ();
  }
}

void Matrix3::ToAxisAngle(Vector3& axis, Degree& angle) const {
  Radian r;
  ToAxisAngle(axis, r);
  angle = Degree(r.Value() * kRadianToDegree);
}

void Matrix3::MakeAxisRotation(const Radian& angle, const Vector3& axis) {
  RotationBlocks::AxisRotation(m, angle, axis);
}
void Matrix3::MakeXRotation(const Radian& angle) { RotationBlocks::XRotation(m, angle); }
// Built from YRotationSecondForm, while Matrix4 uses YRotationFirstForm; compare the two blocks
// before carrying a Y angle from one size to the other.
void Matrix3::MakeYRotation(const Radian& angle) { RotationBlocks::YRotationSecondForm(m, angle); }
void Matrix3::MakeZRotation(const Radian& angle) { RotationBlocks::ZRotation(m, angle); }

Matrix3 Matrix3::MakeAxisRotationMatrix(const Radian& angle, const Vector3& axis) {
  Matrix3 r;
  r.MakeAxisRotation(angle, axis);
  return r;
}
Matrix3 Matrix3::MakeXRotationMatrix(const Radian& angle) {
  Matrix3 r;
  r.MakeXRotation(angle);
  return r;
}
Matrix3 Matrix3::MakeYRotationMatrix(const Radian& angle) {
  Matrix3 r;
  r.MakeYRotation(angle);
  return r;
}
Matrix3 Matrix3::MakeZRotationMatrix(const Radian& angle) {
  Matrix3 r;
  r.MakeZRotation(angle);
  return r;
}

void Matrix3::MakeScale(float x, float y) { *this = Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1); }
Matrix3 Matrix3::MakeScaleMatrix(float x, float y) { return Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1); }
void Matrix3::MakeTranslate(float x, float y) { *this = MakeTranslateMatrix(x, y); }
Matrix3 Matrix3::MakeTranslateMatrix(float x, float y) { return Matrix3(1, 0, 0, 0, 1, 0, x, y, 1); }

void Matrix3::MakeXYSkew(const Radian& first, const Radian& second) { *this = MakeXYSkewMatrix(first, second); }
// On a row vector, x gains y * tan(first) and y gains x * tan(second). With first at 45 degrees
// and second at 0, (0, 1) moves to (1, 1).
Matrix3 Matrix3::MakeXYSkewMatrix(const Radian& first, const Radian& second) {
  return Matrix3(1, std::tan(second.Value()), 0, std::tan(first.Value()), 1, 0, 0, 0, 1);
}

// ---- Matrix4 ----

Matrix4::Matrix4(const Transform3& t)
    : Matrix4(t.r[0][0], t.r[0][1], t.r[0][2], 0, t.r[1][0], t.r[1][1], t.r[1][2], 0, t.r[2][0], t.r[2][1],
              t.r[2][2], 0, t.tx, t.ty, t.tz, 1) {}

// Fills the upper-left block and takes the rest from the identity. A 2D translation in r's third
// row therefore lands in row 2, not in the translation row 3. ExtractRotateAndScale reads the same
// block back.
Matrix4::Matrix4(const Matrix3& r)
    : Matrix4(r.m[0][0], r.m[0][1], r.m[0][2], 0, r.m[1][0], r.m[1][1], r.m[1][2], 0, r.m[2][0], r.m[2][1],
              r.m[2][2], 0, 0, 0, 0, 1) {}

bool Matrix4::operator==(const Matrix4& o) const { return ElementsEqual(*this, o); }
Matrix4 Matrix4::operator+(const Matrix4& o) const { return ElementWise(*this, o, kPlus); }
Matrix4 Matrix4::operator-(const Matrix4& o) const { return ElementWise(*this, o, kMinus); }
Matrix4 Matrix4::operator*(const Matrix4& o) const { return Product(*this, o); }
Matrix4 Matrix4::operator*(float s) const {
  return ElementWise(*this, *this, [s](float x, float) { return x * s; });
}

// The column-vector product. MakeTranslateMatrix(5, 0, 0) times (1, 2, 3, 1) gives (1, 2, 3, 6):
// the offset ends up in w.
Vector4 Matrix4::operator*(const Vector4& v) const {
  const auto row = [&](int i) { return m[i][0] * v.x + m[i][1] * v.y + m[i][2] * v.z + m[i][3] * v.w; };
  return Vector4(row(0), row(1), row(2), row(3));
}

// The row-vector product, which suits the matrices built here: the same translation and point give
// (6, 2, 3, 1).
Vector4 Matrix4::TransformVector4(const Vector4& v) const {
  const auto column = [&](int j) { return v.x * m[0][j] + v.y * m[1][j] + v.z * m[2][j] + v.w * m[3][j]; };
  return Vector4(column(0), column(1), column(2), column(3));
}

bool Matrix4::InverseSelf() {
  constexpr float kTolerance = 1e-6f;
  // Accepts only a matrix whose last column is 0, 0, 0, 1, which the shortcut below depends on.
  // Written as a negated "within tolerance" so that a NaN in that column is refused too.
  if (!(std::fabs(1.0f - m[3][3]) <= kTolerance && std::fabs(m[0][3]) <= kTolerance &&
        std::fabs(m[1][3]) <= kTolerance && std::fabs(m[2][3]) <= kTolerance))
    return false;
  float r[3][3] = {{m[0][0], m[0][1], m[0][2]}, {m[1][0], m[1][1], m[1][2]}, {m[2][0], m[2][1], m[2][2]}};
  float inv[3][3];
  RotationBlocks::InverseOver(r, RotationBlocks::Determinant(r), inv);
  // Copied because the loop that rewrites row 3 needs all three old values for each new one.
  const float t[3] = {m[3][0], m[3][1], m[3][2]};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = inv[i][j];
    m[i][3] = 0.0f;
  }
  // Undoing p * R + t means (p - t) * inv, so the new translation is -t * inv. With scale 2 and
  // offset 6, inv is 0.5 and the offset -3: 1 goes to 8 and back to 1.
  for (int j = 0; j < 3; ++j) m[3][j] = -(t[0] * inv[0][j] + t[1] * inv[1][j] + t[2] * inv[2][j]);
  m[3][3] = 1.0f;
  return true;
}

// A matrix InverseSelf refuses comes back unchanged. That includes the perspective matrices below,
// whose m[2][3] is 1 or -1.
Matrix4 Matrix4::Inverse() const {
  Matrix4 r = *this;
  r.InverseSelf();
  return r;
}

Matrix4 Matrix4::Transpose() const { return Transposed(*this); }

Matrix4 Matrix4::TransposeMultiply(const Matrix4& b) const { return Transpose() * b; }

Matrix3 Matrix4::ExtractRotateAndScale() const {
  return Matrix3(m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2], m[2][0], m[2][1], m[2][2]);
}

void Matrix4::MakeScale(float x, float y, float z) { *this = MakeScaleMatrix(x, y, z); }
Matrix4 Matrix4::MakeScaleMatrix(float x, float y, float z) {
  return Matrix4(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
}
void Matrix4::MakeTranslate(float x, float y, float z) { *this = MakeTranslateMatrix(x, y, z); }
Matrix4 Matrix4::MakeTranslateMatrix(float x, float y, float z) {
  return Matrix4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
}

namespace {
// The blocks write rows of three floats and Matrix4 has rows of four, so the rotation is made in r
// and then copied over the identity.
Matrix4 WithRotation(void (*block)(RotationBlocks::Rows, const Radian&), const Radian& angle) {
  float r[3][3];
  block(r, angle);
  Matrix4 out = Matrix4::IDENTITY;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out.m[i][j] = r[i][j];
  return out;
}
}  // namespace

void Matrix4::MakeXRotation(const Radian& angle) { *this = MakeXRotationMatrix(angle); }
void Matrix4::MakeYRotation(const Radian& angle) { *this = MakeYRotationMatrix(angle); }
void Matrix4::MakeZRotation(const Radian& angle) { *this = MakeZRotationMatrix(angle); }
Matrix4 Matrix4::MakeXRotationMatrix(const Radian& angle) { return WithRotation(RotationBlocks::XRotation, angle); }
Matrix4 Matrix4::MakeYRotationMatrix(const Radian& angle) {
  return WithRotation(RotationBlocks::YRotationFirstForm, angle);
}
Matrix4 Matrix4::MakeZRotationMatrix(const Radian& angle) { return WithRotation(RotationBlocks::ZRotation, angle); }

// Maps l..r and b..t to -1..1 and zn..zf to 0..1; the two bounds of a pair must differ. With l = 0
// and r = 800, x = 200 gives 0.5 - 1 = -0.5. Passing b greater than t turns y over, as for
// coordinates that grow downwards.
Matrix4 Matrix4::MakeMatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix4 o;
  o.m[0][0] = 2.0f / (r - l);
  o.m[1][1] = 2.0f / (t - b);
  o.m[2][2] = 1.0f / (zf - zn);
  o.m[3][0] = (l + r) / (l - r);
  o.m[3][1] = (t + b) / (b - t);
  o.m[3][2] = zn / (zn - zf);
  o.m[3][3] = 1.0f;
  return o;
}

Matrix4 Matrix4::MakeMatrixOrthoOffCenterRH(float l, float r, float b, float t, float zn, float zf) {
  Matrix4 o = MakeMatrixOrthoOffCenterLH(l, r, b, t, zn, zf);
  // The view looks along -z here, so z = -zn gives depth 0 and z = -zf gives 1. The offset in
  // m[3][2] is the same for both hands.
  o.m[2][2] = 1.0f / (zn - zf);
  return o;
}

// The volume is centred on the z axis, so x and y need no offset; it matches the off-centre form
// with l = -w/2 and r = w/2.
Matrix4 Matrix4::MakeMatrixOrthoLH(float w, float h, float zn, float zf) {
  Matrix4 o;
  o.m[0][0] = 2.0f / w;
  o.m[1][1] = 2.0f / h;
  o.m[2][2] = 1.0f / (zf - zn);
  o.m[3][2] = zn / (zn - zf);
  o.m[3][3] = 1.0f;
  return o;
}

Matrix4 Matrix4::MakeMatrixOrthoRH(float w, float h, float zn, float zf) {
  Matrix4 o = MakeMatrixOrthoLH(w, h, zn, zf);
  o.m[2][2] = 1.0f / (zn - zf);
  return o;
}

// w and h are the view's size at the near plane. m[2][3] copies z into the result's w, and the
// later division by w makes the perspective. With zn = 1 and zf = 3, z = 1 gives depth 0, z = 2
// gives 1.5/2 = 0.75 and z = 3 gives 3/3 = 1.
Matrix4 Matrix4::MakeMatrixPerspectiveLH(float w, float h, float zn, float zf) {
  Matrix4 o;
  o.m[0][0] = 2.0f * zn / w;
  o.m[1][1] = 2.0f * zn / h;
  o.m[2][2] = zf / (zf - zn);
  o.m[2][3] = 1.0f;
  o.m[3][2] = zn * zf / (zn - zf);
  return o;
}

Matrix4 Matrix4::MakeMatrixPerspectiveRH(float w, float h, float zn, float zf) {
  Matrix4 o = MakeMatrixPerspectiveLH(w, h, zn, zf);
  o.m[2][2] = zf / (zn - zf);
  // Visible points have negative z, so w takes -z to stay positive.
  o.m[2][3] = -1.0f;
  return o;
}

Matrix4 Matrix4::MakeMatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  // fovy is the full vertical angle in radians. At pi/2, ys is 1, and an aspect of 2 halves the x
  // scale to 0.5.
  const float ys = 1.0f / std::tan(fovy / 2.0f);
  Matrix4 o;
  o.m[0][0] = ys / aspect;
  o.m[1][1] = ys;
  o.m[2][2] = zf / (zf - zn);
  o.m[2][3] = 1.0f;
  o.m[3][2] = zn * zf / (zn - zf);
  return o;
}

Matrix4 Matrix4::MakeMatrixPerspectiveFovRH(float fovy, float aspect, float zn, float zf) {
  Matrix4 o = MakeMatrixPerspectiveFovLH(fovy, aspect, zn, zf);
  o.m[2][2] = zf / (zn - zf);
  o.m[2][3] = -1.0f;
  return o;
}

Matrix4 Matrix4::MakeMatrixPerspectiveOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
  Matrix4 o;
  o.m[0][0] = 2.0f * zn / (r - l);
  o.m[1][1] = 2.0f * zn / (t - b);
  // The shift sits in row 2, where it is multiplied by z, so that dividing by w = z leaves it
  // constant. With l = 0, r = 2 and zn = 1, x = 0 and x = 2 on the near plane give -1 and 1.
  o.m[2][0] = (l + r) / (l - r);
  o.m[2][1] = (t + b) / (b - t);
  o.m[2][2] = zf / (zf - zn);
  o.m[2][3] = 1.0f;
  o.m[3][2] = zn * zf / (zn - zf);
  return o;
}

Matrix4 Matrix4::MakeMatrixPerspectiveOffCenterRH(float l, float r, float b, float t, float zn, float zf) {
  Matrix4 o;
  o.m[0][0] = 2.0f * zn / (r - l);
  o.m[1][1] = 2.0f * zn / (t - b);
  // With w = -z the shifts change sign as well as the depth cells, so this form is written out in
  // full.
  o.m[2][0] = (l + r) / (r - l);
  o.m[2][1] = (t + b) / (t - b);
  o.m[2][2] = zf / (zn - zf);
  o.m[2][3] = -1.0f;
  o.m[3][2] = zn * zf / (zn - zf);
  return o;
}

namespace {
// The view matrix of a camera whose forward axis is z.
Matrix4 LookAlong(Vector3 z, const Vector3& eye, const Vector3& up) {
  // up need not be a unit vector or perpendicular to z, since y is rebuilt from z and x. It must
  // not be parallel to z, and z must not be zero: the cross product would have no direction.
  z.Normalise();
  Vector3 x = up.Cross(z);
  x.Normalise();
  Vector3 y = z.Cross(x);
  y.Normalise();
  // The camera axes are the columns, so a row vector is measured along each, and the last row
  // brings eye to the origin. For eye (0, 0, -5) and forward (0, 0, 1), with y up, the world
  // origin lands at z = 5.
  return Matrix4(x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, -x.Dot(eye), -y.Dot(eye), -z.Dot(eye), 1);
}
}  // namespace

// Forward points at the target, which therefore gets a positive z, as the LH projections expect.
Matrix4 Matrix4::MakeMatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up) {
  return LookAlong(at - eye, eye, up);
}

// The axis points from the target back to the eye, so the target gets a negative z, as the RH
// projections expect.
Matrix4 Matrix4::MakeMatrixLookAtRH(const Vector3& eye, const Vector3& at, const Vector3& up) {
  return LookAlong(eye - at, eye, up);
}

}  // namespace Corvane
