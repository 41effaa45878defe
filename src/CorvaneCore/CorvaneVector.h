// Float vectors of two, three and four components. Plain values: every
// operation is single precision, and a length at or below 1e-6 counts as
// zero (such a vector is never normalised).
#pragma once

namespace Corvane {

// Nearly every file sees a vector, and <cmath> would cost each of them some
// ten thousand lines for one function: the builtin is what std::sqrt(float)
// itself calls, so lengths come out bit for bit the same. Files that do more
// arithmetic include <cmath> themselves.
inline float VectorSqrt(float v) { return __builtin_sqrtf(v); }

// Declared only, because the classes below take these types by reference; the angle header is not
// needed to use a vector.
class Radian;
class Vector3;
class Vector4;

// The length below which a vector is treated as zero.
constexpr float kInfinitesimal = 1e-6f;

class Vector2 {
 public:
  float x = 0.0f, y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  // Reads two consecutive floats without a null test, so the caller must pass at least that many.
  explicit Vector2(const float* xy) : x(xy[0]), y(xy[1]) {}
  explicit Vector2(const Vector3& v);

  static const Vector2 ZERO, UNIT_X, UNIT_Y, NEGATIVE_UNIT_X, NEGATIVE_UNIT_Y, UNIT_SCALE;

  Vector2 operator+(const Vector2& v) const { return Vector2(x + v.x, y + v.y); }
  Vector2 operator-(const Vector2& v) const { return Vector2(x - v.x, y - v.y); }
  Vector2 operator*(float s) const { return Vector2(x * s, y * s); }
  // Component by component, so (2, 3) * (4, 5) is (8, 15). Vector3 gives the same operator another
  // meaning.
  Vector2 operator*(const Vector2& v) const { return Vector2(x * v.x, y * v.y); }
  // One division, then a multiplication per component, so the last bit may differ from x / s.
  // There is no test for zero: dividing by 0 gives infinities, and NaN for a component that is
  // itself 0.
  Vector2 operator/(float s) const { return *this * (1.0f / s); }
  Vector2 operator-() const { return Vector2(-x, -y); }
  Vector2& operator+=(const Vector2& v) { x += v.x; y += v.y; return *this; }
  Vector2& operator-=(const Vector2& v) { x -= v.x; y -= v.y; return *this; }
  Vector2& operator*=(float s) { x *= s; y *= s; return *this; }

  // Exact comparison without a tolerance; a vector holding a NaN is not even equal to itself.
  bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector2& v) const { return !(*this == v); }
  // Neither coordinate a NaN nor an infinity.
  bool IsFinite() const { return x - x == 0.0f && y - y == 0.0f; }

  // The squares are formed in single precision, so a component above about 1.8e19 makes the length
  // infinite.
  float Length() const { return VectorSqrt(x * x + y * y); }
  // Saves the square root where lengths are only compared; the limit must then be squared as well.
  float SquaredLength() const { return x * x + y * y; }
  float Dot(const Vector2& v) const { return x * v.x + y * v.y; }
  // Returns the length before normalising.
  float Normalise() {
    // Taken before the components change, since it is both the divisor and the result: (3, 4)
    // becomes (0.6, 0.8) and 5 is returned. A caller can tell from the returned length whether the
    // vector was too short to be scaled. A NaN length fails the test too and leaves the vector as
    // it was.
    const float length = Length();
    if (length > kInfinitesimal) *this *= 1.0f / length;
    return length;
  }
  // A vector too short to normalise comes back unchanged, so the result is not certain to have
  // length 1.
  Vector2 NormalisedCopy() const {
    Vector2 v = *this;
    v.Normalise();
    return v;
  }
  Vector2 MidPoint(const Vector2& v) const { return Vector2((x + v.x) * 0.5f, (y + v.y) * 0.5f); }
  // Keeps the smaller value of each component and does no rounding: (1, 5) with (3, 2) becomes (1,
  // 2). Calling this and MakeCeil for a run of points gives the corners of their bounding box,
  // provided both start from one of the points. A NaN in v is passed over because the comparison
  // fails.
  void MakeFloor(const Vector2& v) {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
  }
  void MakeCeil(const Vector2& v) {
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
  }
  // Uses the same limit as Normalise, so a vector for which this is true is one that Normalise
  // leaves alone.
  bool IsZeroLength() const { return Length() <= kInfinitesimal; }
};

inline Vector2 operator*(float s, const Vector2& v) { return v * s; }

