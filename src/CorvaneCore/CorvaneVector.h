// Float vectors of two, three and four components.
#pragma once

namespace Corvane {

class Vector2 {
 public:
  float x = 0.0f, y = 0.0f;

  Vector2() = default;
  Vector2(float x_, float y_) : x(x_), y(y_) {}

  bool operator==(const Vector2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const Vector2& v) const { return !(*this == v); }
};

class Vector3 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f;

  Vector3() = default;
  Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  bool operator==(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const Vector3& v) const { return !(*this == v); }
};

class Vector4 {
 public:
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  Vector4() = default;
  Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  bool operator==(const Vector4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const Vector4& v) const { return !(*this == v); }
};

}  // namespace Corvane
