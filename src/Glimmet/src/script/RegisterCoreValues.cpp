// Script classes of the small value types: Rect, Size, Radian, Degree and
// the three vectors. Scripts call every member by the names below, the odd
// ones included; the lower-case component names reach the same members as
// the capitalised ones.
#include "CorvaneAngle.h"
#include "CorvaneRect.h"
#include "CorvaneVector.h"
#include "RegisterCoreBindings.h"
#include "ScriptClass.h"

namespace Glimmet {

using namespace Corvane;
using Script::Class;
using Script::OpAdd;
using Script::OpDiv;
using Script::OpEq;
using Script::OpLe;
using Script::OpLt;
using Script::OpMul;
using Script::OpSub;

namespace {

// The product of a mutable rectangle: the same operation as the constant
// one, registered apart so that both left operands have their own entry.
Rect MultiplyRect(Rect& rect, float factor) { return rect * factor; }

// The arithmetic of one angle class against a number, a Degree and a Radian,
// in that order; the result keeps the left operand's class.
template <typename Angle, typename Op>
void AngleOperator(Class<Angle>& angle) {
  // The word template is needed in front of each Operator because Class<Angle> depends on a
  // template parameter; without it the compiler reads the following '<' as less-than. The three
  // calls chain because Operator hands back an object that takes the next registration.
  angle.template Operator<Op, float>().template Operator<Op, const Degree&>().template Operator<Op, const Radian&>();
}

// Gives Radian and Degree an identical set of entries from one place: four arithmetic operators
// with three right operands each, twelve in all, then three comparisons and Value. Whatever is
// added here must compile for both classes, since RegisterRadian and RegisterDegree each
// instantiate it.
template <typename Angle>
void AngleArithmetic(Class<Angle>& angle) {
  // Both template arguments are spelled out because the operator tag appears in no function
  // parameter and so cannot be deduced.
  AngleOperator<Angle, OpAdd>(angle);
  AngleOperator<Angle, OpSub>(angle);
  AngleOperator<Angle, OpMul>(angle);
  AngleOperator<Angle, OpDiv>(angle);
  // Equality, less and less-or-equal are enough for all of Lua's comparisons: it evaluates a > b
  // as b < a, a >= b as b <= a, and ~= as the negation of ==. The right operand is the angle's own
  // class only, so unlike the arithmetic there is no entry here for a Radian against a Degree.
  angle.template Operator<OpEq, const Angle&>()
      .template Operator<OpLt, const Angle&>()
      .template Operator<OpLe, const Angle&>()
      .Method("Value", &Angle::Value);
}

}  // namespace

// The aliases pick one overload each, as the address of an overloaded member is ambiguous without
// a target type. OfTwo is a plain function pointer rather than a member pointer, so it selects the
// static forms of Intersection and GetUnion, which take both rectangles as arguments.
void RegisterRect(lua_State* L) {
  using Contain = bool (Rect::*)(const Vector2&) const;
  using ContainRect = bool (Rect::*)(const Rect&) const;
  using OffsetBy = void (Rect::*)(const Vector2&);
  using OffsetXY = void (Rect::*)(float, float);
  using SizeTo = void (Rect::*)(const Size&);
  using SizeToXY = void (Rect::*)(float, float);
  using OfTwo = Rect (*)(const Rect&, const Rect&);
  // A name given twice, such as Offset or Contain, adds an overload with another signature.
  // SetSize is split instead: assigning the Size property goes through the overload taking a Size,
  // while the script method SetSize takes width and height as two numbers. Left, Top, Right and
  // Bottom are bound straight to the data members and bypass the setters that Position, Size,
  // Width and Height use.
  Class<Rect>(L, "Rect")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Constructor<const Vector2&, const Size&>()
      .Constructor<const Vector2&, float, float>()
      .Constructor<const Rect&>()
      .Property("Position", &Rect::GetPosition, &Rect::SetPosition)
      .Property("Size", &Rect::GetSize, static_cast<SizeTo>(&Rect::SetSize))
      .Method("SetSize", static_cast<SizeToXY>(&Rect::SetSize))
      .Property("Width", &Rect::GetWidth, &Rect::SetWidth)
      .Property("Height", &Rect::GetHeight, &Rect::SetHeight)
      .Method("Offset", static_cast<OffsetBy>(&Rect::Offset))
      .Method("Offset", static_cast<OffsetXY>(&Rect::Offset))
      .Method("OffsetX", &Rect::OffsetX)
      .Method("OffsetY", &Rect::OffsetY)
      .Method("ExpandMultiple", &Rect::ExpandMultiple)
      .Method("Include", &Rect::Include)
      .Method("Contain", static_cast<Contain>(&Rect::Contain))
      .Method("Contain", static_cast<ContainRect>(&Rect::Contain))
      .Method("IntersectWith", &Rect::IntersectWith)
      .Method("ConstrainMaxSize", &Rect::ConstrainMaxSize)
      .Method("ConstrainMinSize", &Rect::ConstrainMinSize)
      .Method("ConstrainSize", &Rect::ConstrainSize)
      .Method("GetIntersection", static_cast<OfTwo>(&Rect::Intersection))
      .Method("GetUnion", static_cast<OfTwo>(&Rect::GetUnion))
      .Method("GetProjection", &Rect::GetProjection)
      .Method("GetInnerBestFit", &Rect::GetInnerBestFit)
      .Field("Left", &Rect::left)
      .Field("Top", &Rect::top)
      .Field("Right", &Rect::right)
      .Field("Bottom", &Rect::bottom)
      .Operator<OpEq, const Rect&>()
      .Operator("__mul", &MultiplyRect)
      .Operator<OpMul, float>()
      .StaticValue("ZERO", Rect::ZERO);
}

// Size offers scripts equality but no arithmetic, and unlike Rect and the vectors it registers no
// copy constructor.
void RegisterSize(lua_State* L) {
  // Both spellings of a component are bound to one member pointer, so there is no second value to
  // keep in step: after Width = 5, width reads 5 too.
  Class<Size>(L, "Size")
      .Constructor<>()
      .Constructor<float, float>()
      .Operator<OpEq, const Size&>()
      .Field("Width", &Size::width)
      .Field("Height", &Size::height)
      .Field("width", &Size::width)
      .Field("height", &Size::height)
      .StaticValue("ZERO", Size::ZERO);
}

// Radian and Degree name each other in their constructors and operators, so whichever is
// registered first mentions a class that is not yet registered.
void RegisterRadian(lua_State* L) {
  // A named object is used instead of one chained temporary because AngleArithmetic takes a
  // non-const reference, which a temporary cannot bind to.
  Class<Radian> radian(L, "Radian");
  radian.Constructor<float>().Constructor<const Degree&>().Constructor<const Radian&>();
  AngleArithmetic(radian);
  radian.Method("ToDegree", &Radian::ToDegree);
}

// Mirrors RegisterRadian with the two classes swapped. Neither angle class registers a constructor
// without arguments, so a script has to give a number or another angle.
void RegisterDegree(lua_State* L) {
  Class<Degree> degree(L, "Degree");
  degree.Constructor<float>().Constructor<const Radian&>().Constructor<const Degree&>();
  AngleArithmetic(degree);
  degree.Method("ToRadian", &Degree::ToRadian);
}

// Division is registered for a number only; Vector3 and Vector4 also accept a vector as divisor,
// so a script cannot carry that expression over to Vector2.
void RegisterVector2(lua_State* L) {
  Class<Vector2>(L, "Vector2")
      .Constructor<>()
      .Constructor<float, float>()
      .Constructor<const float*>()
      .Constructor<const Vector2&>()
      .Constructor<const Vector3&>()
      .Operator<OpAdd, const Vector2&>()
      .Operator<OpSub, const Vector2&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const Vector2&>()
      .Operator<OpDiv, float>()
      .Operator<OpEq, const Vector2&>()
      .Method("IsZeroLength", &Vector2::IsZeroLength)
      .Method("Length", &Vector2::Length)
      .Method("SquaredLength", &Vector2::SquaredLength)
      .Method("Dot", &Vector2::Dot)
      .Method("MidPoint", &Vector2::MidPoint)
      .Method("Normalise", &Vector2::Normalise)
      .Method("NormalisedCopy", &Vector2::NormalisedCopy)
      .Method("MakeFloor", &Vector2::MakeFloor)
      .Method("MakeCeil", &Vector2::MakeCeil)
      .Field("X", &Vector2::x)
      .Field("Y", &Vector2::y)
      .Field("x", &Vector2::x)
      .Field("y", &Vector2::y)
      .StaticValue("ZERO", Vector2::ZERO)
      .StaticValue("UNIT_X", Vector2::UNIT_X)
      .StaticValue("UNIT_Y", Vector2::UNIT_Y)
      .StaticValue("NEGATIVE_UNIT_X", Vector2::NEGATIVE_UNIT_X)
      .StaticValue("NEGATIVE_UNIT_Y", Vector2::NEGATIVE_UNIT_Y)
      .StaticValue("UNIT_SCALE", Vector2::UNIT_SCALE);
}

// Vector3 is the link between the other two: it is built from a Vector2 or a Vector4, and each of
// those has a constructor from Vector3. Vector2 and Vector4 have none for each other, so a script
// converting between them goes through Vector3.
void RegisterVector3(lua_State* L) {
  // The methods are passed without casts, which works while each name has a single overload;
  // adding a second one in C++ calls for a cast here, as in RegisterRect.
  Class<Vector3>(L, "Vector3")
      .Constructor<>()
      .Constructor<float, float, float>()
      .Constructor<const Vector2&>()
      .Constructor<const Vector2&, float>()
      .Constructor<const Vector3&>()
      .Constructor<const Vector4&>()
      .Operator<OpAdd, const Vector3&>()
      .Operator<OpSub, const Vector3&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const Vector3&>()
      .Operator<OpDiv, float>()
      .Operator<OpDiv, const Vector3&>()
      .Operator<OpEq, const Vector3&>()
      .Method("IsZeroLength", &Vector3::IsZeroLength)
      .Method("Length", &Vector3::Length)
      .Method("SquaredLength", &Vector3::SquaredLength)
      .Method("Dot", &Vector3::Dot)
      .Method("Cross", &Vector3::Cross)
      .Method("MidPoint", &Vector3::MidPoint)
      .Method("Normalise", &Vector3::Normalise)
      .Method("NormalisedCopy", &Vector3::NormalisedCopy)
      .Method("MakeFloor", &Vector3::MakeFloor)
      .Method("MakeCeil", &Vector3::MakeCeil)
      .Method("PositionEquals", &Vector3::PositionEquals)
      .Method("DirectionEquals", &Vector3::DirectionEquals)
      .Field("X", &Vector3::x)
      .Field("Y", &Vector3::y)
      .Field("Z", &Vector3::z)
      .Field("x", &Vector3::x)
      .Field("y", &Vector3::y)
      .Field("z", &Vector3::z)
      .StaticValue("ZERO", Vector3::ZERO)
      .StaticValue("UNIT_X", Vector3::UNIT_X)
      .StaticValue("UNIT_Y", Vector3::UNIT_Y)
      .StaticValue("UNIT_Z", Vector3::UNIT_Z)
      .StaticValue("NEGATIVE_UNIT_X", Vector3::NEGATIVE_UNIT_X)
      .StaticValue("NEGATIVE_UNIT_Y", Vector3::NEGATIVE_UNIT_Y)
      .StaticValue("NEGATIVE_UNIT_Z", Vector3::NEGATIVE_UNIT_Z)
      .StaticValue("UNIT_SCALE", Vector3::UNIT_SCALE);
}

// Registers fewer entries than the smaller vectors: no constants such as ZERO, and no MidPoint,
// MakeFloor or MakeCeil.
void RegisterVector4(lua_State* L) {
  // Dot and DotProduct are bound to two separate C++ members, so a change to one does not reach
  // scripts that call the other.
  Class<Vector4>(L, "Vector4")
      .Constructor<>()
      .Constructor<float, float, float, float>()
      .Constructor<const Vector3&>()
      .Constructor<const Vector3&, float>()
      .Constructor<const Vector4&>()
      .Operator<OpAdd, const Vector4&>()
      .Operator<OpSub, const Vector4&>()
      .Operator<OpMul, float>()
      .Operator<OpMul, const Vector4&>()
      .Operator<OpDiv, float>()
      .Operator<OpDiv, const Vector4&>()
      .Operator<OpEq, const Vector4&>()
      .Method("Dot", &Vector4::Dot)
      .Method("Normalise", &Vector4::Normalise)
      .Method("NormalisedCopy", &Vector4::NormalisedCopy)
      .Method("IsZeroLength", &Vector4::IsZeroLength)
      .Method("Length", &Vector4::Length)
      .Method("SquaredLength", &Vector4::SquaredLength)
      .Method("DotProduct", &Vector4::DotProduct)
      .Field("X", &Vector4::x)
      .Field("Y", &Vector4::y)
      .Field("Z", &Vector4::z)
      .Field("W", &Vector4::w)
      .Field("x", &Vector4::x)
      .Field("y", &Vector4::y)
      .Field("z", &Vector4::z)
      .Field("w", &Vector4::w);
}

}  // namespace Glimmet
