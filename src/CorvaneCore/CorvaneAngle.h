// Angles in radians and in degrees. Conversions use the single-precision
// factors the game data was authored with, so that rotations built from
// degrees land on the same floats on every machine.
#pragma once

namespace Corvane {

// The float nearest to pi/180 and its counterpart; pi itself as a float.
constexpr float kDegreeToRadian = 0.017453292f;
// Rounded separately from kDegreeToRadian, so converting an angle there and back may change its
// last bits.
constexpr float kRadianToDegree = 57.29578f;
constexpr float kPi = 3.1415927f;
// Exactly half of kPi as stored, because halving a float only lowers its exponent.
constexpr float kHalfPi = 1.5707964f;

// Radian's declarations mention Degree before it is defined; the bodies that need the full type
// follow at the end.
class Degree;

// An angle held as one float in radians. Values are not wrapped into a single turn, so sums may
// grow past 2 pi.
class Radian {
 public:
  constexpr Radian() = default;
  // Explicit, so a bare number never turns into an angle without its unit being named.
  constexpr explicit Radian(float value) : m_Value(value) {}
  // Implicit on purpose of use: a Degree can be passed where a Radian is expected and is scaled on
  // the way.
  constexpr Radian(const Degree& d);

  constexpr float Value() const { return m_Value; }
  constexpr Degree ToDegree() const;

  // A plain float is taken as radians when adding or subtracting, and as a bare factor when
  // multiplying or dividing.
  constexpr Radian operator+(float v) const { return Radian(m_Value + v); }
  constexpr Radian operator-(float v) const { return Radian(m_Value - v); }
  constexpr Radian operator*(float v) const { return Radian(m_Value * v); }
  constexpr Radian operator/(float v) const { return Radian(m_Value / v); }
  constexpr Radian operator+(const Radian& r) const { return Radian(m_Value + r.m_Value); }
  constexpr Radian operator-(const Radian& r) const { return Radian(m_Value - r.m_Value); }
  // Multiplies the raw radian values and still returns a Radian, not a squared unit.
  constexpr Radian operator*(const Radian& r) const { return Radian(m_Value * r.m_Value); }
  constexpr Radian operator/(const Radian& r) const { return Radian(m_Value / r.m_Value); }
  // A degree operand is converted into radians first; the result stays a Radian.
  constexpr Radian operator+(const Degree& d) const;
  constexpr Radian operator-(const Degree& d) const;
  constexpr Radian operator*(const Degree& d) const;
  constexpr Radian operator/(const Degree& d) const;
  constexpr Radian operator-() const { return Radian(-m_Value); }

  // Angles compare equal within 1e-6.
  constexpr bool operator==(const Radian& r) const {
    // Two one-sided tests need no absolute-value function, so this works in constant expressions.
    // The tolerance is absolute: from 16 upward neighbouring floats lie further apart than 1e-6,
    // so only identical values match. A NaN equals nothing.
    return (m_Value - r.m_Value <= 1e-6f) && (r.m_Value - m_Value <= 1e-6f);
  }
  constexpr bool operator!=(const Radian& r) const { return !(*this == r); }
  // Ordering is exact, without the tolerance of ==, so two very close angles can be both equal and
  // less. A Degree on the right is converted first: Radian(1) < Degree(90) compares 1 with about
  // 1.5708.
  constexpr bool operator<(const Radian& r) const { return m_Value < r.m_Value; }
  constexpr bool operator<=(const Radian& r) const { return m_Value <= r.m_Value; }
  constexpr bool operator>(const Radian& r) const { return m_Value > r.m_Value; }
  constexpr bool operator>=(const Radian& r) const { return m_Value >= r.m_Value; }

 private:
  float m_Value = 0.0f;
};

// The same angle type held in degrees, also without wrapping: Degree(350) + Degree(20) stays 370.
class Degree {
 public:
  constexpr Degree() = default;
  constexpr explicit Degree(float value) : m_Value(value) {}
  // Can be defined in place because Radian is already complete here.
  constexpr Degree(const Radian& r) : m_Value(r.Value() * kRadianToDegree) {}

  constexpr float Value() const { return m_Value; }
  constexpr Radian ToRadian() const { return Radian(m_Value * kDegreeToRadian); }

  constexpr Degree operator+(float v) const { return Degree(m_Value + v); }
  constexpr Degree operator-(float v) const { return Degree(m_Value - v); }
  constexpr Degree operator*(float v) const { return Degree(m_Value * v); }
  constexpr Degree operator/(float v) const { return Degree(m_Value / v); }
  constexpr Degree operator+(const Degree& d) const { return Degree(m_Value + d.m_Value); }
  constexpr Degree operator-(const Degree& d) const { return Degree(m_Value - d.m_Value); }
  constexpr Degree operator*(const Degree& d) const { return Degree(m_Value * d.m_Value); }
  constexpr Degree operator/(const Degree& d) const { return Degree(m_Value / d.m_Value); }
  // The left operand sets the unit of the result: Degree(90) + Radian(kPi) gives about 270
  // degrees, whereas the reverse order gives radians.
  constexpr Degree operator+(const Radian& r) const { return *this + Degree(r); }
  constexpr Degree operator-(const Radian& r) const { return *this - Degree(r); }
  constexpr Degree operator*(const Radian& r) const { return *this * Degree(r); }
  constexpr Degree operator/(const Radian& r) const { return *this / Degree(r); }
  constexpr Degree operator-() const { return Degree(-m_Value); }

  constexpr bool operator==(const Degree& d) const {
    // The same 1e-6 applies to degrees, where it is a much finer angle. At 90 adjacent floats
    // differ by about 7.6e-6, so equality there is exact.
    return (m_Value - d.m_Value <= 1e-6f) && (d.m_Value - m_Value <= 1e-6f);
  }
  constexpr bool operator!=(const Degree& d) const { return !(*this == d); }
  constexpr bool operator<(const Degree& d) const { return m_Value < d.m_Value; }
  constexpr bool operator<=(const Degree& d) const { return m_Value <= d.m_Value; }
  constexpr bool operator>(const Degree& d) const { return m_Value > d.m_Value; }
  constexpr bool operator>=(const Degree& d) const { return m_Value >= d.m_Value; }

 private:
  float m_Value = 0.0f;
};

// Defined after Degree because they call its members or build one. Being constexpr they are
// implicitly inline, so several source files may include them.
constexpr Radian::Radian(const Degree& d) : m_Value(d.Value() * kDegreeToRadian) {}
constexpr Degree Radian::ToDegree() const { return Degree(m_Value * kRadianToDegree); }
constexpr Radian Radian::operator+(const Degree& d) const { return *this + Radian(d); }
constexpr Radian Radian::operator-(const Degree& d) const { return *this - Radian(d); }
// The degree operand is scaled before the product: Radian(2) * Degree(90) is 2 * 1.5708, about
// 3.1416.
constexpr Radian Radian::operator*(const Degree& d) const { return *this * Radian(d); }
constexpr Radian Radian::operator/(const Degree& d) const { return *this / Radian(d); }

}  // namespace Corvane