class Vector3 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  explicit Vector3(const Vector2& v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}
  explicit Vector3(const Vector4& v);

  static const Vector3 ZERO, UNIT_X, UNIT_Y, UNIT_Z, NEGATIVE_UNIT_X, NEGATIVE_UNIT_Y, NEGATIVE_UNIT_Z,
      UNIT_SCALE;

  Vector3 operator+(const Vector3& v) const { return Vector3(x + v.x, y + v.y, z + v.z); }
  Vector3 operator-(const Vector3& v) const { return Vector3(x - v.x, y - v.y, z - v.z); }
  Vector3 operator*(float s) const { return Vector3(x * s, y * s, z * s); }
  // The product of two three-component vectors is their dot product.
  float operator*(const Vector3& v) const { return Dot(v); }
  Vector3 operator/(float s) const { return *this * (1.0f / s); }
  // Component by component, unlike the product of two vectors above, so multiplying by v again
  // does not undo it: that yields a single float. A zero component in v is not caught.
  Vector3 operator/(const Vector3& v) const { return Vector3(x / v.x, y / v.y, z / v.z); }
  Vector3 operator-() const { return Vector3(-x, -y, -z); }
  Vector3& operator+=(const Vector3& v) { x += v.x; y += v.y; z += v.z; return *this; }
  Vector3& operator-=(const Vector3& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }

  bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3& v) const { return !(*this == v); }

  float Length() const { return VectorSqrt(x * x + y * y + z * z); }
  float SquaredLength() const { return x * x + y * y + z * z; }
  float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
  // The order matters: UNIT_X with UNIT_Y gives UNIT_Z, since x * b.y - y * b.x is 1, and swapping
  // the two turns the sign. Parallel vectors give zero, so test the result before using it as a
  // direction.
  Vector3 Cross(const Vector3& b) const {
    return Vector3(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x);
  }
  // Returns the length from before the change, as in Vector2.
  float Normalise() {
    const float length = Length();
    if (length > kInfinitesimal) *this *= 1.0f / length;
    return length;
  }
  Vector3 NormalisedCopy() const {
    Vector3 v = *this;
    v.Normalise();
    return v;
  }
  Vector3 MidPoint(const Vector3& v) const {
    return Vector3((x + v.x) * 0.5f, (y + v.y) * 0.5f, (z + v.z) * 0.5f);
  }
  void MakeFloor(const Vector3& v) {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    if (v.z < z) z = v.z;
  }
  void MakeCeil(const Vector3& v) {
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    if (v.z > z) z = v.z;
  }
  bool IsZeroLength() const { return Length() <= kInfinitesimal; }
  // Every component within the tolerance.
  bool PositionEquals(const Vector3& v, float tolerance) const;
  // The angle between two unit vectors is within the tolerance.
  bool DirectionEquals(const Vector3& v, const Radian& tolerance) const;
};

inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

class Vector4 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // w stays 0 unless the caller passes it, and it then adds nothing to Length or Dot.
  explicit Vector4(const Vector3& v, float w_ = 0.0f) : x(v.x), y(v.y), z(v.z), w(w_) {}

  Vector4 operator+(const Vector4& v) const { return Vector4(x + v.x, y + v.y, z + v.z, w + v.w); }
  Vector4 operator-(const Vector4& v) const { return Vector4(x - v.x, y - v.y, z - v.z, w - v.w); }
  Vector4 operator*(float s) const { return Vector4(x * s, y * s, z * s, w * s); }
  // Component by component as in Vector2, not the dot product as in Vector3; code moved between
  // the types changes meaning here. Dot gives the sum.
  Vector4 operator*(const Vector4& v) const { return Vector4(x * v.x, y * v.y, z * v.z, w * v.w); }
  Vector4 operator/(float s) const { return *this * (1.0f / s); }
  Vector4 operator/(const Vector4& v) const { return Vector4(x / v.x, y / v.y, z / v.z, w / v.w); }
  Vector4 operator-() const { return Vector4(-x, -y, -z, -w); }
  Vector4& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }

  bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const Vector4& v) const { return !(*this == v); }

  float Dot(const Vector4& v) const { return x * v.x + y * v.y + z * v.z + w * v.w; }
  float DotProduct(const Vector4& v) const { return Dot(v); }
  // w counts like the other components, so (0, 0, 0, 1) has length 1, and Normalise scales w along
  // with x, y and z.
  float SquaredLength() const { return Dot(*this); }
  float Length() const { return VectorSqrt(SquaredLength()); }
  float Normalise() {
    const float length = Length();
    if (length > kInfinitesimal) *this *= 1.0f / length;
    return length;
  }
  Vector4 NormalisedCopy() const {
    Vector4 v = *this;
    v.Normalise();
    return v;
  }
  bool IsZeroLength() const { return Length() <= kInfinitesimal; }
};

// These two conversions read members of a class declared further down, so they can only be defined
// once all three classes are complete. They are inline because the header may be included by many
// files, which would otherwise each define them.
inline Vector2::Vector2(const Vector3& v) : x(v.x), y(v.y) {}
// Drops w without dividing by it: (2, 4, 6, 2) becomes (2, 4, 6).
inline Vector3::Vector3(const Vector4& v) : x(v.x), y(v.y), z(v.z) {}

}  // namespace Corvane
