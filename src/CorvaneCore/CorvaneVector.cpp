/*
 * Defines the shared constant vectors and the two tolerance comparisons of Vector3, which need the
 * math helpers that the header does without.
 */
#include "CorvaneVector.h"

#include <cmath>

#include "CorvaneMath.h"

namespace Corvane {

const Vector2 Vector2::ZERO(0.0f, 0.0f);
const Vector2 Vector2::UNIT_X(1.0f, 0.0f);
const Vector2 Vector2::UNIT_Y(0.0f, 1.0f);
const Vector2 Vector2::NEGATIVE_UNIT_X(-1.0f, 0.0f);
const Vector2 Vector2::NEGATIVE_UNIT_Y(0.0f, -1.0f);
const Vector2 Vector2::UNIT_SCALE(1.0f, 1.0f);

const Vector3 Vector3::ZERO(0.0f, 0.0f, 0.0f);
const Vector3 Vector3::UNIT_X(1.0f, 0.0f, 0.0f);
const Vector3 Vector3::UNIT_Y(0.0f, 1.0f, 0.0f);
const Vector3 Vector3::UNIT_Z(0.0f, 0.0f, 1.0f);
const Vector3 Vector3::NEGATIVE_UNIT_X(-1.0f, 0.0f, 0.0f);
const Vector3 Vector3::NEGATIVE_UNIT_Y(0.0f, -1.0f, 0.0f);
const Vector3 Vector3::NEGATIVE_UNIT_Z(0.0f, 0.0f, -1.0f);
const Vector3 Vector3::UNIT_SCALE(1.0f, 1.0f, 1.0f);

// Tests each axis by itself, not the distance: with tolerance 1, an offset of (0.9, 0.9, 0.9)
// passes although it is about 1.56 long.
bool Vector3::PositionEquals(const Vector3& v, float tolerance) const {
  return Math::RealEqual(x, v.x, tolerance) && Math::RealEqual(y, v.y, tolerance) &&
         Math::RealEqual(z, v.z, tolerance);
}

bool Vector3::DirectionEquals(const Vector3& v, const Radian& tolerance) const {
  // The dot product is the cosine of the angle only for unit lengths, and nothing is normalised
  // here.
  return std::fabs(Math::ACos(Dot(v)).Value()) <= tolerance.Value();
}

}  // namespace Corvane
