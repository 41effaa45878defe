// Small classes the binding tests register: a value type, a polymorphic
// hierarchy (one class with two bases), a counted object and a few free
// functions that exercise every conversion.
#pragma once

#include <lua.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "CorvaneMemoryObject.h"
#include "ScriptConversion.h"
#include "ScriptObject.h"

namespace Fixture {

class Vec {
 public:
  float x = 0.0f, y = 0.0f;

  Vec() = default;
  Vec(float x_, float y_) : x(x_), y(y_) {}

  float Length() const { return std::sqrt(x * x + y * y); }
  Vec& Offset(float dx, float dy) {
    x += dx;
    y += dy;
    return *this;
  }
  void Scale(float s) {
    x *= s;
    y *= s;
  }
  void Scale(const Vec& s) {
    x *= s.x;
    y *= s.y;
  }
  float GetX() const { return x; }
  void SetX(float value) { x = value; }
  float GetSum() const { return x + y; }

  bool operator==(const Vec& v) const { return x == v.x && y == v.y; }
  Vec operator+(const Vec& v) const { return Vec(x + v.x, y + v.y); }
  Vec operator*(float s) const { return Vec(x * s, y * s); }
  Vec operator*(const Vec& v) const { return Vec(x * v.x, y * v.y); }

  static Vec Lerp(const Vec& a, const Vec& b, float t) { return Vec(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); }
  static const Vec ZERO;
};

float Dot(const Vec& a, const Vec& b);

// Ordered, with a unary minus and a text form.
struct Angle {
  float value = 0.0f;
  Angle() = default;
  explicit Angle(float v) : value(v) {}
  bool operator<(const Angle& a) const { return value < a.value; }
  bool operator<=(const Angle& a) const { return value <= a.value; }
};

// Stricter alignment than Lua gives userdata blocks.
struct alignas(32) Aligned {
  double value = 1.0;
  int Misalignment() const { return int(reinterpret_cast<uintptr_t>(this) % 32); }
};

// Two value members of class type: read as references into the owner.
struct Corners {
  Vec LeftTop;
  Vec RightBottom{1.0f, 1.0f};
  const int m_Id = 7;
};

class Shape {
 public:
  virtual ~Shape() = default;
  virtual std::string Kind() const { return "shape"; }
  int id = 0;
};

class Circle : public Shape {
 public:
  std::string Kind() const override { return "circle"; }
  float radius = 1.0f;
};

class Named {
 public:
  virtual ~Named() = default;
  std::string name = "unnamed";
};

// Named is the second base: converting a Widget to Named moves the pointer.
class Widget : public Shape, public Named {
 public:
  std::string Kind() const override { return "widget"; }
};

// Registered under no script class of its own.
class Hidden {
 public:
  int value = 1;
};

class Counted : public Corvane::RefObject {
 public:
  Counted() { ++ms_Alive; }
  explicit Counted(int v) : value(v) { ++ms_Alive; }
  Counted(const Counted& other) : Corvane::RefObject(), value(other.value) { ++ms_Alive; }
  ~Counted() override { --ms_Alive; }
  int value = 0;
  static int ms_Alive;
};

// An engine object the engine creates and destroys while scripts may still
// hold references to it.
class Gadget : public Corvane::MemoryObject {
 public:
  Gadget() { ++ms_Alive; }
  ~Gadget() override { --ms_Alive; }
  int Value() const { return value; }
  const Vec& Position() const { return position; }
  Vec PositionCopy() const { return position; }
  int value = 7;
  Vec position{1.0f, 2.0f};
  static int ms_Alive;
};

// An interface that is no engine object itself, of an engine object that
// the engine destroys (scripts see a property set of a control so).
class Dial {
 public:
  virtual ~Dial() = default;
  int Turn() const { return 3; }
};
class Knob : public Corvane::MemoryObject, public Dial {};

// Shared engine-side objects the functions below hand out.
struct World {
  Circle circle;
  Widget widget;
  Shape plain;
  Hidden hidden;
  Corvane::RefPointer<Counted> counted;
  Gadget* kept = nullptr;  // the one Gadget.Kept hands out, until destroyed
  std::vector<std::string> lastList;
  int lastCall = 0;
};
World& TheWorld();

// Enumerations scripts pass: one with a fixed type and gaps among its
// values, one without a fixed type (any number outside 0..3 cast into it
// would be undefined).
struct Fruit {
  enum TYPE : int { Apple = 1, Pear = 2, Plum = 4 };
  friend constexpr bool IsEnumValue(TYPE, long long v) { return v == Apple || v == Pear || v == Plum; }
};
enum Season { Spring, Summer, Autumn, Winter };
constexpr bool IsEnumValue(Season, long long v) { return v >= Spring && v <= Winter; }
struct Basket {
  Fruit::TYPE fruit = Fruit::Apple;
};

// A value kind with a script form of its own: the text "50%" (a number is
// taken too, less willingly).
struct Percent {
  int value = 0;
};

// A value whose own conversion reads a number as text, which allocates in
// the state as a conversion of a type's own may.
struct Tag {
  std::string text;
};

void RegisterFixtures(lua_State* L);

}  // namespace Fixture

template <>
struct Glimmet::Script::Conversion<Fixture::Percent> {
  static int Score(lua_State* L, int index);
  static bool Fetch(lua_State* L, int index, Fixture::Percent& out);
  static void Push(lua_State* L, const Fixture::Percent& value);
  static const char* Name() { return "Percent"; }
};

template <>
struct Glimmet::Script::Conversion<Fixture::Tag> {
  static int Score(lua_State* L, int index);
  static bool Fetch(lua_State* L, int index, Fixture::Tag& out);
  static void Push(lua_State* L, const Fixture::Tag& value);
  static const char* Name() { return "Tag"; }
};
