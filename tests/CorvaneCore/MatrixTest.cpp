/*
 * Checks the matrix and transform classes through what they do to points, through products that
 * must come back to the identity, and through single elements where a builder's layout matters.
 * Much of it rests on one convention: a vector is a row on the left, translation sits in the last
 * row, and the left factor of a product acts first. The places that depart from it, such as a
 * matrix multiplied by a vector on its right, have tests of their own. The tests share no state,
 * only the small comparison helpers at the top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "CorvaneMatrix.h"
#include "CorvaneTransform.h"

using namespace Corvane;

namespace {

void ExpectNear(const Vector2& a, const Vector2& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

// Reduces two matrices to their largest element difference, so that a long loop can keep one
// running worst value and assert on it once.
float MaxDifference(const Matrix4& a, const Matrix4& b) {
  float worst = 0.0f;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) worst = std::max(worst, std::fabs(a.m[i][j] - b.m[i][j]));
  return worst;
}

}  // namespace

TEST(Matrix4, OrthographicOffCentreMapsTheScreenToClipSpace) {
  // The order is left, right, bottom, top, near, far. Bottom is 640 and top is 0, so y grows
  // downwards as on a screen and pixel (0, 0) lands at (-1, 1).
  const Matrix4 lh = Matrix4::MakeMatrixOrthoOffCenterLH(0, 960, 640, 0, 0, 1);
  EXPECT_EQ(lh.TransformPoint(Vector3(0, 0, 0)), Vector3(-1, 1, 0));
  EXPECT_EQ(lh.TransformPoint(Vector3(960, 640, 0)), Vector3(1, -1, 0));
  EXPECT_EQ(lh.TransformPoint(Vector3(480, 320, 1)), Vector3(0, 0, 1));
  // The right-handed volume lies along negative z, so it is z = -1 that reaches depth 1 here.
  const Matrix4 rh = Matrix4::MakeMatrixOrthoOffCenterRH(0, 960, 640, 0, 0, 1);
  EXPECT_EQ(rh.TransformPoint(Vector3(480, 320, -1)), Vector3(0, 0, 1));
  // This form is centred on the origin: a width of 960 and a height of 640 reach from -480 to 480
  // and from -320 to 320, which makes (480, -320) a corner.
  EXPECT_EQ(Matrix4::MakeMatrixOrthoLH(960, 640, 0, 1).TransformPoint(Vector3(480, -320, 0)), Vector3(1, -1, 0));
}

TEST(Matrix4, PerspectiveBuildersProjectThroughW) {
  // The projected depth divides by w = z (left-handed) or -z (right-handed):
  // the near plane maps to 0 and the far plane to 1.
  const auto depth = [](const Matrix4& m, float z) {
    const Vector4 v = m.TransformVector4(Vector4(0, 0, z, 1));
    return v.z / v.w;
  };
  const Matrix4 fovLH = Matrix4::MakeMatrixPerspectiveFovLH(kHalfPi, 1.5f, 1, 100);
  EXPECT_FLOAT_EQ(depth(fovLH, 1), 0.0f);
  EXPECT_FLOAT_EQ(depth(fovLH, 100), 1.0f);
  // The vertical scale is 1 / tan(fov / 2), which is 1 for a quarter turn; the horizontal scale is
  // that divided by the aspect ratio of 1.5.
  EXPECT_FLOAT_EQ(fovLH.m[1][1], 1.0f);
  EXPECT_FLOAT_EQ(fovLH.m[0][0], 1.0f / 1.5f);
  const Matrix4 fovRH = Matrix4::MakeMatrixPerspectiveFovRH(kHalfPi, 1.5f, 1, 100);
  EXPECT_FLOAT_EQ(depth(fovRH, -1), 0.0f);
  EXPECT_FLOAT_EQ(depth(fovRH, -100), 1.0f);
  EXPECT_FLOAT_EQ(depth(Matrix4::MakeMatrixPerspectiveLH(2, 2, 1, 10), 10), 1.0f);
  EXPECT_FLOAT_EQ(depth(Matrix4::MakeMatrixPerspectiveRH(2, 2, 1, 10), -10), 1.0f);

  // The off-centre forms put the volume's edges at -1 and 1.
  const Matrix4 off = Matrix4::MakeMatrixPerspectiveOffCenterLH(2, 6, -1, 3, 1, 10);
  // With left 2, right 6, bottom -1, top 3 and near 1, this is the right top corner of the near
  // plane.
  const Vector4 corner = off.TransformVector4(Vector4(6, 3, 1, 1));
  EXPECT_FLOAT_EQ(corner.x / corner.w, 1.0f);
  EXPECT_FLOAT_EQ(corner.y / corner.w, 1.0f);
  const Matrix4 offRH = Matrix4::MakeMatrixPerspectiveOffCenterRH(2, 6, -1, 3, 1, 10);
  const Vector4 cornerRH = offRH.TransformVector4(Vector4(2, -1, -1, 1));
  EXPECT_FLOAT_EQ(cornerRH.x / cornerRH.w, -1.0f);
  EXPECT_FLOAT_EQ(cornerRH.y / cornerRH.w, -1.0f);
}

TEST(Matrix4, LookAtBuildsTheViewMatrix) {
  const Vector3 eye(0, 0, -10), at(0, 0, 0), up(0, 1, 0);
  const Matrix4 lh = Matrix4::MakeMatrixLookAtLH(eye, at, up);
  EXPECT_EQ(lh.TransformPoint(at), Vector3(0, 0, 10));
  EXPECT_EQ(lh.TransformPoint(Vector3(1, 0, 0)), Vector3(1, 0, 10));
  const Matrix4 rh = Matrix4::MakeMatrixLookAtRH(eye, at, up);
  EXPECT_EQ(rh.TransformPoint(at), Vector3(0, 0, -10));
  // Both views look along +z with y up, but in a right-handed view space the camera's right is
  // then world -x, so x changes sign as well as z.
  EXPECT_EQ(rh.TransformPoint(Vector3(1, 0, 0)), Vector3(-1, 0, -10));

  // An eye off the axis still sees the target straight ahead.
  const Vector3 eye2(3, 4, 5), at2(-1, 2, 0);
  ExpectNear(Matrix4::MakeMatrixLookAtLH(eye2, at2, up).TransformPoint(at2),
             Vector3(0, 0, (at2 - eye2).Length()));
}

TEST(Matrix4, AffineInverseOfRandomMatricesAndRefusals) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  float worst = 0.0f;
  for (int i = 0; i < 10000; ++i) {
    Vector3 axis(unit(rng), unit(rng), unit(rng));
    // A vector this short gives no dependable direction, so the z axis stands in and the rotation
    // still gets a unit axis.
    if (axis.Normalise() <= 1e-3f) axis = Vector3::UNIT_Z;
    Matrix4 m(Matrix3::MakeAxisRotationMatrix(Radian(unit(rng) * kPi), axis));
    // Each scale factor lies between 0.5 and 2, which keeps the determinant between about 0.125
    // and 8, well away from singular. The translation is set afterwards, so it is not scaled.
    m = Matrix4::MakeScaleMatrix(1.25f + unit(rng) * 0.75f, 1.25f + unit(rng) * 0.75f, 1.25f + unit(rng) * 0.75f) * m;
    m.SetTranslate(Vector3(unit(rng) * 100, unit(rng) * 100, unit(rng) * 100));
    Matrix4 inverse = m;
    ASSERT_TRUE(inverse.InverseSelf());
    // Both orders are checked, because rounding affects the translation row differently on each
    // side.
    worst = std::max(worst, MaxDifference(m * inverse, Matrix4::IDENTITY));
    worst = std::max(worst, MaxDifference(inverse * m, Matrix4::IDENTITY));
  }
  EXPECT_LE(worst, 1e-4f);

  // Not affine: refused, unchanged.
  for (Matrix4 p : {Matrix4::MakeMatrixPerspectiveFovLH(1.0f, 1.0f, 1, 100),
                    Matrix4::MakeMatrixPerspectiveRH(2, 2, 1, 10)}) {
    const Matrix4 before = p;
    EXPECT_FALSE(p.InverseSelf());
    EXPECT_EQ(p, before);
    EXPECT_EQ(p.Inverse(), before);
  }
  Matrix4 nearlyAffine = Matrix4::IDENTITY;
  // Floats next to 1 are about 1.2e-7 apart, so this offset survives as some 17 steps. It pins how
  // strict the affine test is: an error of 2e-6 is already refused.
  nearlyAffine.m[3][3] = 1.0f + 2e-6f;
  EXPECT_FALSE(nearlyAffine.InverseSelf());
}

TEST(Matrix4, RotationsAndTheTwoYForms) {
  const Degree quarter(90.0f);
  ExpectNear(Matrix4::MakeZRotationMatrix(quarter).TransformPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));
  ExpectNear(Matrix4::MakeXRotationMatrix(quarter).TransformPoint(Vector3(0, 1, 0)), Vector3(0, 0, 1));

  const Radian angle(0.7f);
  const Matrix3 y3 = Matrix3::MakeYRotationMatrix(angle);
  // The same angle turns opposite ways in the two classes, so swapping one builder for the other
  // reverses the rotation.
  const Matrix3 y4 = Matrix4::MakeYRotationMatrix(angle).ExtractRotateAndScale();
  EXPECT_EQ(y4, y3.Transpose());
  EXPECT_EQ(Matrix4::MakeYRotationMatrix(angle).m[3][3], 1.0f);

  // A matrix on the left of a vector takes rows dotted with it; the named
  // transforms take the vector as a row on the left.
  const Matrix4 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(m * Vector4(1, 0, 0, 0), Vector4(1, 5, 9, 13));
  EXPECT_EQ(m.TransformVector4(Vector4(1, 0, 0, 0)), Vector4(1, 2, 3, 4));
  // The second row comes back without 13, 14, 15 added: a direction ignores the translation row.
  EXPECT_EQ(m.TransformVector(Vector3(0, 1, 0)), Vector3(5, 6, 7));
  EXPECT_EQ(m.GetColumn(3), Vector4(4, 8, 12, 16));
  EXPECT_EQ(m.TransposeMultiply(Matrix4::IDENTITY), m.Transpose());
}

TEST(Matrix3, InverseToleranceAndTwoDimensionalTransforms) {
  // The second row is twice the first, so the determinant is 0.
  Matrix3 singular(1, 2, 3, 2, 4, 6, 0, 0, 1);
  const Matrix3 before = singular;
  EXPECT_FALSE(singular.InverseSelf(1e-6f));
  EXPECT_EQ(singular, before);

  Matrix3 scaled = Matrix3::MakeScaleMatrix(1e-4f, 1e-4f);  // determinant 1e-8
  // The tolerance is held against the determinant: 1e-8 is refused under 1e-6 and accepted under
  // 1e-9.
  EXPECT_FALSE(scaled.InverseSelf(1e-6f));
  EXPECT_EQ(scaled.m[0][0], 1e-4f);
  EXPECT_TRUE(scaled.InverseSelf(1e-9f));
  EXPECT_FLOAT_EQ(scaled.m[0][0], 10000.0f);

  const Matrix3 m(2, 1, 0, 1, 3, 0, 5, -2, 1);
  const Matrix3 product = m * m.Inverse(1e-6f);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);

  // Row-vector operations: translation in row 2.
  const Matrix3 t = Matrix3::MakeTranslateMatrix(5, 7);
  EXPECT_EQ(t.TransformPoint(Vector2(1, 1)), Vector2(6, 8));
  EXPECT_EQ(t.TransformVector(Vector2(1, 1)), Vector2(1, 1));
  EXPECT_EQ(Matrix3::IDENTITY * Vector3(1, 2, 3), Vector3(1, 2, 3));
  EXPECT_EQ(Matrix3(Transform2(1, 0, 0, 1, 5, 7)), t);
  EXPECT_EQ(Matrix3::MakeScaleMatrix(2, 3).TransformPoint(Vector2(1, 1)), Vector2(2, 3));

  const Matrix3 skew = Matrix3::MakeXYSkewMatrix(Degree(45.0f), Degree(0.0f));
  // The tangent of the first angle goes into row 1, column 0, so x gains y times tan(45 degrees) =
  // 1.
  EXPECT_FLOAT_EQ(skew.m[1][0], 1.0f);
  EXPECT_EQ(skew.m[0][1], 0.0f);
}

TEST(Matrix3, AxisAngleRoundTripAndOrthonormalize) {
  struct Case {
    Vector3 axis;
    float angle;
  };
  // Half turns about an axis off the coordinate axes leave the trace a
  // rounding step above -1, with a vanishing sine part: they must still come
  // back as half turns about the same axis.
  const Case cases[] = {
      {Vector3(0, 0, 1), 0.5f},        {Vector3(1, 2, 2) / 3.0f, 1.0f}, {Vector3(-0.6f, 0, 0.8f), 2.5f},
      {Vector3(0, 1, 0), 3.1f},        {Vector3(0.6f, 0.8f, 0), kPi},   {Vector3(0, 0, 1), kPi},
      {Vector3(1, 0, 0), kPi},         {Vector3(0, 0.8f, 0.6f), kPi},   {Vector3(0, 0.6f, 0.8f), kPi},
  };
  for (const Case& c : cases) {
    Matrix3 m;
    m.FromAxisAngle(c.axis, Radian(c.angle));
    Vector3 axis;
    Radian angle;
    m.ToAxisAngle(axis, angle);
    EXPECT_NEAR(angle.Value(), c.angle, 1e-5f) << c.angle;
    // A half turn about an axis and one about its opposite are the same matrix, so the sign is a
    // choice of the extraction. The half-turn axes listed have no negative component, which is the
    // sign expected back.
    ExpectNear(axis, c.axis, 1e-4f);
    Degree degrees;
    m.ToAxisAngle(axis, degrees);
    // An error of 1e-5 radians is about 6e-4 degrees, hence the wider bound.
    EXPECT_NEAR(degrees.Value(), c.angle * kRadianToDegree, 1e-3f);
  }

  Vector3 axis;
  Radian angle;
  // No rotation has no axis of its own; the agreed answer is the x axis with angle 0.
  Matrix3::IDENTITY.ToAxisAngle(axis, angle);
  EXPECT_EQ(axis, Vector3::UNIT_X);
  EXPECT_EQ(angle.Value(), 0.0f);

  // FromAxisAngle is the transpose of MakeAxisRotation.
  const Vector3 unit = Vector3(1, -2, 2) / 3.0f;
  Matrix3 from, made;
  from.FromAxisAngle(unit, Radian(0.8f));
  made.MakeAxisRotation(Radian(0.8f), unit);
  EXPECT_EQ(from, made.Transpose());

  Matrix3 skewed(1, 0.3f, 0.1f, 0.2f, 2, 0.4f, 0.1f, 0.5f, 3);
  skewed.Orthonormalize();
  // The transpose times the matrix dots every column with every other: ones on the diagonal mean
  // unit length, zeros elsewhere mean right angles.
  const Matrix3 shouldBeIdentity = skewed.TransposeMultiply(skewed);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(shouldBeIdentity.m[i][j], i == j ? 1.0f : 0.0f, 1e-6f);
}

TEST(Transform2, CompositionOrderAndInverse) {
  const Transform2 rotate = Transform2::MakeRotationTransform(Degree(90.0f));
  ExpectNear(rotate.TransformPoint(Vector2(1, 0)), Vector2(0, 1));

  const Transform2 a = Transform2::MakeScaleTransform(2, 3) * Transform2::MakeTranslateTransform(10, 0);
  const Transform2 b = Transform2::MakeRotationTransform(Radian(0.4f)) * Transform2::MakeTranslateTransform(-1, 5);
  for (const Vector2& p : {Vector2(0, 0), Vector2(1, 2), Vector2(-7, 3.5f)}) {
    // These two do not commute, so a swapped product shows up: the origin goes to about (8.21,
    // 8.89) through a then b, but to (8, 15) through b then a.
    ExpectNear((a * b).TransformPoint(p), b.TransformPoint(a.TransformPoint(p)), 1e-4f);
    ExpectNear((b * a).TransformPoint(p), a.TransformPoint(b.TransformPoint(p)), 1e-4f);
  }
  // A first: scale (1, 1) to (2, 3), then move it by 10.
  EXPECT_EQ(a.TransformPoint(Vector2(1, 1)), Vector2(12, 3));

  Transform2 inverse = a * b;
  inverse.InverseSelf();
  for (const Vector2& p : {Vector2(0, 0), Vector2(4, -2)})
    ExpectNear(inverse.TransformPoint((a * b).TransformPoint(p)), p, 1e-4f);

  // Scale and translate setters leave the rest alone.
  Transform2 t(1, 2, 3, 4, 5, 6);
  t.SetScale(Vector2(7, 8));
  EXPECT_EQ(t, Transform2(7, 2, 3, 8, 5, 6));
  // Setting the rotation replaces all four linear elements, so the earlier scale is lost and only
  // the translation stays.
  t.SetRotation(Degree(0.0f));
  EXPECT_EQ(t, Transform2(1, 0, -0.0f, 1, 5, 6));
  // Unlike the Matrix3 skew, this one is built from sine and cosine, so a quarter turn gives a = 0
  // and b = 1 where a tangent would be unbounded.
  const Transform2 skew = Transform2::MakeSkewTransform(Radian(0.0f), Radian(kHalfPi));
  EXPECT_NEAR(skew.a, 0.0f, 1e-6f);
  EXPECT_EQ(skew.b, 1.0f);
  EXPECT_EQ(skew.GetTranslate(), Vector2(0, 0));
}

TEST(Transform3, ProductInverseAndItsColumnPointRule) {
  const Transform3 r = Transform3::MakeZRotationTransform(Degree(90.0f));
  // TransformPoint dots the stored rows with the point, while a Matrix4 made
  // from the same transform takes the point as a row: opposite rotations.
  ExpectNear(r.TransformPoint(Vector3(1, 0, 0)), Vector3(0, -1, 0));
  ExpectNear(Matrix4(r).TransformPoint(Vector3(1, 0, 0)), Vector3(0, 1, 0));

  const Transform3 t = Transform3::MakeTranslateTransform(1, 2, 3);
  const Transform3 rt = r * t;  // row rule: translation = t_r x R_t + t_t
  EXPECT_EQ(rt.GetTranslate(), Vector3(1, 2, 3));
  // Here the move comes first and is then turned: (1, 2) becomes (-2, 1) and z stays 3. Products
  // thus follow the row rule of Matrix4, not that of TransformPoint.
  const Transform3 tr = t * r;
  ExpectNear(tr.GetTranslate(), Vector3(-2, 1, 3));
  EXPECT_EQ(Matrix4(tr), Matrix4(t) * Matrix4(r));

  // The uneven scale matters: with it, transposing the linear part would not invert it.
  Transform3 m = Transform3::MakeRotationTransform(Radian(1.1f), Vector3(0, 0.6f, 0.8f)) *
                 Transform3::MakeScaleTransform(2, 3, 4) * Transform3::MakeTranslateTransform(5, -6, 7);
  const Transform3 product = m * m.Inverse();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(product.r[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
  ExpectNear(product.GetTranslate(), Vector3(0, 0, 0), 1e-4f);

  Transform3 s;
  s.SetScale(2, 3, 4);
  s.SetTranslate(Vector3(1, 1, 1));
  // The scale acts before the translation: 1 * 2 + 1 = 3, and likewise 4 and 5.
  EXPECT_EQ(s.TransformPoint(Vector3(1, 1, 1)), Vector3(3, 4, 5));
  EXPECT_EQ(Transform3(), Transform3::IDENTITY);
  // Y rotations of Transform3 and Matrix4 are the same first form.
  EXPECT_EQ(Matrix4(Transform3::MakeYRotationTransform(Radian(0.3f))), Matrix4::MakeYRotationMatrix(Radian(0.3f)));
}
