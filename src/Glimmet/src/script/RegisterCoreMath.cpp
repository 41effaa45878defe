// Script classes Math (static functions only), Color and QuadColor. The
// entries whose engine form takes float references or float addresses stay
// registered under their names; scripts cannot supply those parameters, so a
// call finds no candidate.
#include "CorvaneColor.h"
#include "CorvaneMath.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using namespace Corvane;
using Script::Class;
using Script::OpEq;

namespace {

using OfNumber = float (*)(float);
using OfRadian = float (*)(const Radian&);
using OfDegree = float (*)(const Degree&);
using SinCosOfNumber = void (*)(float, float&, float&);
using SinCosOfRadian = void (*)(const Radian&, float&, float&);
using SinCosOfDegree = void (*)(const Degree&, float&, float&);

// Scripts see the packed colour as a signed 32-bit number, so an opaque
// colour reads negative, the way it is written in script data.
int32_t GetSignedColor(const Color& color) { return int32_t(color.GetColor()); }
// The cast back wraps modulo 2^32, so a number read through GetSignedColor returns to the same 32
// bits: -1 becomes 0xFFFFFFFF and -16777216 becomes 0xFF000000. Both functions take the Color as
// their first parameter, which lets RegisterColor use them as the accessors of a property although
// they are not members.
void SetSignedColor(Color& color, int32_t packed) { color.SetColor(uint32_t(packed)); }

}  // namespace

// The aliases each name one overload. Where Math has several functions of one name, its bare
// address is ambiguous, and the cast picks the form to register. Names registered without a cast
// rely on the engine having a single form; a second overload of Clamp, say, would stop its line
// from compiling until a cast is added.
void RegisterMath(lua_State* L) {
  using Bezier = float (*)(float, float, float, float, float);
  using BezierOf = float (*)(float, const float*);
  using InTriangle2 = bool (*)(const Vector2&, const Vector2&, const Vector2&, const Vector2&);
  using InTriangle3 = bool (*)(const Vector3&, const Vector3&, const Vector3&, const Vector3&, const Vector3&);
  using ToSegment = float (*)(const Vector2&, const Vector2&, const Vector2&);
  using Between = float (*)(const Vector2&, const Vector2&);
  // Sin, Cos and Tan take the unit from the argument's type: a Degree, a Radian or a plain number
  // each has its own engine overload, and nothing is converted here. The two forms of Distance
  // differ in their argument count, three points or two. Of the two Bezier forms, only the one
  // with five numbers is open to scripts, since the other wants an address. No constructor is
  // registered, so everything is reached through the class itself.
  Class<Math>(L, "Math")
      .Static("IClamp", &Math::IClamp)
      .Static("Clamp", &Math::Clamp)
      .Static("IAbs", &Math::IAbs)
      .Static("ICeil", &Math::ICeil)
      .Static("IFloor", &Math::IFloor)
      .Static("ISign", &Math::ISign)
      .Static("Abs", &Math::Abs)
      .Static("Ceil", &Math::Ceil)
      .Static("Floor", &Math::Floor)
      .Static("Sin", static_cast<OfNumber>(&Math::Sin))
      .Static("Sin", static_cast<OfDegree>(&Math::Sin))
      .Static("Sin", static_cast<OfRadian>(&Math::Sin))
      .Static("ASin", &Math::ASin)
      .Static("Cos", static_cast<OfNumber>(&Math::Cos))
      .Static("Cos", static_cast<OfDegree>(&Math::Cos))
      .Static("Cos", static_cast<OfRadian>(&Math::Cos))
      .Static("ACos", &Math::ACos)
      .Static("SinCos", static_cast<SinCosOfDegree>(&Math::SinCos))
      .Static("SinCos", static_cast<SinCosOfRadian>(&Math::SinCos))
      .Static("SinCos", static_cast<SinCosOfNumber>(&Math::SinCos))
      .Static("Tan", static_cast<OfNumber>(&Math::Tan))
      .Static("Tan", static_cast<OfDegree>(&Math::Tan))
      .Static("Tan", static_cast<OfRadian>(&Math::Tan))
      .Static("ATan", &Math::ATan)
      .Static("ATan2", &Math::ATan2)
      .Static("Exp", &Math::Exp)
      .Static("Log", &Math::Log)
      .Static("Pow", &Math::Pow)
      .Static("Sign", &Math::Sign)
      .Static("Square", &Math::Square)
      .Static("Sqrt", &Math::Sqrt)
      .Static("InvSqrt", &Math::InvSqrt)
      .Static("FastLog", &Math::FastLog)
      .Static("FastInvSqrt", &Math::FastInvSqrt)
      .Static("FastSqrt", &Math::FastSqrt)
      .Static("FastATan2", &Math::FastATan2)
      .Static("Srand", &Math::Srand)
      .Static("Rand", &Math::Rand)
      .Static("UnitRandom", &Math::UnitRandom)
      .Static("RangeRandom", &Math::RangeRandom)
      .Static("IRangeRandom", &Math::IRangeRandom)
      .Static("SymmetricRandom", &Math::SymmetricRandom)
      .Static("DegreeToRadian", &Math::DegreeToRadian)
      .Static("RadianToDegree", &Math::RadianToDegree)
      .Static("RealEqual", &Math::RealEqual)
      .Static("Bezier", static_cast<BezierOf>(&Math::Bezier))
      .Static("Bezier", static_cast<Bezier>(&Math::Bezier))
      .Static("TriInterpolation", &Math::TriInterpolation)
      .Static("IsInTriangle", static_cast<InTriangle2>(&Math::IsInTriangle))
      .Static("IsInTriangle", static_cast<InTriangle3>(&Math::IsInTriangle))
      .Static("IsInRect", &Math::IsInRect)
      .Static("Distance", static_cast<ToSegment>(&Math::Distance))
      .Static("Distance", static_cast<Between>(&Math::Distance))
      .StaticValue("INFINITESIMAL", Math::INFINITESIMAL);
}

// SetFrom selects the SetColor overload that copies from another Color. The overload taking a
// packed number is not registered as a method; scripts reach it by assigning to the property
// Color, which goes through SetSignedColor.
void RegisterColor(lua_State* L) {
  using SetFrom = void (Color::*)(const Color&);
  // The one-number constructor is declared with int32_t to accept the same signed form that the
  // property Color yields, negative values included. Equality is registered against another Color
  // only. Lua answers false for == between values of different types without calling a handler, so
  // a script that holds a packed number has to compare it with the property, not with the object.
  Class<Color>(L, "Color")
      .Constructor<int, int, int, int>()
      .Constructor<int32_t>()
      .Constructor<const Color&>()
      .Constructor<>()
      .Property("r", &Color::GetR, &Color::SetR)
      .Property("g", &Color::GetG, &Color::SetG)
      .Property("b", &Color::GetB, &Color::SetB)
      .Property("a", &Color::GetA, &Color::SetA)
      .Property("Color", &GetSignedColor, &SetSignedColor)
      .Method("SetColor", static_cast<SetFrom>(&Color::SetColor))
      .Operator<OpEq, const Color&>()
      .StaticValue("White", Color::White)
      .StaticValue("Black", Color::Black)
      .StaticValue("Blue", Color::Blue)
      .StaticValue("Green", Color::Green)
      .StaticValue("Red", Color::Red)
      .StaticValue("Transparent", Color::Transparent);
}

// The constructors, one comparison and the four corner fields all deal in Color objects, the class
// that RegisterColor sets up earlier in the header's order.
void RegisterQuadColor(lua_State* L) {
  // Equality has two forms: against another QuadColor, or against a single Color. The corners are
  // bound as plain data members with Field, so scripts can both read and replace them, unlike the
  // ReadOnlyField entries of FileAttribute.
  Class<QuadColor>(L, "QuadColor")
      .Constructor<>()
      .Constructor<const Color&>()
      .Constructor<const Color&, const Color&, const Color&, const Color&>()
      .Constructor<const QuadColor&>()
      .Method("IsSolidColor", &QuadColor::IsSolidColor)
      .Operator<OpEq, const QuadColor&>()
      .Operator<OpEq, const Color&>()
      .Field("LeftTop", &QuadColor::LeftTop)
      .Field("LeftBottom", &QuadColor::LeftBottom)
      .Field("RightTop", &QuadColor::RightTop)
      .Field("RightBottom", &QuadColor::RightBottom);
}

}  // namespace Glimmet
